#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace db {

// An amount of money in ten-thousandths of a yuan. Amounts never pass through float: they are parsed from
// and written to plain decimal text, and doubles coming from the embedded engine are rounded to four places.
class Money {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) {
        Money m;
        m.units_ = units;
        return m;
    }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromUnits(yuan * kScale); }
    // Rounds half away from zero to four decimal places.
    static Money fromDouble(double value);
    // Parses plain decimal text ("12", "-3.5", " 0.25 "); more than four decimals are rounded half away from
    // zero. Returns false (and leaves *out alone) for anything else, including an empty text.
    static bool parse(const QString& text, Money* out);

    // Reads a decimal as an engine writes it (plain digits, no exponent) over the whole range of the units,
    // rounding beyond four decimals; false when it is no such number or does not fit. *exact (when given)
    // tells whether no digit was rounded off.
    static bool fromEngineText(QByteArrayView text, Money* out, bool* exact = nullptr);

    constexpr std::int64_t units() const { return units_; }
    // The nearest double to the amount.
    double toDouble() const;
    // Plain decimal text without trailing zeros: "12", "12.5", "-0.0001".
    QString toString() const;
    // Fixed number of decimals (0..4), rounded half away from zero: toString(1) of 12.25 is "12.3".
    QString toString(int decimals) const;
    // Whole yuan, rounded half away from zero.
    std::int64_t roundedYuan() const;

    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }

    friend constexpr Money operator+(Money a, Money b) { return fromUnits(a.units_ + b.units_); }
    friend constexpr Money operator-(Money a, Money b) { return fromUnits(a.units_ - b.units_); }
    friend constexpr Money operator-(Money a) { return fromUnits(-a.units_); }
    // Multiplies by a whole count (days, vehicles, ...).
    friend constexpr Money operator*(Money a, std::int64_t n) { return fromUnits(a.units_ * n); }
    Money& operator+=(Money b) {
        units_ += b.units_;
        return *this;
    }
    Money& operator-=(Money b) {
        units_ -= b.units_;
        return *this;
    }
    friend constexpr auto operator<=>(Money a, Money b) = default;

  private:
    std::int64_t units_ = 0;
};

}  // namespace db
