#pragma once

#include <QString>
#include <vector>

#include "platform/db/money.h"

// Money rules the settlement screens share. Amounts are db::Money throughout; the texts the operator types
// are parsed here before any of them reaches a statement.
namespace money {

// An amount the operator typed: plain decimal text, not negative. False for anything else (empty text,
// letters, a minus sign, an exponent).
bool parseAmount(const QString& text, db::Money* out);
// The same, and greater than zero.
bool parsePositiveAmount(const QString& text, db::Money* out);

// An amount as the screens show it with the number format "0": whole yuan, rounded half away from zero
// (2.5 gives "3", -2.5 gives "-3").
QString wholeYuanText(db::Money amount);

// total split into n shares that add up to total exactly: each share is total / n, and the ten-thousandths
// left over go one each to the first shares. n < 1 gives no share.
std::vector<db::Money> splitEvenly(db::Money total, int n);

// An amount as it is written into a statement: plain decimal text, a negative amount in parentheses so
// that it can follow any operator.
QString sqlAmount(db::Money amount);

// quantity × rate, with quantity a count such as kilometres (fractions allowed), rounded half away from zero
// to a ten-thousandth.
db::Money times(double quantity, db::Money rate);

}  // namespace money
