// The cash journal at 1,000,000 rows (1,000 closed shifts of 1,000 rows over 100 days): closing a shift of
// 1,000 rows and the day report of a day of 10,000 rows, each against the engine running the same statements
// through its own C API.

#include <benchmark/benchmark.h>

#include <QDate>
#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "largedb.h"
#include "money/shifts.h"
#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "reports/accountfigures.h"
#include "reports/dayreport.h"

namespace {

constexpr int kShifts = 1000;
constexpr int kRowsPerShift = 1000;
constexpr int kDays = 100;
// The close benchmarks are registered with exactly this many iterations, and closeEngine builds
// one round of statements per iteration in advance, so the two must stay equal.
constexpr int kIterations = 20;
const QDate kFirstDay(2024, 1, 1);
// The generated shifts get workstations '柜台0' to '柜台9' (from s%10), so none of them is on this
// workstation and the only open shift here is the one prepareShift makes.
const QString kStation = QStringLiteral("柜台01");

// connection is the string the layer opens; native is what the engine loops open directly: the
// file path for SQLite, or a libpq conninfo for PostgreSQL.
struct JournalDb {
    QString connection;
    QString native;
};

// A spec with a file gives that path unchanged; otherwise a conninfo is assembled from database,
// host and port, leaving out an empty host and a zero port.
QString nativeTarget(const QString& connection) {
    const db::ConnectionSpec spec = db::ConnectionSpec::parse(connection);
    if (!spec.file.isEmpty()) return spec.file;
    QString conninfo = QStringLiteral("dbname=") + spec.database;
    if (!spec.host.isEmpty()) conninfo += QStringLiteral(" host=") + spec.host;
    if (spec.port) conninfo += QStringLiteral(" port=") + QString::number(spec.port);
    return conninfo;
}

// Made once per run: the shifts, open while their rows are written, then closed; ten shifts a day, the rows
// of every kind and method.
const JournalDb& journalDatabase(db::EngineKind engine) {
    // Cached per engine for the whole process: slot 0 for SQLite, slot 1 for any other engine; an
    // empty connection string means the slot has not been built yet.
    static JournalDb made[2];
    JournalDb& j = made[engine == db::EngineKind::SQLite ? 0 : 1];
    if (!j.connection.isEmpty()) return j;
    // freshBenchDatabase drops and recreates the database, so the journal data is rebuilt once in
    // every process that uses it.
    j.connection = freshBenchDatabase(engine, QStringLiteral("journal"));
    j.native = nativeTarget(j.connection);
    db::Connection c;
    c.open(j.connection);
    const bool lite = engine == db::EngineKind::SQLite;
    // The numbers 1 to n as column `name`.
    auto series = [lite](const QString& name, int n) {
        return lite ? QStringLiteral(
                          "with recursive n(%1) as (select 1 union all select %1+1 from n where %1<%2) "
                          "select %1 from n")
                          .arg(name)
                          .arg(n)
                    : QStringLiteral("select generate_series(1,%2) as %1").arg(name).arg(n);
    };
    // Shift s opens on day (s-1)/10 at hour 8+(s-1)%10: shift 23 opens on the third day at 10:00,
    // so each day has ten shifts an hour apart.
    const QString day = lite ? QStringLiteral(
                                   "datetime('2024-01-01 08:00:00', '+' || ((s-1)/10) || ' days', '+' || "
                                   "((s-1)%10) || ' hours')")
                             : QStringLiteral(
                                   "timestamp '2024-01-01 08:00:00' + ((s-1)/10) * interval '1 day' + "
                                   "((s-1)%10) * interval '1 hour'");
    db::Transaction t(c);
    // The row insert below joins each row to shift (i-1)/1000+1, so it expects these shifts to
    // receive the IDs 1 to kShifts in order.
    c.executeNative(
        QStringLiteral(
            "insert into 班次 (工作站,开班操作员,开班时间,备用金) select '柜台' || (s%10), '张会计', ") +
        day + QStringLiteral(", 500 from (") + series(QStringLiteral("s"), kShifts) +
        QStringLiteral(") as x"));
    // Every row lies within 3,000 seconds of its shift's opening, so even the 17:00 shift keeps
    // its rows on the same day.
    const QString rowTime = lite ? QStringLiteral("datetime(b.开班时间, '+' || (i%3000) || ' seconds')")
                                 : QStringLiteral("b.开班时间 + (i%3000) * interval '1 second'");
    // Row i goes to shift (i-1)/1000+1, so rows 1000 and 1001 fall in shifts 1 and 2. The kind
    // cycles on i%5, with i%5 == 2 a refund of -1000 and every other amount (i%500)+0.5; three
    // consecutive rows share a contract, and the method cycles on i%4, with half the rows getting
    // the last one.
    c.executeNative(
        QStringLiteral(
            "insert into 收款流水 (序号,时间,操作员,工作站,类别,合同号,客户,金额,付款方式,备注,班次) "
            "select i, ") +
        rowTime +
        QStringLiteral(
            ", '张会计', b.工作站, case i%5 when 0 then '租金' when 1 then '租车押金' when 2 then "
            "'退租车押金' "
            "when 3 then '额外收入' else '违章押金' end, '2024' || (100000000 + i/3), '普通 00001', "
            "case i%5 when 2 then -1000 else (i%500)+0.5 end, case i%4 when 0 then '刷卡' when 1 then '微信' "
            "else '现金' end, null, b.ID from (") +
        series(QStringLiteral("i"), kShifts * kRowsPerShift) +
        QStringLiteral(") as x join 班次 b on b.ID=(i-1)/") + QString::number(kRowsPerShift) +
        QStringLiteral("+1"));
    // Closing every generated shift leaves no shift open when a benchmark starts; the closing time
    // is set to the opening time.
    c.executeNative(QStringLiteral("update 班次 set 交班操作员='张会计', 交班时间=开班时间, 实点现金=500"));
    t.commit();
    // Run after the commit so that the planner's statistics cover all 1,000,000 rows.
    c.executeNative(QStringLiteral("analyze"));
    return j;
}

std::unique_ptr<Session> openSession(db::EngineKind engine) {
    auto session = openBenchSession(engine, journalDatabase(engine).connection);
    session->setOperator(QStringLiteral("张会计"));
    // Puts the measured workstation on the connection, where it applies to the shifts the session
    // opens and closes.
    session->connection().setSessionValue(QStringLiteral("workstation"), kStation);
    return session;
}

// A new shift of 1,000 rows, open on the measured workstation: copies of the first shift's rows.
qint64 prepareShift(Session& session) {
    // The shift is opened through the layer, and only its rows are copied in raw SQL.
    money::Shifts shifts(session);
    const qint64 id = shifts.open(db::Money::fromYuan(500));
    db::Connection& c = session.connection();
    db::Transaction t(c);
    // The copies of shift 1's 1,000 rows are renumbered past the current maximum: with a maximum
    // of 1,000,000 they become 1,000,001 to 1,001,000. Each call therefore adds 1,000 rows, so the
    // journal grows as iterations go on.
    c.executeNative(
        QStringLiteral(
            "insert into 收款流水 (序号,时间,操作员,工作站,类别,合同号,客户,金额,付款方式,备注,班次) "
            "select 序号+(select max(序号) from 收款流水),时间,操作员,'") +
        kStation + QStringLiteral("',类别,合同号,客户,金额,付款方式,备注,") + QString::number(id) +
        QStringLiteral(" from 收款流水 where 班次=1"));
    t.commit();
    return id;
}

// The statements closing shift `id` runs, as the layer gets them.
QStringList closeStatements(Session& session, qint64 id) {
    // The five statements must be kept in step with Shifts::close by hand. The closing time is
    // fixed, and the final update only touches a shift that is still open, so running it on a
    // closed shift changes nothing.
    const QString s = session.StrDelim;
    const QString n = QString::number(id);
    return {QStringLiteral("select ID from 班次 where 工作站=") + s + kStation + s +
                QStringLiteral(" and 交班时间 is null order by ID"),
            QStringLiteral(
                "select 工作站,开班操作员,开班时间,备用金,交班操作员,交班时间,实点现金 from 班次 where ID=") +
                n,
            QStringLiteral("select 类别,付款方式,sum(金额),count(*) from 收款流水 where 班次=") + n +
                QStringLiteral(" group by 类别,付款方式"),
            QStringLiteral("select 方式 from 付款方式 order by ID"),
            QStringLiteral("update 班次 set 交班操作员=") + s + QStringLiteral("张会计") + s +
                QStringLiteral(",交班时间=") + session.DateDelim + QStringLiteral("2024-05-01 18:00:00") +
                session.DateDelim + QStringLiteral(",应有现金=500,实点现金=500,备注=") + s + s +
                QStringLiteral(" where ID=") + n + QStringLiteral(" and 交班时间 is null")};
}

void closeLayer(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    int rows = 0;
    for (auto _ : state) {
        // The preparation is kept out of the measured time; only the close is timed.
        state.PauseTiming();
        prepareShift(*session);
        state.ResumeTiming();
        rows = money::Shifts(*session).close(db::Money::fromYuan(500)).totals.rows;
    }
    state.counters["rows"] = rows;
}

void closeEngine(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    // The shifts the iterations will close: each prepared just before, under the next key.
    db::Dataset last(&session->connection());
    last.open(QStringLiteral("select max(ID) from 班次"));
    // Assumes the next shift gets max(ID)+1 and that later shifts follow one by one. The callback
    // checks this against the key each prepareShift actually returns, and flags the run when they
    // differ.
    qint64 next = last.field(0).asInteger() + 1;
    std::vector<QStringList> rounds;
    // All kIterations rounds are built before any shift exists, since closeStatements needs only
    // the key.
    for (int i = 0; i < kIterations; ++i) rounds.push_back(closeStatements(*session, next + i));
    // Before each round, the callback prepares the shift that round will close. An exception while
    // preparing is reported as the previous round not having closed its shift.
    runEngineRoundsOn(state, engine, journalDatabase(engine).native, rounds, [&] {
        try {
            if (prepareShift(*session) != next++)
                state.SkipWithError("the shift's key was not the one expected");
        } catch (const std::exception&) {
            state.SkipWithError("the engine did not close the shift before");
        }
    });
    // After the last round, a shift still open on the workstation means the engine's final update
    // did not close it.
    if (money::Shifts(*session).openShift()) state.SkipWithError("the engine did not close the last shift");
}

// Day 50 of the 100 generated days, which holds shifts 501 to 510 and their 10,000 rows.
const QDate kReportDay = kFirstDay.addDays(kDays / 2);

void dayLayer(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    int rows = 0;
    // Every iteration runs the whole report; the counter shows how many rows it covered.
    for (auto _ : state) rows = reports::dayReport(*session, kReportDay).totals.rows;
    state.counters["rows"] = rows;
}

// The statements of the day report, as the layer gets them: the journal's totals and methods, the shifts
// and each one's sheet, the account statistics, and the rows that explain the differences.
QStringList dayStatements(Session& session) {
    const QString dd = session.DateDelim;
    // The day is taken as a half-open range, from midnight up to but not including the next
    // midnight, with each bound written in the session's date delimiters.
    const QString from =
        dd + kReportDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") + dd;
    const QString to =
        dd + kReportDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") + dd;
    const QString ofDay = QStringLiteral("时间>=") + from + QStringLiteral(" and 时间<") + to;
    QStringList all{QStringLiteral("select 类别,付款方式,sum(金额),count(*) from 收款流水 where ") + ofDay +
                        QStringLiteral(" group by 类别,付款方式"),
                    QStringLiteral("select 方式 from 付款方式 order by ID"),
                    QStringLiteral("select ID from 班次 where 开班时间>=") + from +
                        QStringLiteral(" and 开班时间<") + to + QStringLiteral(" order by ID")};
    // The shift query is run here, before timing starts, so that the three per-shift statements
    // can be added for each shift the day really has: ten shifts give 30 statements.
    db::Dataset shifts(&session.connection());
    shifts.open(all.last());
    for (int r = 0; r < shifts.recordCount(); ++r) {
        const QString n = shifts.text(r, 0);
        all << QStringLiteral(
                   "select 工作站,开班操作员,开班时间,备用金,交班操作员,交班时间,实点现金 from 班次 where "
                   "ID=") +
                   n
            << QStringLiteral("select 类别,付款方式,sum(金额),count(*) from 收款流水 where 班次=") + n +
                   QStringLiteral(" group by 类别,付款方式")
            << QStringLiteral("select 方式 from 付款方式 order by ID");
    }
    // The account statistics come from the report code itself, in the index-friendly form, for a
    // range of this single day.
    for (const QStringList& source :
         reports::accountStatements(session.bast(), reports::DayRange{kReportDay, kReportDay},
                                    session.clock().today(), reports::StatementForm::IndexFriendly))
        all << source;
    const QString s = session.StrDelim;
    // Rows of the day together with their reversal and reservation counts and their rental; rent
    // paid outside the day for rentals returned that day that are not settled in stages and not
    // reversed; and violation deposits processed that day with a deduction.
    all << QStringLiteral(
               "select j.序号,j.类别,j.合同号,j.备注,j.金额,j.冲销,(select count(*) from 收款流水 r where "
               "r.冲销=j.序号) as 已冲销,(select count(*) from 车辆预租 p where p.合同号=j.合同号) as 预租,"
               "c.实际还车时间,c.分期结算,c.ID from 收款流水 j left join 车辆出租 c on c.合同号=j.合同号 "
               "where j.") +
               ofDay + QStringLiteral(" order by j.序号")
        << QStringLiteral(
               "select j.类别,j.合同号,j.金额,j.时间 from 收款流水 j join 车辆出租 c on c.合同号=j.合同号 "
               "where j.类别 in (") +
               s + QStringLiteral("租金") + s + u',' + s + QStringLiteral("挂帐结算") + s +
               QStringLiteral(") and c.分期结算=") +
               session.bast().FalseLiteral().value_or(QStringLiteral("0")) +
               QStringLiteral(" and c.实际还车时间>=") + from + QStringLiteral(" and c.实际还车时间<") + to +
               QStringLiteral(" and not (j.") + ofDay + QStringLiteral(") and j.冲销 is null order by j.序号")
        << QStringLiteral("select 合同编号,扣除金额,扣除原因 from 违章押金 where 已处理=") +
               session.bast().TrueLiteral().value_or(QStringLiteral("1")) +
               QStringLiteral(" and 处理日期>=") + from + QStringLiteral(" and 处理日期<") + to +
               QStringLiteral(" and 扣除金额>0 order by id");
    return all;
}

void dayEngine(benchmark::State& state, db::EngineKind engine) {
    QStringList statements;
    {
        // The session is closed before the loop, so its connection is not open during the
        // measurement.
        const std::unique_ptr<Session> session = openSession(engine);
        statements = dayStatements(*session);
    }
    // A single round with no preparation, since the report only reads.
    runEngineRoundsOn(state, engine, journalDatabase(engine).native, {statements}, {});
}

void BM_JournalCloseShift_SQLite_Engine(benchmark::State& state) {
    closeEngine(state, db::EngineKind::SQLite);
}
void BM_JournalCloseShift_SQLite_Layer(benchmark::State& state) {
    closeLayer(state, db::EngineKind::SQLite);
}
void BM_JournalCloseShift_PostgreSQL_Engine(benchmark::State& state) {
    closeEngine(state, db::EngineKind::PostgreSQL);
}
void BM_JournalCloseShift_PostgreSQL_Layer(benchmark::State& state) {
    closeLayer(state, db::EngineKind::PostgreSQL);
}
void BM_JournalDayReport_SQLite_Engine(benchmark::State& state) {
    dayEngine(state, db::EngineKind::SQLite);
}
void BM_JournalDayReport_SQLite_Layer(benchmark::State& state) {
    dayLayer(state, db::EngineKind::SQLite);
}
void BM_JournalDayReport_PostgreSQL_Engine(benchmark::State& state) {
    dayEngine(state, db::EngineKind::PostgreSQL);
}
void BM_JournalDayReport_PostgreSQL_Layer(benchmark::State& state) {
    dayLayer(state, db::EngineKind::PostgreSQL);
}

}  // namespace

// The close benchmarks are pinned to kIterations because closeEngine has prepared exactly that
// many rounds; the day report benchmarks let the library choose their count.
BENCHMARK(BM_JournalCloseShift_SQLite_Engine)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JournalCloseShift_SQLite_Layer)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JournalCloseShift_PostgreSQL_Engine)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JournalCloseShift_PostgreSQL_Layer)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_JournalDayReport_SQLite_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDayReport_SQLite_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDayReport_PostgreSQL_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDayReport_PostgreSQL_Layer)->Unit(benchmark::kMillisecond);
