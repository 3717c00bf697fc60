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

// The driver editor "添加司机档案": one row of 司机档案, for a new driver or for changing one (the caption
// stays).
class Tfrmmotormana : public RecordEditor {
    Q_OBJECT
  public:
    explicit Tfrmmotormana(Session& session, QWidget* parent = nullptr);

    // Opens the editor for a new driver, with the list behind to reload after each save.
    void openNew(ListScreen* list);
    // Opens the editor over the driver with the given ID.
    void openExisting(ListScreen* list, qint64 id);

    QLineEdit* nameEdit;  // 姓名
    QRadioButton* maleRadio;
    QRadioButton* femaleRadio;
    ui::DateBox* birthBox;       // 出生年月
    ui::DateBox* licensedBox;    // 领照日期
    QLineEdit* idNumberEdit;     // 证件号码
    QComboBox* idKindBox;        // 证件
    QComboBox* classBox;         // 准驾车型
    QLineEdit* licenceEdit;      // 驾驶证号
    QLineEdit* addressEdit;      // 住址
    QLineEdit* postcodeEdit;     // 邮编
    QLineEdit* phoneEdit;        // 联系电话
    ui::DateBox* hiredBox;       // 聘用日期
    QLineEdit* violationsEdit;   // 违章次数
    QLineEdit* accidentsEdit;    // 出险次数
    QComboBox* educationBox;     // 学历
    QPlainTextEdit* remarkEdit;  // 备注

  protected:
    bool validate(SaveKind kind) override;
    void storeRecord() override;
    void presetNew(bool afterSave) override;
};
