/*
 * Shows a query's rows and edits them one row at a time. open() translates the program's SQL and
 * either reads every row into a ResultBuffer or, for a windowed dataset, has a WindowSource read
 * the rows a window at a time in a total order. The buffer's order vector maps each shown row to a
 * stored one, and sorting, appending and deleting work only on that vector. Field reads the
 * current row through the cell converters below, unless a value assigned in Edit or Insert state
 * is pending. post() converts the pending values and writes them with insert or update, then reads
 * the written columns back into the stored row.
 */
#include "dataset.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "backend.h"
#include "connection.h"
#include "dberror.h"
#include "sqltranslator.h"

namespace db {
namespace {

// Declared ahead because formatFloat needs it before its definition further down.
QString exactText(double value);

// A number within floating point error of a whole number of ten-thousandths (an amount, a sum of amounts,
// the difference of two sums: 5257.67399999988 is 5257.674 reached through doubles of about 10^6, whose
// error is some 10^-10) as that amount; any other to fifteen significant digits; very large ones in full
// rather than in exponent form.
QString formatFloat(double value) {
    // For example, 5257.67399999988 is within 1e-8 + 5.3e-11 of the amount 5257.674, so it prints
    // as that amount; 1.0/3 is 3.3e-5 away from 0.3333 and prints with fifteen significant digits
    // instead.
    constexpr double kMoneyRange = 9e14;  // Money's units
    if (std::fabs(value) < kMoneyRange) {
        const Money amount = Money::fromDouble(value);
        // The tolerance has an absolute part for small values and a relative part that grows with
        // the value, so sums near 10^6 still match their amount.
        if (std::fabs(value - amount.toDouble()) <= 1e-8 + 1e-14 * std::fabs(value)) return amount.toString();
        return QString::number(value, 'g', 15);
    }
    // Between Money's range and 1e21 the whole digits are written out. NaN and the infinities fail
    // both comparisons and fall through to 'g' formatting.
    if (std::fabs(value) < 1e21) return exactText(value);
    return QString::number(value, 'g', 15);
}

// A DateTime at midnight shows only its date, so a date stored with a zero time reads like a Date
// column's value.
QString formatDateTime(const QDateTime& value, FieldType type) {
    if (!value.isValid()) return QString();
    if (type == FieldType::Date || value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Values are read as what they are, or refused: a number never silently reads as 0 or as a neighbour.

// The shortest decimal text of a double, never in exponent form.
QString exactText(double value) {
    // 400 bytes leave room for the longest fixed form of a double; the smallest subnormal already
    // needs 324 decimals.
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // This fallback is used only if to_chars reports an error; it gives seventeen significant
    // digits, possibly in exponent form.
    if (result.ec != std::errc()) return QString::number(value, 'g', 17);
    return QString::fromLatin1(buf, result.ptr - buf);
}

// An engine's decimal text without the zeros that end its fraction ("12.5000" -> "12.5").
QString plainDecimal(QByteArrayView text) {
    // Text without a point is left alone, so the zeros of a whole number such as "120" are not
    // stripped.
    if (!text.contains('.')) return QString::fromLatin1(text);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == '.') --end;
    return QString::fromLatin1(text.first(end));
}

[[noreturn]] void outOfRange(const QString& value, const char* what) {
    // The message names the offending value and the kind of number it exceeded, for example an
    // amount or an integer.
    throw DbError(QStringLiteral("数值%1超出%2的范围").arg(value, QString::fromUtf8(what)));
}

// The server's words for the numbers that are not finite ("NaN", "Infinity", "-Infinity", "inf").
bool notFinite(QByteArrayView text) {
    // One leading sign is dropped and case is ignored, so "-Infinity", "+NaN" and "INF" all count
    // as not finite.
    QByteArray word = text.trimmed().toByteArray().toLower();
    if (word.startsWith('+') || word.startsWith('-')) word.remove(0, 1);
    return word == "nan" || word == "inf" || word == "infinity";
}

// A value that is not a finite number is never read as a number (and never as 0).
void requireFinite(const ResultBuffer& buffer, const Cell& cell) {
    // Integer cells are always finite. Only REALs and the server's text spellings are checked, and
    // a value that is not finite throws rather than reading as 0.
    if ((cell.kind == Cell::Real && !std::isfinite(cell.d)) ||
        (cell.kind == Cell::Text &&
         notFinite(QByteArrayView(cell.text, static_cast<qsizetype>(cell.length)))))
        throw DbError(QStringLiteral("数值%1不是有限的数，不能读作数值")
                          .arg(cell.kind == Cell::Text ? buffer.text(cell) : QString::number(cell.d)));
}

// An amount as Money; a number beyond Money's range is refused (a text that is no number reads as 0).
Money cellMoney(const ResultBuffer& buffer, const Cell& cell) {
    requireFinite(buffer, cell);
    // 9.2e14 yuan is 9.2e18 ten-thousandths, which is just below 2^63 (about 9.22e18), so any
    // accepted amount fits Money's int64 units.
    constexpr double kMoneyRange = 9.2e14;  // within the int64 ten-thousandths
    switch (cell.kind) {
        case Cell::Int:
            // The integer is compared as a double, so for example 10^15 is refused here rather
            // than wrapping inside Money.
            if (cell.i > kMoneyRange || cell.i < -kMoneyRange) outOfRange(QString::number(cell.i), "金额");
            return Money::fromYuan(cell.i);
        case Cell::Real:
            if (!(std::fabs(cell.d) < kMoneyRange)) outOfRange(exactText(cell.d), "金额");
            return Money::fromDouble(cell.d);
        case Cell::Text: {
            const QByteArrayView text(cell.text, static_cast<qsizetype>(cell.length));
            Money m;
            // The engine's decimal text is tried first. If that fails, the text is parsed as a
            // double only to tell "a number too large" (refused) from "not a number" (0).
            if (Money::fromEngineText(text, &m)) return m;
            bool number = false;
            text.toByteArray().toDouble(&number);
            if (number) outOfRange(buffer.text(cell), "金额");
            return Money();
        }
        case Cell::Null:
            break;
    }
    // A NULL cell reads as a zero Money, just like text that is not a number.
    return Money();
}

// A stored amount as text: REALs rounded to the ten-thousandths they stand for, the server's decimals as
// they are (an average keeps all its decimals, a sum beyond Money's range all its digits).
QString moneyText(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Int:
            return QString::number(cell.i);
        case Cell::Real:
            // Below 2^48 the REAL is rounded to its ten-thousandths, so 19.989999999 prints as
            // 19.99.
            if (std::fabs(cell.d) < 281474976710656.0) return Money::fromDouble(cell.d).toString();
            return exactText(cell.d);  // from 2^48 on a double has no more than four decimals
        case Cell::Text: {
            const QByteArrayView text(cell.text, static_cast<qsizetype>(cell.length));
            Money m;
            bool exact = false;
            // Only a decimal that Money holds without loss uses Money's text. An average such as
            // "12.345678" keeps every digit after its trailing zeros are removed.
            if (Money::fromEngineText(text, &m, &exact) && exact) return m.toString();
            return plainDecimal(text);
        }
        case Cell::Null:
            break;
    }
    return QString();
}

double cellDouble(const ResultBuffer& buffer, const Cell& cell) {
    requireFinite(buffer, cell);
    switch (cell.kind) {
        case Cell::Int:
            return static_cast<double>(cell.i);
        case Cell::Real:
            return cell.d;
        case Cell::Text:
            return buffer.textBytes(cell).toDouble();
        case Cell::Null:
            break;
    }
    return 0;
}

// An amount as a double: REALs rounded to their ten-thousandths.
double moneyDouble(const ResultBuffer& buffer, const Cell& cell) {
    // REALs below 2^48 go through Money so that a stored 0.30000000000000004 comes back as 0.3.
    // Any other cell is read as a plain double.
    if (cell.kind == Cell::Real && std::fabs(cell.d) < 281474976710656.0)
        return Money::fromDouble(cell.d).toDouble();
    return cellDouble(buffer, cell);
}

qint64 roundedInteger(double d, const QString& text) {
    // Only values strictly between -2^63 and 2^63 convert without overflow; 9.3e18 is refused with
    // the original text in the message.
    constexpr double kIntegerRange = 9223372036854775808.0;  // 2^63
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = std::round(d);
    if (!(r > -kIntegerRange && r < kIntegerRange)) outOfRange(text, "整数");
    return static_cast<qint64>(r);
}

// 0 for a text that is no number; a number beyond the integers' range is refused.
qint64 cellInteger(const ResultBuffer& buffer, const Cell& cell) {
    requireFinite(buffer, cell);
    switch (cell.kind) {
        case Cell::Int:
            return cell.i;
        case Cell::Real:
            return roundedInteger(cell.d, exactText(cell.d));
        case Cell::Text: {
            const QByteArray bytes = buffer.textBytes(cell);
            bool ok = false;
            // Text is parsed as an integer first, which keeps all 64 bits; a double would lose
            // digits past 2^53. Only then is it parsed as a double and rounded, so "12.6" gives
            // 13, and text that is neither gives 0.
            const qint64 v = bytes.toLongLong(&ok);
            if (ok) return v;
            const double d = bytes.toDouble(&ok);
            return ok ? roundedInteger(d, buffer.text(cell)) : 0;
        }
        case Cell::Null:
            break;
    }
    return 0;
}

// An integer column's value as text; a REAL that an old row may hold there reads as itself.
QString integerText(const ResultBuffer& buffer, const Cell& cell) {
    // Text that parses as an integer is normalised ("007" gives "7"); any other text is shown as
    // stored.
    switch (cell.kind) {
        case Cell::Int:
            return QString::number(cell.i);
        case Cell::Real:
            return formatFloat(cell.d);
        case Cell::Text: {
            bool ok = false;
            const qint64 v = buffer.textBytes(cell).toLongLong(&ok);
            return ok ? QString::number(v) : buffer.text(cell);
        }
        case Cell::Null:
            break;
    }
    return QString();
}

bool cellBoolean(const ResultBuffer& buffer, const Cell& cell) {
    // Trimmed and case-insensitive, only empty text, "0", "f" and "false" read as false. Any other
    // text, "no" included, reads as true.
    switch (cell.kind) {
        case Cell::Int:
            return cell.i != 0;
        case Cell::Real:
            return cell.d != 0;
        case Cell::Text: {
            const QByteArray b = buffer.textBytes(cell).trimmed().toLower();
            return !(b.isEmpty() || b == "0" || b == "f" || b == "false");
        }
        case Cell::Null:
            break;
    }
    return false;
}

QDateTime cellDateTime(const ResultBuffer& buffer, const Cell& cell) {
    // Only text cells are parsed as dates; a number in a date column reads as an invalid DateTime.
    if (cell.kind != Cell::Text) return QDateTime();
    return datetext::parse(buffer.text(cell));
}

QString cellString(const ResultBuffer& buffer, const Cell& cell, FieldType type) {
    if (cell.kind == Cell::Null) return QString();
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (cell.kind == Cell::Text) return buffer.text(cell);
            // A number stored in a text column reads as its own digits: integers as they are,
            // REALs through formatFloat.
            return cell.kind == Cell::Int ? QString::number(cell.i) : formatFloat(cell.d);
        case FieldType::Integer:
        case FieldType::AutoInc:
            return integerText(buffer, cell);
        case FieldType::Float:
            // A value that is not a finite number shows as the engine gives it.
            if (cell.kind == Cell::Text && notFinite(buffer.textBytes(cell))) return buffer.text(cell);
            // A non-finite REAL prints as Qt's "inf" or "nan" rather than going through
            // formatFloat.
            if (cell.kind == Cell::Real && !std::isfinite(cell.d)) return QString::number(cell.d);
            return formatFloat(cellDouble(buffer, cell));
        case FieldType::Money:
            return moneyText(cell);
        case FieldType::Boolean:
            return cellBoolean(buffer, cell) ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime dt = cellDateTime(buffer, cell);
            // Text that does not parse as a date is shown unchanged, so a bad stored value remains
            // visible.
            return dt.isValid() ? formatDateTime(dt, type) : buffer.text(cell);
        }
    }
    return QString();
}

