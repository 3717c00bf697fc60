/*
 * Turns a key=value connection string into a ConnectionSpec. parseConnectionPairs splits the
 * string into lowercased keys and unquoted values. quoteConnectionValue writes a value so that the
 * splitter reads it back unchanged. ConnectionSpec::parse picks the engine from the provider,
 * reads the keys that engine needs, and throws DbError for a missing or unknown provider.
 */
#include "connectionstring.h"

#include "connection.h"
#include "dberror.h"

namespace db {

namespace {

inline bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isAllDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int parsePort(QStringView text, const QString& dataSource) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Both tests are needed because toInt accepts a sign: "+5432" passes toInt but not
    // isAllDigits, while " 5432 " is trimmed and gives 5432.
    if (!ok || !isAllDigits(text.trimmed()) || port < 1 || port > 65535)
        throw DbError(QStringLiteral("连接字符串的服务器端口无效：") + dataSource);
    return port;
}

// "host", "host,port", "host:port"; a value starting with "/" is a socket directory ("/dir" or "/dir,port").
void parseDataSource(const QString& dataSource, ConnectionSpec* spec) {
    const QString value = dataSource.trimmed();
    // A comma is looked for first, even in socket directories: "/run/pg,5433" gives host "/run/pg"
    // and port 5433.
    const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        spec->host = value.left(comma).trimmed();
        spec->port = parsePort(QStringView(value).mid(comma + 1), dataSource);
        return;
    }
    if (!value.startsWith(QLatin1Char('/'))) {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        // Only one colon followed by digits is a port; anything else is left to the resolver as it stands.
        if (colon > 0 && value.indexOf(QLatin1Char(':'), colon + 1) < 0 &&
            isAllDigits(QStringView(value).mid(colon + 1))) {
            // "db:5432" gives host "db" and port 5432. "fe80::1" has a second colon, and ":5432"
            // has its colon at position 0, so both stay whole hosts.
            spec->host = value.left(colon).trimmed();
            spec->port = parsePort(QStringView(value).mid(colon + 1), dataSource);
            return;
        }
    }
    spec->host = value;
    // Port 0: the value named no port.
    spec->port = 0;
}

bool isTrueWord(const QString& value) {
    const QString v = value.trimmed();
    // Any other word, "1" included, reads as false.
    return v.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QMap<QString, QString> parseConnectionPairs(const QString& connectionString) {
    QMap<QString, QString> pairs;
    const QStringView s(connectionString);
    const qsizetype n = s.size();
    qsizetype pos = 0;
    while (pos < n) {
        // Key: up to "=" (or the end of the pair when it has none).
        const qsizetype keyStart = pos;
        while (pos < n && s[pos] != QLatin1Char('=') && s[pos] != QLatin1Char(';')) ++pos;
        // " Data Source" and "data source" become the same key.
        const QString key = s.mid(keyStart, pos - keyStart).trimmed().toString().toLower();
        if (pos >= n || s[pos] == QLatin1Char(';')) {
            ++pos;  // a pair without "=" carries nothing
            continue;
        }
        ++pos;  // "="
        while (pos < n && isBlank(s[pos])) ++pos;
        QString value;
        if (pos < n && (s[pos] == QLatin1Char('"') || s[pos] == QLatin1Char('\''))) {
            // Quoted value: runs to the closing quote; a doubled quote stands for one.
            const QChar quote = s[pos++];
            while (pos < n) {
                if (s[pos] == quote) {
                    // 'it''s' reads as it's; an unclosed quote takes the rest of the string.
                    if (pos + 1 < n && s[pos + 1] == quote) {
                        value += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += s[pos++];
            }
            // Anything between the closing quote and the next ";" is ignored.
            while (pos < n && s[pos] != QLatin1Char(';')) ++pos;
        } else {
            const qsizetype valueStart = pos;
            while (pos < n && s[pos] != QLatin1Char(';')) ++pos;
            // Unquoted values are trimmed; quoted ones are kept exactly as written, blanks
            // included.
            value = s.mid(valueStart, pos - valueStart).trimmed().toString();
        }
        // When the string ends without ";", this steps one past the end, which only ends the loop.
        ++pos;  // ";"
        // An empty key is dropped; a repeated key keeps its last value, because insert replaces.
        if (!key.isEmpty()) pairs.insert(key, value);
    }
    return pairs;
}

QString quoteConnectionValue(const QString& value) {
    // The parser would trim leading or trailing blanks, and these four characters would end or
    // open a key, value or quote, so any of them calls for quotes.
    bool needsQuotes = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    for (QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('=') || c == QLatin1Char('"') ||
            c == QLatin1Char('\'')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) return value;
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : value) {
        // Only the opening double quote can close the value, so only it is doubled: a"b becomes
        // "a""b", and a single quote inside needs nothing.
        if (c == QLatin1Char('"')) quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

ConnectionSpec ConnectionSpec::parse(const QString& connectionString) {
    const QMap<QString, QString> pairs = parseConnectionPairs(connectionString);
    // Providers are compared case-insensitively after trimming; an empty provider and an unknown
    // one fail with different messages.
    const QString provider = pairs.value(QStringLiteral("provider")).trimmed();
    ConnectionSpec spec;
    if (provider.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0) {
        spec.engine = EngineKind::SQLite;
        spec.file = pairs.value(QStringLiteral("data source"));
        if (spec.file.isEmpty()) throw DbError(QStringLiteral("连接字符串中没有指定数据库文件"));
        return spec;
    }
    if (provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0 ||
        provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0) {
        spec.engine = EngineKind::PostgreSQL;
        parseDataSource(pairs.value(QStringLiteral("data source")), &spec);
        // An absent catalog gives an empty database name.
        spec.database = postgresDatabaseName(pairs.value(QStringLiteral("initial catalog")).trimmed());
        spec.integratedSecurity = isTrueWord(pairs.value(QStringLiteral("integrated security")));
        // With integrated security, no user or password is read, even when given.
        if (!spec.integratedSecurity) {
            // "user id" wins over "uid" and "password" over "pwd"; the short key is only the
            // fallback.
            spec.user = pairs.value(QStringLiteral("user id"), pairs.value(QStringLiteral("uid")));
            spec.password = pairs.value(QStringLiteral("password"), pairs.value(QStringLiteral("pwd")));
        }
        spec.encrypt = isTrueWord(pairs.value(QStringLiteral("use encryption for data")));
        // A root certificate is read only when encryption is asked for.
        if (spec.encrypt) spec.rootCertificate = pairs.value(QStringLiteral("root certificate")).trimmed();
        return spec;
    }
    if (provider.isEmpty()) throw DbError(QStringLiteral("连接字符串中没有指定数据提供程序"));
    throw DbError(QStringLiteral("不支持的数据提供程序：") + provider);
}

}  // namespace db
