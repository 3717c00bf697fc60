#pragma once

#include "data/recordeditor.h"

class ListScreen;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class Session;

namespace ui {
class DateBox;
}

// The customer editor: one row of 客户档案, laid out as the member editor (its group, number label and photo
// box keep the member captions) without the card button. The list screen opens it in append mode over
// "select * from [客户档案]" or in edit mode over the row's ID.
class Tfrmcusa : public RecordEditor {
    Q_OBJECT
  public:
    explicit Tfrmcusa(Session& session, QWidget* parent = nullptr);

    // Opens the editor for a new customer, with the list behind to reload after each save.
    void openNew(ListScreen* list);
    // Opens the editor over the customer with the given ID ("客户档案修改").
    void openExisting(ListScreen* list, qint64 id);

    QLineEdit* numberEdit;  // 客户编号, unbound
    QLineEdit* nameEdit;    // 姓名
    QRadioButton* maleRadio;
    QRadioButton* femaleRadio;
    ui::DateBox* birthdayBox;    // 生日
    QComboBox* idKindBox;        // 证件
    QLineEdit* idNumberEdit;     // 证件号码
    QLineEdit* licenceEdit;      // 驾驶证号
    QLineEdit* phoneEdit;        // 联系电话
    QLineEdit* mobileEdit;       // 联系手机
    QLineEdit* mailEdit;         // 电子信箱
    QLineEdit* addressEdit;      // 联系地址
    QLineEdit* postcodeEdit;     // 邮编
    ui::DateBox* registeredBox;  // 登记日期
    QPlainTextEdit* remarkEdit;  // 备注

  protected:
    bool validate(SaveKind kind) override;
    bool beforeStore(SaveKind kind) override;
    void storeRecord() override;
    void loadRecord() override;
    void presetNew(bool afterSave) override;
    void postRow() override;
    QString refusalText(const db::DbError& error) override;

  private:
    bool numberFree();
    // Draws the next number (remembered as the program's own, see postRow).
    QString nextNumber();

    QString storedNumber_;  // edit mode: the number the row had when opened
    QString drawnNumber_;   // the number the program last put into the box
};
