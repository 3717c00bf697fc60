// The record lists on years of history (1,000,000 rentals, 500,000 fuel rows, the installments, the
// reservations, 100,000 customers and vehicles): the first screenful of each kind of list as the operator
// opens it (the screen's query, the grid, the cells of the first page), against the engine running the
// statements the list ran for it (its first window) through its own C API in the same run ("_First_").
// The list complete, its count and footer sums come after the first screenful is drawn, is measured the same
// way ("_Complete_": first screenful, count and footer). The same lists read whole, as they were read before
// they read what they show, are measured beside them ("_Whole_"), and paging down a list a page at a time
// ("_PageDown_", no engine pair). The contract boxes
// of the return screen: filled ("BM_ReturnableBox_Fill…", the first numbers of the list) and the matches
// for a typed text ("BM_ReturnableBox_Match…", a plate's first characters), against the engine running the
// same statements.

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <functional>
#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "engineloops.h"
#include "fleet/oildlg.h"
#include "fleet/registerfinddlg.h"
#include "largedb.h"
#include "money/othermoneylistdlg.h"
#include "money/paybystagesinfordlg.h"
#include "platform/ui/grid.h"
#include "rental/chosecardlg.h"
#include "rental/chosecusdlg.h"
#include "rental/pickercaller.h"
#include "rental/rentalrecords.h"
#include "reports/bleasefinddlg.h"
#include "reports/leasecarfinddlg.h"

namespace {

class QuietMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind, const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};

std::unique_ptr<Session> benchSession(db::EngineKind engine) {
    Services services = Services::real();
    services.messages = std::make_shared<QuietMessages>();
    return openBenchSession(engine, largeStatisticsDatabase(engine), services);
}

class NoCaller : public PickerCaller {
  public:
    QString pickerTag() const override { return QStringLiteral("frmleasecar"); }
    QString driverListTag() const override { return QStringLiteral("lease"); }
    bool memberSelected() const override { return false; }
    void partyChosen(const QString&, bool) override {}
    void vehicleChosen(const QString&) override {}
    void driversChosen(const QString&) override {}
    void driverListClosed() override {}
};

constexpr int kPage = 40;  // rows of a screenful

