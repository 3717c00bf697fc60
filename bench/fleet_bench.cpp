// Opening the fleet's lists on 100,000 vehicles and 1,000,000 register rows, and the reminders' checks:
// each screen as the operator opens it (its query through the layer, the grid and its footer sums, the
// first page of cells; the entry screens also fill their plate list), against stepping the rows of the same
// statement through the engine's own C API in the same run.

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/outlimitdlg.h"
#include "app/reminders.h"
#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "fleet/accidentdlg.h"
#include "fleet/baoyangdlg.h"
#include "fleet/insurancedlg.h"
#include "fleet/maintaindlg.h"
#include "fleet/oildlg.h"
#include "fleet/peccancydlg.h"
#include "fleet/registerfinddlg.h"
#include "fleet/warnycdlg.h"
#include "largedb.h"
#include "platform/ui/grid.h"

namespace {

// Boxes are counted, never shown.
class QuietMessages : public ui::MessageService {
  public:
    // Counts each box instead of showing it.
    void show(ui::MessageKind, const QString&, const QString&) override { ++shown; }
    // Any question is answered no.
    bool confirm(const QString&, const QString&) override { return false; }
    int shown = 0;
};

// A day in the middle of the generated history.
class FixedClock : public ui::Clock {
  public:
    // The same instant on every run, so date-bounded checks and lists build the same statements
    // and meet the same rows.
    QDateTime now() const override { return QDateTime(QDate(2010, 6, 30), QTime(10, 0)); }
};

// A session with real services, except that boxes are counted and the clock is fixed, opened on
// the large fleet database for the engine.
std::unique_ptr<Session> benchSession(db::EngineKind engine) {
    Services services = Services::real();
    services.messages = std::make_shared<QuietMessages>();
    services.clock = std::make_shared<FixedClock>();
    return openBenchSession(engine, largeFleetDatabase(engine), services);
}

// The cells of the first page of a grid, as the view asks for them.
size_t firstPage(const QAbstractItemModel& model) {
    // Reads the display text of at most 40 rows across every column and sums the lengths; a model
    // of 10 rows reads all 10.
    size_t chars = 0;
    const int rows = std::min(40, model.rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += static_cast<size_t>(model.data(model.index(r, c)).toString().size());
    return chars;
}

// Opens a screen again and again: `open` runs what showing it runs and returns the rows it shows.
template <class Screen>
void openScreen(benchmark::State& state, db::EngineKind engine, const std::function<int(Screen&)>& open) {
    // The session and the screen are built once outside the timing; each iteration runs open on
    // the same screen, and the rows of the last iteration are reported.
    std::unique_ptr<Session> session = benchSession(engine);
    Screen screen(*session);
    int rows = 0;
    for (auto _ : state) rows = open(screen);
    state.counters["rows"] = rows;
}

template <class Screen>
int showList(Screen& screen) {
    // FormShow runs the query, grid and footer sums; the first page is then read as a view would,
    // and the query's record count is returned.
    screen.FormShow();
    benchmark::DoNotOptimize(firstPage(*screen.grid()->model()));
    return screen.query().recordCount();
}

// The engine's own time for a statement, on the database with the registers.
void engine(benchmark::State& state, db::EngineKind kind, const QString& sql) {
    // Calls largeFleetDatabase first; runEngineLoop then translates the statement and steps it on
    // the target that largeDatabaseNativeTarget names.
    largeFleetDatabase(kind);
    runEngineLoop(state, kind, sql);
}

// The statements of the checks and of their lists, as the screens build them on that day.
enum class Statement { InspectionCheck, InspectionList, LeaseCheck, LeaseList };
QString statement(db::EngineKind kind, Statement which) {
    // A session is opened only so that the builders compose the statement under the fixed clock;
    // it closes on return.
    std::unique_ptr<Session> session = benchSession(kind);
    switch (which) {
        case Statement::InspectionCheck:
            return Reminders::inspectionCheckSql(*session);
        case Statement::InspectionList:
            return Tfrmwarnyc::dueSql(*session);
        case Statement::LeaseCheck:
            return Reminders::leaseCheckSql(*session);
        case Statement::LeaseList:
            break;
    }
    // The LeaseList case breaks to here: the overdue statement with an order by on the bracketed
    // column.
    return Reminders::overdueSql(*session) + QStringLiteral(" order by [合同号]");
}

constexpr auto SQLite = db::EngineKind::SQLite;
constexpr auto PostgreSQL = db::EngineKind::PostgreSQL;

// For one register, defines and registers six benchmarks. Two step the register's listSql through
// each engine's C API. Four open its find screen and its entry screen through the layer on each
// engine. Each runs at least one second.
#define KT_REGISTER_LIST(Name, Find, Entry, Table)                                          \
    void BM_##Name##_SQLite_Engine(benchmark::State& s) {                                   \
        engine(s, SQLite, fleet::Table().listSql);                                          \
    }                                                                                       \
    void BM_##Name##_PostgreSQL_Engine(benchmark::State& s) {                               \
        engine(s, PostgreSQL, fleet::Table().listSql);                                      \
    }                                                                                       \
    void BM_##Name##_SQLite_Layer(benchmark::State& s) {                                    \
        openScreen<Find>(s, SQLite, showList<Find>);                                        \
    }                                                                                       \
    void BM_##Name##_PostgreSQL_Layer(benchmark::State& s) {                                \
        openScreen<Find>(s, PostgreSQL, showList<Find>);                                    \
    }                                                                                       \
    void BM_##Name##_SQLite_Entry_Layer(benchmark::State& s) {                              \
        openScreen<Entry>(s, SQLite, showList<Entry>);                                      \
    }                                                                                       \
    void BM_##Name##_PostgreSQL_Entry_Layer(benchmark::State& s) {                          \
        openScreen<Entry>(s, PostgreSQL, showList<Entry>);                                  \
    }                                                                                       \
    BENCHMARK(BM_##Name##_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);      \
    BENCHMARK(BM_##Name##_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);       \
    BENCHMARK(BM_##Name##_SQLite_Entry_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
    BENCHMARK(BM_##Name##_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);  \
    BENCHMARK(BM_##Name##_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);   \
    BENCHMARK(BM_##Name##_PostgreSQL_Entry_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0)

KT_REGISTER_LIST(FuelList, Tfrmoilfind, Tfrmoil, fuelRegister);
KT_REGISTER_LIST(ServicingList, Tfrmbaoyangfind, Tfrmbaoyang, servicingRegister);
KT_REGISTER_LIST(RepairList, Tfrmmaintainfind, Tfrmmaintain, repairRegister);
KT_REGISTER_LIST(ViolationList, Tfrmpeccancyfind, Tfrmpeccancy, violationRegister);
KT_REGISTER_LIST(AccidentList, Tfrmaccidentfind, Tfrmaccident, accidentRegister);

// The insurance list has a single screen, so it gets four benchmarks by hand instead of the
// macro's six.
void BM_InsuranceList_SQLite_Engine(benchmark::State& s) {
    engine(s, SQLite, Tfrminsurance::kListSql);
}
void BM_InsuranceList_PostgreSQL_Engine(benchmark::State& s) {
    engine(s, PostgreSQL, Tfrminsurance::kListSql);
}
void BM_InsuranceList_SQLite_Layer(benchmark::State& s) {
    openScreen<Tfrminsurance>(s, SQLite, showList<Tfrminsurance>);
}
void BM_InsuranceList_PostgreSQL_Layer(benchmark::State& s) {
    openScreen<Tfrminsurance>(s, PostgreSQL, showList<Tfrminsurance>);
}

// The reminders' checks (CheckInspectionDue, CheckLeaseExpiry) and their screens' lists.
void check(benchmark::State& state, db::EngineKind kind, bool inspection) {
    // One session for all iterations, with a new Reminders for each, so that every iteration runs
    // the check from the start; DoNotOptimize keeps its result.
    std::unique_ptr<Session> session = benchSession(kind);
    for (auto _ : state) {
        Reminders reminders(*session);
        benchmark::DoNotOptimize(inspection ? reminders.CheckInspectionDue() : reminders.CheckLeaseExpiry());
    }
}
void inspectionList(benchmark::State& state, db::EngineKind kind) {
    // Unlike showList, this returns the screen's rowCount and reads no first page.
    openScreen<Tfrmwarnyc>(state, kind, [](Tfrmwarnyc& screen) {
        screen.FormShow();
        return screen.rowCount();
    });
}

// For one reminder: Which picks the statement stepped by the engine baselines, and Layer is the
// function run for the two layer benchmarks.
#define KT_REMINDER(Name, Which, Layer)                                                    \
    void BM_##Name##_SQLite_Engine(benchmark::State& s) {                                  \
        engine(s, SQLite, statement(SQLite, Which));                                       \
    }                                                                                      \
    void BM_##Name##_PostgreSQL_Engine(benchmark::State& s) {                              \
        engine(s, PostgreSQL, statement(PostgreSQL, Which));                               \
    }                                                                                      \
    void BM_##Name##_SQLite_Layer(benchmark::State& s) {                                   \
        Layer(s, SQLite);                                                                  \
    }                                                                                      \
    void BM_##Name##_PostgreSQL_Layer(benchmark::State& s) {                               \
        Layer(s, PostgreSQL);                                                              \
    }                                                                                      \
    BENCHMARK(BM_##Name##_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);     \
    BENCHMARK(BM_##Name##_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);      \
    BENCHMARK(BM_##Name##_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
    BENCHMARK(BM_##Name##_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0)

void inspectionCheck(benchmark::State& s, db::EngineKind kind) {
    check(s, kind, true);
}
void leaseCheck(benchmark::State& s, db::EngineKind kind) {
    check(s, kind, false);
}
void leaseList(benchmark::State& s, db::EngineKind kind) {
    openScreen<Tfrmoutlimit>(s, kind, showList<Tfrmoutlimit>);
}

// Inspection and lease each get a check and a list, each measured through the engine and the
// layer.
KT_REMINDER(InspectionCheck, Statement::InspectionCheck, inspectionCheck);
KT_REMINDER(InspectionList, Statement::InspectionList, inspectionList);
KT_REMINDER(LeaseCheck, Statement::LeaseCheck, leaseCheck);
KT_REMINDER(LeaseList, Statement::LeaseList, leaseList);

}  // namespace

// The insurance benchmarks are registered here, since they are not made by the macro.
BENCHMARK(BM_InsuranceList_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsuranceList_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsuranceList_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_InsuranceList_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
