// Every statement form the screens write, run through the layer on both engines against one small fixture,
// with the results the original engines give. The statements are written as the program writes them: Jet
// text for the file kind, T-SQL for the server kind, with the dialect pieces spelled out as they come from
// the key and dialect component (today is 2008-05-10 throughout).

#include <QStringList>
#include <algorithm>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/testdb.h"

namespace {

using db::Dataset;

// Every statement fragment, identifier and fixture value goes through here, so the non-ASCII
// table, column and value text stays intact as UTF-8 rather than being read as Latin-1.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The program's dialect for one kind of database.
struct Dialect {
    // True gives the file-kind spelling: double-quoted strings, #-delimited dates, True/False, and
    // iif(isnull(..)). False gives the server spelling. SetUp fills it in before any literal is
    // built.
    bool jet;

    // Quotes a string and doubles only the dialect's own quote character. O'Neil becomes "O'Neil"
    // unchanged on the Jet kind and 'O''Neil' on the server kind; an empty value gives "" or ''.
    QString s(const char* value) const {
        const QChar q = jet ? QLatin1Char('"') : QLatin1Char('\'');
        QString inner = u(value);
        inner.replace(q, QString(q) + q);
        return q + inner + q;
    }
    // Dates are delimited but not normalised, so forms such as 2009/5/15 or 2008-5-3 reach the
    // engine exactly as written, and the write cases depend on that.
    QString d(const char* value) const {
        const QChar q = jet ? QLatin1Char('#') : QLatin1Char('\'');
        return q + u(value) + q;
    }
    // The boolean literals. They are written into the 分期结算 and 已处理 columns and read back as
    // True/False.
    QString t() const { return jet ? u("True") : u("1"); }
    QString f() const { return jet ? u("False") : u("0"); }
    // A sum that reads 0 instead of null when no row matches. On the Jet kind, nullSum("x") gives
    // iif(isnull(sum(x)),0,sum(x)); on the server kind it gives isnull(sum(x),0).
    QString nullSum(const char* x) const {
        return jet ? u("iif(isnull(sum(") + u(x) + u(")),0,sum(") + u(x) + u("))")
                   : u("isnull(sum(") + u(x) + u("),0)");
    }
    // The same wrapper around count. InstallmentSumsOfNone expects it to read 0 for a contract
    // with no installments.
    QString nullCount(const char* x) const {
        return jet ? u("iif(isnull(count(") + u(x) + u(")),0,count(") + u(x) + u("))")
                   : u("isnull(count(") + u(x) + u("),0)");
    }
    // A per-row default of 0. VehicleCosts uses it on columns of left-joined derived tables, which
    // are null for a plate with no matching row.
    QString nullNumber(const char* x) const {
        return jet ? u("iif(isnull(") + u(x) + u("),0,") + u(x) + u(")") : u("isnull(") + u(x) + u(",0)");
    }
    // A null date reads as 2008-05-10, the test's today. A rental that has not been returned
    // therefore falls inside a range that ends on that day.
    QString dateOrToday(const char* x) const {
        return jet ? u("iif(isnull(") + u(x) + u("),#2008-05-10#,") + u(x) + u(")")
                   : u("isnull(") + u(x) + u(",'2008-05-10')");
    }
    // Drops the time of day by formatting to yyyy-MM-dd: Jet converts that back with CDate, while
    // style 23 leaves the server kind comparing text. A return at 2008-05-10 18:00 then passes the
    // bound <= 2008-05-10.
    QString dateOnly(const char* x) const {
        return jet ? u("CDate(Format(") + dateOrToday(x) + u(",\"yyyy-MM-dd\"))")
                   : u("CONVERT(varchar, ") + dateOrToday(x) + u(",23)");
    }
    // Turns a null into an empty string. NullSafeOfNullMileage checks this on a vehicle inserted
    // without 里程.
    QString nullSafeStr(const char* x) const {
        return jet ? u("iif(isnull(") + u(x) + u("),\"\",") + u(x) + u(")") : u("isnull(") + u(x) + u(",'')");
    }
};

// Contract numbers of the fixture.
#define R1 "2008050100001"
// These are string-literal macros, so expected results such as R1 "\n" R6 join up by plain literal
// concatenation.
#define R2 "2008050100002"
#define R3 "2008050200003"
#define R4 "2008050300004"
#define R5 "2008050400005"
#define R6 "2008050500006"

// One read statement, built for the current dialect, plus what it must return. Every case reads
// the same fixture and none of them writes.
struct ReadCase {
    const char* name;
    // This is a plain function pointer; the capture-less lambdas in kReads convert to it.
    QString (*sql)(const Dialect&);
    const char* columns;   // "a|b" to read those columns; empty for all columns of the result
    const char* expected;  // rows separated by "\n", values by "|"; nullptr for no row
    bool ordered;          // false: rows compared as a set (the statement has no order)
    // A case that sets this (the Top 1 probes) checks only the row count, and its columns and
    // expected values are ignored.
    int count = -1;        // >= 0: only the number of rows is checked
};

const ReadCase kReads[] = {
    // Lease expiry (1.4): a rental due at 00:00 of the day is listed, one due later that day is not; the row
    // written through a cursor field compares the same as the one written by SQL.
    {"DueAtMidnightIsListed",
     [](const Dialect& x) {
         // R1 is due 2008-05-17 with no time and R6 is due at 00:00 through the cursor, so both
         // are <= the bound. R2 is due at 10:00 that day and misses it. R3 is excluded by its
         // state.
         return u("select * from [车辆出租] where [还车时间]<=") + x.d("2008-05-17") + u(" and [状态]=") +
                x.s("未结算");
     },
     "合同号", R1 "\n" R6, false},
    {"InspectionDue",
     [](const Dialect& x) { return u("select * from 车辆档案 where 下次验车<=") + x.d("2008-05-17"); },
     "车牌号", "京A11111\n京a33333", false},
    {"OperatorsOrdered", [](const Dialect&) { return u("select * from [管理员] order by [名称]"); }, "名称",
     "超级管理员", true},
    {"CommaJoinWithInsurance",
     [](const Dialect&) {
         // The comma join is a product of the two tables filtered by WHERE. Only plate 京A11111 has
         // an insurance row.
         return u(
             "select * from [车辆档案],[车辆保险] where [车辆档案].[车牌号]=[车辆保险].[上保车辆] and "
             "[车辆保险].[ID]=1");
     },
     "车牌号|保险类型|投保金额", "京A11111|交强险|950", true},
    {"DistinctValues",
     [](const Dialect& x) { return u("select distinct 车型 from 车辆档案 where 车型<>") + x.s(""); }, "",
     "客车\n轿车", false},
    {"TopOneProbe",
     [](const Dialect&) {
         // R3 has two installments, so the join yields two rows; Top 1 must cut that to exactly
         // one.
         return u("select Top 1 * from 车辆出租,分期结算 where 车辆出租.合同号=分期结算.关联合同");
     },
     "", nullptr, true, 1},
    {"TopOneFieldList",
     [](const Dialect&) { return u("select Top 1 合同号,结算金额 from 车辆出租,分期结算"); }, "", nullptr,
     true, 1},
    // LIKE ignores the letter case, as the original engines do.
    {"LikeIgnoresCase",
     [](const Dialect& x) { return u("select * from [车辆档案] where [车牌号] like ") + x.s("%A3%"); },
     "车牌号", "京a33333", true},
    {"PickerFilterWithoutBlanks",
     [](const Dialect& x) {
         // There is no blank after "like" before the second pattern, and none between the closing
         // quote and "order by". Both 红色 and 深红 contain 红, so two plates match.
         return u("select * from [车辆档案] where [车型] like ") + x.s("%轿%") + u(" and [颜色]like ") +
                x.s("%红%") + u("order by [车牌号]");
     },
     "车牌号", "京A11111\n京a33333", true},
    {"LikeWithoutBlank",
     [](const Dialect& x) { return u("select * from 车辆预租 where 车牌号 like") + x.s("%京A%"); }, "合同号",
     "2008051000001", true},
    {"NotSettledWithoutBlankBeforeOrder",
     [](const Dialect& x) {
         // R4 and R5 are 已结算, which leaves R1, R2, R3 and R6. The missing blank before "order"
         // must still parse.
         return u("select * from [车辆出租] where [状态]<>") + x.s("已结算") + u("order by [合同号]");
     },
     "合同号", R1 "\n" R2 "\n" R3 "\n" R6, true},
    {"SerialPrefix",
     [](const Dialect& x) {
         // Only R1 and R2 were issued on 2008-05-01, so only they share the 20080501 prefix.
         return u("select [合同号] from [车辆出租] where [合同号] like ") + x.s("20080501%") +
                u(" order by [合同号]");
     },
     "", R1 "\n" R2, true},
    {"ApostropheInJetString",
     [](const Dialect& x) { return u("select 客户编号 from 客户档案 where 姓名=") + x.s("O'Neil"); }, "",
     "00009", true},
    // A double-quoted Jet string is a value, never the column of that name.
    {"QuotedTextIsNotAColumn",
     [](const Dialect& x) { return u("select 车牌号 from 车辆档案 where 状态=") + x.s("状态"); }, "", nullptr,
     true},
    {"DoubleBlanksAndDateOrder",
     [](const Dialect&) { return u("select *  from  额外收支 order by 日期 desc"); }, "涉及车辆|日期",
     "京A11111|2008-05-06\n京B22222|2008-05-05", true},
    {"BooleanReadsAsBoolean",
     [](const Dialect& x) { return u("select 分期结算 from 车辆出租 where 合同号=") + x.s(R3); }, "", "True",
     true},

    // Installments (6.2).
    {"InstallmentJoin",
     [](const Dialect&) {
         // Only R3 has installments. Descending settlement date puts the 300 paid on 05-08 before
         // the 200 paid on 05-02.
         return u(
             "select 分期结算.id as idkey,合同号,登记日期,客户类型,客户编号,车牌号,结算日期,结算金额 from "
             "车辆出租,分期结算 where 车辆出租.合同号=分期结算.关联合同 order by 结算日期 desc");
     },
     "合同号|结算日期|结算金额", R3 "|2008-05-08|300\n" R3 "|2008-05-02|200", true},
    {"InstallmentSums",
     [](const Dialect& x) {
         // R3 has installments of 200 and 300, so the sum is 500 over 2 rows.
         return u("select ") + x.nullSum("结算金额") + u(" as tt,") + x.nullCount("id") +
                u(" as payamount from 分期结算 where 关联合同=") + x.s(R3);
     },
     "tt|payamount", "500|2", true},
    {"InstallmentSumsOfNone",
     [](const Dialect& x) {
         // R1 has no installment, so sum() is null and reads 0 through the wrapper; the count is
         // already 0.
         return u("select ") + x.nullSum("结算金额") + u(" as tt,") + x.nullCount("id") +
                u(" as payamount from 分期结算 where 关联合同=") + x.s(R1);
     },
     "tt|payamount", "0|0", true},

    // Rent-out (5.3): a null mileage reads as "".
    {"NullSafeOfNullMileage",
     [](const Dialect& x) {
         // 京B22222 was inserted without 里程, so the column is null and the wrapper gives one row
         // holding "".
         return u("select ") + x.nullSafeStr("里程") + u(" from 车辆档案 where 车牌号=") + x.s("京B22222");
     },
     "", "", true},
    {"NullSafeOfMileage",
     [](const Dialect& x) {
         // 12000 was inserted as a number and reads back without decimals.
         return u("select ") + x.nullSafeStr("里程") + u(" from 车辆档案 where 车牌号=") + x.s("京A11111");
     },
     "", "12000", true},

    // Account statistics (7.2): DateOnly bounds take the whole last day and a missing return as today.
    {"RentBounded",
     [](const Dialect& x) {
         // Only rentals without installments count. R1 has no return date, which reads as 05-10
         // and adds 300; R4 returned at 05-10 18:00 adds 1000.5; R5 returned on 04-30 and is
         // outside. R2 and R6 have no amount. The total is 1300.5.
         return u("select ") + x.nullSum("实收金额") + u(" as tp from [车辆出租] where ") +
                x.dateOnly("实际还车时间") + u(">=") + x.d("2008-05-01") + u(" and ") +
                x.dateOnly("实际还车时间") + u("<=") + x.d("2008-05-10") + u(" and 分期结算=") + x.f();
     },
     "tp", "1300.5", true},
    {"DepositsProcessed",
     [](const Dialect& x) {
         // Only R4's 500 is marked processed; R3's 300 is not. Note the double blank before 已处理.
         return u("select ") + x.nullSum("交纳金额") +
                u(" as [交纳总额] from 违章押金 where 交纳金额>0 and  已处理=") + x.t();
     },
     "交纳总额", "500", true},
    {"DepositsOpen",
     [](const Dialect& x) {
         // R3's deposit is the only one left unprocessed.
         return u("select 合同编号 from 违章押金 where 已处理=") + x.f() + u(" order by 合同编号 desc");
     },
     "", R3, true},
    {"ReservedDeposits",
     [](const Dialect& x) { return u("select ") + x.nullSum("押金") + u(" as [预租押金] from [车辆预租]"); },
     "预租押金", "500", true},

    // Vehicle costs (7.3): derived tables in nested left joins, HAVING on a null-safe sum, between.
    {"VehicleCosts",
     [](const Dialect& x) {
         // In range, A11111 fuels 100 + 50.5 = 150.5; its 999 on 05-11 and B22222's 80 on 04-30
         // fall outside. Only expenses count, so B22222 gets 60 and A11111's 500 income is
         // dropped. Sorting on column 2 then 3, descending, puts B22222 (0, 60) before 京a33333 (0,
         // 0).
         return u("select 车辆档案.车牌号,") + x.nullNumber("T.加油费用") + u(" as 加油费用,") +
                x.nullNumber("T1.额外支出") + u(" as 额外支出 from (( 车辆档案 left join (select 车牌号,") +
                x.nullSum("总费用") + u(" as 加油费用 from 加油登记 where 加油日期 between ") +
                x.d("2008-05-01") + u(" and ") + x.d("2008-05-10") + u(" group by 车牌号 having ") +
                x.nullSum("总费用") + u(">0) T on 车辆档案.车牌号=T.车牌号) left join (select 涉及车辆,") +
                x.nullSum("金额") + u(" as 额外支出 from 额外收支 where 收支类型=") + x.s("支出") +
                u(" group by 涉及车辆) T1 on 车辆档案.车牌号=T1.涉及车辆 ) order by 2 desc,3 desc");
     },
     "", "京A11111|150.5|0\n京B22222|0|60\n京a33333|0|0", true},

    // Rankings (7.4).
    {"VehicleRanking",
     [](const Dialect& x) {
         // In range, A11111 has 100 (the cursor row on 05-03) plus 50, giving 150. 京a33333 has
         // 120. B22222 keeps only its zero row, because 999 on 05-11 is outside.
         return u("select 车牌号,") + x.nullSum("租金") + u(" as tt from [租赁排名] where ") +
                x.dateOnly("记录日期") + u(">=") + x.d("2008-05-01") + u(" and ") + x.dateOnly("记录日期") +
                u("<=") + x.d("2008-05-10") + u(" group by [车牌号] order by 2 desc");
     },
     "", "京A11111|150\n京a33333|120\n京B22222|0", true},
    {"MemberRanking",
     [](const Dialect& x) {
         // Customer 00001 has R1 (300) and R3 (500), giving 2 rentals and 800. Customer 00002 has
         // R4, giving 1000.5. Customer 00009 is not in 会员档案, so the inner join drops it.
         return u("select 会员编号,姓名,") + x.nullCount("合同号") + u(" as 租赁次数,") +
                x.nullSum("实收金额") +
                u(" as 消费金额总计 from 会员档案,车辆出租 where 车辆出租.客户编号=会员档案.会员编号 group "
                  "by "
                  "会员编号,姓名 order by 3 desc");
     },
     "", "00001|张三|2|800\n00002|李四|1|1000.5", true},
    {"SameNameTableAndColumn", [](const Dialect&) { return u("select 违章 from 违章 order by 违章"); }, "",
     "超速\n闯红灯", false},
};

// One write case: the statement, the affected-row count execute must return, and a check query
// whose whole result, joined by "\n" and "|", must equal the expected text.
struct WriteCase {
    const char* name;
    QString (*statement)(const Dialect&);
    // This is compared with the return value of conn().execute.
    qint64 changed;
    QString (*check)(const Dialect&);
    const char* expected;
};

// Each case runs inside a transaction that is rolled back afterwards, so every case starts from
// the fixture rather than from the writes before it.
const WriteCase kWrites[] = {
    {"CounterPlusOne",
     [](const Dialect& x) {
         return u("update [车辆档案] set [违规次数]=[违规次数]+1 where [车牌号]=") + x.s("京A11111");
     },
     1, [](const Dialect& x) { return u("select 违规次数 from 车辆档案 where 车牌号=") + x.s("京A11111"); },
     "1"},
    {"InstallmentAdded",
     [](const Dialect& x) {
         // R1 received 300, so adding 250.5 gives 550.5. The boolean written with t() reads back
         // as True.
         return u("update 车辆出租 set 实收金额=实收金额+250.5,分期结算=") + x.t() + u(",状态=") +
                x.s("部分结算") + u(" where 合同号=") + x.s(R1);
     },
     1,
     [](const Dialect& x) {
         return u("select 实收金额,分期结算,状态 from 车辆出租 where 合同号=") + x.s(R1);
     },
     "550.5|True|部分结算"},
    {"InstallmentRemoved",
     [](const Dialect& x) {
         // R3's 500 minus 100.0 must read back as 400, not 400.0.
         return u("update 车辆出租 set 实收金额=实收金额-100.0 where 合同号=") + x.s(R3);
     },
     1, [](const Dialect& x) { return u("select 实收金额 from 车辆出租 where 合同号=") + x.s(R3); }, "400"},
    // The ranking row was appended through a cursor with the day as text; the day literal finds it.
    {"RankingTakenBack",
     [](const Dialect& x) {
         // The fixture's cursor row for 05-03 holds 2 and 10, so the update gives 1 and 7. The
         // check then finds that row with the unpadded literal 2008-5-3.
         return u("update 租赁排名 set 出租次数=出租次数-1,时长=时长-3 where 车牌号=") + x.s("京A11111") +
                u(" and 记录日期=") + x.d("2008-05-03");
     },
     1,
     [](const Dialect& x) {
         return u("select 出租次数,时长 from 租赁排名 where 记录日期=") + x.d("2008-5-3");
     },
     "1|7"},
    {"MileageFromText",
     [](const Dialect& x) {
         // The quoted '12345' is stored in 里程 and reads back as 12345.
         return u("update 车辆档案 set 里程=") + x.s("12345") + u(" where 车牌号=") + x.s("京A11111");
     },
     1, [](const Dialect& x) { return u("select 里程 from 车辆档案 where 车牌号=") + x.s("京A11111"); },
     "12345"},
    {"InspectionRenewed",
     [](const Dialect& x) {
         // The second date is written as 2009/5/15 and must read back as 2009-05-15. Only this
         // vehicle then has an inspection after 2008-12-31.
         return u("update 车辆档案 set 上次验车=") + x.d("2008-05-15") + u(",下次验车=") + x.d("2009/5/15") +
                u(" where 车牌号=") + x.s("京A11111");
     },
     1,
     [](const Dialect& x) {
         return u("select 车牌号,上次验车,下次验车 from 车辆档案 where 下次验车>") + x.d("2008-12-31");
     },
     "京A11111|2008-05-15|2009-05-15"},
    {"DepositProcessed",
     [](const Dialect& x) {
         // R3 holds the only unprocessed deposit. After the update, all three columns read back
         // changed.
         return u("update 违章押金 set 处理日期=") + x.d("2008-05-10") + u(",扣除金额=50,扣除原因=") +
                x.s("超速") + u(",已处理=") + x.t() + u(" where 合同编号=") + x.s(R3);
     },
     1,
     [](const Dialect& x) {
         return u("select 处理日期,扣除金额,已处理 from 违章押金 where 合同编号=") + x.s(R3);
     },
     "2008-05-10|50|True"},
    {"DepositInserted",
     [](const Dialect& x) {
         // The fixture has no deposit for R1, so the check returns just the inserted row.
         return u("insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (") +
                x.s(R1) + u(",") + x.d("2008-05-10") + u(",800,0,") + x.f() + u(",") + x.s("王五") + u(")");
     },
     1,
     [](const Dialect& x) {
         return u("select 交纳日期,交纳金额,已处理,经办人 from 违章押金 where 合同编号=") + x.s(R1);
     },
     "2008-05-10|800|False|王五"},
    {"ReservationDeleted",
     [](const Dialect& x) { return u("delete  from [车辆预租] where [合同号]=") + x.s("2008051000001"); }, 1,
     [](const Dialect&) { return u("select * from 车辆预租"); }, ""},
    {"EmptyRankingsDeleted",
     [](const Dialect&) { return u("delete from 租赁排名 where 出租次数<1 or 时长<1"); }, 1,
     [](const Dialect&) { return u("select count(*) from 租赁排名"); }, "4"},
    {"AllRowsDeleted", [](const Dialect&) { return u("delete from 违章"); }, 2,
     [](const Dialect&) { return u("select * from 违章"); }, ""},
};

// Runs once per engine. SetUp chooses the dialect and loads one fixture, and every test here reads
// or writes against it.
class CatalogueTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // This must come before loadFixture, because every literal in the fixture is spelled
        // through x_.
        x_.jet = isSqlite();
        loadFixture();
    }

    // The affected-row count is dropped here. A DbError thrown during loadFixture propagates out
    // of SetUp.
    void run(const QString& sql) { conn().execute(sql); }

    // The vehicles, rentals, installments, deposits, fuel, ranking and reservation rows behind
    // every expected result above. Two of the rows go through a Dataset cursor, as the screens
    // write them.
    void loadFixture() {
        const Dialect& x = x_;
        run(u("insert into 车辆档案 (车牌号,车型,颜色,里程,下次验车,日租价格,状态) values (") +
            x.s("京A11111") + "," + x.s("轿车") + "," + x.s("红色") + ",12000," + x.d("2008-05-15") +
            ",200," + x.s("待租") + ")");
        // This insert leaves out 里程, so the column stays null.
        run(u("insert into 车辆档案 (车牌号,车型,颜色,下次验车,日租价格,状态) values (") + x.s("京B22222") +
            "," + x.s("客车") + "," + x.s("白色") + "," + x.d("2008-06-30") + ",300," + x.s("租出") + ")");
        run(u("insert into 车辆档案 (车牌号,车型,颜色,里程,下次验车,日租价格,状态) values (") +
            x.s("京a33333") + "," + x.s("轿车") + "," + x.s("深红") + ",500," + x.d("2008-05-17") + ",150," +
            x.s("租出") + ")");
        // CommaJoinWithInsurance selects [ID]=1 and expects this row.
        run(u("insert into 车辆保险 (上保车辆,保单号,保险类型,投保金额) values (") + x.s("京A11111") + "," +
            x.s("P-1") + "," + x.s("交强险") + ",950)");

        // Five rentals are written as SQL literals. A nullptr for the returned time or the
        // received amount leaves that column null; R2 has neither.
        rental(R1, "00001", "京A11111/", "2008-05-17", nullptr, "300", false, "未结算");
        rental(R2, "00009", "京B22222/", "2008-05-17 10:00", nullptr, nullptr, false, "未结算");
        rental(R3, "00001", "京a33333/", "2008-05-16 08:00", "2008-05-02 15:30", "500", true, "部分结算");
        rental(R4, "00002", "京A11111/", "2008-05-10", "2008-05-10 18:00", "1000.5", false, "已结算");
        rental(R5, "00009", "京B22222/", "2008-04-30", "2008-04-30 23:59", "200", false, "已结算");
        // Written through a cursor, as the rent-out screen does.
        Dataset rentals(&conn());
        // R6 is written through a cursor with only four fields set. Its due time is a QDateTime at
        // 00:00, which DueAtMidnightIsListed compares against a date literal.
        rentals.open(u("select * from [车辆出租]"));
        rentals.append();
        rentals.fieldByName(u("合同号")).setString(u(R6));
        rentals.fieldByName(u("客户编号")).setString(u("00009"));
        rentals.fieldByName(u("还车时间")).setDateTime(QDateTime(QDate(2008, 5, 17), QTime(0, 0)));
        rentals.fieldByName(u("状态")).setString(u("未结算"));
        rentals.post();

        run(u("insert into 会员档案 (会员编号,姓名) values (") + x.s("00001") + "," + x.s("张三") + ")");
        run(u("insert into 会员档案 (会员编号,姓名) values (") + x.s("00002") + "," + x.s("李四") + ")");
        run(u("insert into 客户档案 (客户编号,姓名) values (") + x.s("00009") + "," + x.s("O'Neil") + ")");

        // R3's two installments, 200 and 300.
        run(u("insert into 分期结算 (关联合同,结算日期,结算金额) values (") + x.s(R3) + "," +
            x.d("2008-05-02") + ",200)");
        run(u("insert into 分期结算 (关联合同,结算日期,结算金额) values (") + x.s(R3) + "," +
            x.d("2008-05-08") + ",300)");
        run(u("insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (") + x.s(R4) +
            "," + x.d("2008-05-10") + ",500,0," + x.t() + "," + x.s("王五") + ")");
        run(u("insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (") + x.s(R3) +
            "," + x.d("2008-05-02") + ",300,0," + x.f() + "," + x.s("王五") + ")");
        run(u("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (") + x.d("2008-05-05") +
            "," + x.s("支出") + ",60," + x.s("王五") + "," + x.s("") + "," + x.s("京B22222") + ")");
        run(u("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (") + x.d("2008-05-06") +
            "," + x.s("收入") + ",500," + x.s("王五") + "," + x.s("") + "," + x.s("京A11111") + ")");
        // The 05-11 and 04-30 rows lie just outside the 05-01..05-10 range, so they test that
        // BETWEEN includes both ends and no more.
        const char* fuel[][3] = {{"京A11111", "2008-05-01", "100"},
                                 {"京A11111", "2008-05-10", "50.5"},
                                 {"京A11111", "2008-05-11", "999"},
                                 {"京B22222", "2008-04-30", "80"}};
        for (const auto& f : fuel)
            run(u("insert into 加油登记 (车牌号,加油日期,总费用) values (") + x.s(f[0]) + "," + x.d(f[1]) +
                "," + u(f[2]) + ")");
        // The return screen appends a ranking row through a cursor with the day as text.
        Dataset ranking(&conn());
        // The filter matches nothing yet. The cursor only serves to append a row whose day is set
        // as text through setString.
        ranking.open(u("select * from [租赁排名] where [记录日期]=") + x.d("2008-05-03") +
                     u(" and [车牌号]=") + x.s("京A11111"));
        ranking.append();
        ranking.fieldByName(u("车牌号")).setString(u("京A11111"));
        ranking.fieldByName(u("记录日期")).setString(u("2008-05-03"));
        ranking.fieldByName(u("出租次数")).setInteger(2);
        ranking.fieldByName(u("时长")).setInteger(10);
        ranking.fieldByName(u("租金")).setString(u("100"));
        ranking.post();
        // B22222's 0/0 row on 05-02 is the one EmptyRankingsDeleted removes, leaving 4 of the 5
        // ranking rows. The 999 on 05-11 is outside the ranking range.
        const char* ranks[][5] = {{"京A11111", "2008-05-10", "1", "5", "50"},
                                  {"京B22222", "2008-05-11", "1", "3", "999"},
                                  {"京a33333", "2008-05-01", "1", "2", "120"},
                                  {"京B22222", "2008-05-02", "0", "0", "0"}};
        for (const auto& r : ranks)
            run(u("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (") + x.s(r[0]) + "," +
                x.d(r[1]) + "," + u(r[2]) + "," + u(r[3]) + "," + u(r[4]) + ")");
        // The single reservation carries the 500 deposit that ReservedDeposits sums;
        // ReservationDeleted removes it.
        run(u("insert into 车辆预租 (合同号,客户编号,车牌号,押金) values (") + x.s("2008051000001") + "," +
            x.s("00001") + "," + x.s("京A11111/") + ",500)");
        // Two rows here, so AllRowsDeleted expects a count of 2. The table and its column share
        // one name.
        run(u("insert into 违章 (违章) values (") + x.s("超速") + ")");
        run(u("insert into 违章 (违章) values (") + x.s("闯红灯") + ")");
    }

    // Adds the optional columns only when their pointer is non-null, so an omitted return or
    // amount stays null rather than being written as an empty value.
    void rental(const char* number, const char* customer, const char* plates, const char* due,
                const char* returned, const char* received, bool installments, const char* state) {
        const Dialect& x = x_;
        QString columns = u("合同号,客户编号,车牌号,还车时间,分期结算,状态");
        QString values = x.s(number) + "," + x.s(customer) + "," + x.s(plates) + "," + x.d(due) + "," +
                         (installments ? x.t() : x.f()) + "," + x.s(state);
        if (returned) {
            columns += u(",实际还车时间");
            values += "," + x.d(returned);
        }
        if (received) {
            columns += u(",实收金额");
            values += "," + u(received);
        }
        run(u("insert into 车辆出租 (") + columns + u(") values (") + values + u(")"));
    }

    // The rows of a statement as "v1|v2|..." (values as the operator reads them).
    QStringList rows(const QString& sql, const char* columns, int* count = nullptr) {
        // Every read goes through the same Dataset the screens use, so the values come back as its
        // text formatting gives them.
        Dataset ds(&conn());
        ds.open(sql);
        if (count) *count = ds.recordCount();
        QList<int> picked;
        const QString names = u(columns);
        // An empty column list takes every field, in result order.
        if (names.isEmpty()) {
            for (int c = 0; c < ds.fieldCount(); ++c) picked << c;
        } else {
            for (const QString& name : names.split(QLatin1Char('|'))) {
                // A name the result lacks gives a negative index. The check fails and returns no
                // rows, which keeps text() from being called with -1.
                picked << ds.fieldIndex(name);
                EXPECT_GE(picked.back(), 0) << "no column " << name.toStdString();
                if (picked.back() < 0) return {};
            }
        }
        QStringList result;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList values;
            // Values are joined by "|". A null read this way appears as empty text, so "A||B"
            // shows an empty middle column.
            for (int c : picked) values << ds.text(r, c);
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }

    static QStringList expectedRows(const char* expected) {
        // A nullptr means no row. An empty string splits into one empty row, which is how
        // NullSafeOfNullMileage differs from QuotedTextIsNotAColumn.
        return expected ? u(expected).split(QLatin1Char('\n')) : QStringList();
    }

    // The Jet spelling applies until SetUp reads the engine.
    Dialect x_{true};
};

