#pragma once

#include "fleet/registerscreen.h"

// "车辆保养": the servicing register; the operator types the 费用.
class Tfrmbaoyang : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmbaoyang(Session& session, QWidget* parent = nullptr);

    QLineEdit* Edit1;       // 保养地点
    QLineEdit* Edit2;       // 保养项目
    QLineEdit* Edit3;       // 更换部件
    QLineEdit* Edit4;       // 费用
    QLineEdit* Edit5;       // 负责人
    ui::DateBox* DateBox1;  // 登记日期
    ui::DateBox* DateBox2;  // 保养日期
    QLineEdit* Edit6;       // 操作员
    QPlainTextEdit* Memo1;  // 备注

  protected:
    std::vector<Requirement> requirements() const override;
};
