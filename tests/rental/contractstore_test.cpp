// Renewal and lease modification stored without a screen, each re-checking the stored rental in the
// statement that writes it, with the rent rule of a renewal proved on its own.

#include <QDir>
#include <latch>
#include <thread>

#include "platform/db/dberror.h"
#include "rental/contractchanges.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rentaltest.h"

namespace {

using rental::RenewalRefused;

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2008, 5, day), QTime(hour, minute));
}

// The renewal rent: each vehicle's rent for its rate from the agreed return to the new one, added to a
// running total kept in whole yuan.
TEST(RenewalRent, AddsEachVehiclesRentForTheExtension) {
    const Lookups::RentRates car{db::Money::fromYuan(30), db::Money::fromYuan(200), db::Money::fromYuan(3000),
                                 db::Money()};
    const Lookups::RentRates van{db::Money::fromYuan(20), db::Money::fromUnits(1254000),  // 125.4 a day
                                 db::Money::fromYuan(2000), db::Money::fromYuan(30000)};
    struct Case {
        const char* name;
        QString kind;
        std::vector<Lookups::RentRates> vehicles;
        QDateTime from, to;
        qint64 yuan;
    };
    const Case cases[] = {
        {"two days at 200", "日租", {car}, at(14, 9), at(16, 9), 400},
        {"the same return", "日租", {car}, at(14, 9), at(14, 9), 0},
        {"half a day", "日租", {car}, at(14, 9), at(14, 21), 100},
        {"hours", "时租", {car, van}, at(14, 9), at(14, 12), 150},
        {"monthly rate by the day", "月租", {car}, at(14, 9), at(15, 9), 3000},
        {"yearly rate of a car without one", "年租", {car}, at(14, 9), at(15, 9), 0},
        // 125.4 is kept whole (125) before the next vehicle's 200 is added.
        {"whole yuan after each vehicle", "日租", {van, car, van}, at(14, 9), at(15, 9), 450},
        {"an unknown rate kind", "周租", {car}, at(14, 9), at(16, 9), 0},
        {"no vehicles", "日租", {}, at(14, 9), at(16, 9), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rental::renewalRent(c.kind, c.vehicles, c.from, c.to), db::Money::fromYuan(c.yuan))
            << c.name;
}

class ContractStoreTest : public RentalTest {
  protected:
    void SetUp() override {
        RentalTest::SetUp();
        customer(QStringLiteral("00001"), QStringLiteral("王一"));
        for (const char* plate : {"京A1001", "京A1002", "京B2001"}) vehicle(QString::fromUtf8(plate));
    }
    void rental(const QString& plates, const QString& state) {
        conn().execute(
            "insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,"
            "押金,租金总计,状态) values (" +
            s(kContract) + "," + s("00001") + "," + s("普通") + "," + s(plates) + "," + s("多车租赁") + "," +
            s("日租") + "," + d("2008-05-12 09:00:00") + "," + d("2008-05-14 09:00:00") + ",1000,400," +
            s(state) + ")");
        if (state == QStringLiteral("未结算"))
            for (const QString& plate : rental::platesOf(plates))
                conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s(plate));
    }
    QString stored(const QString& columns) {
        return rows("select " + columns + " from 车辆出租 where 合同号=" + s(kContract)).value(0);
    }
    // Another workstation: a session of its own on the test's database.
    std::unique_ptr<Session> workstation() {
        auto other = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        attachSession(*other, database().connectionString(), GetParam());
        return other;
    }
    static rental::RenewalDraft renewal(QDateTime to, qint64 rent) {
        return {kContract, at(14, 9), to, db::Money::fromYuan(rent)};
    }
    static inline const QString kContract = QStringLiteral("2008051200001");
};

