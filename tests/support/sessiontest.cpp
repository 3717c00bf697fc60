/*
 * Helpers for database-backed session tests. They attach a session to a test database with the
 * dialect objects for its engine and read query results back as text rows. They also build the
 * fixture's session from the fakes and hash passwords with libsodium at minimum cost.
 */
#include "support/sessiontest.h"

#include <sodium.h>
#include <QDir>

#include "data/rights.h"
#include "platform/db/dataset.h"

void attachSession(Session& session, const QString& connectionString, db::EngineKind engine) {
    // Only SQLite is treated as the Access kind; every other engine gets the SQL Server objects.
    const bool access = engine == db::EngineKind::SQLite;
    // Closing first lets the same session be pointed at another database.
    session.connection().close();
    session.connection().open(connectionString);
    session.bast().SetDBObject(access ? pAccess : pMSSQL);
    session.excelIo().SetDBOjbect(access ? pExcelAccess : pExcelMSSQL);
    // The delimiters are read after SetDBObject so that they match the dialect just chosen.
    session.StrDelim = session.bast().StrDelimiter();
    session.DateDelim = session.bast().DateDelimiter();
    // The menu rights of the first operator; a test of a missing right takes it away.
    for (const QString& right : rights::menuRights()) session.Rights.insert(right);
}

QStringList rowTexts(db::Connection& connection, const QString& sql) {
    db::Dataset q(&connection);
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) cells << q.field(c).asString();
        // A row holding 3 and abc becomes "3|abc".
        out << cells.join(u'|');
    }
    return out;
}

QStringList amountRowTexts(db::Connection& connection, const QString& sql) {
    db::Dataset q(&connection);
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << (db::isNumeric(q.fieldDef(c).type) ? q.field(c).asMoney().toString()
                                                        : q.field(c).asString());
        out << cells.join(u'|');
    }
    return out;
}

void SessionTest::makeSession(const QString& executableDir) {
    session = std::make_unique<Session>(fakes.services(),
                                        executableDir.isEmpty() ? QDir::tempPath() : executableDir);
    // GetParam() is the engine kind that the parameterized test was instantiated with.
    attachSession(*session, database().connectionString(), GetParam());
    session->AllowModifyDelete = true;
}

QString testPasswordHash(const QString& password) {
    // Any libsodium failure yields an empty string instead of a hash.
    if (sodium_init() < 0) return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        return QString();
    return QString::fromLatin1(out);
}
