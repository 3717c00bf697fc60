#include "sqlitefunctions.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fieldtype.h"
#include "money.h"

namespace db {
namespace {

// The server's numeric(19,4): amounts below 10^15.
constexpr double kMoneyLimit = 1e15;
// Below 10^11 an amount of ten-thousandths has at most 15 significant digits, so the double nearest to it
// stands for it alone and reads back as exactly that amount. Stored amounts up to 10^15 are still kept,
// rounded as far as a double can (whole yuan stay exact); sums count them in floating point.
constexpr double kExactMoneyLimit = 1e11;

// A double holds every decimal of up to 15 significant digits exactly; an amount of more is refused rather
// than changed (9999999999999.9999 would become 10000000000000), on the server as here.
constexpr int kExactDigits = 15;

// Significant digits of the shortest decimal that reads back as d.
int significantDigits(double d) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = buf; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') ++digits;
    return digits;
}

void fail(sqlite3_context* ctx, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

QString valueText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QString();
}

// The double nearest to the amount d stands for, rounded to ten-thousandths.
double roundedMoney(double d) {
    // From 2^48 on every double is a multiple of 1/16, which has four decimals: nothing to round.
    if (std::fabs(d) >= 281474976710656.0) return d;
    return Money::fromDouble(d).toDouble();
}

void moneyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER: {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            if (i >= kMoneyLimit || i <= -kMoneyLimit)
                return fail(ctx, QStringLiteral("金额超出范围：") + valueText(v));
            sqlite3_result_double(ctx, static_cast<double>(i));
            return;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            const double r = std::isfinite(d) ? roundedMoney(d) : d;
            if (!(std::fabs(r) < kMoneyLimit))
                return fail(ctx, QStringLiteral("金额超出范围：") + valueText(v));
            if (std::fabs(r) >= kExactMoneyLimit && significantDigits(r) > kExactDigits)
                return fail(ctx, QStringLiteral("金额的有效数字超过15位，不能准确保存：") + valueText(v));
            sqlite3_result_double(ctx, r == 0 ? 0.0 : r);  // no negative zero
            return;
        }
        default:
            fail(ctx, QStringLiteral("无效的金额：") + valueText(v));
    }
}

// "yyyy-MM-dd hh:mm:ss" with digits where digits belong (the form every guarded value ends up in).
bool looksStored(const char* t, int n) {
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
    if (n != 19) return false;
    for (int i = 0; i < 19; ++i) {
        if (kPattern[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kPattern[i]) return false;
    }
    return true;
}

void dateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (type != SQLITE_TEXT) return fail(ctx, QStringLiteral("无效的日期：") + valueText(v));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    const QString value = QString::fromUtf8(text, bytes);
    QString stored;
    if (!datetext::appendStored(value, stored)) return fail(ctx, QStringLiteral("无效的日期：") + value);
    if (looksStored(text, bytes) && stored == value) {
        sqlite3_result_value(ctx, v);
        return;
    }
    const QByteArray utf8 = stored.toLatin1();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

struct IntRange {
    sqlite3_int64 low;
    sqlite3_int64 high;
};
const IntRange kInt4{-2147483648LL, 2147483647LL};
const IntRange kInt2{-32768, 32767};

void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* range = static_cast<const IntRange*>(sqlite3_user_data(ctx));
    sqlite3_value* v = argv[0];
    sqlite3_int64 i = 0;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER:
            i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT: {
            // A fraction is rounded half away from zero, as the server rounds a numeric into an integer.
            const double r = std::round(sqlite3_value_double(v));
            if (!(r >= static_cast<double>(range->low) && r <= static_cast<double>(range->high)))
                return fail(ctx, QStringLiteral("整数超出范围：") + valueText(v));
            i = static_cast<sqlite3_int64>(r);
            break;
        }
        default:
            return fail(ctx, QStringLiteral("无效的整数：") + valueText(v));
    }
    if (i < range->low || i > range->high) return fail(ctx, QStringLiteral("整数超出范围：") + valueText(v));
    sqlite3_result_int64(ctx, i);
}

void realFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
            sqlite3_result_value(ctx, v);
            return;
        case SQLITE_FLOAT:
            if (!std::isfinite(sqlite3_value_double(v)))
                return fail(ctx, QStringLiteral("数值超出范围：") + valueText(v));
            sqlite3_result_value(ctx, v);
            return;
        default:
            fail(ctx, QStringLiteral("无效的数值：") + valueText(v));
    }
}

void textFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        sqlite3_int64 characters = 0;
        for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
        const sqlite3_int64 limit = sqlite3_value_int64(argv[1]);
        if (characters > limit)
            return fail(ctx, QStringLiteral("文本超过%1个字符：").arg(limit) + valueText(v));
    }
    sqlite3_result_value(ctx, v);
}

// The engine's own "/" and "%" (integers divide to integers, anything else in floating point, "%" on the
// integer parts), except that a zero divisor of a dividend that is not null is an error, as on the server,
// where the engine gives null; so is the one integer quotient that overflows.
void divide(sqlite3_context* ctx, sqlite3_value** argv, bool modulo) {
    const int ta = sqlite3_value_numeric_type(argv[0]);
    const int tb = sqlite3_value_numeric_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if ((ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) || modulo) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]);
        const sqlite3_int64 b = sqlite3_value_int64(argv[1]);
        if (b == 0) return fail(ctx, QStringLiteral("除数为零"));
        if (!modulo && a == std::numeric_limits<sqlite3_int64>::min() && b == -1)
            return fail(ctx, QStringLiteral("整数超出范围"));
        const sqlite3_int64 r = modulo ? (b == -1 ? 0 : a % b) : a / b;
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
            sqlite3_result_int64(ctx, r);
        else
            sqlite3_result_double(ctx, static_cast<double>(r));
        return;
    }
    const double b = sqlite3_value_double(argv[1]);
    if (b == 0) return fail(ctx, QStringLiteral("除数为零"));
    const double r = sqlite3_value_double(argv[0]) / b;
    if (!std::isfinite(r)) return fail(ctx, QStringLiteral("数值超出范围"));
    sqlite3_result_double(ctx, r);
}

using Wide = __int128;

constexpr sqlite3_int64 kTenThousand = 10000;

// The ten-thousandths d stands for, when it stands for a whole number of them.
bool exactUnits(double d, sqlite3_int64* units) {
    if (!(std::fabs(d) < kExactMoneyLimit)) return false;
    const auto u = static_cast<sqlite3_int64>(std::llround(d * kTenThousand));
    if (static_cast<double>(u) / kTenThousand != d) return false;
    *units = u;
    return true;
}

// ---- exact decimals -------------------------------------------------------------------------------------

enum class Op { Add, Subtract, Multiply };

// A decimal as digits × 10^exponent.
struct Decimal {
    Wide digits = 0;
    int exponent = 0;
};

// The decimal a finite double stands for: the whole ten-thousandths of an amount where it is one (the fast
// common case), otherwise the shortest text that reads back as d.
Decimal decimalOf(double d) {
    sqlite3_int64 units = 0;
    if (exactUnits(d, &units)) return {units, -4};
    char buf[48];
    const auto result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    Decimal out;
    bool negative = false;
    const char* p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    bool afterPoint = false;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        out.digits = out.digits * 10 + (*p - '0');
        if (afterPoint) --out.exponent;
    }
    int power = 0;
    if (p < result.ptr) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, result.ptr, power);
    }
    out.exponent += power;
    if (negative) out.digits = -out.digits;
    return out;
}

// The double nearest to a decimal (one rounding); false beyond the double's range.
bool nearestDouble(const Decimal& x, double* d) {
    constexpr Wide kExact = Wide(1) << 53;
    // Both the digits and a power of ten up to 10^22 are exact doubles: one division or product rounds once.
    if (x.digits > -kExact && x.digits < kExact && x.exponent >= -22 && x.exponent <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double digits = static_cast<double>(x.digits);
        *d = x.exponent < 0 ? digits / kPowers[-x.exponent] : digits * kPowers[x.exponent];
        return true;
    }
    char buf[64];
    int pos = 0;
    unsigned __int128 magnitude =
        x.digits < 0 ? -static_cast<unsigned __int128>(x.digits) : static_cast<unsigned __int128>(x.digits);
    char digits[48];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (x.digits < 0) buf[pos++] = '-';
    while (n > 0) buf[pos++] = digits[--n];
    buf[pos++] = 'e';
    const auto end = std::to_chars(buf + pos, buf + sizeof buf, x.exponent).ptr;
    return std::from_chars(buf, end, *d).ec == std::errc();
}

// The decimal rounded to ten-thousandths (half away from zero), as their count; false where it does not fit.
bool tenThousandths(Decimal x, Wide* units) {
    constexpr Wide kLimit = Wide(1) << 120;
    Wide v = x.digits;
    for (; x.exponent > -4; --x.exponent) {
        if (v > kLimit / 10 || v < -kLimit / 10) return false;
        v *= 10;
    }
    if (x.exponent < -4) {
        if (x.exponent < -40) {
            *units = 0;
            return true;
        }
        Wide scale = 1;
        for (int k = x.exponent; k < -4; ++k) scale *= 10;
        const Wide rest = v % scale;
        v /= scale;
        if (2 * (rest < 0 ? -rest : rest) >= scale) v += x.digits < 0 ? -1 : 1;
    }
    *units = v;
    return true;
}

