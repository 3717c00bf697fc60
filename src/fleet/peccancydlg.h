#pragma once

#include "fleet/incidentregister.h"

// "车辆违章登记": the violation register; counts 违规次数 of the vehicle and 违章次数 of the driver named
// 责任人.
class Tfrmpeccancy : public IncidentRegister {
    Q_OBJECT
  public:
    explicit Tfrmpeccancy(Session& session, QWidget* parent = nullptr);
};
