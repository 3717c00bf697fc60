#pragma once

#include <QString>

#include "reports/rentalqueryscreen.h"

// "预租车辆查询": every open reservation with its party, vehicles and drivers; reservations are made and
// cancelled from here ("预租", "预租撤消"), each reloading this list after it stored. The read-only variant
// hides both.
class Tfrmbleasefind : public RentalQueryScreen {
    Q_OBJECT
  public:
    explicit Tfrmbleasefind(Session& session, QWidget* parent = nullptr);
    ~Tfrmbleasefind() override;

    static ListScreenConfig config();

    QPushButton* reserveButton;  // 预租
    QPushButton* cancelButton;   // 预租撤消

  public slots:
    void ReserveClick();
    void CancelClick();
};