// Significant digits of an amount of ten-thousandths (its trailing zeros do not count).
int digitsOf(Wide units) {
    if (units < 0) units = -units;
    while (units != 0 && units % 10 == 0) units /= 10;
    int n = 0;
    for (; units != 0; units /= 10) ++n;
    return n;
}

// The double nearest to units ten-thousandths.
double unitsToDouble(Wide units) {
    double d = 0;
    nearestDouble({units, -4}, &d);
    return d;
}

// a + b, a - b or a * b of the decimals two doubles stand for, computed exactly and then rounded once, as
// the server computes its decimals (173.10234 - 167.18 is 5.92234, not 5.92233999999999, and
// 185185183390.02 * 3 is 555555550170.06). False where the exact result would not fit 38 digits (operands
// far apart in magnitude, or not amounts at all); the caller then keeps the floating-point result.
bool exactResult(Op op, double a, double b, double* r) {
    Decimal x = decimalOf(a), y = decimalOf(b);
    Decimal z;
    if (op == Op::Multiply) {
        z = {x.digits * y.digits, x.exponent + y.exponent};
    } else {
        if (op == Op::Subtract) y.digits = -y.digits;
        if (x.exponent < y.exponent) std::swap(x, y);
        const int shift = x.exponent - y.exponent;
        if (shift > 18) return false;
        for (int k = 0; k < shift; ++k) x.digits *= 10;
        z = {x.digits + y.digits, y.exponent};
    }
    double exact = 0;
    if (!nearestDouble(z, &exact) || !std::isfinite(exact)) return false;
    // An amount of more than 15 significant digits (to ten-thousandths) is refused when stored, here as on
    // the server. From about 10^14 the nearest double can read as an amount of 15 digits (999999999999456.999
    // reads as 999999999999457): its neighbour on the exact value's side is taken instead, which the value
    // guards see as inexact and refuse, as the server refuses the exact value.
    Wide units = 0, shown = 0;
    if (std::fabs(exact) >= kExactMoneyLimit && significantDigits(exact) <= kExactDigits &&
        tenThousandths(z, &units) && digitsOf(units) > kExactDigits &&
        tenThousandths(decimalOf(exact), &shown) && units != shown) {
        const double beside = std::nextafter(exact, units > shown ? std::numeric_limits<double>::infinity()
                                                                  : -std::numeric_limits<double>::infinity());
        if (std::isfinite(beside)) exact = beside;
    }
    *r = exact;
    return true;
}

// ---- "+", "-" and "*" -----------------------------------------------------------------------------------

// A text literal taken as a number where the other operand is one, as the server takes an untyped literal:
// an integer where the other is an integer, a decimal where it is a REAL. Blanks around it are allowed.
bool literalNumber(sqlite3_value* v, bool asInteger, sqlite3_int64* i, double* d) {
    QByteArray text =
        QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)).trimmed();
    if (text.isEmpty()) return false;
    qsizetype k = text[0] == '+' || text[0] == '-' ? 1 : 0;
    bool digits = false, point = false, exponent = false;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point && !exponent && !asInteger) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent && !asInteger) {
            exponent = true;
            digits = false;
            if (k + 1 < text.size() && (text[k + 1] == '+' || text[k + 1] == '-')) ++k;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    bool ok = false;
    if (asInteger) {
        *i = text.toLongLong(&ok);
        return ok;
    }
    *d = text.toDouble(&ok);
    return ok && std::isfinite(*d);
}

