#pragma once

#include <QString>
#include <optional>

#include "platform/db/money.h"

class QLineEdit;
class QWidget;
class Session;

// Rules the fleet's registers and the insurance editor share.
namespace fleet {

// "select * from [车辆档案] where [车牌号]=" plate, with the session's string delimiter.
QString vehicleSql(const Session& session, const QString& plate);

// True when 车辆档案 holds the plate. Otherwise the error naming the plate ("车辆档案里尚未发现车牌号为[...]
// 的车辆，...") and false. A failing query is reported as the database's error and gives false.
bool requireVehicle(Session& session, const QString& plate);

// An amount as the operator typed it (trimmed plain decimal); nothing for an empty or unreadable text.
std::optional<db::Money> amountOf(const QString& text);
// price × quantity, exact, rounded half away from zero to the fen: 12.34 × 99999.5 = 1233993.83.
db::Money times(db::Money price, db::Money quantity);
// The sum of the amounts, or nothing when one of them is missing.
std::optional<db::Money> sumOf(std::initializer_list<std::optional<db::Money>> amounts);

// A day count of the reminders' settings (WARN/SRD, WARN/STD); -1, as for a missing key, when the settings
// file cannot be read.
int warnDays(Session& session, const QString& key);

// A box that takes a plain decimal number (an optional minus sign, at most `decimals` places).
QLineEdit* amountEdit(QWidget* parent, int decimals);

}  // namespace fleet
