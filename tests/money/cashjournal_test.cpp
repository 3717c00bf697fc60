// The cash journal: every money action leaves its rows in the same transaction, a deletion adds the
// reversal and removes nothing, the database refuses to change the journal or a closed shift, and ten
// workstations saving money at once leave a gapless, ordered journal.

#include <QDir>
#include <atomic>
#include <latch>
#include <thread>

#include "money/extramoney.h"
#include "money/installments.h"
#include "money/rentaldeletion.h"
#include "money/settlement.h"
#include "money/shifts.h"
#include "money/violationdeposits.h"
#include "moneytest.h"
#include "platform/db/dberror.h"
#include "rental/bookingstore.h"
#include "rental/cashjournal.h"

namespace {

using db::Money;

Money yuan(int y) {
    return Money::fromYuan(y);
}

class CashJournalTest : public MoneyTest {
  protected:
    std::unique_ptr<Session> workstation(const QString& name) {
        auto other = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        attachSession(*other, database().connectionString(), GetParam());
        other->setOperator(QStringLiteral("柜台"));
        other->connection().setSessionValue(QStringLiteral("workstation"), name);
        return other;
    }
    rental::BookingDraft booking(const QString& plate, int deposit) {
        rental::BookingDraft d;
        d.partyNumber = QStringLiteral("00001");
        d.partyType = QStringLiteral("普通");
        d.rentalKind = QStringLiteral("单车租赁");
        d.rateKind = QStringLiteral("日租");
        d.start = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
        d.end = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
        d.deposit = yuan(deposit);
        d.rent = yuan(200);
        d.registered = QDate(2024, 3, 15);
        d.operatorName = QStringLiteral("张会计");
        d.plates = {plate};
        d.mileages = {QStringLiteral("10100")};
        return d;
    }
    money::ReturnDraft returning(const QString& contract, const QString& plate, int received) {
        money::ReturnDraft d;
        d.contract = contract;
        d.plateText = plate + u'/';
        d.start = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
        d.agreedReturn = QDateTime(QDate(2024, 3, 16), QTime(9, 0));
        d.rentTotal = yuan(200);
        d.received = yuan(0);
        d.vehicles = {money::ReturnVehicle{plate, 10100, 200, Money::fromYuan(1), 0, false}};
        d.returned = QDateTime(QDate(2024, 3, 15), QTime(17, 0));
        d.receivedNow = yuan(received);
        return d;
    }
    // The journal as 类别|合同号|金额|付款方式|冲销 (0: none), in its order.
    QStringList journal() {
        return amountRowTexts(conn(), "select 类别,合同号,金额,付款方式,冲销 from 收款流水 order by 序号");
    }
};

// Each action writes its rows: the deposit split between two methods at the rent-out, the rent and the
// violation deposit at the return with the rental deposit going back as it came, an installment, a
// deduction from the violation deposit (only what goes back leaves the drawer), a reservation and its
// conversion, extra income and expense. Deleting an installment and then the rental adds reversals and
// removes no row; the deletion of the rental reverses every row of it but the violation deposit's.
TEST_P(CashJournalTest, EveryMoneyActionLeavesItsRows) {
    customer("00001", "王五");
    vehicle("京A1001", "10000", "200", "1.5", "待租");
    vehicle("京A1002", "10000", "200", "1.5", "待租");
    rental::BookingDraft out = booking("京A1001", 1000);
    out.tender = {rental::kCash, QStringLiteral("刷卡"), yuan(400)};
    const QString contract = rental::storeRentOut(*session, out);

    money::Installments(*session).pay(
        {contract, QDate(2024, 3, 15), yuan(50), {QStringLiteral("微信"), {}, {}}});
    money::ReturnDraft back = returning(contract, "京A1001", 150);
    back.received = yuan(50);
    back.violationDeposit = yuan(300);
    const money::ReturnOutcome returned = money::storeReturn(*session, back);
    ASSERT_TRUE(returned.stored) << returned.refusal.toStdString();

    const qint64 deposit = one("select id from 违章押金").toLongLong();
    money::ViolationDeposits(*session).process(
        {deposit, money::DepositHandling::Deduct, yuan(100), QStringLiteral("超速"), QDate(2024, 3, 15), {}});

    const QString reservation = rental::storeReservation(*session, booking("京A1002", 500));
    rental::BookingDraft converted = booking("京A1002", 800);
    converted.reservation = reservation;
    const QString second = rental::storeRentOut(*session, converted);

    money::storeExtraMoney(*session, {QDate(2024, 3, 15), "收入", yuan(80), "小王", "洗车", "", {}});
    money::storeExtraMoney(*session,
                           {QDate(2024, 3, 15), "支出", yuan(30), "小王", "停车", "", {"转账", {}, {}}});

    const QString c = contract, r = reservation;
    QStringList expected = {"租车押金|" + c + "|600|现金|0",
                            "租车押金|" + c + "|400|刷卡|0",
                            "分期结算|" + c + "|50|微信|0",
                            "租金|" + c + "|150|现金|0",
                            "退租车押金|" + c + "|-600|现金|0",
                            "退租车押金|" + c + "|-400|刷卡|0",
                            "违章押金|" + c + "|300|现金|0",
                            "退违章押金|" + c + "|-200|现金|0",
                            "预租押金|" + r + "|500|现金|0",
                            "预租押金|" + r + "|-500|现金|9",
                            "租车押金|" + second + "|800|现金|0",
                            "额外收入||80|现金|0",
                            "额外支出||-30|转账|0"};
    EXPECT_EQ(journal(), expected);

    // The installment paid at the return (the rental is paid in stages) is deleted: its rent row is
    // reversed by the method it came in.
    const qint64 last = one("select max(id) from 分期结算").toLongLong();
    ASSERT_TRUE(money::Installments(*session).remove(last));
    expected << "租金|" + c + "|-150|现金|4";
    EXPECT_EQ(journal(), expected);

    money::deleteRental(*session, contract);
    expected << "租车押金|" + c + "|-600|现金|1"
             << "租车押金|" + c + "|-400|刷卡|2"
             << "分期结算|" + c + "|-50|微信|3"
             << "退租车押金|" + c + "|600|现金|5"
             << "退租车押金|" + c + "|400|刷卡|6";
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(rows("select min(序号),max(序号),count(*) from 收款流水"), QStringList{"1|19|19"});
    // Every row is in the workstation's one open shift, which the first action opened.
    EXPECT_EQ(rows("select count(*),count(distinct 班次) from 收款流水"), QStringList{"19|1"});
    EXPECT_EQ(rows("select 开班操作员,备用金 from 班次 where 交班时间 is null"), QStringList{"张会计|0"});
}

// The journal takes no update or delete from anybody, and a closed shift is locked: it cannot be changed,
// reopened or deleted, and no row can be added to it. The next action opens a new shift whose float is the
// cash counted, and its correction is a reversal there.
TEST_P(CashJournalTest, TheJournalAndAClosedShiftCannotBeChanged) {
    money::storeExtraMoney(*session, {QDate(2024, 3, 15), "收入", yuan(80), "小王", "洗车", "", {}});
    for (const char* statement : {"update 收款流水 set 金额=1", "delete from 收款流水"}) {
        try {
            conn().execute(QString::fromUtf8(statement));
            ADD_FAILURE() << statement;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("收款流水只能添加，不能修改或删除")))
                << e.message().toStdString();
        }
    }
    money::Shifts shifts(*session);
    const qint64 first = *shifts.openShift();
    const money::ShiftSheet closed = shifts.close(yuan(75));
    EXPECT_EQ(closed.expectedCash, yuan(80));
    EXPECT_EQ(closed.difference(), -yuan(5));
    for (const QString& statement :
         {QStringLiteral("update 班次 set 交班时间=null where ID=%1").arg(first),
          QStringLiteral("update 班次 set 实点现金=80 where ID=%1").arg(first),
          QStringLiteral("delete from 班次 where ID=%1").arg(first),
          QStringLiteral("insert into 收款流水 (序号,类别,金额,付款方式,班次) values (99,'租金',1,'现金',%1)")
              .arg(first)}) {
        try {
            conn().execute(statement);
            ADD_FAILURE() << statement.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("该班次已交班，不能再修改")))
                << e.message().toStdString();
        }
    }
    EXPECT_FALSE(shifts.openShift());
    EXPECT_THROW(shifts.close(yuan(0)), rental::Refusal);
    EXPECT_EQ(shifts.proposedFloat(), yuan(75));

    // The next money opens the next shift from the cash counted.
    money::storeExtraMoney(*session, {QDate(2024, 3, 15), "支出", yuan(20), "小王", "停车", "", {}});
    const qint64 next = *shifts.openShift();
    EXPECT_NE(next, first);
    EXPECT_EQ(shifts.sheet(next)->cashFloat, yuan(75));
    EXPECT_EQ(shifts.sheet(next)->expectedCash, yuan(55));
    EXPECT_THROW(shifts.open(yuan(0)), rental::Refusal);
    EXPECT_EQ(shifts.sheet(first)->counted, yuan(75));
}

