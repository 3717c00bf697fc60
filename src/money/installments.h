#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/db/money.h"
#include "rental/cashjournal.h"

class Session;

// Payments of a rental in stages (分期结算) and the rental's 实收金额, which follows them: a payment adds its
// amount, a change sets the sum of the rental's installments, a deletion takes the deleted amount off. Each
// action is one transaction that re-checks the stored rental in the statement writing it; amounts are exact.
namespace money {

// The figures of the installment settlement screen.
struct InstallmentFigures {
    int count = 0;        // 付款次数
    db::Money paid;       // 已结金额: the installments' sum
    db::Money remaining;  // 应付余款: 租金总计 less what was paid (negative when more was paid)
};
// The figures of a rental with this rent total and these installment amounts.
InstallmentFigures installmentFigures(db::Money rentTotal, const std::vector<db::Money>& installments);

// A payment the operator enters on the installment settlement screen.
struct InstallmentDraft {
    QString contract;
    QDate day;         // 结算日期
    db::Money amount;  // 本次结算, greater than 0
    rental::Tender tender = {};
};

// The journal's name of the installment with the key ("分期结算#12"): its money's record.
QString installmentSource(qint64 id);

// A payment as it was stored.
struct InstallmentPaid {
    QString contract;
    QDate day;
    db::Money amount;
    db::Money received;          // the rental's 实收金额 after it
    InstallmentFigures figures;  // the rental's figures after it
};

// A change or deletion of an installment as it was stored.
struct InstallmentChanged {
    QString contract;    // the rental of the installment
    db::Money amount;    // the installment's amount before the change (the amount deleted)
    db::Money received;  // the rental's 实收金额 after it
};

class Installments {
  public:
    explicit Installments(Session& session) : session_(session) {}

    struct Figures {
        int count = 0;   // payamount
        db::Money paid;  // pastpay
    };
    // Number and sum of the rental's installments (0 and 0 when it has none). Throws db::DbError.
    Figures figuresOf(const QString& contract);

    // The installment row alone, inside the caller's transaction; returns its key.
    qint64 insertRow(const QString& contract, const QDate& day, db::Money amount);

    // A payment: the row, and the rental's 实收金额 raised, 分期结算 set and its state moved (a rental on
    // account stays on account). Refused (rental::Refusal) for an amount not above 0 or no date; throws
    // rental::StateConflict when the rental is settled or gone; nothing is stored then. db::DbError on a
    // database error.
    InstallmentPaid pay(const InstallmentDraft& draft);

    // Deletes the installment with the key and takes its stored amount off its rental's 实收金额, whatever
    // the rental's state; the cash journal gets the reversal of the money it took. nullopt when there is no
    // such installment (nothing changed).
    std::optional<InstallmentChanged> remove(qint64 id);

    // Changes date and amount of the installment with the key and sets its rental's 实收金额 to the sum of
    // the rental's installments; the cash journal reverses the money it took and takes the new amount by
    // the method of the first. nullopt when there is no such installment; refused as pay() is for the
    // amount and date; throws rental::StateConflict when the rental is settled (nothing is stored).
    std::optional<InstallmentChanged> change(qint64 id, const QDate& day, db::Money amount);

  private:
    db::Money receivedOf(const QString& contract);
    Session& session_;
};

}  // namespace money
