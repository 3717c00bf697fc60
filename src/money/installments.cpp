#include "money/installments.h"

#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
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
    return Row{q.field(0).asString().trimmed(), q.field(1).asMoney()};
}

}  // namespace

Installments::Figures Installments::figuresOf(const QString& contract) {
    db::Dataset q(&session_.connection());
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

void Installments::insertRow(const QString& contract, const QDate& day, db::Money amount) {
    session_.connection().execute(
        QStringLiteral("insert into 分期结算 (关联合同,结算日期,结算金额) values (") +
        sqlString(session_, contract) + QStringLiteral(",") + sqlDate(session_, day) + QStringLiteral(",") +
        sqlAmount(amount) + QStringLiteral(")"));
}

void Installments::pay(const QString& contract, const QDate& day, db::Money amount) {
    db::Transaction transaction(session_.connection());
    insertRow(contract, day, amount);
    rental::RentalStates(session_).move(contract, rental::RentalEvent::Installment,
                                        QStringLiteral("[实收金额]=[实收金额]+") + sqlAmount(amount) +
                                            QStringLiteral(",[分期结算]=") +
                                            session_.bast().TrueLiteral().value_or(QStringLiteral("1")));
    transaction.commit();
}

bool Installments::remove(qint64 id) {
    db::Connection& connection = session_.connection();
    db::Transaction transaction(connection);
    const std::optional<Row> row = rowOf(session_, id);
    if (!row ||
        connection.execute(QStringLiteral("delete from 分期结算 where id=") + QString::number(id)) != 1)
        return false;
    connection.execute(QStringLiteral("update 车辆出租 set 实收金额=实收金额-") + sqlAmount(row->amount) +
                       QStringLiteral(" where 合同号=") + sqlString(session_, row->contract));
    transaction.commit();
    return true;
}

bool Installments::change(qint64 id, const QDate& day, db::Money amount) {
    db::Connection& connection = session_.connection();
    db::Transaction transaction(connection);
    const std::optional<Row> row = rowOf(session_, id);
    if (!row) return false;
    connection.execute(QStringLiteral("update 分期结算 set 结算日期=") + sqlDate(session_, day) +
                       QStringLiteral(",结算金额=") + sqlAmount(amount) + QStringLiteral(" where id=") +
                       QString::number(id));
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
    return true;
}

}  // namespace money