// A split must name two methods and give the second a part smaller than the whole.
TEST(Tender, SplitsAndRefusals) {
    const auto parts = rental::tenderParts(Money::fromYuan(1000), {"现金", "刷卡", Money::fromYuan(400)});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], std::make_pair(QStringLiteral("现金"), Money::fromYuan(600)));
    EXPECT_EQ(parts[1], std::make_pair(QStringLiteral("刷卡"), Money::fromYuan(400)));
    // Money paid out is split the same way.
    const auto out = rental::tenderParts(-Money::fromYuan(1000), {"现金", "刷卡", Money::fromYuan(400)});
    EXPECT_EQ(out[1], std::make_pair(QStringLiteral("刷卡"), -Money::fromYuan(400)));
    EXPECT_EQ(rental::tenderParts(Money(), {}).size(), 0u);
    EXPECT_THROW(rental::checkTender(Money::fromYuan(100), {"现金", "现金", Money::fromYuan(40)}),
                 rental::Refusal);
    EXPECT_THROW(rental::checkTender(Money::fromYuan(100), {"现金", "刷卡", Money::fromYuan(100)}),
                 rental::Refusal);
    EXPECT_NO_THROW(rental::checkTender(Money::fromYuan(100), {"现金", "刷卡", Money::fromYuan(99)}));
}