// NULL gives an invalid QVariant. Money columns give a double rounded to ten-thousandths, and an
// unparseable date gives a null QVariant, not text.
QVariant cellVariant(const ResultBuffer& buffer, const Cell& cell, FieldType type) {
    if (cell.kind == Cell::Null) return QVariant();
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            return cellString(buffer, cell, type);
        case FieldType::Integer:
        case FieldType::AutoInc:
            // The integer read can throw, on a value that is not finite or out of range, where
            // cellString would only show the text.
            return QVariant(static_cast<qlonglong>(cellInteger(buffer, cell)));
        case FieldType::Float:
            return QVariant(cellDouble(buffer, cell));
        case FieldType::Money:
            return QVariant(moneyDouble(buffer, cell));
        case FieldType::Boolean:
            return QVariant(cellBoolean(buffer, cell));
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime dt = cellDateTime(buffer, cell);
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
    }
    return QVariant();
}

// Doubles are formatted like stored floats, so a computed 0.1 + 0.2 shows as the amount 0.3.
QString variantText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return formatFloat(v.toDouble());
    return v.toString();
}

// Builds the error message from the value's text, the field's name and the kind of value the
// column expects.
DbError badValue(const QVariant& v, const FieldDef& def, const char* what) {
    return DbError(
        QStringLiteral("“%1”不是字段“%2”的有效%3").arg(variantText(v), def.name, QString::fromUtf8(what)));
}

// Only a QString counts as blank; an invalid variant is handled by the caller.
bool isBlankText(const QVariant& v) {
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Converts an assigned value to the column's storage form; throws for a value the column cannot take.
Param toParam(const QVariant& v, const FieldDef& def, EngineKind engine) {
    Param p;
    // An invalid or null QVariant returns the Param exactly as it was constructed, which is what
    // clears the column.
    if (!v.isValid() || v.isNull()) return p;
    const FieldType type = def.type;
    // This is the same test Field::isNull uses, so a cleared box reads as null before and after
    // post.
    if (!isTextual(type) && isBlankText(v)) return p;  // an empty box clears a number or a date
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            p.kind = Param::Text;
            // Non-text values are stored through variantText, so an assigned double is stored in
            // its formatted form.
            p.text = variantText(v).toUtf8();
            return p;
        case FieldType::Integer:
        case FieldType::AutoInc: {
            bool ok = false;
            qint64 value = 0;
            // A double is accepted only if it is finite and whole: 3.0 is stored as 3 and 3.5 is
            // refused.
            if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                ok = std::isfinite(d) && d == std::floor(d);
                value = static_cast<qint64>(d);
            } else if (v.typeId() == QMetaType::Bool) {
                ok = true;
                value = v.toBool() ? 1 : 0;
            } else {
                // Strings are trimmed, so " 42 " gives 42, but "4.0" fails toLongLong and is
                // refused. Other types go through their string form.
                value = v.toString().trimmed().toLongLong(&ok);
            }
            if (!ok) throw badValue(v, def, "整数");
            p.kind = Param::Int;
            p.i = value;
            return p;
        }
        case FieldType::Float: {
            bool ok = false;
            const double d =
                v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (!ok || !std::isfinite(d)) throw badValue(v, def, "数值");
            p.kind = Param::Real;
            p.d = d;
            return p;
        }
        case FieldType::Money: {
            Money m;
            bool ok = true;
            // Doubles are rounded to ten-thousandths by fromDouble. Integers count as whole yuan,
            // and anything else must parse as an amount.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                ok = std::isfinite(v.toDouble());
                m = Money::fromDouble(v.toDouble());
            } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                m = Money::fromYuan(v.toLongLong());
            } else {
                ok = Money::parse(v.toString(), &m);
            }
            if (!ok) throw badValue(v, def, "金额");
            // SQLite gets the amount as a REAL. The other engine gets its decimal text, so a
            // numeric column there keeps it exactly.
            if (engine == EngineKind::SQLite) {
                p.kind = Param::Real;
                p.d = m.toDouble();
            } else {
                p.kind = Param::Text;
                p.text = m.toString().toLatin1();
            }
            return p;
        }
        case FieldType::Boolean: {
            bool value = false;
            if (v.typeId() == QMetaType::Bool) {
                value = v.toBool();
            } else if (v.typeId() == QMetaType::QString) {
                const QString t = v.toString().trimmed().toLower();
                // Trimmed and case-insensitive, only "true", "1" and "是" mean true, and "false",
                // "0" and "否" mean false. Any other text is refused.
                if (t == QLatin1String("true") || t == QLatin1String("1") || t == QStringLiteral("是"))
                    value = true;
                else if (t == QLatin1String("false") || t == QLatin1String("0") || t == QStringLiteral("否"))
                    value = false;
                else
                    throw badValue(v, def, "逻辑值");
            } else {
                // Other types, such as numbers, are true when their integer value is not zero.
                value = v.toLongLong() != 0;
            }
            p.kind = Param::Int;
            p.i = value ? 1 : 0;
            return p;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            QDateTime dt;
            if (v.typeId() == QMetaType::QDateTime)
                dt = v.toDateTime();
            else if (v.typeId() == QMetaType::QDate)
                dt = v.toDate().startOfDay();
            else
                dt = datetext::parse(v.toString());
            if (!dt.isValid()) throw badValue(v, def, "日期");
            // A Date column drops the time part, so a value assigned with a time is stored at
            // midnight.
            if (type == FieldType::Date) dt = dt.date().startOfDay();
            p.kind = Param::Text;
            // All dates are stored as text in datetext's stored form, whatever the engine.
            p.text = datetext::toStored(dt).toLatin1();
            return p;
        }
    }
    return p;
}

