#pragma once

#include "data/recordeditor.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace ui {
class DateBox;
}

// "车辆档案录入" / "车辆档案修改": the record editor of one vehicle, opened from the vehicle list. A new
// vehicle is stored "待租"; the picture chosen with "添加照片" becomes its 图片路径, and "保存继续" starts
// the next vehicle with every input and the picture path cleared.
class Tfrmcarinstocka : public RecordEditor {
    Q_OBJECT
  public:
    explicit Tfrmcarinstocka(Session& session, QWidget* parent = nullptr);

    // Refills the four pick lists from the lookup tables, in ID order. Throws db::DbError.
    void fillPickLists();

    QLineEdit* Edit1;       // 车牌号 ("/" is swallowed)
    QLineEdit* Edit2;       // 行驶证号
    QLineEdit* Edit3;       // 发动机号
    QComboBox* ComboBox1;   // 车型
    QComboBox* ComboBox2;   // 车名
    QComboBox* ComboBox3;   // 颜色
    ui::DateBox* DateBox1;  // 出厂日期
    QLineEdit* Edit4;       // 里程
    QComboBox* ComboBox4;   // 燃油类型
    ui::DateBox* DateBox2;  // 登记日期
    ui::DateBox* DateBox3;  // 下次验车
    QLineEdit* Edit5;       // 保单号
    QLineEdit* Edit6;       // 营运号
    QLineEdit* Edit7;       // 日限里程
    QPlainTextEdit* Memo1;  // 备注
    QLineEdit* Edit8;       // 租车押金
    QLineEdit* Edit9;       // 时租价格
    QLineEdit* Edit10;      // 日租价格
    QLineEdit* Edit11;      // 月租价格
    QLineEdit* Edit12;      // 年租价格
    QLineEdit* Edit13;      // 超里程罚金

  protected:
    bool validate(SaveKind kind) override;
    void storeRecord() override;
    void presetNew(bool afterSave) override;
    QString refusalText(const db::DbError& error) override;
};
