/*
 * Runs a rental's state move against the rental as a screen loaded it, and builds the where pieces
 * that check that loaded money columns still hold their loaded values.
 */
#include "money/loadedrental.h"

#include "data/session.h"
#include "money/amounts.h"

namespace money {

const QString kChangedSinceLoaded =
    QStringLiteral("该租赁合同在调出后已被其他操作修改，请您重新调出合同后再结算！");

void moveAsLoaded(Session& session, const QString& contract, rental::RentalEvent event,
                  const QString& assignments, const QString& unchanged) {
    rental::RentalStates states(session);
    try {
        states.move(contract, event, assignments, unchanged);
    } catch (const rental::StateConflict&) {
        const auto now = states.stateOf(contract);
        if (now && rental::allows(event, *now, session.AllowModifyDelete))
            throw rental::StateConflict(kChangedSinceLoaded);
        throw;
    }
}

QString stillHolds(const QString& column, const std::optional<db::Money>& value) {
    if (!value) return column + QStringLiteral(" is null");
    return QStringLiteral("abs(") + column + QStringLiteral("-") + sqlAmount(*value) +
           QStringLiteral(")<0.00005");
}

}  // namespace money
