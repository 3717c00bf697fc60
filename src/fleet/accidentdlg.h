#pragma once

#include "fleet/incidentregister.h"

// "车辆事故登记": the accident register; counts 出险次数 of the vehicle and of the driver named 肇事人.
// 损失总额 = 车损费 + 赔偿金 + 其他费用 + 罚款金额 and 保外差额 = 损失总额 − 保险赔偿, so 保险赔偿 must be
// entered (0 when the insurer pays nothing).
class Tfrmaccident : public IncidentRegister {
    Q_OBJECT
  public:
    explicit Tfrmaccident(Session& session, QWidget* parent = nullptr);

    ui::DateBox* DateBox1;  // 登记日期
    QLineEdit* Edit1;       // 事发地点
    QLineEdit* Edit2;       // 肇事人
    QLineEdit* Edit3;       // 事故描述
    ui::DateBox* DateBox2;  // 事发日期
    QLineEdit* Edit4;       // 车损费
    QLineEdit* Edit5;       // 处理结果
    QLineEdit* Edit6;       // 赔偿金
    QLineEdit* Edit7;       // 其他费用
    QLineEdit* Edit8;       // 罚款金额
    QLineEdit* Edit9;       // 保险赔偿 ("保金赔偿")
    QPlainTextEdit* Memo1;  // 备注
    QLineEdit* Edit10;      // 损失总额
    QLineEdit* Edit11;      // 保外差额

  protected:
    std::vector<Requirement> requirements() const override;

  private:
    std::optional<db::Money> loss() const;
};
