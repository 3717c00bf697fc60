#pragma once

#include "fleet/registerscreen.h"

// "车辆加油": the fuelling register. 总费用 is 油料单价 × 加油量, rounded to the fen.
class Tfrmoil : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmoil(Session& session, QWidget* parent = nullptr);
};
