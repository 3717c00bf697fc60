#pragma once

#include "fleet/registerscreen.h"

// "车辆加油": the fuelling register. 总费用 is 油料单价 × 加油量, rounded to the fen.
class Tfrmoil : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmoil(Session& session, QWidget* parent = nullptr);

    QLineEdit* Edit1;       // 燃油单价 (油料单价)
    QLineEdit* Edit2;       // 加油量
    QLineEdit* Edit3;       // 负责人
    ui::DateBox* DateBox1;  // 登记日期
    ui::DateBox* DateBox2;  // 加油日期
    QComboBox* ComboBox1;   // 燃油类型, from 车辆燃油
    QLineEdit* Edit4;       // 总费用
    QLineEdit* Edit5;       // 操作员

  protected:
    std::vector<Requirement> requirements() const override;
    void fillPickLists() override;
};
