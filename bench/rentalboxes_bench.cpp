// The drop-down of open rentals (the contracts a renewal or a return offers) on a history of 1,000,000
// rentals: the numbers read through the layer into the box's list model, against stepping the same rows
// through the engine's own C API in the same run.

#include <benchmark/benchmark.h>

#include <QStringListModel>

#include "engineloops.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "rental/rentalrecords.h"

namespace {

// The program's text for each database kind: Jet for the embedded file, T-SQL for the server.
QString openRentals(db::EngineKind engine) {
    // The quote around text values depends on the engine: a double quote for SQLite, a single
    // quote for PostgreSQL. For PostgreSQL, for example, the condition reads [状态]<>'已结算'.
    const QString q = engine == db::EngineKind::SQLite ? QStringLiteral("\"") : QStringLiteral("'");
    return QStringLiteral("select [合同号] from [车辆出租] where [状态]<>") + q + QStringLiteral("已结算") +
           q + QStringLiteral(" order by [合同号]");
}
// Offers the contracts whose status is either of two values, whereas openRentals takes every
// status but one. Both sort by contract number, so the layer and engine runs return rows in the
// same order.
QString returnable(db::EngineKind engine) {
    const QString q = engine == db::EngineKind::SQLite ? QStringLiteral("\"") : QStringLiteral("'");
    return QStringLiteral("select [合同号] from [车辆出租] where [状态]=") + q + QStringLiteral("未结算") +
           q + QStringLiteral(" or [状态]=") + q + QStringLiteral("部分结算") + q +
           QStringLiteral(" order by [合同号]");
}

// The connection and the model are made once. Each iteration replaces the model's whole list with
// a fresh read through rental::numberList, so the timing covers the query, building the list and
// resetting the model, but not opening the connection.
void fillBox(benchmark::State& state, db::EngineKind engine, const QString& sql) {
    db::Connection connection;
    connection.open(largeDatabase(engine));
    QStringListModel model;
    for (auto _ : state) {
        model.setStringList(rental::numberList(connection, sql));
        benchmark::DoNotOptimize(model.rowCount());
    }
    // The row count of the last iteration's list.
    state.counters["rows"] = model.rowCount();
}

// Each box has a _Layer and an _Engine benchmark on the same statement for the same engine, which
// is what the reporter needs to print a ratio.
void BM_OpenRentalsBox_SQLite_Layer(benchmark::State& state) {
    fillBox(state, db::EngineKind::SQLite, openRentals(db::EngineKind::SQLite));
}
void BM_OpenRentalsBox_SQLite_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::SQLite, openRentals(db::EngineKind::SQLite));
}
void BM_OpenRentalsBox_PostgreSQL_Layer(benchmark::State& state) {
    fillBox(state, db::EngineKind::PostgreSQL, openRentals(db::EngineKind::PostgreSQL));
}
void BM_OpenRentalsBox_PostgreSQL_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::PostgreSQL, openRentals(db::EngineKind::PostgreSQL));
}
void BM_ReturnableBox_SQLite_Layer(benchmark::State& state) {
    fillBox(state, db::EngineKind::SQLite, returnable(db::EngineKind::SQLite));
}
void BM_ReturnableBox_SQLite_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::SQLite, returnable(db::EngineKind::SQLite));
}
void BM_ReturnableBox_PostgreSQL_Layer(benchmark::State& state) {
    fillBox(state, db::EngineKind::PostgreSQL, returnable(db::EngineKind::PostgreSQL));
}
void BM_ReturnableBox_PostgreSQL_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::PostgreSQL, returnable(db::EngineKind::PostgreSQL));
}

}  // namespace

// For each pair the engine run is registered before the layer run; all run for at least two
// seconds and report milliseconds.
BENCHMARK(BM_OpenRentalsBox_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenRentalsBox_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenRentalsBox_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenRentalsBox_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnableBox_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnableBox_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnableBox_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnableBox_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
