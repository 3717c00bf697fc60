/*
 * Violation deposits held per contract in 违章押金, with their cash journal rows. take inserts a held
 * row (已处理 false, nothing deducted) and journals the amount received; process settles a still-held
 * deposit once, refunding it all or deducting part, writes the result on the row and journals the
 * money handed back as a negative amount. The free helpers compute the split and the deduction
 * refusals, and DepositRefused takes its text from its Reason.
 */
#include "money/violationdeposits.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace money {

const QString DepositRefused::kAlreadyProcessed = QStringLiteral("当前违章押金记录已处理!");
const QString DepositRefused::kNoDeduction = QStringLiteral("扣除状态下,金额不能为0!");
const QString DepositRefused::kMoreThanPaid = QStringLiteral("扣除金额不能大于交纳金额!");

namespace {

const QString& textOf(DepositRefused::Reason reason) {
    switch (reason) {
        case DepositRefused::Reason::NoDeduction:
            return DepositRefused::kNoDeduction;
        case DepositRefused::Reason::MoreThanPaid:
            return DepositRefused::kMoreThanPaid;
        case DepositRefused::Reason::AlreadyProcessed:
            break;
    }
    // AlreadyProcessed ends here as well, after the switch.
    return DepositRefused::kAlreadyProcessed;
}

}  // namespace

QString depositSource(qint64 id) {
    return QStringLiteral("违章押金#") + QString::number(id);
}

DepositRefused::DepositRefused(Reason reason) : rental::Refusal(textOf(reason)), reason_(reason) {}

db::Money violationDepositFor(int vehicles, db::Money perVehicle) {
    // E.g. 2 vehicles at 1000.00 each give 2000.00.
    return perVehicle * vehicles;
}

DepositOutcome depositOutcome(DepositHandling handling, db::Money paid, db::Money deduction) {
    // A refund keeps nothing and returns all; a deduction of 300.00 from 2000.00 paid keeps 300.00
    // and returns 1700.00.
    if (handling == DepositHandling::Refund) return {db::Money(), paid};
    return {deduction, paid - deduction};
}

std::optional<DepositRefused::Reason> deductionRefusal(db::Money paid, db::Money deduction) {
    // Zero or negative is checked before more than paid; a deduction equal to the amount paid
    // passes and returns nothing.
    if (deduction <= db::Money()) return DepositRefused::Reason::NoDeduction;
    if (deduction > paid) return DepositRefused::Reason::MoreThanPaid;
    return std::nullopt;
}

void ViolationDeposits::take(const DepositDraft& draft) {
    // A zero or negative amount is refused before anything is written.
    if (draft.amount <= db::Money())
        throw rental::Refusal(QStringLiteral("当前系统启用了违章押金功能,押金不能为0或空值!"));
    // The money held: one row per deposit.
    session_.connection().execute(
        QStringLiteral("insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (") +
        sqlString(session_, draft.contract) + QStringLiteral(",") + sqlDate(session_, draft.day) +
        QStringLiteral(",") + sqlAmount(draft.amount) + QStringLiteral(",0,") +
        session_.bast().FalseLiteral().value_or(QStringLiteral("0")) + QStringLiteral(",") +
        sqlString(session_, draft.operatorName) + QStringLiteral(")"));
    db::Dataset made(&session_.connection());
    // The new row's key is read back as the highest id of the contract and goes into the journal
    // row's source as "违章押金#id".
    made.open(QStringLiteral("select max(id) from 违章押金 where 合同编号=") +
              sqlString(session_, draft.contract));
    made.first();
    rental::CashJournal(session_).record({rental::journal::kViolationDeposit, draft.contract, QString(),
                                          draft.amount, draft.tender, QString(),
                                          depositSource(made.field(0).asInteger())});
}

DepositProcessed ViolationDeposits::process(const DepositProcessing& p) {
    db::Connection& connection = session_.connection();
    // The held state is the database's false literal, "0" when it has none.
    const QString held = session_.bast().FalseLiteral().value_or(QStringLiteral("0"));
    db::Transaction transaction(connection);
    db::Dataset row(&connection);
    row.open(QStringLiteral("select 合同编号,交纳金额 from 违章押金 where id=") + QString::number(p.id) +
             QStringLiteral(" and 已处理=") + held);
    // No row means the key is unknown or the deposit was already processed.
    if (row.isEmpty()) throw DepositRefused(DepositRefused::Reason::AlreadyProcessed);
    row.first();
    DepositProcessed done;
    done.id = p.id;
    done.contract = row.field(0).asString().trimmed();
    done.paid = row.field(1).isNull() ? db::Money() : row.field(1).asMoney();
    done.day = p.day;
    const bool deduct = p.handling == DepositHandling::Deduct;
    // The deduction is checked only when deducting; a refund ignores p.deduction.
    if (deduct)
        if (const auto refusal = deductionRefusal(done.paid, p.deduction)) throw DepositRefused(*refusal);
    done.outcome = depositOutcome(p.handling, done.paid, p.deduction);

    // The money settled: what is kept written on the deposit row, the rest handed back; only while the
    // deposit is still held, so that it is processed once.
    QString sql = QStringLiteral("update 违章押金 set 处理日期=") + sqlDate(session_, p.day);
    if (deduct)
        sql += QStringLiteral(",扣除金额=") + sqlAmount(done.outcome.kept) + QStringLiteral(",已处理=") +
               session_.bast().TrueLiteral().value_or(QStringLiteral("1")) + QStringLiteral(",扣除原因=") +
               sqlString(session_, p.reason.trimmed());
    else
        sql += QStringLiteral(",已处理=") + session_.bast().TrueLiteral().value_or(QStringLiteral("1"));
    // The update repeats the held condition, so a deposit processed elsewhere between the read and
    // this update changes no row and is refused.
    sql += QStringLiteral(" where id=") + QString::number(p.id) + QStringLiteral(" and 已处理=") + held;
    if (connection.execute(sql) != 1) throw DepositRefused(DepositRefused::Reason::AlreadyProcessed);
    // The amount handed back is journaled as negative, with the kept amount in the remark when
    // deducting.
    rental::CashJournal(session_).record(
        {rental::journal::kViolationDepositBack, done.contract, QString(), -done.outcome.returned, p.tender,
         deduct ? QStringLiteral("扣除") + done.outcome.kept.toString() + QStringLiteral("元") : QString(),
         depositSource(p.id)});
    transaction.commit();
    return done;
}

bool ViolationDeposits::remove(qint64 id) {
    db::Transaction transaction(session_.connection());
    // Deletes by key whatever the deposit's state and writes no journal row; the result is true
    // only when exactly one row went.
    const bool removed = session_.connection().execute(QStringLiteral("delete from 违章押金 where id=") +
                                                       QString::number(id)) == 1;
    transaction.commit();
    return removed;
}

}  // namespace money