// The cells of rows [from, from + kPage), as the view asks for them.
size_t page(const QAbstractItemModel& model, int from) {
    size_t chars = 0;
    const int to = std::min(from + kPage, model.rowCount());
    for (int r = from; r < to; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += static_cast<size_t>(model.data(model.index(r, c)).toString().size());
    return chars;
}

// One kind of list: how it is made and shown.
struct ListKind {
    std::function<std::unique_ptr<QWidget>(Session&)> make;
    std::function<void(QWidget&)> show;
    std::function<db::Dataset&(QWidget&)> query;
    std::function<ui::Grid*(QWidget&)> grid;
};

template <class Screen>
ListKind listScreen() {
    return {[](Session& s) { return std::make_unique<Screen>(s); },
            [](QWidget& w) { static_cast<Screen&>(w).FormShow(); },
            [](QWidget& w) -> db::Dataset& { return static_cast<Screen&>(w).query(); },
            [](QWidget& w) { return static_cast<Screen&>(w).grid(); }};
}

template <class Picker>
ListKind picker() {
    static NoCaller caller;
    return {[](Session& s) { return std::make_unique<Picker>(s, caller, QString()); },
            [](QWidget& w) { static_cast<Picker&>(w).FormShow(); },
            [](QWidget& w) -> db::Dataset& { return static_cast<Picker&>(w).query(); },
            [](QWidget& w) { return static_cast<Picker&>(w).grid; }};
}

// What a measurement of a list takes in: its first screenful, or the list complete (count and footer).
enum class Reading { First, Complete, Whole };

// Opens the list again and again and reads its first screenful; complete: with its count and footer;
// whole: as every row was read before.
void first(benchmark::State& state, db::EngineKind engine, const ListKind& kind, Reading reading) {
    std::unique_ptr<Session> session = benchSession(engine);
    std::unique_ptr<QWidget> screen = kind.make(*session);
    db::Dataset& query = kind.query(*screen);
    ui::Grid* grid = kind.grid(*screen);
    if (reading == Reading::Whole) query.setWindowed(false);
    for (auto _ : state) {
        kind.show(*screen);
        benchmark::DoNotOptimize(page(*grid->model(), 0));
        // The count and the footer a drawn screen asks for next; the next opening drops them otherwise.
        if (reading == Reading::Complete) grid->completeList();
    }
    state.counters["rows"] = query.recordCount();
    state.counters["fetched"] = static_cast<double>(query.rowsFetched());
}

// The engine running what the list ran for it (first: up to its first screenful; whole: the list's
// statement).
void engineFirst(benchmark::State& state, db::EngineKind engine, const ListKind& kind, Reading reading) {
    QStringList statements;
    {
        std::unique_ptr<Session> session = benchSession(engine);
        std::unique_ptr<QWidget> screen = kind.make(*session);
        if (reading == Reading::Whole) kind.query(*screen).setWindowed(false);
        kind.show(*screen);
        page(*kind.grid(*screen)->model(), 0);
        if (reading == Reading::Complete) kind.grid(*screen)->completeList();
        statements = kind.query(*screen).statementsRun();
    }
    runNativeLoop(state, engine, statements);
    state.SetLabel(QString::number(statements.size()).toStdString() + " statements");
}

// Page Down through the first 20,000 rows, one screenful an iteration; the list opens again (untimed) at
// the end.
void pageDown(benchmark::State& state, db::EngineKind engine, const ListKind& kind) {
    std::unique_ptr<Session> session = benchSession(engine);
    std::unique_ptr<QWidget> screen = kind.make(*session);
    kind.show(*screen);
    kind.grid(*screen)->completeList();
    int from = 0;
    for (auto _ : state) {
        from += kPage;
        if (from >= 20000) {
            state.PauseTiming();
            kind.show(*screen);
            kind.grid(*screen)->completeList();
            from = kPage;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(page(*kind.grid(*screen)->model(), from));
    }
}

constexpr auto SQLite = db::EngineKind::SQLite;
constexpr auto PostgreSQL = db::EngineKind::PostgreSQL;

#define KT_LIST_READING(Name, Kind, Reading_)                                                           \
    void BM_##Name##_##Reading_##_SQLite_Layer(benchmark::State& s) {                                   \
        first(s, SQLite, Kind, Reading::Reading_);                                                      \
    }                                                                                                   \
    void BM_##Name##_##Reading_##_SQLite_Engine(benchmark::State& s) {                                  \
        engineFirst(s, SQLite, Kind, Reading::Reading_);                                                \
    }                                                                                                   \
    void BM_##Name##_##Reading_##_PostgreSQL_Layer(benchmark::State& s) {                               \
        first(s, PostgreSQL, Kind, Reading::Reading_);                                                  \
    }                                                                                                   \
    void BM_##Name##_##Reading_##_PostgreSQL_Engine(benchmark::State& s) {                              \
        engineFirst(s, PostgreSQL, Kind, Reading::Reading_);                                            \
    }                                                                                                   \
    BENCHMARK(BM_##Name##_##Reading_##_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);     \
    BENCHMARK(BM_##Name##_##Reading_##_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);      \
    BENCHMARK(BM_##Name##_##Reading_##_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
    BENCHMARK(BM_##Name##_##Reading_##_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0)

#define KT_LIST(Name, Kind)                                                              \
    KT_LIST_READING(Name, Kind, First);                                                  \
    KT_LIST_READING(Name, Kind, Complete);                                               \
    KT_LIST_READING(Name, Kind, Whole);                                                  \
    void BM_##Name##_PageDown_SQLite(benchmark::State& s) {                              \
        pageDown(s, SQLite, Kind);                                                       \
    }                                                                                    \
    void BM_##Name##_PageDown_PostgreSQL(benchmark::State& s) {                          \
        pageDown(s, PostgreSQL, Kind);                                                   \
    }                                                                                    \
    BENCHMARK(BM_##Name##_PageDown_SQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0); \
    BENCHMARK(BM_##Name##_PageDown_PostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0)

// One of each kind: the rental and reservation queries, a register's list and a register screen, the
// money lists, the pickers.
KT_LIST(RentalList, listScreen<Tfrmleasecarfind>());
KT_LIST(ReservationList, listScreen<Tfrmbleasefind>());
KT_LIST(FuelList, listScreen<Tfrmoilfind>());
KT_LIST(FuelRegister, listScreen<Tfrmoil>());
KT_LIST(InstallmentList, listScreen<Tfrmpaybystagesinfor>());
KT_LIST(ExtraMoneyList, listScreen<Tfrmothermoneylist>());
KT_LIST(CustomerPicker, picker<Tfrmchosecus>());
KT_LIST(VehiclePicker, picker<Tfrmchosecar>());

// The return screen's list of contracts, in each kind's dialect.
QString returnable(Session& session) {
    return QStringLiteral("select [合同号] from [车辆出租] where [状态]=") +
           sqlString(session, QStringLiteral("未结算")) + QStringLiteral(" or [状态]=") +
           sqlString(session, QStringLiteral("部分结算")) + QStringLiteral(" order by [合同号]");
}

void fillBox(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = benchSession(engine);
    QComboBox box;
    box.setEditable(true);
    for (auto _ : state) rental::fillNumberBox(&box, *session, returnable(*session));
    state.counters["rows"] = box.count();
}
void fillBoxEngine(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = benchSession(engine);
    QString sql = returnable(*session);
    sql.replace(QStringLiteral("select [合同号]"),
                QStringLiteral("select top %1 [合同号]").arg(rental::kNumberBoxRows));
    runEngineLoop(state, engine, sql);
}
// The matches for "京A0012" (a plate's first characters): the contracts of the vehicles 京A00120…
QString matchText() {
    return QStringLiteral("京A0012");
}
void match(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = benchSession(engine);
    int rows = 0;
    for (auto _ : state)
        rows = static_cast<int>(
            rental::matchingNumbers(*session, returnable(*session), matchText(), rental::kNumberMatches)
                .size());
    state.counters["rows"] = rows;
}
void matchEngine(benchmark::State& state, db::EngineKind engine) {
    std::unique_ptr<Session> session = benchSession(engine);
    runEngineLoop(
        state, engine,
        rental::matchingStatement(*session, returnable(*session), matchText(), rental::kNumberMatches));
}

void BM_ReturnableBox_Fill_SQLite_Layer(benchmark::State& s) {
    fillBox(s, SQLite);
}
void BM_ReturnableBox_Fill_SQLite_Engine(benchmark::State& s) {
    fillBoxEngine(s, SQLite);
}
void BM_ReturnableBox_Fill_PostgreSQL_Layer(benchmark::State& s) {
    fillBox(s, PostgreSQL);
}
void BM_ReturnableBox_Fill_PostgreSQL_Engine(benchmark::State& s) {
    fillBoxEngine(s, PostgreSQL);
}
void BM_ReturnableBox_Match_SQLite_Layer(benchmark::State& s) {
    match(s, SQLite);
}
void BM_ReturnableBox_Match_SQLite_Engine(benchmark::State& s) {
    matchEngine(s, SQLite);
}
void BM_ReturnableBox_Match_PostgreSQL_Layer(benchmark::State& s) {
    match(s, PostgreSQL);
}
void BM_ReturnableBox_Match_PostgreSQL_Engine(benchmark::State& s) {
    matchEngine(s, PostgreSQL);
}

}  // namespace

BENCHMARK(BM_ReturnableBox_Fill_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Fill_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Fill_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Fill_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Match_SQLite_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Match_SQLite_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Match_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReturnableBox_Match_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
