#include "engineloops.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

#include "largedb.h"
#include "platform/db/sqltranslator.h"

namespace {

int stepSqlite(sqlite3* handle, const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    bytes += static_cast<size_t>(sqlite3_column_int64(stmt, c)) & 1;
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(stmt, c) > 0;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            }
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

int stepPostgres(PGconn* conn, const QByteArray& sql) {
    PGresult* r = PQexec(conn, sql.constData());
    const int rows = PQntuples(r);
    const int n = PQnfields(r);
    size_t bytes = 0;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < n; ++c) {
            if (PQgetisnull(r, row, c)) continue;
            benchmark::DoNotOptimize(PQgetvalue(r, row, c));
            bytes += static_cast<size_t>(PQgetlength(r, row, c));
        }
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
    return rows;
}

}  // namespace

void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QString& programSql) {
    largeDatabase(engine);
    runEngineLoop(state, engine, QStringList{programSql});
}

void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QStringList& programSqls) {
    const QByteArray target = largeDatabaseNativeTarget(engine).toUtf8();
    std::vector<QByteArray> sqls;
    for (const QString& programSql : programSqls)
        sqls.push_back(db::SqlTranslator::translate(programSql, engine).sql.toUtf8());
    int rows = 0;
    if (engine == db::EngineKind::SQLite) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(target.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        for (auto _ : state)
            for (const QByteArray& sql : sqls) rows = stepSqlite(handle, sql);
        sqlite3_close(handle);
    } else {
        PGconn* conn = PQconnectdb(target.constData());
        for (auto _ : state)
            for (const QByteArray& sql : sqls) rows = stepPostgres(conn, sql);
        PQfinish(conn);
    }
    state.counters["rows"] = rows;
}