// Runs every read case in turn. SCOPED_TRACE puts the case name on each failure, and a DbError
// fails only that case and moves on to the next.
TEST_P(CatalogueTest, ReadsGiveWhatTheOriginalEnginesGive) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        const QString sql = c.sql(x_);
        try {
            int count = 0;
            QStringList got = rows(sql, c.columns, &count);
            // A count case stops after the row count; its content is never compared.
            if (c.count >= 0) {
                EXPECT_EQ(count, c.count) << sql.toStdString();
                continue;
            }
            QStringList want = expectedRows(c.expected);
            // Statements without ORDER BY are compared as sets, by sorting both lists.
            if (!c.ordered) {
                got.sort();
                want.sort();
            }
            // The size is checked on its own because no rows and one empty row both join to "".
            EXPECT_EQ(got.size(), want.size()) << sql.toStdString();
            EXPECT_EQ(got.join(u("\n")).toStdString(), want.join(u("\n")).toStdString()) << sql.toStdString();
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.fullText().toStdString();
        }
    }
}

// Each write is checked first by its affected-row count, then by re-reading through rows(), inside
// its own transaction.
TEST_P(CatalogueTest, WritesChangeWhatTheOriginalEnginesChange) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        const QString sql = c.statement(x_);
        // The rollback below runs even after a DbError is caught, so a failing case still leaves
        // the fixture untouched for the next one.
        conn().beginTransaction();
        try {
            EXPECT_EQ(conn().execute(sql), c.changed) << sql.toStdString();
            // The expected text is compared whole: "" covers an emptied table, and "4" is the
            // single value of a count(*).
            EXPECT_EQ(rows(c.check(x_), "").join(u("\n")).toStdString(), std::string(c.expected));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.fullText().toStdString();
        }
        conn().rollback();
    }
}

