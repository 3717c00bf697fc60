/*
 * Builds a benchmark session in the temporary folder, opens the given connection and sets the
 * dialect objects and delimiters from the engine.
 */
#include "benchsession.h"

#include <QDir>

#include "data/bast.h"
#include "data/excelio.h"

std::unique_ptr<Session> openBenchSession(db::EngineKind engine, const QString& connection,
                                          Services services) {
    auto session = std::make_unique<Session>(std::move(services), QDir::tempPath());
    session->connection().open(connection);
    // SQLite gets pAccess and pExcelAccess; any other engine gets pMSSQL and pExcelMSSQL.
    const bool access = engine == db::EngineKind::SQLite;
    session->bast().SetDBObject(access ? pAccess : pMSSQL);
    session->excelIo().SetDBOjbect(access ? pExcelAccess : pExcelMSSQL);
    session->StrDelim = session->bast().StrDelimiter();
    session->DateDelim = session->bast().DateDelimiter();
    return session;
}
