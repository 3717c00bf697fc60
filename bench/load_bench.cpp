// Loading a list of 100,000 rentals into a dataset, against stepping the same rows through the engine's own
// C API in the same run.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltranslator.h"

namespace {

const QString kRentalList = QStringLiteral("select * from [车辆出租] where [ID]<=100000 order by [ID]");

void loadThroughLayer(benchmark::State& state, db::EngineKind engine) {
    db::Connection connection;
    connection.open(largeDatabase(engine));
    db::Dataset ds(&connection);
    for (auto _ : state) {
        ds.open(kRentalList);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
}

// A list screen opened anew: a new dataset each time (the memory comes back from the allocator).
void loadIntoNewDataset(benchmark::State& state, db::EngineKind engine) {
    db::Connection connection;
    connection.open(largeDatabase(engine));
    int rows = 0;
    for (auto _ : state) {
        db::Dataset ds(&connection);
        ds.open(kRentalList);
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void BM_LoadRentals_SQLite_Layer(benchmark::State& state) {
    loadThroughLayer(state, db::EngineKind::SQLite);
}
void BM_LoadRentals_SQLite_NewDataset_Layer(benchmark::State& state) {
    loadIntoNewDataset(state, db::EngineKind::SQLite);
}
void BM_LoadRentals_PostgreSQL_NewDataset_Layer(benchmark::State& state) {
    loadIntoNewDataset(state, db::EngineKind::PostgreSQL);
}
void BM_LoadRentals_PostgreSQL_Layer(benchmark::State& state) {
    loadThroughLayer(state, db::EngineKind::PostgreSQL);
}

void BM_LoadRentals_SQLite_Engine(benchmark::State& state) {
    largeDatabase(db::EngineKind::SQLite);
    const QByteArray file = largeDatabaseNativeTarget(db::EngineKind::SQLite).toUtf8();
    const QByteArray sql = db::SqlTranslator::translate(kRentalList, db::EngineKind::SQLite).sql.toUtf8();
    sqlite3* handle = nullptr;
    sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr);
        const int n = sqlite3_column_count(stmt);
        rows = 0;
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
    }
    sqlite3_close(handle);
    state.counters["rows"] = rows;
}

void BM_LoadRentals_PostgreSQL_Engine(benchmark::State& state) {
    largeDatabase(db::EngineKind::PostgreSQL);
    const QByteArray sql = db::SqlTranslator::translate(kRentalList, db::EngineKind::PostgreSQL).sql.toUtf8();
    PGconn* conn = PQconnectdb(largeDatabaseNativeTarget(db::EngineKind::PostgreSQL).toUtf8().constData());
    int rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexec(conn, sql.constData());
        rows = PQntuples(r);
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
    }
    PQfinish(conn);
    state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_LoadRentals_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_SQLite_NewDataset_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_NewDataset_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
