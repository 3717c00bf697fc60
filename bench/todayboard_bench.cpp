// The today board on the large database (100,000 vehicles, 1,000,000 rentals and the rest of the books):
// the whole board read as the main window reads it ("BM_TodayBoard_<engine>_Layer": its statements, the
// parties' names, the figures) against the engine running the board's statements through its own C API
// ("_Engine").
#include <benchmark/benchmark.h>

#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "largedb.h"
#include "reports/todayboard.h"

namespace {

std::unique_ptr<Session> boardSession(db::EngineKind engine) {
    return openBenchSession(engine, largeStatisticsDatabase(engine), Services::real());
}

void board(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = boardSession(engine);
    int rows = 0;
    for (auto _ : state) {
        const reports::TodayBoard b = reports::readTodayBoard(*session);
        rows = static_cast<int>(b.returns.size() + b.reservations.size() + b.freeByType.size() +
                                b.vehiclesDue.size());
    }
    state.counters["rows"] = rows;
}

void boardEngine(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = boardSession(engine);
    runEngineLoop(state, engine, reports::todayBoardStatements(*session));
}

void BM_TodayBoard_SQLite_Layer(benchmark::State& s) {
    board(s, db::EngineKind::SQLite);
}
void BM_TodayBoard_SQLite_Engine(benchmark::State& s) {
    boardEngine(s, db::EngineKind::SQLite);
}
void BM_TodayBoard_PostgreSQL_Layer(benchmark::State& s) {
    board(s, db::EngineKind::PostgreSQL);
}
void BM_TodayBoard_PostgreSQL_Engine(benchmark::State& s) {
    boardEngine(s, db::EngineKind::PostgreSQL);
}

}  // namespace

BENCHMARK(BM_TodayBoard_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TodayBoard_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TodayBoard_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TodayBoard_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
