/*
 * Keeps 分期结算 installment rows, the rental's 实收金额 and cash journal entries in step. Journal entries
 * are tagged with installmentSource(id) so they can be found again. pay inserts a row, journals
 * it, raises the rental's amount received through a state move and computes the figures. remove
 * deletes a row, lowers the amount received and reverses the journal. change rewrites a row,
 * replaces its journal entry and sets the amount received to the sum of the installments. Each of
 * the three runs in one db::Transaction committed at its end; pay and change check their entry
 * before the transaction opens.
 */
#include "money/installments.h"

#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/refusal.h"
#include "rental/rentalstate.h"

namespace money {

namespace {

struct Row {
    QString contract;
    db::Money amount;
};

// The installment with the key, read inside the caller's transaction.
std::optional<Row> rowOf(Session& session, qint64 id) {
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select 关联合同,结算金额 from 分期结算 where id=") + QString::number(id));
    if (q.isEmpty()) return std::nullopt;
    q.first();
    // The contract is trimmed before it is used in the 车辆出租 statements and in the returned result.
    return Row{q.field(0).asString().trimmed(), q.field(1).asMoney()};
}

}  // namespace

// Example: rent 3000 with installments 1000 and 500 gives count 2, paid 1500, remaining 1500.
// remaining goes negative when the installments exceed the total.
InstallmentFigures installmentFigures(db::Money rentTotal, const std::vector<db::Money>& installments) {
    InstallmentFigures f;
    f.count = static_cast<int>(installments.size());
    for (db::Money amount : installments) f.paid = f.paid + amount;
    f.remaining = rentTotal - f.paid;
    return f;
}

namespace {

// The date and amount of a payment or change must be given; the screens check them first, with their own
// messages and focus.
void checkEntry(const QDate& day, db::Money amount) {
    if (!day.isValid()) throw rental::Refusal(QStringLiteral("请输入结算日期！"));
    // Zero counts as missing, like a negative amount.
    if (amount <= db::Money()) throw rental::Refusal(QStringLiteral("请输入结算金额！"));
}

}  // namespace

Installments::Figures Installments::figuresOf(const QString& contract) {
    db::Dataset q(&session_.connection());
    // Count and sum use the backend's null-handling expressions. An empty result leaves the
    // default Figures.
    q.open(QStringLiteral("select ") + session_.bast().NullCount(QStringLiteral("id")) +
           QStringLiteral(" as payamount,") + session_.bast().NullSum(QStringLiteral("结算金额")) +
           QStringLiteral(" as pastpay from 分期结算 where 关联合同=") + sqlString(session_, contract));
    Figures f;
    if (q.isEmpty()) return f;
    q.first();
    f.count = static_cast<int>(q.fieldByName(QStringLiteral("payamount")).asInteger());
    f.paid = q.fieldByName(QStringLiteral("pastpay")).asMoney();
    return f;
}

QString installmentSource(qint64 id) {
    // Tag that links journal entries to one installment row, for example id 42 gives "分期结算#42".
    // reverse and partsOf find the entries by it.
    return QStringLiteral("分期结算#") + QString::number(id);
}

qint64 Installments::insertRow(const QString& contract, const QDate& day, db::Money amount) {
    session_.connection().execute(
        QStringLiteral("insert into 分期结算 (关联合同,结算日期,结算金额) values (") +
        sqlString(session_, contract) + QStringLiteral(",") + sqlDate(session_, day) + QStringLiteral(",") +
        sqlAmount(amount) + QStringLiteral(")"));
    db::Dataset made(&session_.connection());
    // The highest key for the contract is taken as the new row's key. This runs inside the
    // caller's transaction.
    made.open(QStringLiteral("select max(id) from 分期结算 where 关联合同=") + sqlString(session_, contract));
    made.first();
    return made.field(0).asInteger();
}

db::Money Installments::receivedOf(const QString& contract) {
    db::Dataset q(&session_.connection());
    q.open(QStringLiteral("select 实收金额 from 车辆出租 where 合同号=") + sqlString(session_, contract));
    if (q.isEmpty()) return {};
    q.first();
    // A missing rental or a null 实收金额 reads as zero.
    return q.field(0).isNull() ? db::Money() : q.field(0).asMoney();
}

InstallmentPaid Installments::pay(const InstallmentDraft& draft) {
    checkEntry(draft.day, draft.amount);
    db::Transaction transaction(session_.connection());
    // The money taken: one installment row, and the rental's amount received raised by it.
    const qint64 id = insertRow(draft.contract, draft.day, draft.amount);
    rental::CashJournal(session_).record({rental::journal::kInstallment, draft.contract, QString(),
                                          draft.amount, draft.tender, QString(), installmentSource(id)});
    // Raises 实收金额 by the amount and sets the 分期结算 flag, applied through the rental state move for
    // the Installment event.
    rental::RentalStates(session_).move(
        draft.contract, rental::RentalEvent::Installment,
        QStringLiteral("[实收金额]=") + session_.bast().NullNumber(QStringLiteral("[实收金额]")) +
            QStringLiteral("+") + sqlAmount(draft.amount) + QStringLiteral(",[分期结算]=") +
            session_.bast().TrueLiteral().value_or(QStringLiteral("1")));
    // Read after the update and before commit, so this is the new amount received.
    InstallmentPaid paid{draft.contract, draft.day, draft.amount, receivedOf(draft.contract), {}};
    {
        db::Dataset rows(&session_.connection());
        rows.open(QStringLiteral("select 结算金额 from 分期结算 where 关联合同=") +
                  sqlString(session_, draft.contract));
        std::vector<db::Money> amounts;
        for (int r = 0; r < rows.recordCount(); ++r) {
            rows.moveTo(r);
            amounts.push_back(rows.field(0).asMoney());
        }
        db::Dataset total(&session_.connection());
        total.open(QStringLiteral("select 租金总计 from 车辆出租 where 合同号=") +
                   sqlString(session_, draft.contract));
        total.first();
        // A null rent total counts as zero.
        paid.figures =
            installmentFigures(total.field(0).isNull() ? db::Money() : total.field(0).asMoney(), amounts);
    }
    transaction.commit();
    return paid;
}

std::optional<InstallmentChanged> Installments::remove(qint64 id) {
    db::Connection& connection = session_.connection();
    db::Transaction transaction(connection);
    const std::optional<Row> row = rowOf(session_, id);
    // The delete must remove exactly one row. Otherwise the function returns with no value and
    // without committing.
    if (!row ||
        connection.execute(QStringLiteral("delete from 分期结算 where id=") + QString::number(id)) != 1)
        return std::nullopt;
    // The money given back: the deleted amount off the rental's amount received.
    connection.execute(QStringLiteral("update 车辆出租 set 实收金额=实收金额-") + sqlAmount(row->amount) +
                       QStringLiteral(" where 合同号=") + sqlString(session_, row->contract));
    rental::CashJournal(session_).reverse(QString(), installmentSource(id), {},
                                          QStringLiteral("删除分期结算"));
    InstallmentChanged removed{row->contract, row->amount, receivedOf(row->contract)};
    transaction.commit();
    return removed;
}

std::optional<InstallmentChanged> Installments::change(qint64 id, const QDate& day, db::Money amount) {
    checkEntry(day, amount);
    db::Connection& connection = session_.connection();
    db::Transaction transaction(connection);
    const std::optional<Row> row = rowOf(session_, id);
    if (!row) return std::nullopt;
    // The money corrected: the installment's amount, and the rental's amount received set to the sum.
    connection.execute(QStringLiteral("update 分期结算 set 结算日期=") + sqlDate(session_, day) +
                       QStringLiteral(",结算金额=") + sqlAmount(amount) + QStringLiteral(" where id=") +
                       QString::number(id));
    {
        rental::CashJournal journal(session_);
        const auto parts = journal.partsOf(installmentSource(id));
        // The new entry keeps the payment method of the first journal part, or cash when there is
        // none. The old entry is then reversed and replaced with the new amount.
        const rental::Tender tender{parts.empty() ? rental::kCash : parts.front().first, {}, {}};
        journal.reverse(QString(), installmentSource(id), {}, QStringLiteral("修改分期结算"));
        journal.record({rental::journal::kInstallment, row->contract, QString(), amount, tender,
                        QStringLiteral("修改分期结算"), installmentSource(id)});
    }
    // Stays zero if the sum comes back empty. Example: installments 1000 and 500, with 500 changed
    // to 800, give a total of 1800, and 实收金额 is set to 1800. The old amount is returned alongside
    // the new total.
    db::Money total;
    {
        db::Dataset sum(&connection);
        sum.open(QStringLiteral("select sum(结算金额) as tt from 分期结算 where 关联合同=") +
                 sqlString(session_, row->contract));
        if (!sum.isEmpty()) {
            sum.first();
            total = sum.field(0).asMoney();
        }
    }
    rental::RentalStates(session_).move(row->contract, rental::RentalEvent::Installment,
                                        QStringLiteral("[实收金额]=") + sqlAmount(total));
    transaction.commit();
    return InstallmentChanged{row->contract, row->amount, total};
}

}  // namespace money
