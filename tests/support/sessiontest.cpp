#include "support/sessiontest.h"

#include <QDir>

#include "platform/db/dataset.h"

void attachSession(Session& session, const QString& connectionString, db::EngineKind engine) {
    const bool access = engine == db::EngineKind::SQLite;
    session.connection().close();
    session.connection().open(connectionString);
    session.bast().SetDBObject(access ? pAccess : pMSSQL);
    session.excelIo().SetDBOjbect(access ? pExcelAccess : pExcelMSSQL);
    session.StrDelim = session.bast().StrDelimiter();
    session.DateDelim = session.bast().DateDelimiter();
}

QStringList rowTexts(db::Connection& connection, const QString& sql) {
    db::Dataset q(&connection);
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) cells << q.field(c).asString();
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
    attachSession(*session, database().connectionString(), GetParam());
    session->AllowModifyDelete = true;
}
