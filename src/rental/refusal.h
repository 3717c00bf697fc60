#pragma once

#include <QString>
#include <stdexcept>

namespace rental {

// An action of the books refused because what the operator entered or saw does not hold for the stored
// rows. message() is the operator's text. (A rental whose state does not allow the action is refused with
// StateConflict, a vehicle taken meanwhile with VehicleTaken.)
class Refusal : public std::runtime_error {
  public:
    explicit Refusal(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

}  // namespace rental