// A negative amount after a minus sign would make "--", a comment that cuts off the WHERE clause and
// updates every rental: the statement is refused and nothing changes.
TEST_P(CatalogueTest, MinusBeforeANegativeAmountChangesNothing) {
    // A snapshot of every contract and its amount, so any change is visible afterwards.
    const QString before = rows(u("select 合同号,实收金额 from 车辆出租 order by 合同号"), "").join(u("\n"));
    // Subtracting -5 gives "--". The layer must throw rather than let the WHERE clause be cut off.
    EXPECT_THROW(conn().execute(u("update 车辆出租 set 实收金额=实收金额--5 where 合同号=") + x_.s(R1)),
                 db::DbError);
    EXPECT_EQ(rows(u("select 合同号,实收金额 from 车辆出租 order by 合同号"), "").join(u("\n")), before);
    // A second statement after ";" must be refused as well.
    EXPECT_THROW(conn().execute(u("update 车辆出租 set 状态=") + x_.s("x") + u("; delete from 车辆出租")),
                 db::DbError);
    // All six fixture rentals, R1 to R6, must still exist.
    EXPECT_EQ(rows(u("select count(*) from 车辆出租"), "").join(u("")), u("6"));
}

KT_BOTH_ENGINES(CatalogueTest);

}  // namespace
