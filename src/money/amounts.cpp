/*
 * Parses, formats and does arithmetic on db::Money amounts. Parsing rejects negative input and, in
 * the positive form, zero as well. splitEvenly and times work on raw units, so no cent is lost or
 * made up. times uses 128-bit integers so the product cannot overflow.
 */
#include "money/amounts.h"

namespace money {

bool parseAmount(const QString& text, db::Money* out) {
    db::Money value;
    if (!db::Money::parse(text, &value) || value.isNegative()) return false;
    if (out) *out = value;
    return true;
}

bool parsePositiveAmount(const QString& text, db::Money* out) {
    db::Money value;
    if (!parseAmount(text, &value) || value.isZero()) return false;
    if (out) *out = value;
    return true;
}

QString wholeYuanText(db::Money amount) {
    return amount.toString(0);
}

QString sqlAmount(db::Money amount) {
    // Negative amounts are wrapped in parentheses, so placing one after a minus sign cannot
    // produce "--".
    return amount.isNegative() ? QStringLiteral("(") + amount.toString() + QStringLiteral(")")
                               : amount.toString();
}

std::vector<db::Money> splitEvenly(db::Money total, int n) {
    std::vector<db::Money> shares;
    if (n < 1) return shares;
    const std::int64_t units = total.units();
    const std::int64_t share = units / n;
    // The remainder is spread one unit at a time over the first shares. For example, 1000 units
    // into 3 gives 334, 333, 333. Then -1000 units gives -334, -333, -333.
    std::int64_t rest = units - share * n;  // same sign as units, |rest| < n
    const std::int64_t step = rest < 0 ? -1 : 1;
    shares.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::int64_t u = share;
        if (rest != 0) {
            u += step;
            rest -= step;
        }
        shares.push_back(db::Money::fromUnits(u));
    }
    return shares;
}

db::Money times(double quantity, db::Money rate) {
    // The quantity goes through Money's decimal rounding first, so 0.1 km counts as exactly 0.1.
    const db::Money q = db::Money::fromDouble(quantity);
    const __int128 product = static_cast<__int128>(q.units()) * rate.units();
    const __int128 scale = db::Money::kScale;
    __int128 units = product / scale;
    const __int128 rest = product % scale;
    // Rounds half away from zero. A remainder of exactly half the scale moves the result one unit
    // further from zero, on either side.
    if (rest * 2 >= scale) ++units;
    if (rest * 2 <= -scale) --units;
    return db::Money::fromUnits(static_cast<std::int64_t>(units));
}

}  // namespace money
