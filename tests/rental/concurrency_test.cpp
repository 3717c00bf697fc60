// Several workstations saving at the same moment, each on its own connection to the same database.

#include <QComboBox>
#include <QDir>
#include <atomic>
#include <latch>
#include <thread>

#include "data/numberdraw.h"
#include "money/rentaldeletion.h"
#include "platform/db/dberror.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bookingstore.h"
#include "rental/rentalrecords.h"
#include "rentaltest.h"

namespace {

class ConcurrentSavesTest : public RentalTest {
  protected:
    // Another workstation: a session of its own on the test's database.
    std::unique_ptr<Session> workstation() {
        auto other = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        attachSession(*other, database().connectionString(), GetParam());
        other->setOperator(QStringLiteral("柜台"));
        return other;
    }
    static rental::BookingDraft draft(const QString& plate) {
        rental::BookingDraft d;
        d.partyNumber = QStringLiteral("00001");
        d.partyType = QStringLiteral("普通");
        d.rentalKind = QStringLiteral("单车租赁");
        d.rateKind = QStringLiteral("日租");
        d.start = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
        d.end = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
        d.deposit = db::Money::fromYuan(1000);
        d.rent = db::Money::fromYuan(200);
        d.registered = QDate(2024, 3, 15);
        d.operatorName = QStringLiteral("柜台");
        d.plates = {plate};
        d.mileages = {QStringLiteral("10100")};
        return d;
    }
    enum class Outcome { Stored, Taken, Failed };
    // Runs one save per session, all released at the same moment.
    std::vector<Outcome> saveAtOnce(std::vector<std::unique_ptr<Session>>& sessions,
                                    const QStringList& plates, std::vector<QString>* numbers) {
        std::vector<Outcome> outcomes(sessions.size(), Outcome::Failed);
        numbers->assign(sessions.size(), QString());
        std::latch start(static_cast<std::ptrdiff_t>(sessions.size()));
        std::vector<std::thread> threads;
        for (size_t i = 0; i < sessions.size(); ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                try {
                    (*numbers)[i] = rental::storeRentOut(*sessions[i], draft(plates.at(int(i))));
                    outcomes[i] = Outcome::Stored;
                } catch (const rental::VehicleTaken&) {
                    outcomes[i] = Outcome::Taken;
                } catch (const db::DbError& e) {
                    ADD_FAILURE() << e.fullText().toStdString();
                }
            });
        for (std::thread& t : threads) t.join();
        return outcomes;
    }
};

// Two workstations rent the same vehicle out at the same moment: exactly one rental is stored, the other
// is refused as taken, never as a database failure, and never both.
TEST_P(ConcurrentSavesTest, SameVehicleExactlyOneWins) {
    customer(QStringLiteral("00001"), QStringLiteral("王一"));
    vehicle(QStringLiteral("京A1001"));
    std::vector<std::unique_ptr<Session>> sessions;
    sessions.push_back(workstation());
    sessions.push_back(workstation());
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        conn().execute("update 车辆档案 set 状态=" + s("待租") + " where 车牌号=" + s("京A1001"));
        std::vector<QString> numbers;
        const std::vector<Outcome> outcomes =
            saveAtOnce(sessions, {QStringLiteral("京A1001"), QStringLiteral("京A1001")}, &numbers);
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::Stored), 1);
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::Taken), 1);
        EXPECT_EQ(rows("select 合同号 from 车辆出租").size(), round + 1);
    }
    EXPECT_EQ(statusOf("京A1001"), "租出");
}

// Several workstations rent different vehicles at the same moment: every save is stored, each under a
// number of its own, the day's numbers following each other.
TEST_P(ConcurrentSavesTest, ConcurrentSavesDrawDistinctNumbers) {
    customer(QStringLiteral("00001"), QStringLiteral("王一"));
    constexpr int kWorkstations = 6;
    constexpr int kRounds = 4;
    QStringList plates;
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < kWorkstations; ++i) {
        plates << QStringLiteral("京N%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        vehicle(plates.last());
        sessions.push_back(workstation());
    }
    QStringList all;
    for (int round = 0; round < kRounds; ++round) {
        conn().execute("update 车辆档案 set 状态=" + s("待租"));
        std::vector<QString> numbers;
        const std::vector<Outcome> outcomes = saveAtOnce(sessions, plates, &numbers);
        EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), Outcome::Stored), kWorkstations);
        for (const QString& n : numbers) all << n;
    }
    QStringList expected;
    for (int i = 1; i <= kWorkstations * kRounds; ++i)
        expected << QStringLiteral("20240315%1").arg(i, 5, 10, QLatin1Char('0'));
    QStringList sorted = all;
    sorted.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(rows("select 合同号 from 车辆出租 order by 合同号"), expected);
}

