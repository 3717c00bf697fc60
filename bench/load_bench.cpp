// Loading a list of 100,000 rentals into a dataset, against stepping the same rows through the engine's own
// C API in the same run.

#include <benchmark/benchmark.h>

#include "engineloops.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace {

// Both the layer runs and the engine loops use this one statement, so each ratio compares the same
// rows; the order by fixes the row order for both.
const QString kRentalList = QStringLiteral("select * from [车辆出租] where [ID]<=100000 order by [ID]");

// One dataset is reused across iterations, so each iteration after the first reopens a dataset
// that already holds the previous result; the row count is read after the loop, from the last
// open.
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
    // Kept outside the loop so the last iteration's count survives the dataset's destruction and
    // can feed the counter below.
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
    // The reporter pairs this with BM_LoadRentals_SQLite_Engine: finding no
    // "BM_LoadRentals_SQLite_NewDataset_Engine", it drops "_NewDataset" from the stem and tries
    // again.
    loadIntoNewDataset(state, db::EngineKind::SQLite);
}
void BM_LoadRentals_PostgreSQL_NewDataset_Layer(benchmark::State& state) {
    loadIntoNewDataset(state, db::EngineKind::PostgreSQL);
}
void BM_LoadRentals_PostgreSQL_Layer(benchmark::State& state) {
    loadThroughLayer(state, db::EngineKind::PostgreSQL);
}

void BM_LoadRentals_SQLite_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::SQLite, kRentalList);
}
void BM_LoadRentals_PostgreSQL_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::PostgreSQL, kRentalList);
}

}  // namespace

// Each benchmark runs for at least two seconds and reports milliseconds; the _Engine and _Layer
// names must stay paired for the ratio report.
BENCHMARK(BM_LoadRentals_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_SQLite_NewDataset_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRentals_PostgreSQL_NewDataset_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