// kt_add(a, b, literals), kt_sub(a, b, literals), kt_mul(a, b): the engine's arithmetic, refusing an integer
// that overflows and a result that is not a finite number (where the engine would go over to a REAL, to
// infinity or to null). Two texts are joined by kt_add; a text literal (bit 1: a, bit 2: b) meeting a number
// is read as a number of its kind; any other text meeting a number is refused, as on the server.
void arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Op op = *static_cast<const Op*>(sqlite3_user_data(ctx));
    const int literals = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    int types[2] = {sqlite3_value_type(argv[0]), sqlite3_value_type(argv[1])};
    if (types[0] == SQLITE_NULL || types[1] == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (types[0] == SQLITE_BLOB || types[1] == SQLITE_BLOB)
        return fail(ctx, QStringLiteral("不能对二进制数据做算术运算"));
    if (types[0] == SQLITE_TEXT && types[1] == SQLITE_TEXT) {
        if (op != Op::Add) return fail(ctx, QStringLiteral("文本不能做算术运算：") + valueText(argv[0]));
        QByteArray joined(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                          sqlite3_value_bytes(argv[0]));
        joined.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                      sqlite3_value_bytes(argv[1]));
        sqlite3_result_text(ctx, joined.constData(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_int64 ints[2] = {0, 0};
    double reals[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (types[k] == SQLITE_INTEGER) {
            ints[k] = sqlite3_value_int64(argv[k]);
            reals[k] = static_cast<double>(ints[k]);
        } else if (types[k] == SQLITE_FLOAT) {
            reals[k] = sqlite3_value_double(argv[k]);
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (types[k] != SQLITE_TEXT) continue;
        const int other = types[1 - k];
        if (!(literals & (1 << k)) || !literalNumber(argv[k], other == SQLITE_INTEGER, &ints[k], &reals[k]))
            return fail(ctx, QStringLiteral("文本不能与数值做算术运算：") + valueText(argv[k]));
        if (other == SQLITE_INTEGER) reals[k] = static_cast<double>(ints[k]);
        types[k] = other;
    }
    if (types[0] == SQLITE_INTEGER && types[1] == SQLITE_INTEGER) {
        sqlite3_int64 r = 0;
        const bool overflow = op == Op::Add        ? __builtin_add_overflow(ints[0], ints[1], &r)
                              : op == Op::Subtract ? __builtin_sub_overflow(ints[0], ints[1], &r)
                                                   : __builtin_mul_overflow(ints[0], ints[1], &r);
        if (overflow) return fail(ctx, QStringLiteral("整数超出范围"));
        return sqlite3_result_int64(ctx, r);
    }
    double r = op == Op::Add        ? reals[0] + reals[1]
               : op == Op::Subtract ? reals[0] - reals[1]
                                    : reals[0] * reals[1];
    if (!std::isfinite(r)) return fail(ctx, QStringLiteral("数值超出范围"));
    exactResult(op, reals[0], reals[1], &r);
    sqlite3_result_double(ctx, r == 0 ? 0.0 : r);
}

const Op kAdd = Op::Add;
const Op kSubtract = Op::Subtract;
const Op kMultiply = Op::Multiply;

void divideFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    divide(ctx, argv, false);
}

void moduloFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    divide(ctx, argv, true);
}

// ---- exact sums --------------------------------------------------------------------------------------

struct SumState {
    Wide integers;        // sum of the INTEGER values
    Wide units;           // sum of the REAL values that are whole ten-thousandths, in ten-thousandths
    double approx;        // the other REAL values, compensated (Kahan-Babuska-Neumaier)
    double compensation;  //
    sqlite3_int64 count;  // values that were not null
    sqlite3_int64 reals;  // values that were not integers
    sqlite3_int64 approximate;

    void add(double d) {
        const double t = approx + d;
        if (std::fabs(approx) >= std::fabs(d))
            compensation += (approx - t) + d;
        else
            compensation += (d - t) + approx;
        approx = t;
    }

    void take(sqlite3_value* v, int sign) {
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_NULL) return;
        count += sign;
        if (type == SQLITE_INTEGER) {
            integers += Wide(sqlite3_value_int64(v)) * sign;
            return;
        }
        reals += sign;
        const double d = sqlite3_value_double(v);
        sqlite3_int64 u = 0;
        if (exactUnits(d, &u)) {
            units += Wide(u) * sign;
        } else {
            approximate += sign;
            add(sign * d);
        }
    }

    Wide exactTenThousandths() const { return integers * kTenThousand + units; }

    double real() const {
        const double exact = unitsToDouble(exactTenThousandths());
        if (approximate == 0) return exact;
        return exact + (approx + compensation);
    }
};

enum class Aggregate { Sum, Total, Avg };

