// The return and the on-account settlement: their amount rules, the use-cases called without a widget, and
// what every way of ending a rental leaves in the ranking counters and the books.

#include <QLineEdit>
#include <QTreeWidget>

#include "data/session.h"
#include "money/gjdlg.h"
#include "money/installments.h"
#include "money/paymentdlg.h"
#include "money/settlement.h"
#include "moneytest.h"
#include "platform/db/dataset.h"
#include "reports/statsql.h"

using db::Money;

namespace {

Money yuan(const char* text) {
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromUtf8(text), &m)) << text;
    return m;
}

QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

TEST(SettlementRules, AllowanceDaysAndFines) {
    const struct {
        QDateTime start, agreed, now;
        int days;
    } allowances[] = {
        {at(10, 9), at(14, 9), at(15, 10), 4},   // overrun: the agreed days
        {at(10, 9), at(14, 9), at(12, 20), 2},   // early: the days so far, fraction cut off
        {at(10, 9), at(14, 9), at(10, 20), 1},   // the first day counts as one
        {at(10, 9), QDateTime(), at(13, 9), 3},  // no agreed return: the days so far
        {QDateTime(), at(14, 9), at(15, 9), 0},  // no start: nothing allowed
    };
    for (const auto& c : allowances)
        EXPECT_EQ(money::allowanceDays(c.start, c.agreed, c.now), c.days) << c.now.toString().toStdString();

    const struct {
        std::optional<qint64> mileage;
        double limit;
        std::optional<Money> rate;
        qint64 reading;
        int days;
        const char* fine;
    } fines[] = {
        {10000, 200, yuan("1.5"), 10550, 2, "225"},       // 150 km over
        {10000, 200, yuan("1.5"), 10300, 2, "0"},         // within
        {10000, 200, yuan("1.5"), 10401, 2, "2"},         // 1.5 rounds up
        {10000, 200, yuan("0.5"), 10405, 2, "3"},         // 2.5 rounds up
        {std::nullopt, 200, yuan("1.5"), 20000, 2, "0"},  // no mileage at the rent-out
        {10000, 200, std::nullopt, 20000, 2, "0"},        // no fine per kilometre
        {10000, 200, yuan("1.5"), 0, 2, "0"},             // no reading
    };
    for (const auto& c : fines)
        EXPECT_EQ(money::overMileageFine(c.mileage, c.limit, c.rate, c.reading, c.days), yuan(c.fine))
            << c.reading;
}

TEST(SettlementRules, DueWriteOffDebtAndShares) {
    EXPECT_EQ(money::dueAtReturn(yuan("500"), yuan("300"), yuan("200")), yuan("600"));
    EXPECT_EQ(money::writeOff(yuan("500"), yuan("450")), yuan("50"));
    EXPECT_EQ(money::writeOff(yuan("500"), yuan("520")), Money());
    // What is owed on account never goes below zero, whatever the deposit was.
    const struct {
        const char* total;
        const char* received;
        const char* debt;
    } debts[] = {{"1350", "0", "1350"}, {"800", "200", "600"}, {"800", "800", "0"}, {"300", "500", "0"}};
    for (const auto& c : debts)
        EXPECT_EQ(money::onAccountDebt(yuan(c.total), yuan(c.received)), yuan(c.debt)) << c.total;
    EXPECT_EQ(money::proposedPay(yuan("1350.4"), Money()), QStringLiteral("1350"));
    EXPECT_EQ(money::proposedPay(std::nullopt, Money()), QStringLiteral("0"));
    const std::vector<Money> shares = money::rankingShares(yuan("100"), 3);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0] + shares[1] + shares[2], yuan("100"));
}

class SettlementTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
    }
    // The draft of a rental as the return screen loads it (京A1001 and 京A1002 at 10000 km, 200 a day).
    money::ReturnDraft draft(const Rental& r, money::ReturnDraft::Kind kind) {
        money::ReturnDraft d;
        d.kind = kind;
        d.contract = r.contract;
        d.plateText = r.plates;
        d.start = QDateTime::fromString(r.start, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        d.agreedReturn = QDateTime::fromString(r.end, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        d.rentTotal = yuan(r.rentTotal.toUtf8().constData());
        d.received = yuan(r.received.toUtf8().constData());
        for (const QString& plate : r.plates.split(u'/', Qt::SkipEmptyParts)) {
            money::ReturnVehicle v;
            v.plate = plate;
            v.mileage = 10000;
            v.dailyLimit = 200;
            v.rate = yuan("1.5");
            d.vehicles.push_back(v);
        }
        d.returned = at(15, 10, 30);
        return d;
    }
    Rental twoVehicles() {
        vehicle("京A1001");
        vehicle("京A1002");
        Rental r;
        r.plates = "京A1001/京A1002/";
        r.rentTotal = "800";
        return r;
    }
    Money moneyOf(const QString& sql) {
        db::Dataset q(&conn());
        q.open(sql);
        q.first();
        return q.field(0).asMoney();
    }
    // 返还押金 of one day as the account statistics count it.
    Money depositsGivenBack(const QDate& day) {
        const reports::AccountStatements statements =
            reports::accountStatements(session->bast(), reports::DayRange{day, day}, session->clock().today(),
                                       reports::StatementForm::IndexFriendly);
        Money sum;
        for (const QString& sql : statements[reports::ReturnedRentalDeposits]) {
            db::Dataset q(&conn());
            q.open(sql);
            q.first();
            sum += q.field(0).asMoney();
        }
        return sum;
    }
};

// Settled at the return, without a widget: the amounts, the final installment, the mileage read, the
// violation deposit and the ranking, in one transaction.
TEST_P(SettlementTest, StoresASettledReturn) {
    Rental r = twoVehicles();
    r.received = "200";
    r.installments = true;
    r.state = "部分结算";
    rental(r);
    money::ReturnDraft d = draft(r, money::ReturnDraft::Kind::Settle);
    d.vehicles[0].reading = 11000;  // 1000 km in 4 agreed days of 200: a fine of 300
    d.receivedNow = yuan("850");
    d.violationDeposit = yuan("1000");
    d.remark = QStringLiteral(" 划痕 ");
    const money::ReturnOutcome outcome = money::storeReturn(*session, d);
    ASSERT_TRUE(outcome.stored) << outcome.refusal.toStdString();
    EXPECT_EQ(outcome.stored->fines, yuan("300"));
    EXPECT_EQ(outcome.stored->due, yuan("900"));
    EXPECT_EQ(outcome.stored->writeOff, yuan("50"));
    EXPECT_EQ(rows("select 状态,租金总计,超里程罚金,抹零金额,实收金额,实际还车时间,备注 from 车辆出租"),
              QStringList{"已结算|1100|300|50|1050|2024-03-15 10:30:00|划痕"});
    EXPECT_EQ(rows("select 结算金额 from 分期结算"), QStringList{"850"});
    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|待租|11000", "京A1002|待租|10000"}));
    EXPECT_EQ(rows("select 车牌号,出租次数,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|1|525", "京A1002|1|525"}));
    EXPECT_EQ(rows("select 交纳金额,经办人 from 违章押金"), QStringList{"1000|张会计"});
}

// Refused with the operator's message and nothing stored: an implausible reading not confirmed, a rental
// gone, moved or changed since it was loaded.
TEST_P(SettlementTest, RefusesAndStoresNothing) {
    const Rental r = twoVehicles();
    const struct {
        const char* change;
        qint64 reading;
        bool confirmed;
        const char* refusal;
    } cases[] = {
        {"", 107005300, false,
         "车牌号为[京A1002]的车辆当前里程107005300，行驶了106995300公里，超过了这段时间内可能行驶的7594公里，"
         "请您核对！确定该读数无误吗？"},
        {"", 9000, false,
         "车牌号为[京A1002]的车辆当前里程9000比出车里程少1000公里，请您核对！确定该读数无误吗？"},
        {"delete from 车辆出租", 0, false, "结算失败！重新输入合同号！"},
        {"update 车辆出租 set 状态='挂帐'", 0, false,
         "合同号为[2024031000001]的租车记录当前状态为[挂帐]，不能进行此操作！"},
        {"update 车辆出租 set 租金总计=900", 0, false,
         "该租赁合同在调出后已被其他操作修改，请您重新调出合同后再结算！"},
    };
    for (const auto kind : {money::ReturnDraft::Kind::Settle, money::ReturnDraft::Kind::OnAccount})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.refusal);
            conn().execute("delete from 车辆出租");
            rental(r);
            if (*c.change) conn().executeNative(QString::fromUtf8(c.change));
            money::ReturnDraft d = draft(r, kind);
            d.vehicles[1].reading = c.reading;
            d.vehicles[1].readingConfirmed = c.confirmed;
            d.receivedNow = yuan("800");
            const money::ReturnOutcome outcome = money::storeReturn(*session, d);
            EXPECT_FALSE(outcome.stored);
            EXPECT_EQ(outcome.refusal, QString::fromUtf8(c.refusal));
            EXPECT_EQ(rows("select 状态 from 车辆档案"), QStringList({"租出", "租出"}));
            EXPECT_TRUE(rows("select * from 租赁排名").isEmpty());
        }
    // Confirmed, the same far reading is stored.
    conn().execute("delete from 车辆出租");
    rental(r);
    money::ReturnDraft d = draft(r, money::ReturnDraft::Kind::OnAccount);
    d.vehicles[1].reading = 20000;
    d.vehicles[1].readingConfirmed = true;
    const money::ReturnOutcome outcome = money::storeReturn(*session, d);
    ASSERT_TRUE(outcome.stored) << outcome.refusal.toStdString();
    EXPECT_EQ(rows("select 状态,租金总计,超里程罚金 from 车辆出租"), QStringList{"挂帐|14600|13800"});
}

