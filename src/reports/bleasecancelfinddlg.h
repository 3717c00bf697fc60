#pragma once

#include <QString>

#include "reports/rentalqueryscreen.h"

// "预租撤消查询": the cancelled reservations, with deletion for an operator allowed to modify and delete.
class Tfrmbleasecancelfind : public RentalQueryScreen {
    Q_OBJECT
  public:
    explicit Tfrmbleasecancelfind(Session& session, QWidget* parent = nullptr);
    ~Tfrmbleasecancelfind() override;

    static ListScreenConfig config();
};
