// What the audit trail's recording triggers cost: the counter's rent-out and return transactions, and
// 100,000 rentals written through the layer in one transaction, each on a database with the triggers
// ("_Audited") against the same work on one without them ("_Plain"), measured in the same run.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <memory>

#include "benchsession.h"
#include "data/rights.h"
#include "data/session.h"
#include "largedb.h"
#include "money/paymentdlg.h"
#include "platform/db/dataset.h"
#include "rental/bookingstore.h"
#include "schema/audit.h"

namespace {

// Fleet size. rentOut and giveBack take plates 0 to 199 in turn and then free the whole fleet.
// loadRentals reuses the same plates through i % kVehicles.
constexpr int kVehicles = 200;

// Shows nothing and answers every confirmation with false, so a message or question raised during
// a timed save gets an immediate answer.
class SilentMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind, const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};

// Plate of vehicle i: a fixed prefix and i zero-padded to five digits, e.g. 7 gives "京B00007". The
// fleet rows, the drafts and the loaded rentals all build plates here, so they match.
QString plate(int i) {
    return QStringLiteral("京B%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A fresh database with the fleet and one customer, with or without the recording triggers.
std::unique_ptr<Session> counterSession(db::EngineKind engine, bool audited) {
    // The audited and plain variants pass different names, so each works on its own database.
    const QString connection =
        freshBenchDatabase(engine, audited ? QStringLiteral("audit_on") : QStringLiteral("audit_off"));
    Services services = Services::real();
    // Only the message service of the real services is replaced.
    services.messages = std::make_shared<SilentMessages>();
    auto session = openBenchSession(engine, connection, services);
    session->setOperator(QStringLiteral("张会计"));
    // Before any work the session holds every right from rights::menuRights and may modify and
    // delete, the same in both variants.
    for (const QString& right : rights::menuRights()) session->Rights.insert(right);
    session->AllowModifyDelete = true;
    db::Connection& c = session->connection();
    // The triggers are dropped before the fleet rows go in. After that, the only difference
    // between the two variants is whether writes pass through the triggers.
    if (!audited)
        for (const QString& statement : schema::dropAuditTriggerStatements(engine))
            c.executeNative(statement);
    // The 200 vehicles and the customer go in as one transaction. Each vehicle starts in '待租' with
    // mileage 10000, the mileage the draft reports.
    db::Transaction t(c);
    for (int i = 0; i < kVehicles; ++i)
        c.executeNative(
            QStringLiteral("insert into 车辆档案 (车牌号,车型,车名,颜色,状态,日租价格,租车押金,里程,日限里程,"
                           "超里程罚金) values ('%1','轿车','捷达','白色','待租',200,1000,10000,200,1.5)")
                .arg(plate(i)));
    c.executeNative(QStringLiteral("insert into 客户档案 (客户编号,姓名) values ('00001','王五')"));
    t.commit();
    return session;
}

// A two-day daily-rate rental of one vehicle, starting today at 9:00. Its customer number is the
// one counterSession inserts, and its plate comes from the same plate() as the fleet rows.
rental::BookingDraft draft(int vehicle) {
    rental::BookingDraft d;
    d.partyNumber = QStringLiteral("00001");
    d.partyType = QStringLiteral("普通");
    d.rentalKind = QStringLiteral("单车租赁");
    d.rateKind = QStringLiteral("日租");
    d.start = QDateTime(QDate::currentDate(), QTime(9, 0));
    d.end = d.start.addDays(2);
    d.deposit = db::Money::fromDouble(1000);
    d.rent = db::Money::fromDouble(400);
    d.handler = QStringLiteral("李四");
    d.registered = QDate::currentDate();
    d.operatorName = QStringLiteral("张会计");
    d.plates = {plate(vehicle)};
    d.mileages = {QStringLiteral("10000")};
    return d;
}

// Sets every vehicle back to '待租' with one statement. Stored rentals stay, so the rental table
// keeps growing for the whole run.
void freeFleet(Session& session) {
    session.connection().executeNative(QStringLiteral("update 车辆档案 set 状态='待租'"));
}

// Only storeRentOut is timed. Vehicle counts through the fleet, e.g. iteration 201 finds vehicle
// == 200, frees the fleet with timing paused and rents plate 0 again.
void rentOut(benchmark::State& state, db::EngineKind engine, bool audited) {
    const std::unique_ptr<Session> session = counterSession(engine, audited);
    int vehicle = 0;
    for (auto _ : state) {
        if (vehicle == kVehicles) {
            state.PauseTiming();
            freeFleet(*session);
            vehicle = 0;
            state.ResumeTiming();
        }
        // DoNotOptimize keeps the returned contract from being discarded.
        benchmark::DoNotOptimize(rental::storeRentOut(*session, draft(vehicle++)));
    }
}

// The return and settlement of a rental loaded in the return screen: the screen's save alone is timed.
void giveBack(benchmark::State& state, db::EngineKind engine, bool audited) {
    // Each iteration rents out one vehicle and fills the payment screen, all with timing paused.
    // Only the screen's save is timed.
    const std::unique_ptr<Session> session = counterSession(engine, audited);
    int vehicle = 0;
    QString contract;
    for (auto _ : state) {
        state.PauseTiming();
        if (vehicle == kVehicles) {
            freeFleet(*session);
            vehicle = 0;
        }
        // contract outlives the loop so that the last rental can be checked afterwards.
        contract = rental::storeRentOut(*session, draft(vehicle++));
        auto screen = std::make_unique<Tfrmpayment>(*session);
        screen->FormShow();
        screen->ComboBox1->setEditText(contract);
        screen->SpeedButton1Click();
        // The received amount equals the draft's rent of 400.
        screen->receivedEdit->setText(QStringLiteral("400"));
        state.ResumeTiming();
        // The only timed step.
        screen->BitBtn1Click();
        state.PauseTiming();
        // Destroying the screen happens outside the timing.
        screen.reset();
        state.ResumeTiming();
    }
    // After the loop the last contract must read '已结算'. If it is missing or has another status,
    // the benchmark ends with an error instead of a timing for a save that stored nothing.
    db::Dataset settled(&session->connection());
    settled.open(QStringLiteral("select 状态 from 车辆出租 where 合同号='") + contract + u'\'');
    if (settled.isEmpty() || settled.text(0, 0) != QStringLiteral("已结算"))
        state.SkipWithError("the return was not stored");
}

// 100,000 rentals inserted through the layer in one transaction.
void loadRentals(benchmark::State& state, db::EngineKind engine, bool audited) {
    // Each iteration inserts 100,000 rows in one transaction. The time includes the commit.
    const std::unique_ptr<Session> session = counterSession(engine, audited);
    db::Connection& c = session->connection();
    // The delimiters are the ones openBenchSession set for the engine's dialect.
    const QString sd = session->StrDelim;
    const QString dd = session->DateDelim;
    qint64 serial = 0;
    for (auto _ : state) {
        db::Transaction t(c);
        for (int i = 0; i < 100000; ++i) {
            // serial grows across iterations, so contract numbers stay distinct. The first row
            // gets "2099000000001" and the second iteration starts at serial 100001.
            const QString number = QStringLiteral("2099%1").arg(++serial, 9, 10, QLatin1Char('0'));
            c.execute(
                QStringLiteral("insert into [车辆出租] ([合同号],[客户编号],[客户类型],[车牌号],[租赁类型],"
                               "[租赁模式],[租车时间],[还车时间],[押金],[租金总计],[状态],[经手人],"
                               "[登记日期],[操作员]) values (") +
                sd + number + sd + u',' + sd + QStringLiteral("00001") + sd + u',' + sd +
                QStringLiteral("普通") + sd + u',' + sd + plate(i % kVehicles) + u'/' + sd + u',' + sd +
                QStringLiteral("单车租赁") + sd + u',' + sd + QStringLiteral("日租") + sd + u',' + dd +
                QStringLiteral("2024-03-10 09:00:00") + dd + u',' + dd +
                QStringLiteral("2024-03-12 09:00:00") + dd + QStringLiteral(",1000,400,") + sd +
                QStringLiteral("未结算") + sd + u',' + sd + QStringLiteral("李四") + sd + u',' + dd +
                QStringLiteral("2024-03-10") + dd + u',' + sd + QStringLiteral("张会计") + sd + u')');
        }
        t.commit();
    }
    // A fixed count: the rows inserted by one iteration.
    state.counters["rows"] = 100000;
}

// Defines two functions per name and engine, one passing audited = true and one passing false. For
// example, (RentOut, rentOut, SQLite) gives BM_AuditRentOut_SQLite_Audited and
// BM_AuditRentOut_SQLite_Plain.
#define KT_AUDIT_BENCH(Name, function, Engine)                          \
    void BM_Audit##Name##_##Engine##_Audited(benchmark::State& state) { \
        function(state, db::EngineKind::Engine, true);                  \
    }                                                                   \
    void BM_Audit##Name##_##Engine##_Plain(benchmark::State& state) {   \
        function(state, db::EngineKind::Engine, false);                 \
    }

