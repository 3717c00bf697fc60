#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class Session;

// The states of a rental (车辆出租.状态) and the events that move it, in one place. Every screen that changes
// a rental's state goes through RentalStates::move(), which re-checks the stored state inside the statement
// itself, so a rental that another workstation moved meanwhile is refused instead of overwritten.
namespace rental {

enum class RentalState {
    Unsettled,  // "未结算": vehicles out, nothing settled
    Partial,    // "部分结算": at least one installment paid
    OnAccount,  // "挂帐": vehicles back, the amount left on account
    Settled,    // "已结算": closed
};

enum class RentalEvent {
    RentOut,           // a new rental
    Installment,       // an installment paid
    ReturnSettled,     // vehicles back, settled
    ReturnOnAccount,   // vehicles back, the amount left on account
    OnAccountSettled,  // an amount on account settled
    Renewal,           // the agreed return moved later
    Modification,      // the contract edited
    Deletion,          // the rental row removed
};

// The vehicle statuses (车辆档案.状态) the rental screens set.
inline QString vehicleAvailable() { return QStringLiteral("待租"); }
inline QString vehicleRented() { return QStringLiteral("租出"); }
inline QString vehicleReserved() { return QStringLiteral("预租"); }

QString stateText(RentalState state);
std::optional<RentalState> parseState(const QString& text);  // the trimmed text; nullopt for anything else

// Whether the event may happen to a rental in this state. A modification of a settled rental needs the
// modify and delete permission.
bool allows(RentalEvent event, RentalState from, bool allowModifyDelete = false);
// The states the event accepts, in the order of the enumeration.
QList<RentalState> acceptedStates(RentalEvent event, bool allowModifyDelete = false);
// The state after the event; nullopt when the event keeps the state (renewal, modification) or removes the
// row (deletion). An installment keeps an on-account rental on account: its vehicles are back and it is
// closed by the on-account settlement, never by a second return.
std::optional<RentalState> stateAfter(RentalEvent event, RentalState from);

// Raised when the stored rental does not allow the event (any more): another workstation moved it, or it
// is gone. message() is the operator's text.
class StateConflict : public std::runtime_error {
  public:
    explicit StateConflict(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

class RentalStates {
  public:
    explicit RentalStates(Session& session) : session_(session) {}

    // The stored state of a rental; nullopt when there is no such contract. Throws db::DbError.
    std::optional<RentalState> stateOf(const QString& contract);

    // Applies the event to the rental `contract` in one statement:
    //   update [车辆出租] set [状态]=<state after>,<assignments> where [合同号]=<contract> and [状态] in (...)
    // assignments are further "column=value" pieces in the program's SQL (may be empty); extraCondition is
    // ANDed to the where clause (for example "[实际还车时间] is null"). Throws StateConflict when no row
    // matched (the rental is gone or its state no longer allows the event), db::DbError on a database
    // error. Run it inside the transaction of the whole action.
    void move(const QString& contract, RentalEvent event, const QString& assignments = QString(),
              const QString& extraCondition = QString());

    // The where-clause piece "[状态] in (...)" of the states the event accepts, in the session's delimiters.
    QString acceptedCondition(RentalEvent event) const;

  private:
    Session& session_;
};

}  // namespace rental
