/*
 * Shared fleet helpers: a plate lookup query and a check that reports a missing vehicle, parsing
 * and exact arithmetic on Money amounts, a reminder day count read from the settings, and a
 * decimal-only input box. Each function stands alone, and none keeps state between calls.
 */
#include "fleet/fleetrules.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace fleet {

QString vehicleSql(const Session& session, const QString& plate) {
    // The plate goes through sqlString, so it is quoted with the session's delimiter rather than
    // pasted in raw.
    return QStringLiteral("select * from [车辆档案] where [车牌号]=") + sqlString(session, plate);
}

bool requireVehicle(Session& session, const QString& plate) {
    db::Dataset vehicle(&session.connection());
    try {
        vehicle.open(vehicleSql(session, plate));
    } catch (const db::DbError& e) {
        session.messages().error(e.fullText());
        return false;
    }
    if (!vehicle.isEmpty()) return true;
    session.messages().error(
        QStringLiteral("车辆档案里尚未发现车牌号为[") + plate +
        QStringLiteral("]的车辆，请您查验车牌号是否输入正确") +
        QStringLiteral("，若尚未对此车进行档案录入，请您先在车辆档案管理中对该车进行录入！"));
    return false;
}

std::optional<db::Money> amountOf(const QString& text) {
    db::Money value;
    if (!db::Money::parse(text.trimmed(), &value)) return std::nullopt;
    return value;
}

db::Money times(db::Money price, db::Money quantity) {
    // Both in ten-thousandths: the product is in 10^-8 yuan; rounded to the fen (10^-6 of it).
    constexpr __int128 perFen = static_cast<__int128>(db::Money::kScale) * db::Money::kScale / 100;
    const __int128 product = static_cast<__int128>(price.units()) * quantity.units();
    const __int128 half = perFen / 2;
    // Rounding is half away from zero. For 0.0050 × 1, the units are 50 × 10000 = 500000; adding
    // half gives 1000000, which is one fen, so the result is 0.01. The mirrored branch gives -0.01
    // for -0.0050.
    const __int128 fen = product >= 0 ? (product + half) / perFen : -((-product + half) / perFen);
    return db::Money::fromUnits(static_cast<std::int64_t>(fen * (db::Money::kScale / 100)));
}

std::optional<db::Money> sumOf(std::initializer_list<std::optional<db::Money>> amounts) {
    db::Money total;
    for (const std::optional<db::Money>& a : amounts) {
        // The loop stops at the first missing amount, so one missing value makes the whole sum
        // missing.
        if (!a) return std::nullopt;
        total += *a;
    }
    return total;
}

int warnDays(Session& session, const QString& key) {
    try {
        return session.ini().ReadInteger(QStringLiteral("WARN"), key);
    } catch (const IniError&) {
        return -1;
    }
}

QLineEdit* amountEdit(QWidget* parent, int decimals) {
    auto* edit = new QLineEdit(parent);
    // The pattern allows at most 13 digits before the point. Every part is optional, so the box
    // also accepts empty text.
    const QString pattern = QStringLiteral("-?\\d{0,13}(\\.\\d{0,%1})?").arg(decimals);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

}  // namespace fleet