// A contract number once issued is never issued again for its kind: not after its reservation became a
// rental or was cancelled, not after its rental was deleted through the rental query.
TEST_P(ConcurrentSavesTest, NumbersOnceIssuedAreNeverDrawnAgain) {
    customer(QStringLiteral("00001"), QStringLiteral("王一"));
    for (const char* plate : {"京N01", "京N02", "京N03", "京N04", "京N05"}) vehicle(QString::fromUtf8(plate));
    const auto reserve = [&](const char* plate) {
        return rental::storeReservation(*session, draft(QString::fromUtf8(plate)));
    };
    const QString first = reserve("京N01");
    const QString second = reserve("京N02");
    EXPECT_EQ(first, "2024031500001");
    EXPECT_EQ(second, "2024031500002");

    rental::BookingDraft out = draft(QStringLiteral("京N01"));
    out.reservation = first;
    const QString rented = rental::storeRentOut(*session, out);
    EXPECT_EQ(rented, "2024031500001");  // the rentals' own count

    Tfrmbleasecancel cancellation(*session);
    cancellation.FormShow();
    cancellation.numberBox->setEditText(second);
    cancellation.LoadClick();
    fakes.messages->answer({true, false});
    cancellation.OkClick();
    ASSERT_TRUE(rows("select 合同号 from 车辆预租").isEmpty());
    ASSERT_EQ(rows("select 合同号 from 预租撤消"), QStringList{second});

    EXPECT_EQ(reserve("京N03"), "2024031500003");
    EXPECT_EQ(reserve("京N04"), "2024031500004");

    conn().execute("update 车辆出租 set 状态=" + s("已结算") + " where 合同号=" + s(rented));
    money::deleteRental(*session, rented);
    ASSERT_TRUE(rows("select 合同号 from 车辆出租").isEmpty());
    EXPECT_EQ(rental::storeRentOut(*session, draft(QStringLiteral("京N05"))), "2024031500002");

    // A new day starts at 1 again.
    fakes.clock->set(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
    conn().execute("update 车辆档案 set 状态=" + s("待租") + " where 车牌号=" + s("京N02"));
    EXPECT_EQ(reserve("京N02"), "2024031600001");
}

// The counter moves in the save's transaction: a save rolled back leaves it as it was, and a number stored
// by another path (here a row written by hand) is passed over instead of being refused again and again.
TEST_P(ConcurrentSavesTest, CounterFollowsTheSavesTransaction) {
    customer(QStringLiteral("00001"), QStringLiteral("王一"));
    for (const char* plate : {"京N01", "京N02", "京N03"}) vehicle(QString::fromUtf8(plate));
    // Numbers of the day already held by a reservation cancelled and an installment of a deleted rental:
    // the first draw of the day starts after them.
    conn().execute("insert into 预租撤消 (合同号) values (" + s("2024031500007") + ")");
    conn().execute("insert into 分期结算 (关联合同,结算金额) values (" + s("2024031500004") + ",10)");
    {
        db::Transaction transaction(session->connection());
        EXPECT_EQ(
            ContractNumbers::draw(session->connection(), QStringLiteral("车辆预租"), QDate(2024, 3, 15)),
            "2024031500008");
        EXPECT_EQ(
            ContractNumbers::draw(session->connection(), QStringLiteral("车辆出租"), QDate(2024, 3, 15)),
            "2024031500005");
    }  // rolled back: nothing holds these numbers, so they are drawn again
    EXPECT_EQ(rental::storeRentOut(*session, draft(QStringLiteral("京N01"))), "2024031500005");
    conn().execute("insert into 车辆出租 (合同号,状态) values (" + s("2024031500006") + "," + s("已结算") +
                   ")");
    EXPECT_EQ(rental::storeRentOut(*session, draft(QStringLiteral("京N02"))), "2024031500007");
    EXPECT_EQ(rental::storeReservation(*session, draft(QStringLiteral("京N03"))), "2024031500008");
    EXPECT_EQ(rows("select 类别,日期,末号 from 合同编号计数 order by 类别"),
              QStringList({"车辆出租|20240315|7", "车辆预租|20240315|8"}));
}

KT_BOTH_ENGINES(ConcurrentSavesTest);

}  // namespace
