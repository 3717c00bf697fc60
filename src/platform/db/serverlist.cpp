/*
 * Builds the list of reachable PostgreSQL data sources by pinging candidates through libpq. The
 * local server is tried first: localhost over TCP, or else the first standard socket directory
 * whose socket file exists and answers. Then come the KARTOVIA_SERVERS entries, then the
 * PGHOST/PGPORT pairs. Each candidate is parsed into a host and a port and keyed by its lowercased
 * host and effective port. The key is recorded before the ping, so the same server named twice is
 * pinged at most once, and a silent one is not retried. The list keeps each entry's own text.
 */
#include "serverlist.h"

#include <libpq-fe.h>

#include <QFileInfo>
#include <QSet>

namespace db {

namespace {

constexpr int kCompiledDefaultPort = 5432;

// The port libpq uses when none is given.
int defaultPort() {
    bool ok = false;
    const int port = qEnvironmentVariable("PGPORT").trimmed().toInt(&ok);
    // A list such as "5433,5434" does not parse as one number and falls back to 5432.
    return ok && port > 0 ? port : kCompiledDefaultPort;
}

QByteArray conninfoValue(const QString& value) {
    QByteArray out = value.toUtf8();
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again.
    out.replace("\\", "\\\\");
    out.replace("'", "\\'");
    return "'" + out + "'";
}

bool answers(const QString& host, int port) {
    // The 2-second connect_timeout bounds each ping, and the quoting lets a host name with spaces
    // or quotes pass intact.
    QByteArray conninfo = "dbname='postgres' connect_timeout='2' host=" + conninfoValue(host);
    // Port 0 leaves the port out, so libpq picks its own default.
    if (port > 0) conninfo += " port='" + QByteArray::number(port) + "'";
    return PQping(conninfo.constData()) == PQPING_OK;
}

struct Candidate {
    QString dataSource;  // as it goes into the list
    QString host;
    int port = 0;  // 0: the default port
};

// "host", "host,port" or "host:port" (as a connection string's Data Source takes them).
bool parseEntry(const QString& entry, Candidate* out) {
    const QString text = entry.trimmed();
    if (text.isEmpty()) return false;
    Candidate c;
    c.dataSource = text;
    qsizetype sep = text.indexOf(QLatin1Char(','));
    // A leading '/' marks a socket directory, where a colon is not a separator. "::1" has two
    // colons and stays a bare host, while "db:5433" splits into db and 5433.
    if (sep < 0 && !text.startsWith(QLatin1Char('/'))) {
        // "host:port", but not an IPv6 address with several colons.
        if (text.count(QLatin1Char(':')) == 1) sep = text.indexOf(QLatin1Char(':'));
    }
    if (sep >= 0) {
        c.host = text.left(sep).trimmed();
        bool ok = false;
        c.port = text.mid(sep + 1).trimmed().toInt(&ok);
        // Rejects "db,abc", ",5432" and "db,70000".
        if (!ok || c.port <= 0 || c.port > 65535 || c.host.isEmpty()) return false;
    } else {
        c.host = text;
    }
    *out = c;
    return true;
}

QString serverKey(const Candidate& c) {
    // "DB" and "db" on the default port both give the key "db\n5432".
    return c.host.toLower() + QLatin1Char('\n') + QString::number(c.port > 0 ? c.port : defaultPort());
}

}  // namespace

QStringList findServers() {
    QStringList found;
    QSet<QString> seen;
    auto offer = [&](const Candidate& c) {
        const QString key = serverKey(c);
        if (seen.contains(key)) return;
        seen.insert(key);
        if (answers(c.host, c.port)) found << c.dataSource;
    };

    // The local server, by TCP or else by its socket.
    const Candidate local{QStringLiteral("localhost"), QStringLiteral("localhost"), 0};
    // Marked seen before the ping, so a later "localhost" or "localhost,5432" is not pinged again.
    seen.insert(serverKey(local));
    if (answers(local.host, 0)) {
        found << local.dataSource;
    } else {
        const QString socketName = QStringLiteral("/.s.PGSQL.") + QString::number(defaultPort());
        for (const char* dir : {"/var/run/postgresql", "/run/postgresql", "/tmp"}) {
            const QString directory = QString::fromLatin1(dir);
            if (!QFileInfo::exists(directory + socketName)) continue;
            if (answers(directory, 0)) {
                found << directory;
                // Only the first answering directory is listed; recording it stops PGHOST from
                // naming it a second time.
                seen.insert(serverKey(Candidate{directory, directory, 0}));
                break;
            }
        }
    }

    // Empty entries from ";;" or a trailing ";" are dropped by parseEntry.
    for (const QString& entry : qEnvironmentVariable("KARTOVIA_SERVERS").split(QLatin1Char(';'))) {
        Candidate c;
        if (parseEntry(entry, &c)) offer(c);
    }

    // libpq allows several comma-separated hosts (and ports) in PGHOST/PGPORT.
    const QStringList hosts = qEnvironmentVariable("PGHOST").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList ports = qEnvironmentVariable("PGPORT").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QString host = hosts[i].trimmed();
        // Equal counts pair hosts and ports by index, and a single port applies to every host. Any
        // other count leaves the default port.
        const QString port = ports.size() == hosts.size() ? ports[i].trimmed()
                             : ports.size() == 1          ? ports[0].trimmed()
                                                          : QString();
        Candidate c;
        // Joined with a comma so parseEntry splits it: "db2" and "5433" become "db2,5433", which
        // is also the listed text.
        if (parseEntry(port.isEmpty() ? host : host + QLatin1Char(',') + port, &c)) offer(c);
    }
    return found;
}

}  // namespace db
