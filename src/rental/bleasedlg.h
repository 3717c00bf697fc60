#pragma once

#include "rental/bookingscreen.h"

// The reservation screen "预租车辆": vehicles booked for a party and a future period, stored with a new
// reservation number and marked "预租"; the reservation voucher is printed from the stored row.
class Tfrmblease : public BookingScreen {
    Q_OBJECT
  public:
    explicit Tfrmblease(Session& session, QWidget* parent = nullptr);

    bool savedFlag() const { return saved_; }

  protected:
    void showExtra() override;
    bool checkExtra() override;
    QString store(const rental::BookingDraft& draft) override;
    void afterStore() override;
    void resetExtra() override;
    void printSaved() override;

  private:
    bool saved_ = false;
};
