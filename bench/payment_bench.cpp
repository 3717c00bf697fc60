// Opening the return screen ("还车结算") on a history of 1,000,000 rentals: the screen built and shown with
// its box of open contracts filled, and one contract loaded, against the engine stepping the rows of the
// contract box's statement through its own C API in the same run.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "largedb.h"
#include "money/paymentdlg.h"
#include "rental/rentalstate.h"

namespace {

// Message boxes that never wait: a benchmark has no operator.
class SilentMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind, const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};

std::unique_ptr<Session> largeSession(db::EngineKind engine) {
    Services services = Services::real();
    services.messages = std::make_shared<SilentMessages>();
    return openBenchSession(engine, largeDatabase(engine), services);
}

// The box's statement in the session's delimiters.
QString contractListSql(db::EngineKind engine) {
    const QString d = engine == db::EngineKind::SQLite ? QStringLiteral("\"") : QStringLiteral("'");
    return Tfrmpayment::kContractListSql.arg(d + rental::stateText(rental::RentalState::Unsettled) + d,
                                             d + rental::stateText(rental::RentalState::Partial) + d);
}

void openReturnScreen(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = largeSession(engine);
    int offered = 0;
    bool loaded = false;
    for (auto _ : state) {
        Tfrmpayment screen(*session);
        screen.FormShow();
        screen.ComboBox1->setEditText(QStringLiteral("2005010100006"));  // a rental still out
        screen.SpeedButton1Click();
        offered = screen.ComboBox1->count();
        loaded = screen.loadedContract() != QStringLiteral("NO");
    }
    state.counters["contracts"] = offered;
    if (!loaded) state.SkipWithError("the contract did not load");
}

void BM_ReturnScreen_SQLite_Layer(benchmark::State& state) {
    openReturnScreen(state, db::EngineKind::SQLite);
}
void BM_ReturnScreen_PostgreSQL_Layer(benchmark::State& state) {
    openReturnScreen(state, db::EngineKind::PostgreSQL);
}
void BM_ReturnScreen_SQLite_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::SQLite, contractListSql(db::EngineKind::SQLite));
}
void BM_ReturnScreen_PostgreSQL_Engine(benchmark::State& state) {
    runEngineLoop(state, db::EngineKind::PostgreSQL, contractListSql(db::EngineKind::PostgreSQL));
}

}  // namespace

BENCHMARK(BM_ReturnScreen_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnScreen_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnScreen_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReturnScreen_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
