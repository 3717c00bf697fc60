#pragma once

// Functions of the embedded engine that keep its values as the server keeps them. Every connection that
// reads or writes a database of this program registers them: the schema's value guards (triggers) call
// the kt_* functions, and the translator writes kt_div and kt_mod.
//
//   kt_money(x)    an amount rounded to ten-thousandths (half away from zero, on the decimal the double
//                  stands for), as REAL; refuses text, amounts of 10^15 or more (numeric(19,4)) and amounts
//                  of more than 15 significant digits, which a double cannot hold exactly
//   kt_date(x)     a date or date-time in the stored form "yyyy-MM-dd hh:mm:ss", from any form a #date#
//                  literal takes; refuses an invalid date and anything that is not text
//   kt_int4(x)     an integer of the server's integer range (a REAL rounded half away from zero)
//   kt_int2(x)     the same for the smallint range (booleans)
//   kt_real(x)     a finite number
//   kt_text(x, n)  a text of at most n characters
//   kt_div(a, b)   a / b and a % b as the engine computes them, refusing a zero divisor of a dividend that
//   kt_mod(a, b)   is not null and a result that is not a finite number (the translator writes every "/"
//                  and "%" so)
//   kt_add(a, b, f) a + b, a - b and a * b as the engine computes them, refusing an integer overflow and a
//   kt_sub(a, b, f) result that is not a finite number (where the engine gives a REAL, infinity or null);
//   kt_mul(a, b)    kt_add joins two texts; a text meeting a number is refused unless it is a literal of the
//                  statement (bit 1 of f: a, bit 2: b), which is read as a number of the other's kind, as the
//                  server reads an untyped literal (the translator writes every "*" and binary "+", "-" so)
//   kt_sha256(x)   the SHA-256 of the text x (its UTF-8 bytes) as 64 lower-case hexadecimal digits
//   kt_session(n)  the connection's session value named n (see Connection::setSessionValue); '' when unset
//
// and, replacing the engine's own, sum(x), total(x) and avg(x), which add amounts exactly: integers as
// integers, and every REAL that stands for a whole number of ten-thousandths (every stored amount) as that
// number of ten-thousandths; only other REALs are added in floating point (compensated). 1,000 × 0.1 sums to
// exactly 100, as on the server. sum() of integers alone stays an integer and refuses to overflow.
//
// Each refusal is an error of the statement, so a guard refuses the whole INSERT or UPDATE.

#include <QByteArray>
#include <QString>
#include <map>

struct sqlite3;

namespace db {

// Values a connection gives the database's triggers (kt_session), by name.
using SessionValues = std::map<QByteArray, QByteArray>;

// Returns SQLITE_OK, or the engine's error code. kt_session reads values, which must outlive the handle;
// without them every session value is ''.
int installSqliteFunctions(sqlite3* handle, const SessionValues* values = nullptr);

// Computes an expression of number literals and the kt_* arithmetic alone, as the translator writes it, on a
// private in-memory engine; returns the error the engine gives for it, or an empty text.
QString constantExpressionError(const QString& expression);

}  // namespace db
