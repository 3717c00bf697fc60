// Numbers the program draws, stored by several workstations at once.

#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <thread>

#include "data/bast.h"
#include "data/numberdraw.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

class NumberDrawTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        bast.SetAdoConnection(&conn());
        bast.SetDBObject(isSqlite() ? pAccess : pMSSQL);
    }
    void addCustomer(db::Connection& c, const QString& number, const QString& name) {
        c.execute("insert into 客户档案 (客户编号,姓名) values (" + s(number) + "," + s(name) + ")");
    }
    // The rows of a query, their columns joined by blanks.
    QStringList column(const QString& sql) {
        db::Dataset ds(&conn());
        ds.open(sql);
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds.fieldCount(); ++c) cells << ds.text(r, c);
            out << cells.join(u' ');
        }
        return out;
    }
    // Appends a customer through a dataset, as the editors do.
    NumberDraw::Write customerRow(db::Dataset& row, const QString& name) {
        row.open("select * from 客户档案 where ID=0");
        row.append();
        row.fieldByName("姓名").setString(name);
        return [&row](const QString& n) {
            row.fieldByName("客户编号").setString(n);
            row.post();
        };
    }

    FakeClock clock;
    FakeMessageService messages;
    TBast bast{&clock, &messages};
};

// The number drawn earlier has been stored by another workstation: the next one is drawn and stored, inside
// a transaction as well as outside one, and the rest of the transaction stays.
TEST_P(NumberDrawTest, ATakenNumberDrawsTheNextOne) {
    db::Connection other;
    other.open(database().connectionString());
    const NumberDraw customers = NumberDraw::nextKey(bast, "客户档案", "客户编号", 5);

    const QString drawn = bast.NextKey("客户档案", "客户编号", 5);
    addCustomer(other, drawn, "别人");
    db::Dataset row(&conn());
    EXPECT_EQ(customers.store(customerRow(row, "张三"), drawn), "00002");

    // Drawn before the transaction, taken before the row is stored.
    addCustomer(other, "00003", "又一个");
    {
        db::Transaction transaction(conn());
        conn().execute("insert into 车辆颜色 (颜色) values (" + s("红") + ")");
        db::Dataset second(&conn());
        EXPECT_EQ(customers.store(customerRow(second, "李四"), "00003"), "00004");
        transaction.commit();
    }
    EXPECT_EQ(column("select 客户编号,姓名 from 客户档案 order by 客户编号"),
              (QStringList{"00001 别人", "00002 张三", "00003 又一个", "00004 李四"}));
    EXPECT_EQ(column("select 颜色 from 车辆颜色"), QStringList{"红"});
    EXPECT_TRUE(messages.empty());

    // Without a number to start with, one is drawn.
    db::Dataset third(&conn());
    EXPECT_EQ(customers.store(customerRow(third, "王五")), "00005");
}

// Failures other than a taken number end the save at once; a draw that cannot get past a taken number
// gives up instead of looping.
TEST_P(NumberDrawTest, OtherFailuresAndAStuckDrawAreThrown) {
    int draws = 0;
    const NumberDraw stuck(conn(), "客户档案", "客户编号", [&] {
        ++draws;
        return QStringLiteral("00001");
    });
    try {
        stuck.store([](const QString&) { throw db::DbError("磁盘已满"); }, "00009");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), "磁盘已满");
    }
    EXPECT_EQ(draws, 0);

    addCustomer(conn(), "00001", "别人");
    db::Dataset row(&conn());
    try {
        stuck.store(customerRow(row, "张三"));
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.violatesUnique("客户编号")) << e.fullText().toStdString();
    }
    EXPECT_EQ(draws, 2);  // the first number, then the same one again: no use going on
    EXPECT_EQ(column("select count(*) from 客户档案"), QStringList{"1"});

    // A unique violation of another column is not a taken number.
    conn().execute("insert into 车辆档案 (车牌号) values (" + s("京A1") + ")");
    draws = 0;
    EXPECT_THROW(stuck.store([&](const QString&) {
        conn().execute("insert into 车辆档案 (车牌号) values (" + s("京A1") + ")");
    }),
                 db::DbError);
    EXPECT_EQ(draws, 1);
}

// Ten workstations rent out at the same moment, each transaction reading the last contract number of the
// day, storing the rental under the next one and marking its vehicle: none fails, and no number is given
// twice.
TEST_P(NumberDrawTest, TenWorkstationsRentingOutAtOnceAllSucceedWithDistinctNumbers) {
    constexpr int kWorkstations = 10;
    constexpr int kRentals = 12;
    for (int w = 0; w < kWorkstations; ++w)
        conn().execute("insert into 车辆档案 (车牌号,状态) values (" + s(QStringLiteral("京A%1").arg(w)) +
                       "," + s("待租") + ")");
    std::vector<QStringList> errors(kWorkstations);
    std::atomic<int> redrawn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkstations; ++w) {
        threads.emplace_back([&, w] {
            FakeClock ownClock;
            FakeMessageService ownMessages;
            TBast ownBast(&ownClock, &ownMessages);
            db::Connection c;
            c.open(database().connectionString());
            ownBast.SetAdoConnection(&c);
            ownBast.SetDBObject(isSqlite() ? pAccess : pMSSQL);
            const QString plate = s(QStringLiteral("京A%1").arg(w));
            const NumberDraw contracts = NumberDraw::nextDateSerial(ownBast, "车辆出租", "合同号", 5);
            for (int i = 0; i < kRentals; ++i) {
                try {
                    db::Transaction rentOut(c);
                    const QString first = ownBast.NextDateSerial("车辆出租", "合同号", 5);
                    const QString stored = contracts.store(
                        [&](const QString& number) {
                            c.execute("insert into 车辆出租 (合同号,车牌号,状态) values (" + s(number) + "," +
                                      plate + "," + s("未结算") + ")");
                        },
                        first);
                    if (stored != first) ++redrawn;
                    c.execute("update 车辆档案 set 状态=" + s(i % 2 ? "待租" : "租出") +
                              " where 车牌号=" + plate);
                    rentOut.commit();
                } catch (const db::DbError& e) {
                    errors[w] << e.fullText();
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < kWorkstations; ++w)
        EXPECT_TRUE(errors[w].isEmpty()) << errors[w].join('\n').toStdString();
    const QStringList numbers = column("select 合同号 from 车辆出租");
    EXPECT_EQ(numbers.size(), kWorkstations * kRentals);
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_EQ(column("select count(*) from 车辆档案 where 状态=" + s("待租")), QStringList{"10"});
    // SQLite lets one writer at a time draw; the server lets them race, and the losers draw again.
    if (isSqlite()) {
        EXPECT_EQ(redrawn.load(), 0);
    }
}

KT_BOTH_ENGINES(NumberDrawTest);

}  // namespace
