#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/db/money.h"
#include "rental/cashjournal.h"

class Session;

// Storing a rent-out or a reservation: everything the save writes in one transaction, with a contract number
// drawn inside it and the vehicle statuses checked again in the statements that set them.
namespace rental {

// The values of a booking as the screen holds them when it is saved.
struct BookingDraft {
    QString partyNumber;
    QString partyType;     // "普通" / "会员"
    QString rentalKind;    // "单车租赁" / "多车租赁"
    QString rateKind;      // "时租", "日租", "月租", "年租"
    QDateTime start;       // 租车时间
    QDateTime end;         // 还车时间
    QString drivers;       // 司机
    db::Money deposit;     // 押金
    db::Money rent;        // 租金总计 (rent-out only)
    QString handler;       // 经手人
    QDate registered;      // 登记日期
    QString operatorName;  // 操作员
    QStringList plates;    // in list order
    QStringList mileages;  // per plate: 当前里程 as listed ("" is not written; rent-out only)

    // Rent-out only.
    QString remark;  // 备注
    QString guarantor, guarantorIdKind, guarantorIdNumber, guarantorPhone, guarantorEmployer;
    QString reservation;  // the reservation turned into this rental; empty when none

    Tender tender;  // how the deposit is paid
};

// A reservation that a rent-out was to convert is gone (another workstation cancelled or rented it).
class ReservationGone : public std::runtime_error {
  public:
    explicit ReservationGone(const QString& reservation);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Stores a rent-out: the vehicles "租出" (each checked not rented out meanwhile), the new 车辆出租 row in
// state "未结算" under the day's next contract number, the listed mileages, and for a converted reservation
// its untaken vehicles "待租" (when still "预租") and the reservation's deletion. Returns the contract
// number. The deposit is taken into the cash journal; a converted reservation's deposit goes back out of
// it as the reservation's, so that the rental's deposit counts once. Throws VehicleTaken, ReservationGone or
// db::DbError with nothing stored.
QString storeRentOut(Session& session, const BookingDraft& draft);

// Stores a reservation: the vehicles "预租" (each checked not rented out meanwhile) and the new 车辆预租 row
// under the day's next reservation number, and its deposit taken into the cash journal. Returns the number.
// Throws VehicleTaken or db::DbError with nothing stored.
QString storeReservation(Session& session, const BookingDraft& draft);

}  // namespace rental
