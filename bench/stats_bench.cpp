// The account statistics, the vehicle costs and the rankings on 1,000,000 rentals and the books around them:
// what the screens run through the layer (the index-friendly statements, results read as the screens read
// them) against the engine running the statements as the business defines them, through its own C API, in
// the same run. Where a period is bounded the screens' statements use the indexes; over all records both
// sides run the same statement.

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <optional>

#include "data/bast.h"
#include "engineloops.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/services.h"
#include "reports/accountfigures.h"
#include "reports/statsql.h"

namespace {

using reports::DayRange;
using reports::StatementForm;

// The last days of the generated history: a Friday.
const QDate kToday(2020, 3, 13);

class FixedClock : public ui::Clock {
  public:
    QDateTime now() const override { return QDateTime(kToday, QTime(18, 0)); }
};

struct Period {
    const char* name;
    std::optional<DayRange> range;
};
const Period kPeriods[] = {
    {"Today", DayRange{kToday, kToday}},
    {"Week", DayRange{reports::weekStart(kToday), kToday}},
    {"Month", DayRange{reports::monthStart(kToday), kToday}},
    {"History", std::nullopt},
};

// The dialect pieces of the engine's database kind, on today's clock.
struct Dialect {
    explicit Dialect(db::EngineKind engine) : bast(&clock, nullptr) {
        bast.SetDBObject(engine == db::EngineKind::SQLite ? pAccess : pMSSQL);
    }
    FixedClock clock;
    TBast bast;
};

const char* engineName(db::EngineKind engine) {
    return engine == db::EngineKind::SQLite ? "SQLite" : "PostgreSQL";
}

// A statistic: the statements each side runs, and what the layer does with them.
struct Statistic {
    QString name;
    std::function<QStringList(const TBast&)> asDefined;
    std::function<void(db::Connection&, const TBast&)> layer;
};

// Opens a ranking or cost statement and reads every cell of it, as the screens' lists do.
void readAll(db::Connection& connection, const QString& sql) {
    db::Dataset ds(&connection);
    ds.open(sql);
    qint64 units = 0;
    for (int r = 0; r < ds.recordCount(); ++r) {
        for (int c = 1; c < ds.fieldCount(); ++c) units += ds.money(r, c).units();
        benchmark::DoNotOptimize(ds.text(r, 0));
    }
    benchmark::DoNotOptimize(units);
}

std::vector<Statistic> statistics() {
    std::vector<Statistic> all;
    for (const Period& p : kPeriods) {
        const std::optional<DayRange> range = p.range;
        all.push_back(
            {QStringLiteral("Account") + QString::fromLatin1(p.name),
             [range](const TBast& b) {
                 QStringList all;
                 for (const QStringList& source :
                      reports::accountStatements(b, range, kToday, StatementForm::AsDefined))
                     all << source;
                 return all;
             },
             [range](db::Connection& c, const TBast& b) {
                 benchmark::DoNotOptimize(reports::computeAccountFigures(
                     c, reports::accountStatements(b, range, kToday, StatementForm::IndexFriendly)));
             }});
        if (QByteArray(p.name) == "Today") continue;
        all.push_back(
            {QStringLiteral("VehicleRanking") + QString::fromLatin1(p.name),
             [range](const TBast& b) {
                 return QStringList{
                     reports::vehicleRankingSql(b, range, {}, kToday, StatementForm::AsDefined)};
             },
             [range](db::Connection& c, const TBast& b) {
                 readAll(c, reports::vehicleRankingSql(b, range, {}, kToday, StatementForm::IndexFriendly));
             }});
        if (QByteArray(p.name) == "Month") continue;
        for (reports::PartyKind kind : {reports::PartyKind::Member, reports::PartyKind::Customer})
            all.push_back(
                {(kind == reports::PartyKind::Member ? QStringLiteral("MemberRanking")
                                                     : QStringLiteral("CustomerRanking")) +
                     QString::fromLatin1(p.name),
                 [=](const TBast& b) {
                     return QStringList{
                         reports::partyRankingSql(b, kind, range, reports::PartyOrder::ByRentals)};
                 },
                 [=](db::Connection& c, const TBast& b) {
                     readAll(c, reports::partyRankingSql(b, kind, range, reports::PartyOrder::ByRentals));
                 }});
    }
    for (const Period& p : kPeriods) {
        if (QByteArray(p.name) != "Month" && QByteArray(p.name) != "History") continue;
        const std::optional<DayRange> range = p.range;
        all.push_back({QStringLiteral("VehicleCost") + QString::fromLatin1(p.name),
                       [range](const TBast& b) {
                           return QStringList{
                               reports::vehicleCostSql(b, range, {}, StatementForm::AsDefined)};
                       },
                       [range](db::Connection& c, const TBast& b) {
                           readAll(c, reports::vehicleCostSql(b, range, {}, StatementForm::IndexFriendly));
                       }});
    }
    // The clean-up before every vehicle ranking (the history has no row to remove).
    all.push_back({QStringLiteral("RankingCleanup"),
                   [](const TBast&) { return QStringList{reports::rankingCleanupSqlAsDefined()}; },
                   [](db::Connection& c, const TBast&) { c.execute(reports::rankingCleanupSql()); }});
    return all;
}

void layerLoop(benchmark::State& state, db::EngineKind engine, const Statistic& statistic) {
    db::Connection connection;
    connection.open(largeStatisticsDatabase(engine));
    const Dialect dialect(engine);
    for (auto _ : state) statistic.layer(connection, dialect.bast);
}

void engineLoop(benchmark::State& state, db::EngineKind engine, const Statistic& statistic) {
    largeStatisticsDatabase(engine);
    const Dialect dialect(engine);
    runEngineLoop(state, engine, statistic.asDefined(dialect.bast));
}

const bool registered = [] {
    for (db::EngineKind engine : {db::EngineKind::SQLite, db::EngineKind::PostgreSQL})
        for (const Statistic& s : statistics()) {
            const std::string base = "BM_" + s.name.toStdString() + "_" + engineName(engine);
            benchmark::RegisterBenchmark((base + "_Engine").c_str(),
                                         [engine, s](benchmark::State& st) { engineLoop(st, engine, s); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
            benchmark::RegisterBenchmark((base + "_Layer").c_str(),
                                         [engine, s](benchmark::State& st) { layerLoop(st, engine, s); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    return true;
}();

}  // namespace
