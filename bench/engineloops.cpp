/*
 * Measures the engines' own speed as the baseline for the other benchmarks. Statements are
 * translated once into each engine's text, before any timing starts. Each benchmark iteration then
 * runs one round of statements through the sqlite3 or libpq C API, stepping every row and reading
 * every value. Rounds are taken in turn, and the rows of the last iteration are reported as a
 * counter. The database is opened once per benchmark: read-only unless a prepare step is given,
 * which then runs outside the timing before each iteration.
 */
#include "engineloops.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include "largedb.h"
#include "platform/db/sqlitefunctions.h"
#include "platform/db/sqltranslator.h"

namespace {

// Prepares the statement, steps it to the end and reads each column of each row, so that the
// engine must produce every value. Integers and floats each add one bit to a running sum, text and
// blobs add their byte length, and NULL adds nothing. Returns the number of rows stepped.
int stepSqlite(sqlite3* handle, const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
    // A prepared statement keeps the same column count for every row, so the count is read once.
    const int n = sqlite3_column_count(stmt);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    // Only the low bit is kept, so the sum depends on every integer read but stays
                    // cheap.
                    bytes += static_cast<size_t>(sqlite3_column_int64(stmt, c)) & 1;
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(stmt, c) > 0;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    // The text is fetched before the byte count, so the length is that of the text
                    // form just produced; DoNotOptimize keeps the fetch from being dropped.
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            }
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// PQexec returns the whole result at once, so the row count is known before the loop; each
// non-null value's length is added.
int stepPostgres(PGconn* conn, const QByteArray& sql) {
    PGresult* r = PQexec(conn, sql.constData());
    const int rows = PQntuples(r);
    const int n = PQnfields(r);
    size_t bytes = 0;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < n; ++c) {
            // A null value adds no bytes and is not fetched.
            if (PQgetisnull(r, row, c)) continue;
            benchmark::DoNotOptimize(PQgetvalue(r, row, c));
            bytes += static_cast<size_t>(PQgetlength(r, row, c));
        }
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
    return rows;
}

}  // namespace

// A single statement becomes one round of one statement, so every iteration runs it.
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QString& programSql) {
    runEngineRounds(state, engine, {QStringList{programSql}});
}

// The list becomes one round, so every iteration runs all of its statements in order.
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QStringList& programSqls) {
    runEngineRounds(state, engine, {programSqls});
}

namespace {

// Each iteration runs the statements of round sql[next] in order, adds up their rows, then moves
// next on modulo the number of rounds. With three rounds, iterations run rounds 0, 1, 2, 0, and so
// on. sql must hold at least one round. rows holds only the last iteration's total.
void runRounds(benchmark::State& state, db::EngineKind engine,
               const std::vector<std::vector<QByteArray>>& sql, const QByteArray& target,
               const std::function<void()>& prepare = {}) {
    int rows = 0;
    size_t next = 0;
    // A generic lambda, so that one loop body serves both C APIs; step and handle take each
    // engine's types.
    auto run = [&](auto step, auto handle) {
        for (auto _ : state) {
            // prepare runs with the timing paused, so setting up the next round is not measured.
            if (prepare) {
                state.PauseTiming();
                prepare();
                state.ResumeTiming();
            }
            rows = 0;
            for (const QByteArray& statement : sql[next]) rows += step(handle, statement);
            next = (next + 1) % sql.size();
        }
    };
    if (engine == db::EngineKind::SQLite) {
        sqlite3* handle = nullptr;
        // The file opens read-only unless a prepare step is given; only then can the rounds write.
        sqlite3_open_v2(target.constData(), &handle, prepare ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr);
        // A statement that meets a lock waits up to 30000 ms instead of failing at once.
        sqlite3_busy_timeout(handle, 30000);
        // A write passes the database's own triggers, which call the functions every connection has.
        if (prepare) db::installSqliteFunctions(handle);
        run(stepSqlite, handle);
        sqlite3_close(handle);
    } else {
        PGconn* conn = PQconnectdb(target.constData());
        run(stepPostgres, conn);
        PQfinish(conn);
    }
    // The reported rows are those of the last iteration's round, not a total over all iterations.
    state.counters["rows"] = rows;
}

// Translates each statement to the engine's text with SqlTranslator and keeps the rounds as they
// are, so that runRounds times only execution.
std::vector<std::vector<QByteArray>> translated(db::EngineKind engine,
                                                const std::vector<QStringList>& rounds) {
    std::vector<std::vector<QByteArray>> sql;
    for (const QStringList& round : rounds) {
        sql.emplace_back();
        for (const QString& statement : round)
            sql.back().push_back(db::SqlTranslator::translate(statement, engine).sql.toUtf8());
    }
    return sql;
}

// Calls largeDatabase first, then returns the native target text (a file path or a libpq conninfo)
// as UTF-8 for the C API to open.
QByteArray largeTarget(db::EngineKind engine) {
    largeDatabase(engine);
    return largeDatabaseNativeTarget(engine).toUtf8();
}

}  // namespace

// Runs the rounds on the large database, with no prepare step, so SQLite opens read-only.
void runEngineRounds(benchmark::State& state, db::EngineKind engine, const std::vector<QStringList>& rounds) {
    runRounds(state, engine, translated(engine, rounds), largeTarget(engine));
}

void runEngineRoundsOn(benchmark::State& state, db::EngineKind engine, const QString& nativeTarget,
                       const std::vector<QStringList>& rounds, const std::function<void()>& prepare) {
    // The target is passed through untranslated; prepare also switches SQLite to read-write and
    // installs the SQL functions.
    runRounds(state, engine, translated(engine, rounds), nativeTarget.toUtf8(), prepare);
}

// Statements already in the engine's text skip translation and form a single round.
void runNativeLoop(benchmark::State& state, db::EngineKind engine, const QStringList& engineSqls) {
    std::vector<QByteArray> round;
    for (const QString& statement : engineSqls) round.push_back(statement.toUtf8());
    runRounds(state, engine, {round}, largeTarget(engine));
}