// The on-account settlement without a widget: the amounts and remark, the money handed over now as an
// installment of a rental paid in stages, the rent received added to the return day's ranking rows.
TEST_P(SettlementTest, SettlesAnAmountOnAccount) {
    Rental r = twoVehicles();
    rental(r);
    ASSERT_TRUE(money::storeReturn(*session, draft(r, money::ReturnDraft::Kind::OnAccount)).stored);
    conn().execute("update 车辆出租 set 实收金额=200,分期结算=" + trueLiteral());
    money::OnAccountDraft d;
    d.contract = r.contract;
    d.plateText = r.plates;
    d.receivedBefore = yuan("200");
    d.pay = yuan("600");
    d.writeOff = yuan("50");
    d.received = yuan("150");
    money::OnAccountOutcome outcome = money::settleOnAccount(*session, d);
    EXPECT_FALSE(outcome.stored);
    EXPECT_TRUE(outcome.amountRefused);
    EXPECT_EQ(outcome.refusal, QStringLiteral("实收金额不能少于该合同分期已付的金额200元！"));

    fakes.clock->set(at(17, 9));
    d.received = yuan("750");
    d.remark = QStringLiteral("月底补齐");
    outcome = money::settleOnAccount(*session, d);
    ASSERT_TRUE(outcome.stored) << outcome.refusal.toStdString();
    EXPECT_EQ(outcome.stored->paidNow, yuan("550"));
    EXPECT_EQ(rows("select 状态,续交金额,抹零金额,实收金额,备注 from 车辆出租"),
              QStringList{"已结算|600|50|750|月底补齐"});
    EXPECT_EQ(rows("select 结算日期,结算金额 from 分期结算"), QStringList{"2024-03-17|550"});
    EXPECT_EQ(rows("select 车牌号,记录日期,出租次数,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|2024-03-15|1|375", "京A1002|2024-03-15|1|375"}));
    // Settled already: refused.
    outcome = money::settleOnAccount(*session, d);
    EXPECT_EQ(outcome.refusal,
              QStringLiteral("合同号为[2024031000001]的租车记录当前状态为[已结算]，不能进行此操作！"));
}