KT_AUDIT_BENCH(RentOut, rentOut, SQLite)
KT_AUDIT_BENCH(RentOut, rentOut, PostgreSQL)
KT_AUDIT_BENCH(Return, giveBack, SQLite)
KT_AUDIT_BENCH(Return, giveBack, PostgreSQL)
KT_AUDIT_BENCH(Load100kRentals, loadRentals, SQLite)
KT_AUDIT_BENCH(Load100kRentals, loadRentals, PostgreSQL)

}  // namespace

// Each plain variant is registered just before its audited one. Both run for at least two seconds.
BENCHMARK(BM_AuditRentOut_SQLite_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditRentOut_SQLite_Audited)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditRentOut_PostgreSQL_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditRentOut_PostgreSQL_Audited)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditReturn_SQLite_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditReturn_SQLite_Audited)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditReturn_PostgreSQL_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AuditReturn_PostgreSQL_Audited)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Exactly two iterations, so serial reaches 200,000 in each load benchmark.
BENCHMARK(BM_AuditLoad100kRentals_SQLite_Plain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AuditLoad100kRentals_SQLite_Audited)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AuditLoad100kRentals_PostgreSQL_Plain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AuditLoad100kRentals_PostgreSQL_Audited)->Unit(benchmark::kMillisecond)->Iterations(2);