// A renewal returns what it stored; a rental on account is renewed as well and keeps its state.
TEST_P(ContractStoreTest, RenewalStoresTheNewReturnAndTheRent) {
    rental(QStringLiteral("京A1001/"), QStringLiteral("挂帐"));
    const rental::Renewal r = rental::storeRenewal(*session, renewal(at(16, 9), 400));
    EXPECT_EQ(r.contract, kContract);
    EXPECT_EQ(r.formerReturn, at(14, 9));
    EXPECT_EQ(r.newReturn, at(16, 9));
    EXPECT_EQ(r.rent, db::Money::fromYuan(400));
    EXPECT_EQ(r.rentTotal, db::Money::fromYuan(800));
    EXPECT_EQ(stored("还车时间,租金总计,状态"), "2008-05-16 09:00:00|800|挂帐");
    // From the new return, the same return again: accepted with no rent.
    rental::RenewalDraft again = renewal(at(16, 9), 0);
    again.loadedReturn = at(16, 9);
    EXPECT_EQ(rental::storeRenewal(*session, again).rentTotal, db::Money::fromYuan(800));
}

// Refused with nothing stored: a return before the agreed one, a negative rent, a rental settled or
// renewed on another workstation since it was loaded (its days would be charged twice), a rental gone.
TEST_P(ContractStoreTest, RenewalRefusesWhatNoLongerHolds) {
    rental(QStringLiteral("京A1001/"), QStringLiteral("未结算"));
    auto refusal = [&](const rental::RenewalDraft& draft) -> QString {
        try {
            rental::storeRenewal(*session, draft);
        } catch (const RenewalRefused& e) {
            return QStringLiteral("%1:").arg(int(e.reason())) + e.message();
        } catch (const rental::StateConflict& e) {
            return e.message();
        } catch (const rental::Refusal& e) {
            return e.message();
        }
        return QStringLiteral("stored");
    };
    EXPECT_EQ(refusal(renewal(at(14, 8, 59), 0)),
              "0:您输入的日期在合同到期之前，此日期无需续租，请您重新输入！");
    EXPECT_EQ(refusal(renewal(at(16, 9), -1)), "续租金必须是有效的数字！");

    std::unique_ptr<Session> other = workstation();
    rental::storeRenewal(*other, renewal(at(15, 9), 200));
    EXPECT_EQ(refusal(renewal(at(16, 9), 400)).left(2), "1:");
    EXPECT_EQ(refusal(renewal(at(16, 9), 400)),
              "1:合同号为[2008051200001]的租车合同已在别处续租，请您重新调出合同后再续租！");
    // Renewed meanwhile past the new return: the earlier-date refusal, as the stored return says.
    EXPECT_EQ(refusal(renewal(at(15, 8), 0)).left(2), "0:");
    EXPECT_EQ(stored("还车时间,租金总计"), "2008-05-15 09:00:00|600");

    conn().execute("update 车辆出租 set 状态=" + s("已结算"));
    rental::RenewalDraft fresh = renewal(at(16, 9), 200);
    fresh.loadedReturn = at(15, 9);
    EXPECT_EQ(refusal(fresh), "合同号为[2008051200001]的租车记录当前状态为[已结算]，不能进行此操作！");
    fresh.contract = QStringLiteral("2008051299999");
    EXPECT_EQ(refusal(fresh), "合同号为[2008051299999]的租车记录已不存在！");
    EXPECT_EQ(stored("还车时间,租金总计,状态"), "2008-05-15 09:00:00|600|已结算");
}

