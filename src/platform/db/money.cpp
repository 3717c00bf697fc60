#include "money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace db {

namespace {

constexpr int kDecimals = 4;
constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};

// Parses [sign] digits [. digits] [e [sign] digits] (the exponent only when allowed), rounding half away from
// zero to four decimals. Returns false for anything else and for amounts of 10^14 yuan or more, or, with
// fullRange, for amounts that do not fit the units. *exact (when given) tells whether nothing was rounded
// off.
template <typename Char>
bool parseDecimal(const Char* p, const Char* end, bool allowExponent, std::int64_t* units,
                  bool fullRange = false, bool* exact = nullptr) {
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // The significant digits, without the leading zeros of the integer part, and how many of them stand
    // before the decimal point. Only the first 20 digits can matter for units and rounding.
    constexpr int kMaxDigits = 24;
    char digits[kMaxDigits];
    int count = 0;
    int pointPos = 0;
    bool anyDigit = false;
    bool point = false;
    for (; p < end; ++p) {
        const auto c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!point && count == 0 && c == '0') continue;
            if (!point) ++pointPos;
            if (count < kMaxDigits)
                digits[count++] = static_cast<char>(c);
            else if (!point)
                return false;  // far beyond the range
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (p < end && allowExponent && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '-' || *p == '+')) {
            expNegative = *p == '-';
            ++p;
        }
        if (p == end) return false;
        int exponent = 0;
        for (; p < end; ++p) {
            if (*p < '0' || *p > '9' || exponent > 1000) return false;
            exponent = exponent * 10 + (*p - '0');
        }
        pointPos += expNegative ? -exponent : exponent;
    }
    if (p != end) return false;

    // The units are the digits up to four places after the point; the next digit decides the rounding.
    const int keep = pointPos + kDecimals;
    bool allZero = true;
    for (int i = 0; i < count; ++i) allZero = allZero && digits[i] == '0';
    if (allZero) {
        *units = 0;
        if (exact) *exact = true;
        return true;
    }
    if (keep > (fullRange ? 19 : 18)) return false;
    std::uint64_t value = 0;  // 19 digits fit
    for (int i = 0; i < keep; ++i) value = value * 10 + (i < count ? digits[i] - '0' : 0);
    if (keep >= 0 && keep < count && digits[keep] >= '5') ++value;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value > kMax + (negative ? 1 : 0)) return false;
    if (exact) {
        bool dropped = false;
        for (int i = std::max(keep, 0); i < count; ++i) dropped = dropped || digits[i] != '0';
        *exact = !dropped;
    }
    *units = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return true;
}

}  // namespace

Money Money::fromDouble(double value) {
    if (!std::isfinite(value)) return Money();
    constexpr double kLimit = 9.0e14;  // well inside int64 units
    if (value > kLimit) return fromUnits(static_cast<std::int64_t>(kLimit) * kScale);
    if (value < -kLimit) return fromUnits(-static_cast<std::int64_t>(kLimit) * kScale);
    // The decimal the value stands for is rounded half away from zero, which avoids the binary error that
    // multiplying by 10000 would carry into the half-way cases. Below 10^11 (where an amount has at most 15
    // significant digits) that decimal is the double to 15 significant digits, all a double holds reliably:
    // 0.1 + 0.2 gives 0.3, 1.00005 gives 1.00005, and 0.0017 * 1.5 gives 0.00255, not the
    // 0.0025499999999999997 of its shortest text, so that arithmetic in the engine rounds as the exact
    // decimal arithmetic of the server does. Beyond, the shortest text that reads back as the same double.
    char buf[64];
    const auto result = std::fabs(value) < 1e11
                            ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14)
                            : std::to_chars(buf, buf + sizeof buf, value);
    std::int64_t units = 0;
    if (result.ec != std::errc() || !parseDecimal(buf, result.ptr, true, &units, true))
        return fromUnits(static_cast<std::int64_t>(std::llround(value * kScale)));
    return fromUnits(units);
}

bool Money::fromEngineText(QByteArrayView text, Money* out, bool* exact) {
    std::int64_t units = 0;
    bool whole = true;
    if (!parseDecimal(text.data(), text.data() + text.size(), false, &units, true, &whole)) return false;
    *out = fromUnits(units);
    if (exact) *exact = whole;
    return true;
}

double Money::toDouble() const {
    // Up to 2^53 the units are an exact double, and one division rounds correctly; beyond, the decimal text
    // is read, so that the nearest double is found there too.
    constexpr std::int64_t kExactUnits = std::int64_t(1) << 53;
    if (units_ > -kExactUnits && units_ < kExactUnits) return static_cast<double>(units_) / kScale;
    const QByteArray text = toString().toLatin1();
    return std::strtod(text.constData(), nullptr);
}

bool Money::parse(const QString& text, Money* out) {
    const QStringView s = QStringView(text).trimmed();
    if (s.isEmpty()) return false;
    std::int64_t units = 0;
    if (!parseDecimal(s.utf16(), s.utf16() + s.size(), false, &units)) return false;
    if (out) *out = fromUnits(units);
    return true;
}

namespace {

// Divides units by 10^(4 - decimals), rounding half away from zero.
std::int64_t roundTo(std::int64_t units, int decimals) {
    const std::int64_t divisor = kPow10[kDecimals - decimals];
    if (divisor == 1) return units;
    const std::int64_t q = units / divisor;
    const std::int64_t r = units % divisor;
    if (r >= 0 ? r * 2 >= divisor : -r * 2 >= divisor) return units < 0 ? q - 1 : q + 1;
    return q;
}

// Writes value / 10^decimals with exactly decimals digits after the point.
QString formatScaled(std::int64_t value, int decimals) {
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buf[32];
    int pos = sizeof buf;
    for (int i = 0; i < decimals; ++i) {
        buf[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0) buf[--pos] = '.';
    do {
        buf[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) buf[--pos] = '-';
    return QString::fromLatin1(buf + pos, static_cast<qsizetype>(sizeof buf) - pos);
}

}  // namespace

QString Money::toString() const {
    int decimals = kDecimals;
    std::int64_t value = units_;
    while (decimals > 0 && value % 10 == 0) {
        value /= 10;
        --decimals;
    }
    return formatScaled(value, decimals);
}

QString Money::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > kDecimals) decimals = kDecimals;
    return formatScaled(roundTo(units_, decimals), decimals);
}

std::int64_t Money::roundedYuan() const {
    return roundTo(units_, 0);
}

}  // namespace db
