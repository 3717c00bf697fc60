/*
 * Reads the plausible daily distance from the settings and judges a typed odometer reading against
 * its start mileage and the time the vehicle was out. readingQuestion turns the verdict into the
 * operator's question: BelowStart is worded from distance, every other verdict from distance and
 * limit.
 */
#include "rental/mileage.h"

#include <algorithm>
#include <cmath>

#include "data/iniio.h"

namespace rental {

int dailyDistanceSetting(TIniIo& ini) {
    try {
        bool ok = false;
        const int value = ini.ReadString(QStringLiteral("SYS"), QStringLiteral("DAYKM")).trimmed().toInt(&ok);
        // A missing, non-numeric, zero or negative DAYKM falls back to the default, and so does a
        // failing read.
        return ok && value > 0 ? value : kDefaultDailyDistance;
    } catch (const IniError&) {
        return kDefaultDailyDistance;
    }
}

ReadingCheck checkReading(qint64 reading, std::optional<qint64> start, std::optional<double> hoursOut,
                          int dailyDistance) {
    ReadingCheck check;
    // Without a start mileage the result stays Plausible with distance 0.
    if (!start) return check;
    check.distance = reading - *start;
    if (check.distance < 0) {
        check.verdict = ReadingCheck::Verdict::BelowStart;
        return check;
    }
    // When the time out is unknown, only the BelowStart test applies and limit stays 0.
    if (!hoursOut) return check;
    // Example: 36 hours out gives 1.5 days and, at 1500 a day, a limit of ceil(2250) = 2250. 10
    // hours still counts as one day, which gives a limit of 1500.
    const double days = std::max(1.0, *hoursOut / 24.0);
    check.limit = static_cast<qint64>(std::ceil(days * dailyDistance));
    if (check.distance > check.limit) check.verdict = ReadingCheck::Verdict::TooFar;
    return check;
}

QString readingQuestion(const QString& plate, qint64 reading, const QString& start,
                        const ReadingCheck& check) {
    const QString head =
        QStringLiteral("车牌号为[") + plate + QStringLiteral("]的车辆当前里程") + QString::number(reading);
    QString body;
    // distance is negative here, so it is negated to show how many kilometres are missing.
    if (check.verdict == ReadingCheck::Verdict::BelowStart)
        body = QStringLiteral("比") + start + QStringLiteral("少") + QString::number(-check.distance) +
               QStringLiteral("公里");
    else
        body = QStringLiteral("，行驶了") + QString::number(check.distance) +
               QStringLiteral("公里，超过了这段时间内可能行驶的") + QString::number(check.limit) +
               QStringLiteral("公里");
    return head + body + QStringLiteral("，请您核对！确定该读数无误吗？");
}

}  // namespace rental
