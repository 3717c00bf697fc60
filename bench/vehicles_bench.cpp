// Showing the vehicle list of 100,000 vehicles ("车辆入库"): the screen's query opened through the layer and
// the grid model built over it with the screen's columns, up to the first page of cells drawn, against
// stepping the same rows through the engine's own C API in the same run. A second measure gives one page of
// cells read at positions throughout the list, as scrolling reads them.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "engineloops.h"
#include "fleet/carinstockdlg.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datasetmodel.h"

namespace {

constexpr int kPageRows = 40;  // rows of a maximised grid

// The cells of one page from row `top`, as the view asks for them.
size_t readPage(const ui::DatasetModel& model, int top) {
    size_t chars = 0;
    const int columns = model.columnCount();
    const int end = std::min(top + kPageRows, model.rowCount());
    for (int row = top; row < end; ++row)
        for (int c = 0; c < columns; ++c)
            chars += static_cast<size_t>(model.data(model.index(row, c), Qt::DisplayRole).toString().size());
    return chars;
}

void showThroughLayer(benchmark::State& state, db::EngineKind engine) {
    db::Connection connection;
    connection.open(largeDatabase(engine));
    const ListScreenConfig config = Tfrmcarinstock::config();
    db::Dataset ds(&connection);
    ui::DatasetModel model;
    model.setColumns(config.columns);
    model.setDataset(&ds);
    for (auto _ : state) {
        ds.close();
        ds.open(config.showSql);
        ds.first();
        benchmark::DoNotOptimize(readPage(model, 0));
    }
    state.counters["rows"] = ds.recordCount();
}

void scrollPages(benchmark::State& state, db::EngineKind engine) {
    db::Connection connection;
    connection.open(largeDatabase(engine));
    const ListScreenConfig config = Tfrmcarinstock::config();
    db::Dataset ds(&connection);
    ds.open(config.showSql);
    ui::DatasetModel model;
    model.setColumns(config.columns);
    model.setDataset(&ds);
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    const int rows = model.rowCount();
    int top = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readPage(model, top));
        top = (top + 7919 * kPageRows) % std::max(1, rows - kPageRows);
    }
    state.counters["rows"] = rows;
}

void BM_VehicleList_SQLite_Layer(benchmark::State& state) {
    showThroughLayer(state, db::EngineKind::SQLite);
}
void BM_VehicleList_PostgreSQL_Layer(benchmark::State& state) {
    showThroughLayer(state, db::EngineKind::PostgreSQL);
}
void BM_VehicleListScrollPage_SQLite(benchmark::State& state) {
    scrollPages(state, db::EngineKind::SQLite);
}
void BM_VehicleListScrollPage_PostgreSQL(benchmark::State& state) {
    scrollPages(state, db::EngineKind::PostgreSQL);
}

void BM_VehicleList_SQLite_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::SQLite, Tfrmcarinstock::kListSql);
}
void BM_VehicleList_PostgreSQL_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::PostgreSQL, Tfrmcarinstock::kListSql);
}

}  // namespace

BENCHMARK(BM_VehicleList_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VehicleList_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VehicleList_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VehicleList_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_VehicleListScrollPage_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleListScrollPage_PostgreSQL)->Unit(benchmark::kMicrosecond);