// The engine's aggregate memory is aligned for 8 bytes only, the 128-bit sums need 16: the state is
// copied in and out.
void sumTake(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    void* memory = sqlite3_aggregate_context(ctx, sizeof(SumState));
    if (!memory) return sqlite3_result_error_nomem(ctx);
    SumState s;
    std::memcpy(&s, memory, sizeof s);
    s.take(v, sign);
    std::memcpy(memory, &s, sizeof s);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumTake(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumTake(ctx, argv[0], -1);
}

void sumResult(sqlite3_context* ctx) {
    const Aggregate kind = *static_cast<const Aggregate*>(sqlite3_user_data(ctx));
    void* memory = sqlite3_aggregate_context(ctx, 0);
    SumState state{};
    if (memory) std::memcpy(&state, memory, sizeof state);
    const SumState* s = &state;
    if (s->count == 0) {
        if (kind == Aggregate::Total)
            sqlite3_result_double(ctx, 0.0);
        else
            sqlite3_result_null(ctx);
        return;
    }
    switch (kind) {
        case Aggregate::Sum:
            if (s->reals == 0) {
                if (s->integers > std::numeric_limits<sqlite3_int64>::max() ||
                    s->integers < std::numeric_limits<sqlite3_int64>::min())
                    return fail(ctx, QStringLiteral("整数超出范围"));
                sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s->integers));
                return;
            }
            sqlite3_result_double(ctx, s->real());
            return;
        case Aggregate::Total:
            sqlite3_result_double(ctx, s->real());
            return;
        case Aggregate::Avg:
            if (s->approximate == 0) {
                // One division of the exact sum (64 bits of mantissa), then rounded to a double.
                const long double q = static_cast<long double>(s->exactTenThousandths()) /
                                      (static_cast<long double>(kTenThousand) * s->count);
                sqlite3_result_double(ctx, static_cast<double>(q));
            } else {
                sqlite3_result_double(ctx, s->real() / static_cast<double>(s->count));
            }
            return;
    }
}

void sha256Function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(text, sqlite3_value_bytes(argv[0])),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    sqlite3_result_text(ctx, digest.constData(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
}

void sessionFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* values = static_cast<const SessionValues*>(sqlite3_user_data(ctx));
    if (values && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const auto found = values->find(QByteArray(name, sqlite3_value_bytes(argv[0])));
        if (found != values->end()) {
            sqlite3_result_text(ctx, found->second.constData(), static_cast<int>(found->second.size()),
                                SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

const Aggregate kSum = Aggregate::Sum;
const Aggregate kTotal = Aggregate::Total;
const Aggregate kAvg = Aggregate::Avg;

}  // namespace

int installSqliteFunctions(sqlite3* handle, const SessionValues* values) {
    constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Scalar {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
        const void* data;
    };
    const Scalar scalars[] = {
        {"kt_money", 1, moneyFunction, nullptr}, {"kt_date", 1, dateFunction, nullptr},
        {"kt_int4", 1, intFunction, &kInt4},     {"kt_int2", 1, intFunction, &kInt2},
        {"kt_real", 1, realFunction, nullptr},   {"kt_text", 2, textFunction, nullptr},
        {"kt_div", 2, divideFunction, nullptr},  {"kt_mod", 2, moduloFunction, nullptr},
        {"kt_add", 3, arithmetic, &kAdd},        {"kt_sub", 3, arithmetic, &kSubtract},
        {"kt_mul", 2, arithmetic, &kMultiply},   {"kt_sha256", 1, sha256Function, nullptr},
    };
    for (const Scalar& f : scalars) {
        const int rc =
            sqlite3_create_function_v2(handle, f.name, f.arguments, kPure, const_cast<void*>(f.data),
                                       f.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    // Not deterministic: the values change while the connection lives.
    const int sessionRc = sqlite3_create_function_v2(handle, "kt_session", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                                     const_cast<SessionValues*>(values), sessionFunction,
                                                     nullptr, nullptr, nullptr);
    if (sessionRc != SQLITE_OK) return sessionRc;
    const std::pair<const char*, const Aggregate*> aggregates[] = {
        {"sum", &kSum}, {"total", &kTotal}, {"avg", &kAvg}};
    for (const auto& [name, kind] : aggregates) {
        const int rc = sqlite3_create_window_function(handle, name, 1, kPure, const_cast<Aggregate*>(kind),
                                                      sumStep, sumResult, sumResult, sumInverse, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

QString constantExpressionError(const QString& expression) {
    struct Engine {
        sqlite3* handle = nullptr;
        Engine() {
            if (sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) !=
                SQLITE_OK)
                return;
            installSqliteFunctions(handle);
        }
        ~Engine() { sqlite3_close(handle); }
    };
    thread_local Engine engine;
    if (!engine.handle) return QString();
    const QByteArray sql = "select " + expression.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(engine.handle, sql.constData(), static_cast<int>(sql.size()), &statement,
                           nullptr) != SQLITE_OK)
        return QString();  // not an expression the engine takes alone: the statement itself will say so
    const int rc = sqlite3_step(statement);
    const QString error =
        rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(engine.handle));
    sqlite3_finalize(statement);
    return error;
}

}  // namespace db