// Copies a stored cell's value into a Param for a "where key = ?" clause; a NULL cell leaves the
// Param as constructed.
Param keyParam(const ResultBuffer& buffer, const Cell& cell) {
    Param p;
    switch (cell.kind) {
        case Cell::Int:
            p.kind = Param::Int;
            p.i = cell.i;
            break;
        case Cell::Real:
            p.kind = Param::Real;
            p.d = cell.d;
            break;
        case Cell::Text:
            p.kind = Param::Text;
            p.text = buffer.textBytes(cell);
            // detach() makes the Param own its bytes even if textBytes shares the buffer's memory.
            p.text.detach();
            break;
        case Cell::Null:
            break;
    }
    return p;
}

// Where a statement's own top-level clauses are: the start of its ORDER BY and the end of "by" (-1 when it
// has none), and whether it limits its rows itself (LIMIT, OFFSET, FETCH, FOR UPDATE).
struct StatementShape {
    qsizetype orderAt = -1;
    // The index just after "by", where the order items begin; -1 if the statement has no top-level
    // ORDER BY.
    qsizetype orderItems = -1;
    bool limited = false;
};

// Scans the SQL once and ignores quoted text and comments. Words count only outside parentheses,
// so a subquery's ORDER BY or LIMIT does not affect the outer statement.
StatementShape shapeOf(const QString& sql) {
    StatementShape shape;
    int depth = 0;
    const qsizetype n = sql.size();
    QString previous;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // A doubled quote inside quotes is skipped as an escaped quote, as in 'it''s'. An unclosed
        // quote runs to the end of the text.
        if (c == u'\'' || c == u'"' || c == u'`') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            // Clearing previous means a quoted word can never pair with the next word, for example
            // "for" with "update".
            previous.clear();
            continue;
        }
        // A line comment is skipped up to its newline without clearing previous, so "order --
        // note" followed by "by" on the next line still pairs.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment ends the scan.
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u'(' || c == u')') {
            depth += c == u'(' ? 1 : -1;
            ++i;
            previous.clear();
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
            const QString word = sql.mid(i, j - i).toLower();
            if (depth == 0) {
                // Whitespace does not clear previous, so "order   by" pairs. A later top-level
                // "order" overwrites orderAt, so the last ORDER BY wins.
                if (word == QLatin1String("by") && previous == QLatin1String("order")) {
                    shape.orderItems = j;
                } else if (word == QLatin1String("order")) {
                    shape.orderAt = i;
                } else if (word == QLatin1String("limit") || word == QLatin1String("offset") ||
                           word == QLatin1String("fetch") ||
                           (word == QLatin1String("update") && previous == QLatin1String("for"))) {
                    // Any of these at the top level means the statement picks its own rows, and
                    // windowing it with another LIMIT/OFFSET would change its result.
                    shape.limited = true;
                }
            }
            previous = word;
            i = j;
            continue;
        }
        // Punctuation such as a comma breaks a pair, so "order, by" is not an ORDER BY.
        if (!c.isSpace()) previous.clear();
        ++i;
    }
    // A top-level "order" without "by" after it, such as a column named order, is not an ORDER BY.
    if (shape.orderItems < 0) shape.orderAt = -1;
    return shape;
}

// The stored row of a shown one; a row past the first window of a windowed result has the rows counted
// first.
int physicalRow(const Dataset& data, const ResultBuffer& buffer, int row) {
    // While the count is pending, the order vector only covers the first window. Asking for a row
    // at or past its end counts the rows first, so that order.at(row) is in range.
    if (data.countPending() && row >= data.rowsKnown()) data.recordCount();
    return buffer.order.at(row);
}

}  // namespace

// The rows of a windowed result, read from the engine a window at a time. Windows do not overlap; those
// read least recently are dropped once more than kKeptRows rows are held.
class WindowSource : public RowSource {
  public:
    // Sequential reading doubles the window size up to this cap.
    static constexpr int kLargestWindow = 8192;
    // The limit counts rows asked for, not rows returned, and the window just read is never
    // dropped.
    static constexpr int kKeptRows = 65536;

    // total starts as the window size so that first() can read row 0 before the count is known.
    // openWindow then sets the real value.
    WindowSource(Backend* backend, QString orderedSql, int total, int windowRows)
        : backend_(backend),
          sql_(std::move(orderedSql)),
          total_(total),
          windowRows_(std::max(1, windowRows)) {}

    int total() const { return total_; }
    // The count of the engine, once it is known (the first window only says that there are no more rows
    // when it is not full).
    void setTotal(int total) { total_ = total; }
    qint64 fetched() const { return fetched_; }
    // The first window, read before the result is handed over (its columns describe the result).
    const ResultBuffer& first() const {
        // Reading row 0 fetches the first window if it is not held yet.
        locate(0);
        return windows_.empty() ? empty_ : *windows_.begin()->second.rows;
    }
    // The statement already ends with an ORDER BY that makes the order total, so consecutive
    // offsets neither repeat nor skip a row.
    QString windowSql(int start, int rows) const {
        return sql_ + QStringLiteral(" limit ") + QString::number(rows) + QStringLiteral(" offset ") +
               QString::number(start);
    }

    Cell cell(int row, int column) const override {
        const Window* w = locate(row);
        // A window may return fewer rows than it asked for if rows were deleted after counting;
        // the rows it lacks read as NULL.
        if (!w || row - w->start >= w->rows->physicalRows()) return Cell::null();  // rows gone meanwhile
        return w->rows->cell(row - w->start, column);
    }

  private:
    struct Window {
        int start = 0;
        // The engine may return fewer rows than this; later lookups compare against
        // rows->physicalRows().
        int size = 0;  // rows asked for
        std::unique_ptr<ResultBuffer> rows;
        // The clock value of the last lookup, used to drop the least recently used window.
        quint64 used = 0;
    };

