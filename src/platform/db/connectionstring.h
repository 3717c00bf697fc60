#pragma once

#include <QMap>
#include <QString>

#include "fieldtype.h"

namespace db {

// The OLE DB style connection strings that start-up builds:
//   Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>;...            -> the SQLite file <file>
//   Provider=SQLOLEDB.1;Initial Catalog=<db>;Data Source=<host[,port]>  -> PostgreSQL
//     [;Use Encryption for Data=True[;Root Certificate=<file>]]          -> encrypted
// Keys are matched without regard to case; a value may be enclosed in double or single quotes (a doubled
// quote inside stands for one), so a value may hold ";" or quotes.
struct ConnectionSpec {
    EngineKind engine = EngineKind::SQLite;
    QString file;      // SQLite: the database file
    QString host;      // PostgreSQL: host name, address or socket directory; empty = libpq's default
    int port = 0;      // 0 = libpq's default
    QString database;  // PostgreSQL database; the catalog "pubs" is the maintenance database "postgres"
    bool integratedSecurity = false;  // connect as the operating-system user, without a password
    QString user;
    QString password;
    // PostgreSQL: "Use Encryption for Data=True" requires an encrypted connection (libpq sslmode=require);
    // with "Root Certificate=<file>" the server's certificate must be signed by that root and name the host
    // (verify-full). Without them libpq's default applies (encrypted when the server offers it).
    bool encrypt = false;
    QString rootCertificate;

    // Throws DbError for an unknown or missing provider.
    static ConnectionSpec parse(const QString& connectionString);
};

// Splits "k=v;k=v" into a map with lower-case keys.
QMap<QString, QString> parseConnectionPairs(const QString& connectionString);
// Encloses a value in double quotes (doubling inner ones) when it holds ";", "=", quotes or outer blanks.
QString quoteConnectionValue(const QString& value);

}  // namespace db
