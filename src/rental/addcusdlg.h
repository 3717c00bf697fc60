#pragma once

#include "data/recordeditor.h"

class PickerCaller;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class Session;

namespace ui {
class DateBox;
}

// The quick customer entry "添加客户信息" of the booking screens: a new row of 客户档案 with the next number,
// stored and handed to the caller's party list as a walk-in customer.
class Tfrmaddcus : public RecordEditor {
    Q_OBJECT
  public:
    Tfrmaddcus(Session& session, PickerCaller& caller, QWidget* parent = nullptr);

    QLineEdit* numberEdit;  // 客户编号
    QLineEdit* nameEdit;    // 姓名
    QComboBox* sexBox;      // 性别: "男" / "女"
    ui::DateBox* birthdayBox;
    QLineEdit* idKindEdit;  // 证件
    QLineEdit* idNumberEdit;
    QLineEdit* licenceEdit;  // 驾驶证号
    QLineEdit* phoneEdit;
    QLineEdit* mailEdit;
    QLineEdit* addressEdit;
    QLineEdit* postcodeEdit;
    QPlainTextEdit* remarkEdit;
    ui::DateBox* registeredBox;

  public slots:
    // 确定 (also Enter): the checks, the store, the caller's party list.
    void OkClick();

  protected:
    // Part of the rental work: a counter that rents out may add the customer it rents to.
    QString editRight() const override;
    bool validate(SaveKind kind) override;
    void storeRecord() override;
    void presetNew(bool afterSave) override;

  private:
    PickerCaller& caller_;
};