    // upper_bound finds the first window that starts after row, so only the window before it can
    // contain row.
    const Window* locate(int row) const {
        if (row < 0 || row >= total_) return nullptr;
        auto after = windows_.upper_bound(row);
        if (after != windows_.begin()) {
            auto at = std::prev(after);
            if (row < at->first + at->second.size) {
                at->second.used = ++clock_;
                return &at->second;
            }
        }
        // Rows in sequence (a report, a loop, scrolling on) read in growing windows, rows before a window
        // a window that ends there; a jump reads a window around the row.
        int start = std::max(0, row - windowRows_ / 4);
        int size = windowRows_;
        const bool hasBefore = after != windows_.begin();
        const int beforeEnd = hasBefore ? std::prev(after)->first + std::prev(after)->second.size : 0;
        // Reading on from the end of a window doubles the size: after rows 0–199 comes 200–599,
        // then 600–1399, up to 8192 rows.
        if (hasBefore && beforeEnd == row) {
            start = row;
            size = std::min(kLargestWindow, std::prev(after)->second.size * 2);
        } else if (after != windows_.end() && after->first == row + 1) {
            start = std::max(0, row + 1 - size);
        }
        // These clamps keep windows from overlapping their neighbours or running past the known
        // total.
        start = std::max(start, beforeEnd);
        if (after != windows_.end()) size = std::min(size, after->first - start);
        size = std::min(size, total_ - start);
        auto rows = std::make_unique<ResultBuffer>();
        // Errors from the engine propagate to the caller, and no window is recorded.
        backend_->query(windowSql(start, size), {}, *rows);
        fetched_ += rows->physicalRows();
        held_ += size;
        Window& w = windows_[start];
        w.start = start;
        w.size = size;
        w.rows = std::move(rows);
        w.used = ++clock_;
        // The window just read is excluded from dropping, so the reference returned below stays
        // valid; erasing other map entries does not invalidate it.
        dropOldWindows(start);
        return &w;
    }

    void dropOldWindows(int keep) const {
        // Each pass drops the least recently used window other than the one to keep, until held_
        // is within kKeptRows or only one window is left.
        while (held_ > kKeptRows && windows_.size() > 1) {
            auto oldest = windows_.end();
            for (auto it = windows_.begin(); it != windows_.end(); ++it)
                if (it->first != keep && (oldest == windows_.end() || it->second.used < oldest->second.used))
                    oldest = it;
            held_ -= oldest->second.size;
            windows_.erase(oldest);
        }
    }

    Backend* backend_;
    QString sql_;
    int total_;
    int windowRows_;
    ResultBuffer empty_;
    // These members are mutable because reads through a const cell() fetch and drop windows
    // lazily.
    mutable std::map<int, Window> windows_;  // by first row
    mutable qint64 fetched_ = 0;
    mutable qint64 held_ = 0;
    mutable quint64 clock_ = 0;
};

// ---- Field ----

const FieldDef& Field::def() const {
    return dataset_->fieldDef(column_);
}

// A value is pending only in Edit or Insert state and only for a column assigned since edit() or
// append(). Otherwise callers read the stored row.
QVariant Dataset::pendingOrStored(int column, bool* pending) const {
    *pending = (state_ == State::Edit || state_ == State::Insert) && assigned_[column];
    return *pending ? pending_[column] : QVariant();
}

bool Field::isNull() const {
    bool pending = false;
    const QVariant v = dataset_->pendingOrStored(column_, &pending);
    // A pending blank string in a number or date column counts as null, just as toParam will clear
    // that column.
    if (pending) return !v.isValid() || v.isNull() || (!isTextual(type()) && isBlankText(v));
    if (dataset_->current_ < 0) return true;
    return dataset_->isNull(dataset_->current_, column_);
}

QString Field::asString() const {
    bool pending = false;
    const QVariant v = dataset_->pendingOrStored(column_, &pending);
    if (pending) {
        // A pending QDateTime is formatted like a stored one, with the date only for a Date column
        // or a midnight time.
        if (v.typeId() == QMetaType::QDateTime) return formatDateTime(v.toDateTime(), type());
        return variantText(v);
    }
    if (dataset_->current_ < 0) return QString();
    return dataset_->text(dataset_->current_, column_);
}

QVariant Field::value() const {
    bool pending = false;
    const QVariant v = dataset_->pendingOrStored(column_, &pending);
    if (pending) return v;
    if (dataset_->current_ < 0) return QVariant();
    return dataset_->value(dataset_->current_, column_);
}

qint64 Field::asInteger() const {
    bool pending = false;
    const QVariant v = dataset_->pendingOrStored(column_, &pending);
    if (!pending) {
        if (dataset_->current_ < 0) return 0;
        const ResultBuffer& b = *dataset_->buffer_;
        // The stored cell goes through cellInteger directly, so integer text keeps all 64 bits,
        // and a non-finite or out-of-range value throws.
        return cellInteger(b, b.cell(b.order[dataset_->current_], dataset_->bufferColumn_[column_]));
    }
    // A pending double is rounded half away from zero (2.5 gives 3); values beyond the int64 range
    // throw.
    if (v.typeId() == QMetaType::Double) return roundedInteger(v.toDouble(), variantText(v));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok) return i;
        const double d = v.toString().trimmed().toDouble(&ok);
        // A pending string is tried as an integer, then as a rounded double, and reads as 0 if it
        // is neither.
        return ok ? roundedInteger(d, v.toString()) : 0;
    }
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    // Trimmed string values that are not numbers read as 0.
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
    return v.toDouble();
}

Money Field::asMoney() const {
    bool pending = false;
    const QVariant v = dataset_->pendingOrStored(column_, &pending);
    if (!pending) {
        if (dataset_->current_ < 0) return Money();
        const ResultBuffer& b = *dataset_->buffer_;
        const int physical = b.order[dataset_->current_];
        // The stored amount goes through cellMoney, so a number beyond Money's range throws
        // instead of being cut.
        return cellMoney(b, b.cell(physical, dataset_->bufferColumn_[column_]));
    }
    Money m;
    if (v.typeId() == QMetaType::QString)
        Money::parse(v.toString(), &m);
    else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        m = Money::fromYuan(v.toLongLong());
    else
        m = Money::fromDouble(v.toDouble());
    return m;
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        // Only "true", "1" and "是" count as true in a string; any other string reads as false.
        // Other types use QVariant's toBool.
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QStringLiteral("是");
    }
    return v.toBool();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A string is parsed with datetext, so a pending text date reads the same way a stored one
    // does.
    if (v.typeId() == QMetaType::QString) return datetext::parse(v.toString());
    return v.toDateTime();
}

QDate Field::asDate() const {
    return asDateTime().date();
}

void Field::setMoney(Money v) {
    // The amount is assigned as Money's text, which toParam parses back with Money::parse and
    // never passes through a double.
    setValue(QVariant(v.toString()));
}

void Field::setValue(const QVariant& value) {
    // Values are kept as assigned and converted only in post(), so a bad value throws there, not
    // here.
    if (dataset_->state_ != Dataset::State::Edit && dataset_->state_ != Dataset::State::Insert)
        throw DbError(QStringLiteral("数据集不在编辑状态，不能修改字段“%1”").arg(name()));
    dataset_->pending_[column_] = value;
    dataset_->assigned_[column_] = true;
}

// ---- Dataset ----

Dataset::Dataset(Connection* connection, QObject* parent) : QObject(parent), connection_(connection) {}
Dataset::~Dataset() = default;

// Closing first discards the rows read through the old connection and any pending edits.
void Dataset::setConnection(Connection* connection) {
    close();
    connection_ = connection;
}

// The new SQL takes effect at the next open().
void Dataset::setSql(const QString& programSql) {
    close();
    sql_ = programSql;
}

void Dataset::setWindowed(bool windowed, int windowRows) {
    // Takes effect at the next open(). A window has at least one row.
    windowed_ = windowed;
    windowRows_ = std::max(1, windowRows);
}

bool Dataset::isWindowed() const {
    // True only if the last open() actually windowed; openWindow declines for statements that
    // limit themselves, fail their probe, or have no keyed table.
    return window_ != nullptr;
}

qint64 Dataset::rowsFetched() const {
    // In windowed mode this counts rows the engine returned across all windows, including ones
    // read again after being dropped.
    return window_ ? window_->fetched() : wholeRows_;
}

