/*
 * Maps the declared column types of both engines onto the program's FieldType values, and reads
 * and writes the text form of dates and times. The storage functions cut a size suffix off through
 * baseTypeName, match the program's own type names first and fall back to broader rules. The
 * datetext functions share parseFields, which accepts several date layouts with an optional time
 * and yields six numbers. parse turns those numbers into a QDateTime, while appendStored and
 * toStored write them through appendStoredFields as fixed 19-character "yyyy-MM-dd hh:mm:ss" text.
 */
#include "fieldtype.h"

#include <QDate>
#include <QTime>

namespace db {

namespace {

// Upper-cased, trimmed type name without a "(n)" or "(p,s)" suffix.
QString baseTypeName(const QString& declared) {
    // Example: " numeric(12, 4) " becomes "NUMERIC". The text is trimmed and upper-cased first,
    // then cut at the first parenthesis and trimmed again to drop a space before it.
    QString name = declared.trimmed().toUpper();
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) name.truncate(paren);
    return name.trimmed();
}

}  // namespace

namespace storage {

// The program's own names are matched exactly. INTEGER is AutoInc only when the caller says the
// column is the integer primary key; any other INTEGER column is Integer.
FieldType typeFromSqliteDeclared(const QString& declared, bool isIntegerPrimaryKey) {
    const QString name = baseTypeName(declared);
    if (name == QLatin1String("INTEGER"))
        return isIntegerPrimaryKey ? FieldType::AutoInc : FieldType::Integer;
    if (name == QLatin1String("VARCHAR")) return FieldType::Text;
    if (name == QLatin1String("MEMOTEXT")) return FieldType::Memo;
    if (name == QLatin1String("REAL")) return FieldType::Float;
    if (name == QLatin1String("MONEYREAL")) return FieldType::Money;
    if (name == QLatin1String("BOOLINT")) return FieldType::Boolean;
    if (name == QLatin1String("DATETEXT")) return FieldType::Date;
    if (name == QLatin1String("DATETIMETEXT")) return FieldType::DateTime;

    // Names outside our schema (support tools, hand-made tables): SQLite's own affinity rules.
    if (name.contains(QLatin1String("INT"))) return FieldType::Integer;
    // INT is tested first, so a name that holds both INT and CHAR counts as Integer.
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("CLOB")) ||
        name.contains(QLatin1String("TEXT")))
        return FieldType::Text;
    if (name.contains(QLatin1String("REAL")) || name.contains(QLatin1String("FLOA")) ||
        name.contains(QLatin1String("DOUB")) || name.contains(QLatin1String("NUMERIC")) ||
        name.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    // A name that no rule matched, an empty declared type included, is treated as Text.
    return FieldType::Text;
}

// baseTypeName upper-cases, so the name is lowered back to the form the server reports. A modifier
// is cut off here, so "timestamp(3)" and "numeric(12,4)" compare as "timestamp" and "numeric".
FieldType typeFromPostgresName(const QString& typeName, bool isIdentity) {
    const QString name = baseTypeName(typeName).toLower();
    // The program's kt_ type names are checked before the built-in names.
    if (name == QLatin1String("kt_memo")) return FieldType::Memo;
    if (name == QLatin1String("kt_money")) return FieldType::Money;
    if (name == QLatin1String("kt_bool")) return FieldType::Boolean;
    if (name == QLatin1String("kt_date")) return FieldType::Date;
    if (name == QLatin1String("kt_datetime")) return FieldType::DateTime;

    // Only integer types can be AutoInc, and only when the caller reports the column as an
    // identity column.
    if (name == QLatin1String("int4") || name == QLatin1String("int8") || name == QLatin1String("int2") ||
        name == QLatin1String("integer") || name == QLatin1String("bigint") ||
        name == QLatin1String("smallint"))
        return isIdentity ? FieldType::AutoInc : FieldType::Integer;
    if (name == QLatin1String("float8") || name == QLatin1String("float4") ||
        name == QLatin1String("double precision") || name == QLatin1String("real"))
        return FieldType::Float;
    // Sums and other arithmetic on money columns come back as numeric: keep them exact.
    if (name == QLatin1String("numeric") || name == QLatin1String("decimal")) return FieldType::Money;
    if (name == QLatin1String("bool") || name == QLatin1String("boolean")) return FieldType::Boolean;
    if (name == QLatin1String("date")) return FieldType::Date;
    // Covers "timestamp" and the longer "timestamp with time zone" and "timestamp without time
    // zone" forms.
    if (name.startsWith(QLatin1String("timestamp"))) return FieldType::DateTime;
    // Character types and every type not named above.
    return FieldType::Text;
}

}  // namespace storage

