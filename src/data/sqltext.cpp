#include "data/sqltext.h"

#include "data/session.h"

QString sqlString(const QString& delimiter, const QString& value) {
    if (delimiter.isEmpty()) return value;
    QString doubled = value;
    doubled.replace(delimiter, delimiter + delimiter);
    return delimiter + doubled + delimiter;
}

QString sqlString(const Session& session, const QString& value) {
    return sqlString(session.StrDelim, value);
}

QString sqlDate(const QString& delimiter, const QDate& day) {
    return sqlString(delimiter, day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString sqlDate(const QString& delimiter, const QString& dayText) {
    return sqlString(delimiter, dayText);
}

QString sqlDate(const Session& session, const QDate& day) {
    return sqlDate(session.DateDelim, day);
}

QString sqlDate(const Session& session, const QString& dayText) {
    return sqlDate(session.DateDelim, dayText);
}