void Dataset::open() {
    // close() clears the sort term, but a reopen after sortBy or a delete must keep it, so it is
    // saved around close().
    const QString sort = sortTerm_;
    close();
    sortTerm_ = sort;
    // statementsRun_ collects the engine statements this open (and later counts and sums) actually
    // ran.
    statementsRun_.clear();
    if (!connection_ || !connection_->isOpen()) throw DbError(QStringLiteral("数据库连接没有打开"), sql_);
    const TranslatedStatement st =
        SqlTranslator::translate(sql_, connection_->engine(), connection_->columnTypes());
    // Only plain statements are opened; any other kind means a statement that returns no rows.
    if (st.kind != TranslatedStatement::Kind::Plain)
        throw DbError(QStringLiteral("该语句不返回记录，不能打开"), sql_);
    if (windowed_ && openWindow(st.sql)) return;
    // The buffer kept by the last close() is reused instead of allocating a new one.
    std::unique_ptr<ResultBuffer> buffer = spare_ ? std::move(spare_) : std::make_unique<ResultBuffer>();
    buffer->reset();
    statementsRun_ << st.sql;
    connection_->backend()->query(st.sql, {}, *buffer);
    // Right after a read, shown row i is stored row i; sorting and deleting later change only this
    // vector.
    buffer->order.resize(buffer->physicalRows());
    for (int i = 0; i < static_cast<int>(buffer->order.size()); ++i) buffer->order[i] = i;
    wholeRows_ = buffer->physicalRows();
    adopt(std::move(buffer));
}

bool Dataset::openWindow(const QString& engineSql) {
    QString sql = engineSql.trimmed();
    while (sql.endsWith(u';')) sql.chop(1);
    const StatementShape shape = shapeOf(sql);
    if (shape.limited) return false;
    // For "select * from t order by name", base is "select * from t" and order is "name".
    const QString base = shape.orderAt < 0 ? sql : sql.left(shape.orderAt).trimmed();
    const QString order = shape.orderAt < 0 ? QString() : sql.mid(shape.orderItems).trimmed();
    Backend* backend = connection_->backend();

    // The keys of every table the rows come from make the order total, so that windows neither repeat nor
    // skip a row of equal sort values. Where a table's key is not selected, a selected column with a unique
    // index of its own stands for it (a contract number joined to its installments); where there is none
    // either, every column decides last (rows equal in all of them look the same in any order). Few order
    // terms also keep the engines' planners on the index of the list's own order. Rows of no table (sums,
    // groups) are few and read whole.
    ResultBuffer probe;
    try {
        // "limit 0" returns only the result's columns with their base tables, which is enough to
        // find each table's key.
        backend->query(base + QStringLiteral(" limit 0"), {}, probe);
    } catch (const DbError&) {
        return false;  // the statement itself is read, and reports its own error
    }
    QStringList keys;
    QStringList tables;
    bool keyMissing = false;
    for (const ResultColumn& rc : probe.columns) {
        // Computed columns have no base table and do not count toward the total order.
        if (rc.baseTable.isEmpty()) continue;
        bool seen = false;
        // Each table is handled once, matched without regard to case.
        for (const QString& t : tables) seen = seen || t.compare(rc.baseTable, Qt::CaseInsensitive) == 0;
        if (seen) continue;
        tables << rc.baseTable;
        const TableInfo& info = backend->tableInfo(rc.baseTable);
        // Returns the 1-based select-list position that ORDER BY accepts, or -1 if no column of
        // this table passes the test.
        const auto selected = [&](const std::function<bool(const QString&)>& accepts) {
            for (int c = 0; c < probe.columnCount(); ++c)
                if (probe.columns[c].baseTable.compare(rc.baseTable, Qt::CaseInsensitive) == 0 &&
                    accepts(probe.columns[c].baseColumn))
                    return c + 1;
            return -1;
        };
        int ordinal = info.key.isEmpty() ? -1 : selected([&](const QString& column) {
            return column.compare(info.key, Qt::CaseInsensitive) == 0;
        });
        if (ordinal < 0)
            ordinal = selected([&](const QString& column) {
                const TableColumnInfo* c = info.column(column);
                return c && c->unique;
            });
        if (ordinal < 0)
            keyMissing = true;
        else
            keys << QString::number(ordinal);
    }
    if (keys.isEmpty()) return false;  // no key at all: sums, groups, few rows read whole
    // If one table has no selected key, every other selected column is appended. For a join whose
    // first column is a contract key and whose items table has no key, the terms become 1, 2, 3, …
    // up to the column count.
    if (keyMissing)
        for (int c = 1; c <= probe.columnCount(); ++c)
            if (!keys.contains(QString::number(c))) keys << QString::number(c);
    // The user's sort comes first, then the statement's own order, then the key positions that
    // break ties.
    QStringList terms;
    if (!sortTerm_.isEmpty()) terms << sortTerm_;
    if (!order.isEmpty()) terms << order;
    terms << keys;

    // The first window is read first and shown; a full one leaves the count of the rows to the engine,
    // asked when the rows past it are (recordCount()), so that the first screenful waits for no more than
    // its own rows.
    auto window = std::make_shared<WindowSource>(
        backend, base + QStringLiteral(" order by ") + terms.join(QStringLiteral(", ")), windowRows_,
        windowRows_);
    statementsRun_ << base + QStringLiteral(" limit 0") << window->windowSql(0, windowRows_);
    const ResultBuffer& first = window->first();
    // With 200-row windows, 57 rows read means 57 rows in all. 200 rows read means there may be
    // more, and counting is deferred.
    const int known = first.physicalRows();
    window->setTotal(known);
    countPending_ = known >= windowRows_;
    countSql_ = countPending_ ? QStringLiteral("select count(*) from (") + base + QStringLiteral(") q_rows")
                              : QString();

    std::unique_ptr<ResultBuffer> buffer = spare_ ? std::move(spare_) : std::make_unique<ResultBuffer>();
    buffer->reset();
    // An empty first window carries no columns of its own, so the probe's columns describe the
    // result.
    buffer->columns = known > 0 ? first.columns : probe.columns;
    // The buffer's first known rows come from the window source; completeCount extends this later.
    buffer->setSource(window, known);
    buffer->order.resize(static_cast<size_t>(known));
    for (int i = 0; i < known; ++i) buffer->order[i] = i;
    window_ = std::move(window);
    // The base statement without ORDER BY is what sums() aggregates over.
    aggregateBase_ = base;
    adopt(std::move(buffer));
    return true;
}

// Rebuilds the field list from the buffer's columns and makes the first row current.
void Dataset::adopt(std::unique_ptr<ResultBuffer> buffer) {
    defs_.clear();
    bufferColumn_.clear();
    for (int c = 0; c < buffer->columnCount(); ++c) {
        const ResultColumn& rc = buffer->columns[c];
        // The hidden key column stays in the buffer, where keyColumn can find it, but is not
        // exposed as a field; bufferColumn_ maps each field to its buffer column.
        if (rc.baseColumn.compare(QLatin1String(storage::kHiddenKeyColumn), Qt::CaseInsensitive) == 0)
            continue;
        defs_.push_back(FieldDef{rc.name, rc.type, rc.baseTable, rc.baseColumn});
        bufferColumn_.push_back(c);
    }
    nameIndex_.clear();
    // Filling from last to first lets an earlier column overwrite a later one of the same name, so
    // a duplicate name finds its first column.
    for (int i = static_cast<int>(defs_.size()) - 1; i >= 0; --i)
        nameIndex_.insert(defs_[i].name.toLower(), i);
    buffer_ = std::move(buffer);
    pending_.assign(defs_.size(), QVariant());
    assigned_.assign(defs_.size(), false);
    setState(State::Browse);
    Q_EMIT rowsChanged();
    first();
}

void Dataset::close() {
    // Only an open dataset announces the Inactive state, so repeated close() calls emit nothing.
    const bool wasOpen = state_ != State::Inactive;
    window_.reset();
    countPending_ = false;
    countSql_.clear();
    aggregateBase_.clear();
    sortTerm_.clear();
    wholeRows_ = 0;
    if (buffer_) {
        buffer_->reset();
        // The buffer is kept, emptied, as spare_ so that the next open() reuses it.
        spare_ = std::move(buffer_);
    }
    defs_.clear();
    bufferColumn_.clear();
    nameIndex_.clear();
    pending_.clear();
    assigned_.clear();
    current_ = -1;
    editRow_ = -1;
    eof_ = bof_ = true;
    if (wasOpen) setState(State::Inactive);
}

void Dataset::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

int Dataset::recordCount() const {
    // Counting changes the buffer and the window source, so this const method casts away const. A
    // failed count query throws from here.
    if (countPending_) const_cast<Dataset*>(this)->completeCount();
    return rowsKnown();
}

