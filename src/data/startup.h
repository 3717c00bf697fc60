#pragma once

#include <QString>

#include "data/bast.h"

class TIniIo;

// Where the program's files lie below the executable's directory (which ends with "/").
QString withTrailingSlash(const QString& directory);
QString accessDatabasePath(const QString& executableDir);  // database/kartovia.mdb
QString settingsFilePath(const QString& executableDir);    // database/sysini.ini
QString serverSeedPath(const QString& executableDir);      // database/car

// The database settings of section DF, as start-up reads them.
struct DatabaseSettings {
    QString dataObject;  // "ACCESS" selects the database file; anything else the server
    QString uid;
    QString pwd;
    QString server;
    bool isNt = false;  // integrated security
    // The server kind: the connection must be encrypted (SSL=1); with a root certificate (SSLROOTCERT, a
    // file) the server's certificate must also be signed by it and name the server.
    bool ssl = false;
    QString sslRootCert;

    // Throws IniError when the settings file is missing.
    static DatabaseSettings read(TIniIo& ini);
    // Exactly "ACCESS" after trimming blanks; small letters select the server.
    bool isAccess() const;
    // What is missing when the settings cannot describe a database (a damaged or truncated file: the
    // server kind, chosen or by default, without a server); empty when they can.
    QString missingPart() const;
    TDBObject kind() const { return isAccess() ? pAccess : pMSSQL; }
};

// The connection strings of the two database kinds. Values are put in as given, enclosed in quotes only when
// they would otherwise break the string (a ";" in a path, blanks around a password).
QString accessConnectionString(const QString& databaseFile);
QString sqlServerConnectionString(bool integratedSecurity, const QString& server, const QString& user,
                                  const QString& password, const QString& catalog);

// The encryption part of a server connection string: "Use Encryption for Data=True" and, when a root
// certificate is given, "Root Certificate=<file>"; empty without encryption.
QString encryptionPart(bool ssl, const QString& rootCertificate);

// The connection string start-up opens: the trimmed database path for the file; for the server the catalog
// car with the trimmed server and user names and the password exactly as stored, encrypted when the settings
// ask for it.
QString connectionStringFor(const DatabaseSettings& settings, const QString& accessDatabaseFile);

// The operator's message for a settings file whose settings name no database (see missingPart).
QString damagedSettingsText(const QString& settingsFile, const QString& missingPart);