// Two workstations renew the same rental from the same agreed return at the same moment: one renewal is
// stored, the other refused, and the rent is added once.
TEST_P(ContractStoreTest, ConcurrentRenewalsAddTheRentOnce) {
    rental(QStringLiteral("京A1001/"), QStringLiteral("未结算"));
    std::vector<std::unique_ptr<Session>> sessions;
    sessions.push_back(workstation());
    sessions.push_back(workstation());
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        conn().execute("update 车辆出租 set 还车时间=" + d("2008-05-14 09:00:00") + ",租金总计=400");
        std::atomic<int> storedCount = 0, refused = 0;
        std::latch start(2);
        std::vector<std::thread> threads;
        for (auto& each : sessions)
            threads.emplace_back([&, ws = each.get()] {
                start.arrive_and_wait();
                try {
                    rental::storeRenewal(*ws, renewal(at(16, 9), 400));
                    ++storedCount;
                } catch (const RenewalRefused& e) {
                    EXPECT_EQ(e.reason(), RenewalRefused::Reason::RenewedMeanwhile);
                    ++refused;
                } catch (const db::DbError& e) {
                    ADD_FAILURE() << e.fullText().toStdString();
                }
            });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(storedCount, 1);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(stored("还车时间,租金总计"), "2008-05-16 09:00:00|800");
    }
}

// A modification of a rental still out moves its vehicles; one listing a vehicle another rental took since
// it was loaded, or made after the rental's state changed, stores nothing (the former vehicles stay out).
TEST_P(ContractStoreTest, ModificationMovesVehiclesOrStoresNothing) {
    rental(QStringLiteral("京A1001/京A1002/"), QStringLiteral("未结算"));
    rental::ModificationDraft draft;
    draft.contract = kContract;
    draft.loadedState = QStringLiteral("未结算");
    draft.rent = db::Money::fromYuan(450);
    draft.plates = {QStringLiteral("京A1001"), QStringLiteral("京B2001")};
    draft.mileages = {QString(), QStringLiteral("12000")};

    conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s("京B2001"));
    EXPECT_THROW(rental::storeModification(*session, draft), rental::VehicleTaken);
    conn().execute("update 车辆档案 set 状态=" + s("待租") + " where 车牌号=" + s("京B2001"));
    draft.loadedState = QStringLiteral("部分结算");
    EXPECT_THROW(rental::storeModification(*session, draft), rental::StateConflict);
    EXPECT_EQ(stored("车牌号,租金总计"), "京A1001/京A1002/|400");
    EXPECT_EQ(QStringList({statusOf("京A1001"), statusOf("京A1002"), statusOf("京B2001")}),
              QStringList({"租出", "租出", "待租"}));

    draft.loadedState = QStringLiteral("未结算");
    const rental::Modification m = rental::storeModification(*session, draft);
    EXPECT_TRUE(m.vehiclesMoved);
    EXPECT_EQ(m.state, "未结算");
    // The swap the screen offers handover sheets for: 京A1002 came back, 京B2001 went out.
    EXPECT_EQ(m.swappedIn, QStringList{"京A1002"});
    EXPECT_EQ(m.swappedOut, QStringList{"京B2001"});
    EXPECT_EQ(stored("车牌号,租赁类型,押金,租金总计,状态"), "京A1001/京B2001/|多车租赁|1000|450|未结算");
    EXPECT_EQ(QStringList({statusOf("京A1001"), statusOf("京A1002"), statusOf("京B2001")}),
              QStringList({"租出", "待租", "租出"}));
    EXPECT_EQ(mileageOf("京B2001"), "12000");
    EXPECT_EQ(mileageOf("京A1001"), "10000");

    // On account: the plates change, no vehicle status; one vehicle listed is "单车租赁".
    conn().execute("update 车辆出租 set 状态=" + s("挂帐"));
    draft.loadedState = QStringLiteral("挂帐");
    draft.plates = {QStringLiteral("京A1002")};
    draft.mileages = {QString()};
    const rental::Modification onAccount = rental::storeModification(*session, draft);
    EXPECT_FALSE(onAccount.vehiclesMoved);
    EXPECT_TRUE(onAccount.swappedIn.isEmpty() && onAccount.swappedOut.isEmpty());
    EXPECT_EQ(stored("车牌号,租赁类型"), "京A1002/|单车租赁");
    EXPECT_EQ(QStringList({statusOf("京A1001"), statusOf("京A1002"), statusOf("京B2001")}),
              QStringList({"租出", "待租", "租出"}));
}

KT_BOTH_ENGINES(ContractStoreTest);

}  // namespace