// The same rental counts the same rent in the vehicle ranking whichever way it ends: what it received in
// the end, on the day its vehicles came back.
TEST_P(SettlementTest, EveryWayOfEndingCountsTheRentReceived) {
    const struct {
        const char* way;
        const char* paidBefore;  // an installment before the return ("": none)
        bool onAccount;
        const char* paidOnAccount;  // an installment while on account
        const char* received;       // received at the return, or in the end when settled on account
        const char* ranked;
    } cases[] = {
        {"settled", "", false, "", "800", "800"},
        {"installment, settled", "300", false, "", "500", "800"},
        {"settled with a write-off", "", false, "", "750", "750"},
        {"on account, settled", "", true, "", "800", "800"},
        {"installment, on account, settled", "300", true, "", "800", "800"},
        {"on account, installment, settled", "", true, "200", "800", "800"},
        {"on account, settled with a write-off", "", true, "", "750", "750"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ++n;
        const QString a = QStringLiteral("京B%1").arg(2 * n), b = QStringLiteral("京B%1").arg(2 * n + 1);
        vehicle(a);
        vehicle(b);
        Rental r;
        r.contract = QStringLiteral("20240310%1").arg(n, 5, 10, QLatin1Char('0'));
        r.plates = a + "/" + b + "/";
        r.rentTotal = "800";
        rental(r);
        if (*c.paidBefore)
            money::Installments(*session).pay({r.contract, QDate(2024, 3, 12), yuan(c.paidBefore)});
        {
            Tfrmpayment f(*session);
            f.show();
            f.ComboBox1->setEditText(r.contract);
            f.SpeedButton1Click();
            fakes.messages->clear();
            if (c.onAccount) {
                f.BitBtn2Click();
            } else {
                f.receivedEdit->setText(QString::fromUtf8(c.received));
                f.BitBtn1Click();
            }
            ASSERT_EQ(lastMessage(), QStringLiteral("操作完成！"));
        }
        if (c.onAccount) {
            if (*c.paidOnAccount)
                money::Installments(*session).pay({r.contract, QDate(2024, 3, 15), yuan(c.paidOnAccount)});
            Tfrmgj g(*session);
            g.show();
            g.ComboBox1->setEditText(r.contract);
            g.SpeedButton1Click();
            g.receivedEdit->setText(QString::fromUtf8(c.received));
            g.BitBtn1Click();
            ASSERT_EQ(lastMessage(), QStringLiteral("挂帐结算成功!"));
        }
        EXPECT_EQ(moneyOf("select 实收金额 from 车辆出租 where 合同号=" + s(r.contract)), yuan(c.ranked));
        EXPECT_EQ(moneyOf("select sum(租金) from 租赁排名 where 车牌号 in (" + s(a) + "," + s(b) + ")"),
                  yuan(c.ranked));
        EXPECT_EQ(one("select sum(出租次数) from 租赁排名 where 车牌号 in (" + s(a) + "," + s(b) + ")"),
                  QStringLiteral("2"));
    }
}

// A return on account gives the deposit back with the vehicles, as every return does: the voucher, the
// on-account settlement and the account statistics agree on it, and the customer owes the unpaid rent and
// fines, never a negative amount, whether the deposit was above or below the rent.
TEST_P(SettlementTest, AReturnOnAccountGivesTheDepositBackAndOwesTheRent) {
    const struct {
        const char* deposit;
        const char* paid;  // an installment before the return
        const char* owed;
        const char* proposed;
    } cases[] = {
        {"2300", "", "1350.0", "1350"},
        {"500", "", "1350.0", "1350"},
        {"2300", "400", "950.0", "950"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deposit);
        ++n;
        const QString plate = QStringLiteral("京C%1").arg(n);
        vehicle(plate);
        Rental r;
        r.contract = QStringLiteral("20240310%1").arg(n, 5, 10, QLatin1Char('0'));
        r.plates = plate + "/";
        r.rentTotal = "1350";
        r.deposit = QString::fromUtf8(c.deposit);
        rental(r);
        if (*c.paid) money::Installments(*session).pay({r.contract, QDate(2024, 3, 12), yuan(c.paid)});
        const Money before = depositsGivenBack(QDate(2024, 3, 15));

        fakes.clock->set(at(15, 10, 30));
        Tfrmpayment f(*session);
        f.show();
        f.ComboBox1->setEditText(r.contract);
        f.SpeedButton1Click();
        f.BitBtn2Click();
        f.BitBtn3Click();
        EXPECT_EQ(fakes.report->last().fields.value("拖欠租金"), QString::fromUtf8(c.owed));
        // Counted as given back on the day of the return, already while on account.
        EXPECT_EQ(depositsGivenBack(QDate(2024, 3, 15)) - before, yuan(c.deposit));

        fakes.clock->set(at(18, 9));
        Tfrmgj g(*session);
        g.show();
        g.ComboBox1->setEditText(r.contract);
        g.SpeedButton1Click();
        EXPECT_EQ(g.payEdit->text(), QString::fromUtf8(c.proposed));
        g.BitBtn1Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("挂帐结算成功!"));
        EXPECT_EQ(depositsGivenBack(QDate(2024, 3, 15)) - before, yuan(c.deposit));
        EXPECT_TRUE(depositsGivenBack(QDate(2024, 3, 18)).isZero());
        EXPECT_EQ(one("select 续交金额 from 车辆出租 where 合同号=" + s(r.contract)),
                  QString::fromUtf8(c.proposed));
    }
}

KT_BOTH_ENGINES(SettlementTest);

}  // namespace
