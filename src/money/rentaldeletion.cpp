/*
 * Deletes a rental inside one db::Transaction. The row is first read for its plates and times and
 * then deleted under the state condition from rental::RentalStates. Its installments follow, then
 * a reversal in the cash journal, and then either the ranking take-back or the freeing of its
 * vehicles. Any refusal or error throws before commit().
 */
#include "money/rentaldeletion.h"

#include <QSet>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/rankingcounters.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/cashjournal.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"

namespace money {

namespace {

// The plates named by the rentals whose vehicles may still be out: not returned, or not past the return.
QSet<QString> platesOfOpenRentals(Session& session) {
    // Each state is turned into its stored text and quoted for the in (...) list.
    auto s = [&](rental::RentalState state) { return sqlString(session, rental::stateText(state)); };
    db::Dataset open(&session.connection());
    open.open(QStringLiteral("select [车牌号] from [车辆出租] where [实际还车时间] is null or [状态] in (") +
              s(rental::RentalState::Unsettled) + QLatin1Char(',') + s(rental::RentalState::Partial) +
              QLatin1Char(')'));
    QSet<QString> plates;
    for (int row = 0; row < open.recordCount(); ++row)
        for (const QString& plate : rental::platesOf(open.text(row, 0))) plates.insert(plate);
    return plates;
}

// Refuses the deletion with the rental's present state, or as changed meanwhile.
[[noreturn]] void refuse(rental::RentalStates& states, const QString& contract) {
    // If the deletion is not allowed now, move throws its own error with the present state. If it
    // is allowed, the row changed between the read and the delete, and the conflict below is
    // thrown.
    states.move(contract, rental::RentalEvent::Deletion);  // throws unless the deletion is allowed now
    throw rental::StateConflict(QStringLiteral("合同号为[") + contract +
                                QStringLiteral("]的租车记录已被其他操作修改，不能删除！"));
}

}  // namespace

void deleteRental(Session& session, const QString& contract) {
    db::Connection& connection = session.connection();
    auto s = [&](const QString& v) { return sqlString(session, v); };
    rental::RentalStates states(session);

    db::Transaction transaction(connection);
    db::Dataset row(&connection);
    row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + s(contract));
    // A contract with no row is refused the same way.
    if (row.isEmpty()) refuse(states, contract);
    row.first();
    const QStringList plates = rental::platesOf(row.fieldByName(QStringLiteral("车牌号")).asString());
    const QDateTime returned = row.fieldByName(QStringLiteral("实际还车时间")).asDateTime();
    const QDateTime start = row.fieldByName(QStringLiteral("租车时间")).asDateTime();
    // The plates and times are copied out because the row is about to be deleted.
    row.close();

    const qint64 deleted =
        connection.execute(QStringLiteral("delete from [车辆出租] where [合同号]=") + s(contract) +
                           QStringLiteral(" and ") + states.acceptedCondition(rental::RentalEvent::Deletion));
    // The delete carries the accepted-state condition. A rental that moved to another state since
    // the read therefore deletes 0 rows and is refused.
    if (deleted == 0) refuse(states, contract);
    connection.execute(QStringLiteral("delete from 分期结算 where 关联合同=") + s(contract));
    // The reversal covers the rent, on-account, installment, rental-deposit and deposit-back
    // kinds, with the reason 删除租车合同. No violation-deposit kind is in the list.
    rental::CashJournal(session).reverse(
        contract, QString(),
        {rental::journal::kRent, rental::journal::kOnAccount, rental::journal::kInstallment,
         rental::journal::kRentalDeposit, rental::journal::kRentalDepositBack},
        QStringLiteral("删除租车合同"));

    // A set return time chooses the ranking take-back. Otherwise the vehicles may still be out.
    if (returned.isValid()) {
        RankingCounters counters(session);
        const double hours = RankingCounters::hoursOf(returned, start);
        for (const QString& plate : plates) counters.takeBackReturn(plate, returned.date(), hours);
    } else {
        // The set is read after the delete, so this rental no longer counts among the open ones.
        const QSet<QString> held = platesOfOpenRentals(session);
        for (const QString& plate : plates) {
            if (held.contains(plate)) continue;
            // Only a vehicle still in the rented state becomes available. A vehicle in any other
            // state is left as it is.
            connection.execute(QStringLiteral("update [车辆档案] set [状态]=") +
                               s(rental::vehicleAvailable()) + QStringLiteral(" where [车牌号]=") + s(plate) +
                               QStringLiteral(" and [状态]=") + s(rental::vehicleRented()));
        }
    }
    transaction.commit();
}

}  // namespace money
