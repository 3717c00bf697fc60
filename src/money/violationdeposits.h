#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "platform/db/money.h"
#include "rental/cashjournal.h"
#include "rental/refusal.h"

class Session;

// Violation deposits (违章押金): taken at a return, then processed once, refunded ("返还") or deducted from
// ("扣除"), or deleted. Each action re-checks the stored deposit in the statement that writes it.
namespace money {

// The deposit proposed at a return: the amount per vehicle (SYS/PFM) for each vehicle of the rental.
db::Money violationDepositFor(int vehicles, db::Money perVehicle);

enum class DepositHandling { Refund, Deduct };  // 返还, 扣除

// What processing a deposit does with its money.
struct DepositOutcome {
    db::Money kept;      // 扣除金额: kept by the business
    db::Money returned;  // handed back to the customer
};
// The money of a deposit of `paid` (交纳金额) refunded, or deducted by `deduction`. A refund keeps nothing
// and returns all; a deduction keeps it and returns the rest.
DepositOutcome depositOutcome(DepositHandling handling, db::Money paid, db::Money deduction);

// Why a deposit cannot be processed as asked.
class DepositRefused : public rental::Refusal {
  public:
    enum class Reason {
        AlreadyProcessed,  // processed or deleted on another workstation since it was loaded
        NoDeduction,       // a deduction of 0 or less
        MoreThanPaid,      // a deduction above the amount paid
    };
    DepositRefused(Reason reason);
    Reason reason() const { return reason_; }

    static const QString kAlreadyProcessed;  // "当前违章押金记录已处理!"
    static const QString kNoDeduction;       // "扣除状态下,金额不能为0!"
    static const QString kMoreThanPaid;      // "扣除金额不能大于交纳金额!"

  private:
    Reason reason_;
};

// The refusal of a deduction of `deduction` from a deposit of `paid`; nullopt when it may be made.
std::optional<DepositRefused::Reason> deductionRefusal(db::Money paid, db::Money deduction);

// A deposit taken at a return.
struct DepositDraft {
    QString contract;      // 合同编号
    QDate day;             // 交纳日期
    db::Money amount;      // 交纳金额, greater than 0
    QString operatorName;  // 经办人
    rental::Tender tender = {};
};

// The journal's name of the violation deposit with the key ("违章押金#3").
QString depositSource(qint64 id);

// A processing as the operator enters it on the processing dialog.
struct DepositProcessing {
    qint64 id = 0;  // the deposit loaded
    DepositHandling handling = DepositHandling::Refund;
    db::Money deduction;         // 处理金额 (a deduction only)
    QString reason;              // 扣除原因 (a deduction only; may be empty)
    QDate day;                   // 处理日期
    rental::Tender tender = {};  // how what is handed back is paid
};

// A processing as it was stored.
struct DepositProcessed {
    qint64 id = 0;
    QString contract;
    db::Money paid;  // 交纳金额
    DepositOutcome outcome;
    QDate day;
};

class ViolationDeposits {
  public:
    explicit ViolationDeposits(Session& session) : session_(session) {}

    // Appends the deposit held (已处理 false, 扣除金额 0) and its money to the cash journal, inside the
    // caller's transaction: the return that takes it. Refused (rental::Refusal) for an amount not above 0.
    // Throws db::DbError.
    void take(const DepositDraft& draft);

    // Refunds or deducts from the deposit with the key, in one transaction, only while it is still held;
    // what goes back to the customer goes out of the cash journal (what is kept stays in it).
    // Throws DepositRefused (nothing stored) or db::DbError.
    DepositProcessed process(const DepositProcessing& processing);

    // Deletes the deposit with the key, held or processed. False when it is gone already.
    bool remove(qint64 id);

  private:
    Session& session_;
};

}  // namespace money
