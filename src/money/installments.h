#pragma once

#include <QDate>
#include <QString>

#include "platform/db/money.h"

class Session;

// Payments of a rental in stages (分期结算) and the rental's 实收金额, which follows them: a payment adds its
// amount, a change sets the sum of the rental's installments, a deletion takes the deleted amount off. Each
// action is one transaction; amounts are exact.
namespace money {

class Installments {
  public:
    explicit Installments(Session& session) : session_(session) {}

    struct Figures {
        int count = 0;   // payamount
        db::Money paid;  // pastpay
    };
    // Number and sum of the rental's installments (0 and 0 when it has none). Throws db::DbError.
    Figures figuresOf(const QString& contract);

    // The installment row alone, inside the caller's transaction.
    void insertRow(const QString& contract, const QDate& day, db::Money amount);

    // A payment: the row, and the rental's 实收金额 raised, 分期结算 set and its state moved (a rental on
    // account stays on account). Throws rental::StateConflict when the rental is settled or gone (nothing
    // is stored), db::DbError on a database error.
    void pay(const QString& contract, const QDate& day, db::Money amount);

    // Deletes the installment with the key and takes its stored amount off its rental's 实收金额, whatever
    // the rental's state. False when there is no such installment (nothing changed).
    bool remove(qint64 id);

    // Changes date and amount of the installment with the key and sets its rental's 实收金额 to the sum of
    // the rental's installments. False when there is no such installment; throws rental::StateConflict
    // when the rental is settled (nothing is stored).
    bool change(qint64 id, const QDate& day, db::Money amount);

  private:
    Session& session_;
};

}  // namespace money