int Dataset::rowsKnown() const {
    return buffer_ ? static_cast<int>(buffer_->order.size()) : 0;
}

void Dataset::completeCount() {
    if (!countPending_ || !window_) return;
    // If the query throws, the flag is set back below, so a later call asks again.
    countPending_ = false;
    ResultBuffer count;
    try {
        connection_->backend()->query(countSql_, {}, count);
    } catch (const DbError&) {
        countPending_ = true;  // asked again next time
        throw;
    }
    statementsRun_ << countSql_;
    const int before = rowsKnown();
    // Rows that others deleted since the first window was read stay shown (as a whole result's would).
    const qint64 counted = count.physicalRows() > 0 ? cellInteger(count, count.cell(0, 0)) : 0;
    const int total = static_cast<int>(std::max<qint64>(before, counted));
    window_->setTotal(total);
    buffer_->extendSource(total);
    buffer_->order.resize(static_cast<size_t>(total));
    // The new rows start unsorted in stored order, continuing the identity mapping.
    for (int i = before; i < total; ++i) buffer_->order[i] = i;
    // Sent only when rows were added, with the first new row's index.
    if (total > before) Q_EMIT rowsCounted(before);
}

void Dataset::setCurrent(int row, bool notify) {
    const bool changed = row != current_;
    current_ = row;
    if (changed && notify) Q_EMIT currentRowChanged(row);
}

void Dataset::checkBrowseMode() {
    // Moving away from an edited row posts it first. If post throws, the move does not happen.
    if (state_ == State::Edit || state_ == State::Insert) post();
}

void Dataset::first() {
    checkBrowseMode();
    // For an empty result current_ becomes -1, and bof and eof are both true.
    setCurrent(isEmpty() ? -1 : 0);
    bof_ = true;
    eof_ = isEmpty();
}

void Dataset::last() {
    checkBrowseMode();
    // This counts every row, which in windowed mode runs the count query. An empty result gives
    // -1.
    setCurrent(recordCount() - 1);
    eof_ = true;
    bof_ = isEmpty();
}

void Dataset::next() {
    checkBrowseMode();
    // The count is asked for only when stepping past the rows already known, so walking through
    // the first window never runs the count query.
    if (current_ + 1 >= rowsKnown() && current_ + 1 >= recordCount()) {
        eof_ = true;
        return;
    }
    setCurrent(current_ + 1);
    bof_ = eof_ = false;
}

void Dataset::prior() {
    checkBrowseMode();
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrent(current_ - 1);
    bof_ = eof_ = false;
}

void Dataset::moveTo(int row) {
    checkBrowseMode();
    // A row out of range is ignored, and current_ and the eof/bof flags keep their values.
    if (row < 0 || (row >= rowsKnown() && row >= recordCount())) return;
    setCurrent(row);
    bof_ = eof_ = false;
}

int Dataset::fieldIndex(const QString& name) const {
    // Names are looked up in lower case, so "Name" and "NAME" find the same field.
    auto found = nameIndex_.constFind(name.toLower());
    return found == nameIndex_.constEnd() ? -1 : found.value();
}

Field Dataset::fieldByName(const QString& name) {
    const int index = fieldIndex(name);
    if (index < 0) throw DbError(QStringLiteral("找不到字段“%1”").arg(name), sql_);
    return Field(this, index);
}

// These readers take a shown row and go through physicalRow, so reading past the first window
// triggers the pending count.
bool Dataset::isNull(int row, int column) const {
    const int physical = physicalRow(*this, *buffer_, row);
    return buffer_->cell(physical, bufferColumn_.at(column)).kind == Cell::Null;
}

QString Dataset::text(int row, int column) const {
    const int physical = physicalRow(*this, *buffer_, row);
    return cellString(*buffer_, buffer_->cell(physical, bufferColumn_.at(column)), defs_.at(column).type);
}

QVariant Dataset::value(int row, int column) const {
    const int physical = physicalRow(*this, *buffer_, row);
    return cellVariant(*buffer_, buffer_->cell(physical, bufferColumn_.at(column)), defs_.at(column).type);
}

// Gives a view of the cell's UTF-8 bytes without copying them. Returns false for NULL and for
// numeric cells.
bool Dataset::utf8(int row, int column, QByteArrayView* text) const {
    const Cell cell = buffer_->cell(physicalRow(*this, *buffer_, row), bufferColumn_.at(column));
    if (cell.kind != Cell::Text) return false;
    *text = QByteArrayView(cell.text, static_cast<qsizetype>(cell.length));
    return true;
}

double Dataset::number(int row, int column) const {
    const Cell cell = buffer_->cell(physicalRow(*this, *buffer_, row), bufferColumn_.at(column));
    // Money columns round REALs to their ten-thousandths; other columns give the raw double.
    if (defs_.at(column).type == FieldType::Money) return moneyDouble(*buffer_, cell);
    return cellDouble(*buffer_, cell);
}

Money Dataset::money(int row, int column) const {
    return cellMoney(*buffer_, buffer_->cell(physicalRow(*this, *buffer_, row), bufferColumn_.at(column)));
}

bool Dataset::dateParts(int row, int column, QDate* day, int* seconds) const {
    const Cell cell = buffer_->cell(physicalRow(*this, *buffer_, row), bufferColumn_.at(column));
    if (cell.kind != Cell::Text) return false;
    const char* t = cell.text;
    // The stored form "yyyy-MM-dd hh:mm:ss", which both engines deliver, without building a QDateTime.
    const auto digits = [t](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    // The fast path needs exactly 19 characters with the separators in place. For example
    // "13:45:30" gives 13*3600 + 45*60 + 30 = 49530 seconds.
    if (cell.length == 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':') {
        const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
        const int h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
        // A year read as -1 or a month of 13 makes an invalid QDate and falls through to the
        // general parser.
        const QDate date(y, mo, d);
        if (date.isValid() && h >= 0 && h < 24 && mi >= 0 && mi < 60 && se >= 0 && se < 60) {
            *day = date;
            *seconds = h * 3600 + mi * 60 + se;
            return true;
        }
    }
    // Other stored forms go through datetext, and milliseconds are dropped from the seconds.
    const QDateTime parsed = datetext::parse(ResultBuffer::text(cell));
    if (!parsed.isValid()) return false;
    *day = parsed.date();
    *seconds = parsed.time().msecsSinceStartOfDay() / 1000;
    return true;
}

void Dataset::requireRow(const char* what) const {
    // Inactive is checked first, so a closed dataset reports that rather than the caller's
    // message.
    if (state_ == State::Inactive) throw DbError(QStringLiteral("数据集没有打开"), sql_);
    if (current_ < 0) throw DbError(QString::fromUtf8(what), sql_);
}

void Dataset::discardPending() {
    std::fill(pending_.begin(), pending_.end(), QVariant());
    std::fill(assigned_.begin(), assigned_.end(), false);
}

void Dataset::append() {
    if (state_ == State::Inactive) throw DbError(QStringLiteral("数据集没有打开"), sql_);
    checkBrowseMode();
    // Counting first puts the new row after every row of the result, not after the first window.
    recordCount();  // the new row goes after every row of the list
    discardPending();
    // The new stored row holds NULLs until post refetches it or cancel hides it.
    const int physical = buffer_->addNullRow();
    buffer_->order.push_back(physical);
    editRow_ = recordCount() - 1;
    setState(State::Insert);
    Q_EMIT rowsChanged();
    setCurrent(editRow_);
    bof_ = eof_ = false;
}

void Dataset::edit() {
    // Calling edit() again while already editing keeps the values assigned so far.
    if (state_ == State::Edit || state_ == State::Insert) return;
    requireRow("没有可以修改的记录");
    discardPending();
    editRow_ = current_;
    setState(State::Edit);
}

void Dataset::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    discardPending();
    if (state_ == State::Insert) {
        // Only the order entry is removed; the NULL row that append() stored is no longer shown.
        buffer_->order.erase(buffer_->order.begin() + editRow_);
        setState(State::Browse);
        Q_EMIT rowsChanged();
        // The inserted row was last, so the current row becomes the new last row, or -1 for an
        // empty result.
        setCurrent(std::min(editRow_, recordCount() - 1));
    } else {
        setState(State::Browse);
        // The row is announced again so that views drop the pending values and show the stored
        // ones.
        Q_EMIT currentRowChanged(current_);
    }
    editRow_ = -1;
}

