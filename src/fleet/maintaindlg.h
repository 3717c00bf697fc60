#pragma once

#include "fleet/registerscreen.h"

// "车辆维修": the repair register. 总费用 is 材料费 + 修理费 + 其他费用, once all three are entered.
class Tfrmmaintain : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmmaintain(Session& session, QWidget* parent = nullptr);
};