// Ten workstations save money at the same moment, each also abandoning one action half-way: the journal's
// numbers run from 1 without a gap, and each workstation's rows keep the order it saved them in.
TEST_P(CashJournalTest, TenWorkstationsLeaveAGaplessOrderedJournal) {
    constexpr int kStations = 10, kEach = 8;
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < kStations; ++i) {
        sessions.push_back(workstation(QStringLiteral("柜台%1").arg(i)));
        sessions.back()->connection().setLockWait(60000);
    }
    std::latch start(kStations);
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            Session& s = *sessions[size_t(i)];
            start.arrive_and_wait();
            for (int n = 0; n < kEach; ++n) {
                try {
                    if (n == kEach / 2) {  // abandoned after writing: nothing of it stays
                        db::Transaction transaction(s.connection());
                        rental::CashJournal(s).record({rental::journal::kExtraIncome,
                                                       {},
                                                       {},
                                                       Money::fromYuan(1),
                                                       {},
                                                       QStringLiteral("放弃"),
                                                       {}});
                        continue;
                    }
                    money::storeExtraMoney(s, {QDate(2024, 3, 15),
                                               "收入",
                                               Money::fromYuan(n + 1),
                                               "小王",
                                               QStringLiteral("%1").arg(n),
                                               "",
                                               {}});
                } catch (const db::DbError& e) {
                    ++failures;
                    ADD_FAILURE() << e.fullText().toStdString();
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    const int stored = kStations * (kEach - 1);
    EXPECT_EQ(rows("select count(*),min(序号),max(序号),count(distinct 序号) from 收款流水"),
              QStringList{QStringLiteral("%1|1|%1|%1").arg(stored)});
    EXPECT_EQ(one("select count(*) from 收款流水 where 备注='放弃'"), "0");
    for (int i = 0; i < kStations; ++i) {
        const QStringList notes =
            rows(QStringLiteral("select 备注 from 收款流水 where 工作站='柜台%1' order by 序号").arg(i));
        QStringList expected;
        for (int n = 0; n < kEach; ++n)
            if (n != kEach / 2) expected << QString::number(n);
        EXPECT_EQ(notes, expected) << i;
        // Each workstation kept its rows in its own shift.
        EXPECT_EQ(
            one(QStringLiteral("select count(distinct 班次) from 收款流水 where 工作站='柜台%1'").arg(i)),
            "1");
    }
}

KT_BOTH_ENGINES(CashJournalTest);

}  // namespace
