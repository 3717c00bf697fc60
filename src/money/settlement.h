#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "platform/db/money.h"
#include "rental/cashjournal.h"
#include "rental/handover.h"

class Session;

// Taking the vehicles of a rental back (还车结算, 还车挂帐) and settling an amount left on account
// (挂帐结算): the amount rules, and the two actions that store them. Each action takes a draft (what the
// screen loaded and what the operator entered), writes everything in one transaction while the rental is
// still as it was loaded (checked in the statement that moves it), and returns what it stored or the
// operator's reason why nothing was stored. No widget is involved; the screens gather the draft and show the
// outcome.
namespace money {

// The operator's texts of the actions.
extern const QString kNoRentalText;       // "结算失败！重新输入合同号！"
extern const QString kStoreFailedText;    // "数据库发生异常导致操作失败！"
extern const QString kRankingFailedText;  // "车辆租赁排名记录失败！"
extern const QString kLessThanPaidText;   // with %1, the installments paid

// ---------------------------------------------------------------------------------------------------------
// Amount rules

// The days of mileage a return allows: the whole days (fraction cut off) from the start to now, or to the
// agreed return when that has passed; at least 1. 0 when the start is unknown.
int allowanceDays(const QDateTime& start, const QDateTime& agreedReturn, const QDateTime& now);

// The over-mileage fine of one vehicle, whole yuan rounded half away from zero: the kilometres driven
// (reading less the mileage at the rent-out) beyond the daily limit times the allowance days, at the
// vehicle's fine per kilometre. 0 without a reading (0), without a mileage at the rent-out or without a
// fine per kilometre.
db::Money overMileageFine(std::optional<qint64> mileageAtRentOut, double dailyLimit,
                          std::optional<db::Money> ratePerKilometre, qint64 reading, int allowanceDays);

// What is still to be paid at the return: the rent total and the fines less what installments paid.
db::Money dueAtReturn(db::Money rentTotal, db::Money fines, db::Money receivedBefore);
// The amount written off when less than the amount due was received; 0 otherwise.
db::Money writeOff(db::Money due, db::Money received);
// What a customer owes for a rental left on account: its rent total (fines included) less what it received,
// never below 0. The rental deposit is not set off against it: it went back with the vehicles, at the
// return, as at every return.
db::Money onAccountDebt(db::Money rentTotal, db::Money received);
// The rent the ranking counters count for a rental, shared by its vehicles: what the rental received in
// the end (installments, the payment at the return, the settlement of an amount on account), counted when
// the rental is settled. A return on account counts the return and its hours, and no rent yet.
std::vector<db::Money> rankingShares(db::Money received, int vehicles);

// ---------------------------------------------------------------------------------------------------------
// Return and settlement

struct ReturnVehicle {
    QString plate;
    std::optional<qint64> mileage;  // 里程 at the rent-out; none: no fine, every reading plausible
    double dailyLimit = 0;          // 日限里程
    std::optional<db::Money> rate;  // 超里程罚金 per kilometre over
    qint64 reading = 0;             // the odometer reading typed; 0: none
    bool readingConfirmed = false;  // the operator confirmed an implausible reading
};

struct ReturnDraft {
    enum class Kind { Settle, OnAccount };
    Kind kind = Kind::Settle;

    // The rental as loaded.
    QString contract;
    QString plateText;  // 车牌号
    QDateTime start;    // 租车时间
    QDateTime agreedReturn;
    std::optional<db::Money> rentTotal;   // 租金总计; none: empty
    std::optional<db::Money> received;    // 实收金额 before the return; none: empty
    std::vector<ReturnVehicle> vehicles;  // in the order of the plate list

