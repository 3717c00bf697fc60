/*
 * Locates the program's files below the executable's directory, reads section DF of the settings
 * file into DatabaseSettings and decides whether those settings describe a database. It also
 * writes the connection string start-up opens: connectionStringFor chooses between the file and
 * server strings and appends the encryption part only for the server.
 */
#include "startup.h"

#include <QDir>

#include "data/iniio.h"
#include "platform/db/connectionstring.h"

QString withTrailingSlash(const QString& directory) {
    // The slash is added only when missing, so "C:/app/" and "C:/app" both give "C:/app/" and the
    // paths below never get a double slash.
    if (directory.endsWith(QLatin1Char('/'))) return directory;
    return directory + QLatin1Char('/');
}

QString accessDatabasePath(const QString& executableDir) {
    return withTrailingSlash(executableDir) + QStringLiteral("database/kartovia.mdb");
}

QString settingsFilePath(const QString& executableDir) {
    return withTrailingSlash(executableDir) + QStringLiteral("database/sysini.ini");
}

QString serverSeedPath(const QString& executableDir) {
    return withTrailingSlash(executableDir) + QStringLiteral("database/car");
}

DatabaseSettings DatabaseSettings::read(TIniIo& ini) {
    const QString df = QStringLiteral("DF");
    DatabaseSettings s;
    s.dataObject = ini.ReadString(df, QStringLiteral("DATAOBJECT"));
    s.uid = ini.ReadString(df, QStringLiteral("UID"));
    s.pwd = ini.ReadString(df, QStringLiteral("PWD"));
    s.server = ini.ReadString(df, QStringLiteral("SERVER"));
    s.isNt = ini.ReadBool(df, QStringLiteral("ISNT"));
    s.ssl = ini.ReadBool(df, QStringLiteral("SSL"));
    s.sslRootCert = ini.ReadString(df, QStringLiteral("SSLROOTCERT")).trimmed();
    // An absent key reads as "NULL"; clearing it here makes encryptionPart add no root
    // certificate.
    if (s.sslRootCert == QLatin1String("NULL")) s.sslRootCert.clear();
    return s;
}

bool DatabaseSettings::isAccess() const {
    return dataObject.trimmed() == QLatin1String("ACCESS");
}

QString DatabaseSettings::missingPart() const {
    // "NULL" is what the settings component reads for a key that is not there.
    // Without a database kind the server is used (as always); a server kind without a server is no
    // setting at all.
    const QString absent = QStringLiteral("NULL");
    // Traced: DATAOBJECT "ACCESS" gives empty whatever SERVER holds; any other kind, say "X", with
    // SERVER "NULL" names only the server; DATAOBJECT and SERVER both "NULL" name both keys.
    if (isAccess() || server.trimmed() != absent) return QString();
    if (dataObject.trimmed() == absent)
        return QStringLiteral("缺少数据库类型（[DF] DATAOBJECT）和数据库服务器（[DF] SERVER）");
    return QStringLiteral("缺少数据库服务器（[DF] SERVER）");
}

QString damagedSettingsText(const QString& settingsFile, const QString& missingPart) {
    return QStringLiteral("设置文件") + QDir::toNativeSeparators(settingsFile) +
           QStringLiteral("已损坏或不完整：") + missingPart +
           QStringLiteral("。请您重新配制一下软件运行环境！");
}

QString accessConnectionString(const QString& databaseFile) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
           db::quoteConnectionValue(databaseFile) +
           QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=vexum4418");
}

QString sqlServerConnectionString(bool integratedSecurity, const QString& server, const QString& user,
                                  const QString& password, const QString& catalog) {
    if (integratedSecurity) {
        // With integrated security no user or password goes in; the catalog is appended without
        // quoting, and only the server passes through quoteConnectionValue.
        return QStringLiteral(
                   "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                   "Initial Catalog=") +
               catalog + QStringLiteral(";Data Source=") + db::quoteConnectionValue(server);
    }
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + db::quoteConnectionValue(password) +
           QStringLiteral(";Persist Security Info=True;User ID=") + db::quoteConnectionValue(user) +
           QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=") +
           db::quoteConnectionValue(server);
}

QString connectionStringFor(const DatabaseSettings& settings, const QString& accessDatabaseFile) {
    if (settings.isAccess()) return accessConnectionString(accessDatabaseFile.trimmed());
    // The server, user and file path are trimmed but the password is not, so blanks that belong to
    // it survive and quoteConnectionValue encloses them.
    return sqlServerConnectionString(settings.isNt, settings.server.trimmed(), settings.uid.trimmed(),
                                     settings.pwd, QStringLiteral("car")) +
           encryptionPart(settings.ssl, settings.sslRootCert);
}

QString encryptionPart(bool ssl, const QString& rootCertificate) {
    if (!ssl) return QString();
    QString part = QStringLiteral(";Use Encryption for Data=True");
    // The certificate file is quoted like the other values, so a ";" in its path cannot end the
    // setting.
    if (!rootCertificate.isEmpty())
        part += QStringLiteral(";Root Certificate=") + db::quoteConnectionValue(rootCertificate);
    return part;
}