void Dataset::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    writeBack();  // throws with the pending values kept
    discardPending();
    editRow_ = -1;
    setState(State::Browse);
    Q_EMIT rowsChanged();
    // Both signals fire because refetchRow may have changed the stored row's values.
    Q_EMIT currentRowChanged(current_);
}

// Returns the buffer column, including the hidden key column, that holds the table's key, or -1.
// The key's name is passed back even when its column is not selected.
int Dataset::keyColumn(const QString& table, QString* keyName) {
    const TableInfo& info = connection_->backend()->tableInfo(table);
    *keyName = info.key;
    if (info.key.isEmpty()) return -1;
    for (int c = 0; c < buffer_->columnCount(); ++c) {
        const ResultColumn& rc = buffer_->columns[c];
        if (rc.baseTable.compare(table, Qt::CaseInsensitive) == 0 &&
            rc.baseColumn.compare(info.key, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Returns the base table of the first field that has one; computed fields are skipped.
QString Dataset::singleBaseTable() const {
    QString table;
    for (const FieldDef& def : defs_) {
        if (def.baseTable.isEmpty()) continue;
        if (table.isEmpty()) table = def.baseTable;
    }
    return table;
}

// Reads the table's selected columns back by key and puts them into the stored row, so it shows
// what the engine holds (defaults, rounding, generated values). Columns of other tables keep their
// cells.
void Dataset::refetchRow(const QString& table, const QString& key, const Param& keyValue, int physical) {
    Backend* backend = connection_->backend();
    QStringList columns;
    std::vector<std::pair<int, QString>> targets;  // buffer column, base column
    for (int c = 0; c < buffer_->columnCount(); ++c) {
        const ResultColumn& rc = buffer_->columns[c];
        if (rc.baseTable.compare(table, Qt::CaseInsensitive) != 0) continue;
        targets.emplace_back(c, rc.baseColumn);
        columns << backend->quoteName(rc.baseColumn);
    }
    if (targets.empty()) return;
    ResultBuffer fresh;
    backend->query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                       backend->quoteName(table) + QStringLiteral(" where ") + backend->quoteName(key) +
                       QLatin1Char('=') + backend->placeholder(1),
                   {keyValue}, fresh);
    // If no row matches, for example because another user deleted it, the stored row stays as it
    // was.
    if (fresh.physicalRows() < 1) return;
    std::vector<Cell> row(static_cast<size_t>(buffer_->columnCount()));
    // The row is rebuilt whole: the existing cells first, then this table's columns overwritten.
    for (int c = 0; c < buffer_->columnCount(); ++c) row[c] = buffer_->cell(physical, c);
    for (size_t i = 0; i < targets.size(); ++i) row[targets[i].first] = fresh.cell(0, static_cast<int>(i));
    buffer_->replaceRow(physical, row.data());  // copies the values while fresh still holds them
}

void Dataset::writeBack() {
    Backend* backend = connection_->backend();
    const EngineKind engine = connection_->engine();
    // editRow_ is a shown row; its stored row stays the same while the values are written.
    const int physical = buffer_->order.at(editRow_);

    // The assigned values, grouped by the table each column comes from.
    std::vector<QString> tables;
    std::vector<std::vector<int>> columnsOf;
    for (int c = 0; c < fieldCount(); ++c) {
        if (!assigned_[c]) continue;
        const FieldDef& def = defs_[c];
        // A computed column has no table to write to, so assigning to it fails the whole post.
        if (def.baseTable.isEmpty())
            throw DbError(QStringLiteral("字段“%1”是计算结果，不能修改").arg(def.name), sql_);
        auto found = std::find_if(tables.begin(), tables.end(), [&](const QString& t) {
            return t.compare(def.baseTable, Qt::CaseInsensitive) == 0;
        });
        if (found == tables.end()) {
            tables.push_back(def.baseTable);
            columnsOf.emplace_back();
            found = tables.end() - 1;
        }
        columnsOf[found - tables.begin()].push_back(c);
    }
    // Converted first, so that a bad value fails before anything is written.
    std::vector<std::vector<Param>> params(tables.size());
    for (size_t t = 0; t < tables.size(); ++t)
        for (int c : columnsOf[t]) params[t].push_back(toParam(pending_[c], defs_[c], engine));

    if (state_ == State::Insert) {
        // A new row may write to one table only; a join's second table cannot get a row this way.
        if (tables.size() > 1) throw DbError(QStringLiteral("新记录只能写入一个表"), sql_);
        // With nothing assigned, the first field's table receives a row of default values.
        const QString table = tables.empty() ? singleBaseTable() : tables.front();
        if (table.isEmpty()) throw DbError(QStringLiteral("该查询的结果不能添加记录"), sql_);
        QString key;
        keyColumn(table, &key);
        QString sql = QStringLiteral("insert into ") + backend->quoteName(table);
        if (tables.empty()) {
            sql += QStringLiteral(" default values");
        } else {
            QStringList names, marks;
            for (size_t i = 0; i < columnsOf[0].size(); ++i) {
                names << backend->quoteName(defs_[columnsOf[0][i]].baseColumn);
                marks << backend->placeholder(static_cast<int>(i) + 1);
            }
            sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                   marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        // Without a key the new row cannot be read back, and the shown row keeps its NULL cells.
        if (key.isEmpty()) {
            backend->exec(sql, tables.empty() ? std::vector<Param>{} : params[0]);
            return;
        }
        sql += QStringLiteral(" returning ") + backend->quoteName(key);
        Param keyValue;
        keyValue.kind = Param::Int;
        // The returned key is taken as an integer and used to read the new row back.
        keyValue.i = backend->insertReturningKey(sql, tables.empty() ? std::vector<Param>{} : params[0]);
        refetchRow(table, key, keyValue, physical);
        return;
    }

    // An edit with no assigned values writes nothing.
    if (tables.empty()) return;
    // Each table's row is found by its key; a row of a join may write to more than one table.
    std::unique_ptr<Transaction> transaction;
    // Updates to several tables run in one transaction, unless the connection is already inside
    // one. If any update throws, commit below is not reached.
    if (tables.size() > 1 && !connection_->inTransaction())
        transaction = std::make_unique<Transaction>(*connection_);
    std::vector<Param> keys;
    std::vector<QString> keyNames;
    for (size_t t = 0; t < tables.size(); ++t) {
        QString key;
        const int keyCol = keyColumn(tables[t], &key);
        if (keyCol < 0)
            throw DbError(QStringLiteral("无法定位要修改的记录：查询结果中没有表“%1”的主键").arg(tables[t]),
                          sql_);
        // The key comes from the stored row as it was read, before this post changes it.
        const Param keyValue = keyParam(*buffer_, buffer_->cell(physical, keyCol));
        QStringList sets;
        for (size_t i = 0; i < columnsOf[t].size(); ++i)
            sets << backend->quoteName(defs_[columnsOf[t][i]].baseColumn) + QLatin1Char('=') +
                        backend->placeholder(static_cast<int>(i) + 1);
        std::vector<Param> all = params[t];
        all.push_back(keyValue);
        const QString sql = QStringLiteral("update ") + backend->quoteName(tables[t]) +
                            QStringLiteral(" set ") + sets.join(QLatin1Char(',')) +
                            QStringLiteral(" where ") + backend->quoteName(key) + QLatin1Char('=') +
                            backend->placeholder(static_cast<int>(all.size()));
        // Zero rows updated means the keyed row is gone; this throws before any later table is
        // written.
        if (backend->exec(sql, all) == 0)
            throw DbError(QStringLiteral("要修改的记录已不存在，可能已被其他用户删除"), sql_);
        keys.push_back(keyValue);
        keyNames.push_back(key);
    }
    if (transaction) transaction->commit();
    // Rows are read back only after the commit, so they show the committed values.
    for (size_t t = 0; t < tables.size(); ++t) refetchRow(tables[t], keyNames[t], keys[t], physical);
}

void Dataset::deleteCurrent() {
    // Deleting an unposted new row just drops it; nothing is sent to the engine.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // A row being edited loses its unposted values before it is deleted.
    if (state_ == State::Edit) cancel();
    requireRow("数据为空，没有可以删除的记录");
    const QString table = singleBaseTable();
    if (table.isEmpty()) throw DbError(QStringLiteral("该查询的结果不能删除记录"), sql_);
    QString key;
    const int keyCol = keyColumn(table, &key);
    if (keyCol < 0)
        throw DbError(QStringLiteral("无法定位要删除的记录：查询结果中没有表“%1”的主键").arg(table), sql_);
    const int physical = buffer_->order.at(current_);
    Backend* backend = connection_->backend();
    // The row is deleted by its key only, and only from the first field's table.
    backend->exec(QStringLiteral("delete from ") + backend->quoteName(table) + QStringLiteral(" where ") +
                      backend->quoteName(key) + QLatin1Char('=') + backend->placeholder(1),
                  {keyParam(*buffer_, buffer_->cell(physical, keyCol))});
    const int row = current_;
    // Deleting shifts the offsets of every later row, so the held windows would be wrong and the
    // result is read again.
    if (window_) {
        // The engine's rows after the deleted one moved up: the windows are read again from the engine.
        const QString sort = sortTerm_;
        open();
        sortTerm_ = sort;
        // -2 differs from any valid row, so setCurrent always notifies, even when the index stays
        // the same.
        current_ = -2;
        setCurrent(std::min(row, recordCount() - 1));
        bof_ = eof_ = isEmpty();
        return;
    }
    // Only the order entry goes; the stored row stays in the buffer but is no longer shown.
    buffer_->order.erase(buffer_->order.begin() + row);
    Q_EMIT rowsChanged();
    current_ = -2;  // makes the notification below fire even when the index stays the same
    setCurrent(std::min(row, recordCount() - 1));
    bof_ = isEmpty();
    eof_ = isEmpty();
}

void Dataset::sortBy(int column, bool ascending) {
    if (!buffer_ || column < 0 || column >= fieldCount()) return;
    checkBrowseMode();
    if (window_) {
        // Buffer columns become 1-based ORDER BY positions. NULLs come first ascending and last
        // descending, as in the local sort below.
        const QString term =
            QString::number(bufferColumn_[column] + 1) +
            (ascending ? QStringLiteral(" asc nulls first") : QStringLiteral(" desc nulls last"));
        // The rows of equal value keep the order they had: the sorts before this one (less this column's),
        // then the statement's.
        QStringList terms{term};
        const QString ordinal = term.section(u' ', 0, 0);
        // For example, sorting position 4 ascending, then position 2 descending, gives "2 desc
        // nulls last, 4 asc nulls first". Sorting position 4 again moves it to the front and drops
        // its older term.
        for (const QString& previous : sortTerm_.split(QStringLiteral(", "), Qt::SkipEmptyParts))
            if (previous.section(u' ', 0, 0) != ordinal) terms << previous;
        const QString combined = terms.join(QStringLiteral(", "));
        const QString keep = sql_;
        close();
        sql_ = keep;
        // The sort term is set after close(), which clears it; open() keeps it through its own
        // close().
        sortTerm_ = combined;
        open();
        return;
    }
    const int bc = bufferColumn_[column];
    const FieldType type = defs_[column].type;
    const ResultBuffer& b = *buffer_;
    // Booleans are compared as numbers, so false sorts before true.
    const bool numeric = isNumeric(type) || type == FieldType::Boolean;
    const int keep = current_ >= 0 ? b.order[current_] : -1;
    auto less = [&](int x, int y) {
        const Cell cx = b.cell(x, bc);
        const Cell cy = b.cell(y, bc);
        // A NULL is less than any value and equal to another NULL, so NULLs come first ascending.
        if (cx.kind == Cell::Null || cy.kind == Cell::Null)
            return cx.kind == Cell::Null && cy.kind != Cell::Null;
        if (numeric) return cellDouble(b, cx) < cellDouble(b, cy);
        // Two text cells are compared as QStrings, by UTF-16 code units; mixed cells are compared
        // through their display text.
        if (cx.kind == Cell::Text && cy.kind == Cell::Text) return b.text(cx) < b.text(cy);
        return cellString(b, cx, type) < cellString(b, cy, type);
    };
    // The sort is stable, so rows that are equal here keep the order left by earlier sorts.
    if (ascending)
        std::stable_sort(buffer_->order.begin(), buffer_->order.end(), less);
    else
        std::stable_sort(buffer_->order.begin(), buffer_->order.end(),
                         [&](int x, int y) { return less(y, x); });
    Q_EMIT rowsChanged();
    // The current row follows its stored row to the row's new position.
    if (keep >= 0) {
        const auto it = std::find(buffer_->order.begin(), buffer_->order.end(), keep);
        setCurrent(static_cast<int>(it - buffer_->order.begin()));
    }
}

}  // namespace db

namespace db {

// Returns one Money total per field in columns. A windowed result asks the engine to sum over the
// base statement in whole ten-thousandths; otherwise the rows are added here.
std::vector<Money> Dataset::sums(const std::vector<int>& columns) {
    std::vector<Money> result(columns.size());
    if (!buffer_) return result;
    if (window_ && !columns.empty()) {
        Backend* backend = connection_->backend();
        const bool sqlite = connection_->engine() == EngineKind::SQLite;
        QStringList terms;
        for (int column : columns) {
            const FieldDef& def = defs_.at(column);
            // Each column is referenced by its field name through the subquery's alias q_sum.
            const QString name = QStringLiteral("q_sum.") + backend->quoteName(def.name);
            // Integer and boolean sums are scaled to ten-thousandths: a sum of 3 becomes 30000
            // units.
            if (def.type == FieldType::Integer || def.type == FieldType::AutoInc ||
                def.type == FieldType::Boolean)
                terms << QStringLiteral("sum(") + name + QStringLiteral(") * 10000");
            else if (sqlite)
                // Each amount to its ten-thousandths, summed as whole numbers: exact, as the rows would add.
                terms << QStringLiteral("sum(cast(round(") + name + QStringLiteral(" * 10000) as integer))");
            else if (def.type == FieldType::Money)
                terms << QStringLiteral("sum(") + name + QStringLiteral(") * 10000");
            else
                terms << QStringLiteral("sum(round(cast(") + name +
                             QStringLiteral(" as numeric), 4)) * 10000");
        }
        // The server's numeric total is cast to bigint so that cellInteger reads an integer cell.
        if (!sqlite)
            for (QString& term : terms) term = QStringLiteral("cast(") + term + QStringLiteral(" as bigint)");
        const QString sql = QStringLiteral("select ") + terms.join(QStringLiteral(", ")) +
                            QStringLiteral(" from (") + aggregateBase_ + QStringLiteral(") q_sum");
        ResultBuffer sums;
        try {
            backend->query(sql, {}, sums);
        } catch (const DbError&) {
            // A select list the engine cannot name column by column (the same name twice): the rows add.
            return rowSums(columns);
        }
        statementsRun_ << sql;
        // A NULL total, when no row has a value, stays as a zero Money.
        for (size_t i = 0; i < columns.size() && sums.physicalRows() > 0; ++i) {
            const Cell cell = sums.cell(0, static_cast<int>(i));
            if (cell.kind == Cell::Null) continue;
            // The engine's total is already in ten-thousandths, so it becomes Money's units
            // directly.
            result[i] = Money::fromUnits(cellInteger(sums, cell));
        }
        return result;
    }
    return rowSums(columns);
}

// Adds every row, which in windowed mode counts all rows and reads them through the windows. NULLs
// are skipped; non-money values are rounded to ten-thousandths first.
std::vector<Money> Dataset::rowSums(const std::vector<int>& columns) {
    std::vector<Money> result(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int f = columns[i];
        const bool isMoney = defs_.at(f).type == FieldType::Money;
        for (int row = 0; row < recordCount(); ++row) {
            if (isNull(row, f)) continue;
            // Money columns go through cellMoney, so an amount beyond range throws instead of
            // adding a wrong value.
            result[i] += isMoney ? money(row, f) : Money::fromDouble(value(row, f).toDouble());
        }
    }
    return result;
}

}  // namespace db
