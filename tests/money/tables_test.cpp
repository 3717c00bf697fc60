#include "moneytest.h"

namespace {

class MoneyTablesTest : public MoneyTest {};

// Rows as the screens insert them: the columns they leave out carry the values the statistics and the
// deposit screens rely on, and money keeps four decimal places.
TEST_P(MoneyTablesTest, DefaultsAndExactAmounts) {
    conn().execute("insert into 车辆出租 (合同号,租金总计) values (" + s("2024031000001") + ",100.2525)");
    EXPECT_EQ(rows("select 实收金额,分期结算,租金总计 from 车辆出租"), QStringList{"0|False|100.2525"});
    EXPECT_EQ(rows("select 合同号 from 车辆出租 where 分期结算=" + falseLiteral()),
              QStringList{"2024031000001"});
    conn().execute("insert into 违章押金 (合同编号,交纳日期,交纳金额) values (" + s("2024031000001") + "," +
                   d("2024-03-15") + ",500)");
    EXPECT_EQ(rows("select 扣除金额,已处理,处理日期 from 违章押金"), QStringList{"0|False|"});
    // The ranking day is a pure date: the lookup by day finds a row written as "yyyy-MM-dd" text.
    conn().execute("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (" + s("京A1") + "," +
                   s("2024-03-15") + ",1,2.5,10)");
    EXPECT_EQ(
        rows("select 出租次数 from 租赁排名 where 记录日期=" + d("2024-03-15") + " and 车牌号=" + s("京A1")),
        QStringList{"1"});
    // No installments: a count and a sum of 0, not empty values.
    EXPECT_EQ(
        rows("select " + session->bast().NullCount("id") + " as n," + session->bast().NullSum("结算金额") +
             " as t from 分期结算 where 关联合同=" + s("2024031000001")),
        QStringList{"0|0"});
}

KT_BOTH_ENGINES(MoneyTablesTest);

}  // namespace
