#pragma once

#include "fleet/incidentregister.h"

// "车辆事故登记": the accident register; counts 出险次数 of the vehicle and of the driver named 肇事人.
// 损失总额 = 车损费 + 赔偿金 + 其他费用 + 罚款金额 and 保外差额 = 损失总额 − 保险赔偿, so 保险赔偿 must be
// entered (0 when the insurer pays nothing).
class Tfrmaccident : public IncidentRegister {
    Q_OBJECT
  public:
    explicit Tfrmaccident(Session& session, QWidget* parent = nullptr);

  private:
    std::optional<db::Money> loss() const;
};
