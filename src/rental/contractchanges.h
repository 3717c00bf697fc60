#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/lookups.h"
#include "platform/db/money.h"
#include "rental/refusal.h"

class Session;

// Changes to a stored rental: its renewal and its modification. Each takes a draft (what the operator
// entered and what the screen loaded), checks the stored rental again inside one transaction, in the
// statement that writes it, and returns what was stored; a refusal carries the operator's message.
namespace rental {

// ---------------------------------------------------------------------------------------------------------
// Renewal

// The renewal rent the screen proposes: each listed vehicle's rent for its rate from the agreed return to
// the new one (Lookups::RentFor), added in list order to a running total kept in whole yuan as the booking
// screens keep theirs (a total not above 0 is replaced by the next rent).
db::Money renewalRent(const QString& rateKind, const std::vector<Lookups::RentRates>& vehicles,
                      const QDateTime& agreedReturn, const QDateTime& newReturn);

struct RenewalDraft {
    QString contract;
    QDateTime loadedReturn;  // 还车时间 as the screen loaded it (invalid: none stored)
    QDateTime newReturn;     // 续租至
    db::Money rent;          // 续租金
};

// A renewal as it was stored: what the voucher prints.
struct Renewal {
    QString contract;
    QDateTime formerReturn;  // the agreed return the renewal started from
    QDateTime newReturn;     // the stored 还车时间
    db::Money rent;          // the renewal rent added
    db::Money rentTotal;     // the stored 租金总计 after it
};

// Why a renewal was refused, besides the rental's state.
class RenewalRefused : public Refusal {
  public:
    enum class Reason {
        BeforeAgreedReturn,  // the new return lies before the stored agreed return
        RenewedMeanwhile,    // the stored agreed return is no longer the one the rent was computed from
    };
    RenewalRefused(Reason reason, const QString& message) : Refusal(message), reason_(reason) {}
    Reason reason() const { return reason_; }

  private:
    Reason reason_;
};

// Stores a renewal in one transaction:
//   update 车辆出租 set 还车时间=<new>,租金总计=租金总计+<rent> where 合同号=<contract> and 状态 in (the
//   renewable states) and 还车时间=<loaded>
// A new return before the stored agreed return is refused (RenewalRefused::BeforeAgreedReturn, with
// "您输入的日期在合同到期之前，此日期无需续租，请您重新输入！"); the same return is accepted. A rental
// renewed on another workstation since it was loaded is refused (RenewedMeanwhile) rather than charged twice
// for the same days; one settled or gone meanwhile throws StateConflict. A negative rent is refused. Throws
// db::DbError on a database failure. Nothing is stored when it throws.
Renewal storeRenewal(Session& session, const RenewalDraft& draft);

// ---------------------------------------------------------------------------------------------------------
// Lease modification

// 租赁类型 of a modified rental: "单车租赁" when that option is selected or exactly one vehicle is listed,
// otherwise "多车租赁".
QString modifiedRentalKind(bool singleSelected, int listedVehicles);

struct ModificationDraft {
    QString contract;
    QString loadedState;  // 状态 as the screen loaded it; the vehicle moves depend on it

    // Each written only when given (a blank text, an empty amount or an invalid time keeps the stored value).
    QString rateKind;                   // 租赁模式
    QString drivers;                    // 司机
    std::optional<db::Money> deposit;   // 押金
    std::optional<db::Money> rent;      // 租金总计
    std::optional<db::Money> received;  // 实收金额
    QString remark;                     // 备注
    QDateTime start;                    // 租车时间
    QDateTime agreedReturn;             // 还车时间
    QDateTime actualReturn;             // 实际还车时间

    // The party listed (written when partyNumber is not empty).
    bool member = false;
    QString partyNumber;

    // The vehicles listed, in order, with 当前里程 as listed (written when plates is not empty).
    QStringList plates;
    QStringList mileages;
    bool singleSelected = false;

    QString guarantor, guarantorIdKind, guarantorIdNumber, guarantorPhone, guarantorEmployer;
};

// What a modification stored besides the edited columns.
struct Modification {
    QString contract;
    QString state;  // the rental's state, unchanged
    bool vehiclesMoved =
        false;  // the rental was "未结算": its former vehicles freed, the listed ones rented out
    // When the vehicles moved: the ones that came back (no longer listed) and the ones that went out.
    QStringList swappedIn;
    QStringList swappedOut;
};

// Stores a modification in one transaction: for a rental still "未结算" every stored plate "待租" first;
// the row edited (only while its state is still the loaded one and allows a modification by this operator);
// every listed vehicle's mileage; for "未结算" every listed vehicle "租出" (refused with VehicleTaken when
// another rental took it). Throws StateConflict, VehicleTaken or db::DbError with nothing stored.
Modification storeModification(Session& session, const ModificationDraft& draft);

}  // namespace rental