    // What the operator entered.
    QDateTime returned;                         // the actual return time
    db::Money receivedNow;                      // the amount received now (settle only)
    std::optional<db::Money> violationDeposit;  // taken now (settle only)
    QString remark;                             // stored when not blank
    int dailyDistance = 1500;                   // the plausible kilometres a day (SYS/DAYKM)
    // The return handover sheets filled in at this return, stored with it; their damage and refuel
    // charges are part of the return's fines.
    std::vector<rental::HandoverSheet> sheets;
    rental::Tender tender;           // how the amount received now is paid
    rental::Tender violationTender;  // how the violation deposit is paid
};

// The damage and refuel charges of the draft's return sheets.
db::Money handoverCharges(const ReturnDraft& draft);
// The receipt's line for them: "其中：车辆损伤费 200.00元，加油费 80.00元"; empty without charges.
QString handoverChargesText(const std::vector<rental::HandoverSheet>& sheets);

// What a return stored.
struct StoredReturn {
    QString contract;
    QString plateText;
    db::Money fines;            // the over-mileage fines and the handover charges
    db::Money handoverCharges;  // of them: the damage and refuel charges of the return sheets
    db::Money due;              // rent total and fines less what installments paid
    db::Money received;         // received now (0 on account)
    db::Money writeOff;
    std::optional<db::Money> violationDeposit;
};

struct ReturnOutcome {
    std::optional<StoredReturn> stored;
    QString refusal;   // the operator's message when nothing was stored
    int vehicle = -1;  // the vehicle whose reading was refused, when that was the reason
};

// The reading a return stores for a vehicle: the typed one when it is above the mileage at the rent-out
// (or there is none), otherwise none (0).
qint64 readingTaken(const ReturnVehicle& vehicle);
// The fines of the draft's vehicles at `now`, in the order of the vehicles. A reading that is implausible
// and not confirmed gives no fine.
std::vector<db::Money> finesOf(const ReturnDraft& draft, const QDateTime& now);
// The first vehicle whose reading is implausible and not confirmed (-1: none), and its question.
int unconfirmedReading(const ReturnDraft& draft, QString* question = nullptr);

// Stores a return, with its money in the cash journal (the amount received now, the rental deposit given
// back, the violation deposit taken): settled ("已结算": the amounts, the payment as one more installment of
// a rental paid in stages, the mileages read, the violation deposit) or on account ("挂帐": the rent total
// with the fines, nothing received now); either way the vehicles "待租", the ranking counters of the return
// day and the return handover sheets (their new damage becomes the vehicles' known damage). Refused, with
// nothing stored, for an unconfirmed implausible reading, a rental that is gone, moved or changed since it
// was loaded, or a database failure.
ReturnOutcome storeReturn(Session& session, const ReturnDraft& draft);

// ---------------------------------------------------------------------------------------------------------
// On-account settlement

struct OnAccountDraft {
    // As loaded.
    QString contract;
    QString plateText;
    db::Money receivedBefore;  // 实收金额: installments paid
    // As entered.
    db::Money pay;       // 续付金额
    db::Money writeOff;  // 抹零金额
    db::Money received;  // 实收金额: everything received in the end
    QString remark;
    rental::Tender tender;  // how the money handed over now is paid
};

struct StoredOnAccount {
    QString contract;
    QString plateText;
    db::Money paidNow;  // what the customer handed over now
};

struct OnAccountOutcome {
    std::optional<StoredOnAccount> stored;
    QString refusal;
    bool amountRefused = false;  // the refusal is of the amount received entered (less than paid)
};

// 续付金额 proposed for a rental on account: its debt (onAccountDebt) as whole yuan, "0" when its rent total
// is empty.
QString proposedPay(const std::optional<db::Money>& rentTotal, db::Money received);

// Settles a rental on account ("已结算"): the amounts and the remark, the money handed over now as one more
// installment of a rental paid in stages, and the rent it received added to the ranking counters of its
// return day. Refused, with nothing stored, when it is no longer on account or was paid meanwhile, when
// less than its installments would be received, or on a database failure.
OnAccountOutcome settleOnAccount(Session& session, const OnAccountDraft& draft);

}  // namespace money
