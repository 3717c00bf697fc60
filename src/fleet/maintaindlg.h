#pragma once

#include "fleet/registerscreen.h"

// "车辆维修": the repair register. 总费用 is 材料费 + 修理费 + 其他费用, once all three are entered.
class Tfrmmaintain : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmmaintain(Session& session, QWidget* parent = nullptr);

    QLineEdit* Edit1;       // 维修厂
    QLineEdit* Edit2;       // 材料费
    QLineEdit* Edit3;       // 修理费
    QLineEdit* Edit4;       // 其他费用
    QLineEdit* Edit5;       // 负责人
    ui::DateBox* DateBox1;  // 登记日期
    ui::DateBox* DateBox2;  // 维修日期
    QLineEdit* Edit6;       // 总费用
    QLineEdit* Edit7;       // 操作员
    QPlainTextEdit* Memo1;  // 维修内容

  protected:
    std::vector<Requirement> requirements() const override;
};