namespace datetext {

namespace {

// ASCII 0 to 9 only, which matches the subtraction of '0' in readNumber.
inline bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads the digits at pos, at most maxDigits + 1 of them (so that the caller sees a number that is too long);
// returns how many were read (0 if none).
int readNumber(QStringView s, qsizetype& pos, int maxDigits, int* value) {
    // At most maxDigits + 1 digits are read. The largest maxDigits used here is 8, so v has at
    // most nine digits and stays inside int.
    int n = 0;
    int v = 0;
    while (pos < s.size() && n < maxDigits + 1 && isDigit(s[pos])) {
        v = v * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++n;
    }
    *value = v;
    // pos now stands just after the last digit read.
    return n;
}

// "h:mm" or "h:mm:ss" from pos to the end of s.
bool parseTime(QStringView s, qsizetype pos, int* hour, int* minute, int* second) {
    // Example: "7:05" gives 7, 5 and 0, "7:05:30" adds 30 seconds, "7:5" fails because minutes
    // need two digits, and "24:00" fails the range check.
    int h = 0, m = 0, sec = 0;
    int n = readNumber(s, pos, 2, &h);
    // One or two hour digits. readNumber reads a third one when it is there, so that "123:00"
    // fails here.
    if (n < 1 || n > 2 || pos >= s.size() || s[pos] != QLatin1Char(':')) return false;
    ++pos;
    if (readNumber(s, pos, 2, &m) != 2) return false;
    // Seconds are optional: the text may end right after the minutes.
    if (pos < s.size()) {
        if (s[pos] != QLatin1Char(':')) return false;
        ++pos;
        if (readNumber(s, pos, 2, &sec) != 2) return false;
    }
    // Nothing may follow the time, so "7:05:30 pm" fails.
    if (pos != s.size() || h > 23 || m > 59 || sec > 59) return false;
    *hour = h;
    *minute = m;
    *second = sec;
    return true;
}

}  // namespace

namespace {

// The fields year, month, day, hour, minute, second of the text forms that parse() takes.
bool parseFields(QStringView text, int* f) {
    // Surrounding spaces are ignored, so a trailing space never reaches parseTime.
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    int a = 0, b = 0, c = 0;
    int year = 0, month = 0, day = 0;

    // Up to nine digits are read. Exactly eight digits mean the compact form, which has no
    // separators.
    const int first = readNumber(s, pos, 8, &a);
    // Example: 12345678 splits into year 1234, month 56 and day 78, and the isValid check below
    // refuses that.
    if (first == 8) {
        // yyyyMMdd
        year = a / 10000;
        month = a / 100 % 100;
        day = a % 100;
    } else {
        // Otherwise the first number must have one to four digits and must be followed by a
        // separator.
        if (first < 1 || first > 4 || pos >= s.size()) return false;
        const QChar sep = s[pos];
        if (sep != QLatin1Char('-') && sep != QLatin1Char('/') && sep != QLatin1Char('.')) return false;
        ++pos;
        const int second = readNumber(s, pos, 2, &b);
        // The second separator must repeat the first, so a text like "1-2/3" fails.
        if (second < 1 || second > 2 || pos >= s.size() || s[pos] != sep) return false;
        ++pos;
        // Up to five digits are read here, so a year longer than four digits fails the check third
        // != 4.
        const int third = readNumber(s, pos, 4, &c);
        // A four-digit first number is the year. Month and day then follow it, and the day has one
        // or two digits.
        if (first == 4) {
            // yyyy-M-d, yyyy/M/d, yyyy.M.d
            if (third < 1 || third > 2) return false;
            year = a;
            month = b;
            day = c;
        } else {
            // M/d/yyyy
            if (sep != QLatin1Char('/') || first > 2 || third != 4) return false;
            // Month-first order is taken only with slashes, a one- or two-digit month and a
            // four-digit year. A dotted text with the year last fails.
            month = a;
            day = b;
            year = c;
        }
    }
    // Impossible days, such as the 31st of a 30-day month, are refused before anything is written
    // to f.
    if (!QDate::isValid(year, month, day)) return false;
    f[0] = year;
    f[1] = month;
    f[2] = day;
    // A date without a time stands for midnight.
    f[3] = f[4] = f[5] = 0;
    if (pos < s.size()) {
        // Date and time are separated by one T or by one or more spaces. Any other character after
        // the date fails.
        if (s[pos] == QLatin1Char('T')) {
            ++pos;
        } else if (s[pos] == QLatin1Char(' ')) {
            while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
        } else {
            return false;
        }
        // The time must fill the rest of the text.
        if (!parseTime(s, pos, &f[3], &f[4], &f[5])) return false;
    }
    return true;
}

void appendStoredFields(const int* f, QString& out) {
    // Exactly 19 characters with no terminating NUL; QLatin1String is given that length below.
    char buf[19];
    // Writes v right-aligned into width digits. A digit beyond width would be dropped, but years
    // never exceed four digits here: parseFields cannot yield more, and toStored checks for it.
    auto put = [&buf](int at, int v, int width) {
        for (int i = width - 1; i >= 0; --i) {
            buf[at + i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
    };
    put(0, f[0], 4);
    buf[4] = '-';
    put(5, f[1], 2);
    buf[7] = '-';
    put(8, f[2], 2);
    buf[10] = ' ';
    put(11, f[3], 2);
    buf[13] = ':';
    put(14, f[4], 2);
    buf[16] = ':';
    put(17, f[5], 2);
    out.append(QLatin1String(buf, sizeof buf));
}

}  // namespace

QDateTime parse(const QString& text) {
    int f[6];
    // Any text that parseFields refuses yields a null, invalid QDateTime.
    if (!parseFields(text, f)) return QDateTime();
    // Built in local time, with whole seconds.
    return QDateTime(QDate(f[0], f[1], f[2]), QTime(f[3], f[4], f[5]));
}

// A QDateTime is not built here: its local time conversion costs microseconds per literal.
bool appendStored(QStringView text, QString& out) {
    int f[6];
    // On failure nothing is appended and out stays as it was.
    if (!parseFields(text, f)) return false;
    appendStoredFields(f, out);
    return true;
}

QString toStored(const QDateTime& value) {
    // An invalid value is written as empty text.
    if (!value.isValid()) return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    // Years outside 0..9999 would not fit four digits, so they also give empty text.
    if (d.year() < 0 || d.year() > 9999) return QString();
    // Milliseconds are dropped: the stored form ends at the seconds.
    const int f[6] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    QString out;
    appendStoredFields(f, out);
    return out;
}

}  // namespace datetext

}  // namespace db
