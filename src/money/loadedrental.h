#pragma once

#include <QString>
#include <optional>

#include "platform/db/money.h"
#include "rental/rentalstate.h"

class Session;

// A settlement acts on a rental as its screen loaded it: the state move re-checks, in the statement itself,
// that the columns the screen relied on still hold what was loaded.
namespace money {

// The text of a rental that another action changed after the screen loaded it.
extern const QString kChangedSinceLoaded;
// Moves a rental the screen loaded (RentalStates::move) while it is still as loaded: `unchanged` is the
// condition on the columns the screen relied on. A rental whose state still allows the event but which no
// longer meets `unchanged` is refused with kChangedSinceLoaded; otherwise as RentalStates::move.
void moveAsLoaded(Session& session, const QString& contract, rental::RentalEvent event,
                  const QString& assignments, const QString& unchanged);
// The where piece that finds a money column still holding a loaded value (null: "is null"). Compared within
// half a ten-thousandth: the embedded engine keeps sums of installments as binary fractions.
QString stillHolds(const QString& column, const std::optional<db::Money>& value);

}  // namespace money
