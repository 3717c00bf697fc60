/*
 * Writes values as SQL literals: sqlString doubles the delimiter inside the value and encloses it,
 * and the like-pattern and date writers build their text and hand it to sqlString.
 */
#include "data/sqltext.h"

QString sqlString(const QString& delimiter, const QString& value) {
    // With no delimiter the value comes back bare and nothing is doubled.
    if (delimiter.isEmpty()) return value;
    QString doubled = value;
    doubled.replace(delimiter, delimiter + delimiter);
    return delimiter + doubled + delimiter;
}

QString sqlContains(const QString& delimiter, const QString& value) {
    static const QChar escape = u'\\';
    QString pattern;
    pattern.reserve(value.size() + 2);
    for (const QChar c : value) {
        if (c == escape || c == u'%' || c == u'_') pattern += escape;
        pattern += c;
    }
    return sqlString(delimiter, u'%' + pattern + u'%') + QStringLiteral(" escape ") +
           sqlString(delimiter, QString(escape));
}

QString sqlDate(const QString& delimiter, const QDate& day) {
    return sqlString(delimiter, day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString sqlDate(const QString& delimiter, const QString& dayText) {
    return sqlString(delimiter, dayText);
}
