#pragma once

#include <QString>
#include <optional>

class TIniIo;

// Odometer readings typed at the counter (return, rent-out, lease modification) are checked before anything
// is stored: a slip of the hand (a reading typed into the wrong row, a digit too many) must not become a
// stored mileage or an over-mileage fine. An implausible reading is stored only once the operator confirmed
// it.
namespace rental {

// SYS/DAYKM: the most kilometres a vehicle plausibly covers in a day; 1500 when not set (or not a positive
// whole number).
constexpr int kDefaultDailyDistance = 1500;
int dailyDistanceSetting(TIniIo& ini);

struct ReadingCheck {
    enum class Verdict {
        Plausible,
        BelowStart,  // less than the mileage the reading is measured from
        TooFar,      // more kilometres than the time out allows
    };
    Verdict verdict = Verdict::Plausible;
    qint64 distance = 0;  // reading minus the start mileage (negative below it)
    qint64 limit = 0;     // TooFar: the most kilometres plausible for the time out
    bool plausible() const { return verdict == Verdict::Plausible; }
};

// Checks a reading against the mileage it is measured from (none: every reading is plausible) and, when
// the hours the vehicle was out are known, against dailyDistance kilometres a day, counting at least one
// day.
ReadingCheck checkReading(qint64 reading, std::optional<qint64> start, std::optional<double> hoursOut,
                          int dailyDistance);

// The operator's question for an implausible reading of the vehicle `plate`; `start` names what the reading
// is measured from ("出车里程", "档案里程"). Yes keeps the reading, No lets the operator correct it.
QString readingQuestion(const QString& plate, qint64 reading, const QString& start,
                        const ReadingCheck& check);

}  // namespace rental
