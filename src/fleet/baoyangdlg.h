#pragma once

#include "fleet/registerscreen.h"

// "车辆保养": the servicing register; the operator types the 费用.
class Tfrmbaoyang : public RegisterScreen {
    Q_OBJECT
  public:
    explicit Tfrmbaoyang(Session& session, QWidget* parent = nullptr);
};
