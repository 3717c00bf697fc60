#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/db/money.h"

class Session;

// The cash journal (收款流水): every amount that changes hands at the counter, one row per payment method,
// appended inside the transaction of the action that moves the money, so that the row is stored exactly when
// the action is. Rows are never changed or deleted (the database refuses it); a deletion of the money's
// record adds the reversal rows. Each row belongs to the open shift of the workstation that wrote it; a
// workstation without an open shift gets one opened by the action, with the cash the last shift of the
// workstation counted as its float (the drawer passes on as it is).
namespace rental {

extern const QString kCash;  // "现金", the method preselected everywhere

// The kinds of journal rows.
namespace journal {
extern const QString kRent;                    // "租金": rent and fines paid at the return
extern const QString kOnAccount;               // "挂帐结算"
extern const QString kInstallment;             // "分期结算"
extern const QString kRentalDeposit;           // "租车押金"
extern const QString kRentalDepositBack;       // "退租车押金"
extern const QString kReservationDeposit;      // "预租押金"
extern const QString kReservationDepositBack;  // "退预租押金"
extern const QString kViolationDeposit;        // "违章押金"
extern const QString kViolationDepositBack;    // "退违章押金"
extern const QString kExtraIncome;             // "额外收入"
extern const QString kExtraExpense;            // "额外支出"
// The kinds in the order the handover sheet and the day report list them.
const QStringList& kinds();
}  // namespace journal

// How an amount is paid: by one method, or split between two, the second taking secondAmount and the first
// the rest.
struct Tender {
    QString method = kCash;
    QString secondMethod;  // empty: not split
    db::Money secondAmount;
    bool split() const { return !secondMethod.isEmpty() && !secondAmount.isZero(); }
};
// The methods and amounts an amount paid by tender comes to, in that order; a part of 0 is left out, and
// a split whose second part is not smaller than the amount in absolute terms is not split.
std::vector<std::pair<QString, db::Money>> tenderParts(db::Money amount, const Tender& tender);
// Refuses a split the operator cannot mean (rental::Refusal): the second method equal to the first, or a
// second part not between 0 and the amount.
void checkTender(db::Money amount, const Tender& tender);

struct JournalEntry {
    QString kind;
    QString contract;  // empty when none
    QString party;     // 客户: "<type> <number> <name>"; empty: found from the contract
    db::Money amount;  // + in, - out
    Tender tender;
    QString note;
    QString source;  // the record the money belongs to ("分期结算#12"), so that its deletion is reversed
};

class CashJournal {
  public:
    explicit CashJournal(Session& session) : session_(session) {}

    // Appends the entry's rows inside the caller's transaction. An amount of 0 writes nothing. Throws
    // db::DbError.
    void record(const JournalEntry& entry);
    // Appends, inside the caller's transaction, the reversal of every row of the contract (or, with source,
    // of that record) that is not reversed yet and is no reversal itself, kinds limited to `kinds` when not
    // empty: the same kind, method and party, the amount negated, 冲销 naming the row. Returns the sum of the
    // amounts reversed (as they were, not negated).
    db::Money reverse(const QString& contract, const QString& source, const QStringList& kinds,
                      const QString& note);
    // Gives back amount of what was taken under takenKind for the contract (a deposit), as backKind: by
    // the methods it was taken with when the journal holds exactly that amount, otherwise in cash.
    void giveBack(const QString& contract, const QString& takenKind, const QString& backKind,
                  db::Money amount, const QString& note);
    // The rows a record's money was taken in (its source), as method and amount.
    std::vector<std::pair<QString, db::Money>> partsOf(const QString& source);

    // The open shift of this workstation, opened now when there is none. Throws db::DbError.
    qint64 currentShift();
    // The workstation this session writes as.
    QString workstation() const;

  private:
    QString partyOf(const QString& contract);
    void append(const QString& kind, const QString& contract, const QString& party, db::Money amount,
                const QString& method, const QString& note, const QString& source, qint64 reversed);
    Session& session_;
    qint64 shift_ = 0;
};

}  // namespace rental
