/*
 * Maps rental states to their stored texts and back, decides which events each state accepts and
 * which state follows, and turns those rules into one checked update on 车辆出租. move() builds the
 * state assignment and takes its where clause from acceptedCondition(), so the stored state is
 * tested in the same statement that changes it. Only when no row matches does stateOf() read the
 * row again, to word the StateConflict. The free functions only compute; RentalStates reads and
 * writes through the session's connection.
 */
#include "rental/rentalstate.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"

namespace rental {

namespace {

// Every state in enumeration order. parseState and acceptedStates walk this array, which is why
// acceptedStates keeps this order; a new state must be added here as well.
constexpr RentalState kAll[] = {RentalState::Unsettled, RentalState::Partial, RentalState::OnAccount,
                                RentalState::Settled};

}  // namespace

QString stateText(RentalState state) {
    switch (state) {
        case RentalState::Unsettled:
            return QStringLiteral("未结算");
        case RentalState::Partial:
            return QStringLiteral("部分结算");
        case RentalState::OnAccount:
            return QStringLiteral("挂帐");
        case RentalState::Settled:
            return QStringLiteral("已结算");
    }
    return QString();
}

std::optional<RentalState> parseState(const QString& text) {
    // Exact, case-sensitive match after trimming: " 挂帐 " gives OnAccount, and any other text gives
    // nullopt.
    const QString t = text.trimmed();
    for (RentalState s : kAll)
        if (stateText(s) == t) return s;
    return std::nullopt;
}

// Example: Modification of a Settled rental passes only with allowModifyDelete set. RentOut
// accepts no state, so a check built from it matches no row.
bool allows(RentalEvent event, RentalState from, bool allowModifyDelete) {
    switch (event) {
        case RentalEvent::RentOut:
            return false;  // a new row, never a move
        case RentalEvent::Installment:
        case RentalEvent::Renewal:
            return from != RentalState::Settled;
        case RentalEvent::ReturnSettled:
        case RentalEvent::ReturnOnAccount:
            return from == RentalState::Unsettled || from == RentalState::Partial;
        case RentalEvent::OnAccountSettled:
            return from == RentalState::OnAccount;
        case RentalEvent::Modification:
            return from != RentalState::Settled || allowModifyDelete;
        case RentalEvent::Deletion:
            return from == RentalState::Partial || from == RentalState::Settled;
    }
    return false;
}

QList<RentalState> acceptedStates(RentalEvent event, bool allowModifyDelete) {
    QList<RentalState> states;
    for (RentalState s : kAll)
        if (allows(event, s, allowModifyDelete)) states << s;
    return states;
}

std::optional<RentalState> stateAfter(RentalEvent event, RentalState from) {
    switch (event) {
        case RentalEvent::RentOut:
            return RentalState::Unsettled;
        case RentalEvent::Installment:
            // The successor depends on where the rental stands: on account stays on account,
            // Unsettled or Partial becomes Partial.
            return from == RentalState::OnAccount ? RentalState::OnAccount : RentalState::Partial;
        case RentalEvent::ReturnSettled:
        case RentalEvent::OnAccountSettled:
            return RentalState::Settled;
        case RentalEvent::ReturnOnAccount:
            return RentalState::OnAccount;
        case RentalEvent::Renewal:
        case RentalEvent::Modification:
        case RentalEvent::Deletion:
            return std::nullopt;
    }
    return std::nullopt;
}

StateConflict::StateConflict(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

std::optional<RentalState> RentalStates::stateOf(const QString& contract) {
    db::Dataset q(&session_.connection());
    q.open(QStringLiteral("select [状态] from [车辆出租] where [合同号]=") + sqlString(session_, contract));
    // No row gives nullopt. A stored text that is not one of the four states also gives nullopt,
    // through parseState.
    if (q.isEmpty()) return std::nullopt;
    return parseState(q.fieldByName(QStringLiteral("状态")).asString());
}

QString RentalStates::acceptedCondition(RentalEvent event) const {
    QStringList texts;
    for (RentalState s : acceptedStates(event, session_.AllowModifyDelete))
        texts << sqlString(session_, stateText(s));
    // An event that accepts no state, such as RentOut, gets a condition that is always false, so
    // move() always ends in StateConflict for it.
    if (texts.isEmpty()) return QStringLiteral("1=0");
    return QStringLiteral("[状态] in (") + texts.join(QLatin1Char(',')) + QLatin1Char(')');
}

void RentalStates::move(const QString& contract, RentalEvent event, const QString& assignments,
                        const QString& extraCondition) {
    QStringList sets;
    // An installment keeps each state's own successor, so it is written per state in one statement.
    if (event == RentalEvent::Installment) {
        // Same rule as stateAfter for an installment, but evaluated on the stored row, so no state
        // read earlier is trusted: 挂帐 is written back as 挂帐, anything else becomes 部分结算.
        sets << QStringLiteral("[状态]=iif([状态]=") + sqlString(session_, stateText(RentalState::OnAccount)) +
                    QLatin1Char(',') + sqlString(session_, stateText(RentalState::OnAccount)) +
                    QLatin1Char(',') + sqlString(session_, stateText(RentalState::Partial)) + QLatin1Char(')');
    } else if (const auto to = stateAfter(event, RentalState::Unsettled); to && event != RentalEvent::RentOut) {
        sets << QStringLiteral("[状态]=") + sqlString(session_, stateText(*to));
    }
    if (!assignments.trimmed().isEmpty()) sets << assignments;
    QString where = QStringLiteral(" where [合同号]=") + sqlString(session_, contract) +
                    QStringLiteral(" and ") + acceptedCondition(event);
    if (!extraCondition.trimmed().isEmpty()) where += QStringLiteral(" and (") + extraCondition + QLatin1Char(')');
    db::Connection& connection = session_.connection();
    qint64 changed = 0;
    // For example, a renewal with no assignments or a deletion: no update is sent, and a select
    // with the same where clause tells whether the rental still qualifies.
    if (sets.isEmpty())  // nothing to write: only the check
        changed = [&] {
            db::Dataset q(&connection);
            q.open(QStringLiteral("select [合同号] from [车辆出租]") + where);
            return q.isEmpty() ? 0 : 1;
        }();
    else
        changed = connection.execute(QStringLiteral("update [车辆出租] set ") + sets.join(QLatin1Char(',')) + where);
    // Any matched row counts as success; no further check is done here.
    if (changed > 0) return;
    // Read only to choose the operator's message: the rental is gone, or its current state is
    // named.
    const std::optional<RentalState> now = stateOf(contract);
    if (!now)
        throw StateConflict(QStringLiteral("合同号为[") + contract + QStringLiteral("]的租车记录已不存在！"));
    throw StateConflict(QStringLiteral("合同号为[") + contract + QStringLiteral("]的租车记录当前状态为[") +
                        stateText(*now) + QStringLiteral("]，不能进行此操作！"));
}

}  // namespace rental
