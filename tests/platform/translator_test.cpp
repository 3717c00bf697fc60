// The translation of every statement form the screens write, for both engines: the Jet text of the file kind
// for SQLite, the T-SQL text of the server kind for PostgreSQL.

#include <gtest/gtest.h>

#include <QString>

#include "platform/db/dberror.h"
#include "platform/db/sqltranslator.h"

namespace {

using db::EngineKind;
using db::SqlTranslator;
using db::TranslatedStatement;

// Every case names one of these engines; the same program text can translate differently on each,
// so the engine is part of every case.
constexpr EngineKind kLite = EngineKind::SQLite;
constexpr EngineKind kPg = EngineKind::PostgreSQL;

// The statements here are UTF-8 byte literals; u turns each into a QString so the Chinese names
// reach the translator, and the expected text is compared as the same characters.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// One row of the translation catalogue: name becomes the gtest parameter name through caseName, so
// it must be unique and made of letters and digits; program is the statement as a screen writes it
// for engine, and expected is the exact text that engine must receive.
struct TranslationCase {
    const char* name;
    EngineKind engine;
    const char* program;
    const char* expected;
};

// The long statements of the statistics screens, as TBast's pieces assemble them for the day 2008-05-10.
#define RENT_BOUNDED_JET                                                                                               \
    "select iif(isnull(sum(实收金额)),0,sum(实收金额)) as tp from [车辆出租] where "                       \
    "CDate(Format(iif(isnull(实际还车时间),#2008-05-10#,实际还车时间),\"yyyy-MM-dd\"))>=#2008-05-01# and " \
    "CDate(Format(iif(isnull(实际还车时间),#2008-05-10#,实际还车时间),\"yyyy-MM-dd\"))<=#2008-05-10# and " \
    "分期结算=False"
// The SQLite form of the Jet statement: isnull(x) inside iif becomes (x IS NULL),
// CDate(Format(x,"yyyy-MM-dd")) becomes datetime(date(x)), each #date# becomes 'yyyy-MM-dd
// 00:00:00' text, the brackets go and False becomes 0.
#define RENT_BOUNDED_LITE                                                                                                \
    "select iif((sum(实收金额) IS NULL),0,sum(实收金额)) as tp from 车辆出租 where "                         \
    "datetime(date(iif((实际还车时间 IS NULL),'2008-05-10 00:00:00',实际还车时间)))>='2008-05-01 00:00:00' " \
    "and "                                                                                                               \
    "datetime(date(iif((实际还车时间 IS NULL),'2008-05-10 00:00:00',实际还车时间)))<='2008-05-10 00:00:00' " \
    "and 分期结算=0"
// The same bounded sum in the server dialect: two-argument isnull is T-SQL's null replacement, and
// CONVERT(varchar, x, 23) gives a date's yyyy-mm-dd text, so the bounds compare as text.
#define RENT_BOUNDED_TSQL                                                                  \
    "select isnull(sum(实收金额),0) as tp from [车辆出租] where CONVERT(varchar, " \
    "isnull(实际还车时间,'2008-05-10'),23)>='2008-05-01' and CONVERT(varchar, "      \
    "isnull(实际还车时间,'2008-05-10'),23)"                                          \
    "<='2008-05-10' and 分期结算=0"
// On PostgreSQL isnull becomes coalesce and the style-23 CONVERT becomes CAST(... AS date), so the
// bounds compare as dates; the literals stay as written and the brackets go.
#define RENT_BOUNDED_PG                                                                                                  \
    "select coalesce(sum(实收金额),0) as tp from 车辆出租 where CAST(coalesce(实际还车时间,'2008-05-10') " \
    "AS date)>="                                                                                                         \
    "'2008-05-01' and CAST(coalesce(实际还车时间,'2008-05-10') AS date)<='2008-05-10' and 分期结算=0"

// Vehicle costs: derived tables in nested left joins, sums in HAVING, bounds with between.
#define COSTS_JET                                                                                                                      \
    "select 车辆档案.车牌号,iif(isnull(T.加油费用),0,T.加油费用) as "                                                   \
    "加油费用,iif(isnull(T1.额外支出),0,T1.额外支出) "                                                                     \
    "as 额外支出 from (( 车辆档案 left join (select 车牌号,iif(isnull(sum(总费用)),0,sum(总费用)) as "                \
    "加油费用 from "                                                                                                               \
    "加油登记 where 加油日期 between #2008-5-1# and #2008/5/10# group by 车牌号 having "                                    \
    "iif(isnull(sum(总费用)),0,sum(总费用))>0) T on 车辆档案.车牌号=T.车牌号) left join (select 涉及车辆,"         \
    "iif(isnull(sum(金额)),0,sum(金额)) as 额外支出 from 额外收支 where 收支类型=\"支出\" group by "                 \
    "涉及车辆) T1 on "                                                                                                             \
    "车辆档案.车牌号=T1.涉及车辆 ) where (T.加油费用>0 or T1.额外支出>0) and 车辆档案.车牌号=\"京A12345\" " \
    "group by "                                                                                                                        \
    "车辆档案.车牌号,T.加油费用,T1.额外支出 order by 2 desc,3 desc"
// Both Jet date forms, #2008-5-1# and #2008/5/10#, come out in the one stored form 'yyyy-MM-dd
// 00:00:00', and the double-quoted strings 支出 and 京A12345 become single-quoted.
#define COSTS_LITE                                                                                                                   \
    "select 车辆档案.车牌号,iif((T.加油费用 IS NULL),0,T.加油费用) as 加油费用,iif((T1.额外支出 IS NULL),0,"  \
    "T1.额外支出) as 额外支出 from (( 车辆档案 left join (select 车牌号,iif((sum(总费用) IS "                      \
    "NULL),0,sum(总费用)) as "                                                                                                    \
    "加油费用 from 加油登记 where 加油日期 between '2008-05-01 00:00:00' and '2008-05-10 00:00:00' group "               \
    "by 车牌号 "                                                                                                                  \
    "having iif((sum(总费用) IS NULL),0,sum(总费用))>0) T on 车辆档案.车牌号=T.车牌号) left join (select "           \
    "涉及车辆,"                                                                                                                  \
    "iif((sum(金额) IS NULL),0,sum(金额)) as 额外支出 from 额外收支 where 收支类型='支出' group by "               \
    "涉及车辆) T1 on "                                                                                                           \
    "车辆档案.车牌号=T1.涉及车辆 ) where (T.加油费用>0 or T1.额外支出>0) and 车辆档案.车牌号='京A12345' " \
    "group by "                                                                                                                      \
    "车辆档案.车牌号,T.加油费用,T1.额外支出 order by 2 desc,3 desc"
// The server-kind costs statement has only the fuel join; its dates stay as the program wrote
// them, since T-SQL strings are already literals the server takes.
#define COSTS_TSQL                                                                                                             \
    "select 车辆档案.车牌号,isnull(T.加油费用,0) as 加油费用 from (( 车辆档案 left join (select 车牌号," \
    "isnull(sum(总费用),0) as 加油费用 from 加油登记 where 加油日期 between '2008-5-1' and '2008-5-10' "        \
    "group by "                                                                                                                \
    "车牌号 having isnull(sum(总费用),0)>0) T on 车辆档案.车牌号=T.车牌号)) order by 2 desc"
// Only the descending order item gains NULLS LAST, placed after that item at the end of the
// statement; the rest is the T-SQL text with isnull turned into coalesce.
#define COSTS_PG                                                                                                                 \
    "select 车辆档案.车牌号,coalesce(T.加油费用,0) as 加油费用 from (( 车辆档案 left join (select 车牌号," \
    "coalesce(sum(总费用),0) as 加油费用 from 加油登记 where 加油日期 between '2008-5-1' and '2008-5-10' "        \
    "group by "                                                                                                                  \
    "车牌号 having coalesce(sum(总费用),0)>0) T on 车辆档案.车牌号=T.车牌号)) order by 2 desc NULLS LAST"

// The catalogue run by ToEngineText. On PostgreSQL an order item with no direction or asc gets
// NULLS FIRST and a desc item NULLS LAST, an item that already has a nulls clause keeps it, and
// the clause goes before an offset or fetch window. An upper-case bracketed name such as [ID] is
// double-quoted on SQLite, and a name already double-quoted for the server is folded to small
// letters.
const TranslationCase kCases[] = {
    // Plain statements: brackets go, Jet strings and dates become the engine's literals.
    {"SelectOrdered", kLite, "select * from [管理员] order by [名称]", "select * from 管理员 order by 名称"},
    // The program's engines sort nulls first; PostgreSQL is told so.
    {"SelectOrderedPg", kPg, "select * from [管理员] order by [名称]",
     "select * from 管理员 order by 名称 NULLS FIRST"},
    {"OrderItemsPg", kPg, "select a from t order by a, b desc, c asc, isnull(d,0) desc, e nulls last",
     "select a from t order by a NULLS FIRST, b desc NULLS LAST, c asc NULLS FIRST, coalesce(d,0) desc NULLS "
     "LAST, "
     "e nulls last"},
    // The order ends where a window of rows begins, in a subquery too.
    {"OrderBeforeWindowPg", kPg,
     "select a from t where a>=(select a from t order by a offset 0 rows fetch next 1 rows only) order by a "
     "desc "
     "offset 7 rows fetch next 7 rows only",
     "select a from t where a>=(select a from t order by a NULLS FIRST offset 0 rows fetch next 1 rows only) "
     "order by a desc NULLS LAST offset 7 rows fetch next 7 rows only"},
    {"DueRentals", kLite, "select * from [车辆出租] where [还车时间]<=#2008-05-17# and [状态]=\"未结算\"",
     "select * from 车辆出租 where 还车时间<='2008-05-17 00:00:00' and 状态='未结算'"},
    {"DueRentalsPg", kPg, "select * from [车辆出租] where [还车时间]<='2008-05-17' and [状态]='未结算'",
     "select * from 车辆出租 where 还车时间<='2008-05-17' and 状态='未结算'"},
    {"CommaJoinQualified", kLite,
     "select * from [车辆档案],[车辆保险] where [车辆档案].[车牌号]=[车辆保险].[上保车辆] and "
     "[车辆保险].[ID]=12",
     "select * from 车辆档案,车辆保险 where 车辆档案.车牌号=车辆保险.上保车辆 and 车辆保险.\"ID\"=12"},
    {"InstallmentJoinPg", kPg,
     "select 分期结算.id as idkey,合同号,结算日期 from 车辆出租,分期结算 where "
     "车辆出租.合同号=分期结算.关联合同 order by "
     "结算日期 desc",
     "select 分期结算.id as idkey,合同号,结算日期 from 车辆出租,分期结算 where "
     "车辆出租.合同号=分期结算.关联合同 order by "
     "结算日期 desc NULLS LAST"},
    {"DistinctNotEmpty", kLite, "select distinct [颜色] from [车辆档案] where [颜色]<>\"\"",
     "select distinct 颜色 from 车辆档案 where 颜色<>''"},
    {"SameNameTableAndColumn", kPg, "select 违章 from 违章 order by 违章",
     "select 违章 from 违章 order by 违章 NULLS FIRST"},
    {"BracketAlias", kLite, "select sum(押金) as [预租押金] from [车辆预租]",
     "select sum(押金) as 预租押金 from 车辆预租"},

    // Jet strings: apostrophes doubled, doubled quotes single, # [ -- ; /* inside a string are text.
    {"JetApostrophe", kLite, "select * from 客户档案 where 姓名=\"O'Neil\"",
     "select * from 客户档案 where 姓名='O''Neil'"},
    {"JetDoubledQuote", kLite, "select * from t where a=\"say \"\"hi\"\"\"",
     "select * from t where a='say \"hi\"'"},
    {"JetApostropheString", kLite, "select * from t where a='it''s'", "select * from t where a='it''s'"},
    {"SpecialsInsideString", kLite, "select * from t where a=\"#1 [x] --y; /*z*/\"",
     "select * from t where a='#1 [x] --y; /*z*/'"},
    {"SpecialsInsideStringPg", kPg, "select * from t where a='#1 [x] --y; /*z*/ \"q\" O''Neil'",
     "select * from t where a='#1 [x] --y; /*z*/ \"q\" O''Neil'"},
    {"NationalPrefixPg", kPg, "select * from t where a=N'京A'", "select * from t where a='京A'"},

    // Jet dates in the forms the screens produce, normalised to the stored text.
    {"DateSlashes", kLite, "select * from t where d=#2008/5/7#",
     "select * from t where d='2008-05-07 00:00:00'"},
    {"DateDots", kLite, "select * from t where d=#2008.5.7#",
     "select * from t where d='2008-05-07 00:00:00'"},
    {"DateUs", kLite, "select * from t where d=#5/7/2008#", "select * from t where d='2008-05-07 00:00:00'"},
    {"DateCompact", kLite, "select * from t where d=#20080507#",
     "select * from t where d='2008-05-07 00:00:00'"},
    {"DateWithTime", kLite, "select * from t where d<#2008-05-07 9:05#",
     "select * from t where d<'2008-05-07 09:05:00'"},
    {"InsertExtra", kLite,
     "insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values "
     "(#2008-5-10#,\"支出\",12.5,\"张三\",\"\","
     "\"京A12345\")",
     "insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values ('2008-05-10 "
     "00:00:00','支出',12.5,'张三','',"
     "'京A12345')"},

    // Booleans: True/False are 1/0 in storage; T-SQL 1/0 stay.
    {"InitInsert", kLite,
     "insert into 管理员 (名称,密码,系统管理,车辆管理) values (\"超级管理员\",\"60314\",True,TRUE)",
     "insert into 管理员 (名称,密码,系统管理,车辆管理) values ('超级管理员','60314',1,1)"},
    {"DepositInsertPg", kPg,
     "insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values "
     "('2008051000003','2008-05-10',"
     "500,0,0,'张三')",
     "insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values "
     "('2008051000003','2008-05-10',"
     "500,0,0,'张三')"},
    {"UnprocessedDeposits", kLite, "select 合同编号 from 违章押金 where 已处理=false order by 合同编号 desc",
     "select 合同编号 from 违章押金 where 已处理=0 order by 合同编号 desc"},
    {"TwoBlanksBeforeFlag", kLite, "select * from 违章押金 where 交纳金额>0 and  已处理=True",
     "select * from 违章押金 where 交纳金额>0 and 已处理=1"},

    // Updates and deletes, with arithmetic on the column itself.
    {"InstallmentUpdate", kLite,
     "update 车辆出租 set 实收金额=实收金额+300,分期结算=True,状态=\"部分结算\" where "
     "合同号=\"2008051000003\"",
     "update 车辆出租 set 实收金额=kt_add(实收金额,300,0),分期结算=1,状态='部分结算' where "
     "合同号='2008051000003'"},
    {"NegativeParenthesised", kPg, "update 车辆出租 set 实收金额=实收金额-(-5.0) where 合同号='x'",
     "update 车辆出租 set 实收金额=实收金额-(-5.0) where 合同号='x'"},
    {"MinusBlankMinus", kLite, "update 租赁排名 set 时长=时长- -3 where 记录日期=#2008-05-10#",
     "update 租赁排名 set 时长=kt_sub(时长,-3,0) where 记录日期='2008-05-10 00:00:00'"},
    {"CounterUpdate", kPg, "update [车辆档案] set [违规次数]=[违规次数]+1 where [车牌号]='京A1'",
     "update 车辆档案 set 违规次数=违规次数+1 where 车牌号='京A1'"},
    {"DeleteTwoBlanks", kLite, "delete  from [车辆预租] where [合同号]=\"2008051000001\"",
     "delete from 车辆预租 where 合同号='2008051000001'"},
    {"DeleteAll", kPg, "delete from 车辆编号", "delete from 车辆编号"},
    {"TrailingSemicolon", kLite, "delete from 违章; \n", "delete from 违章"},
    {"DropTableIsPlain", kPg, "drop table 临时", "drop table 临时"},

    // Whitespace quirks.
    {"DoubleBlanks", kLite, "select *  from  额外收支 order by 日期 desc",
     "select * from 额外收支 order by 日期 desc"},
    {"StringThenOrder", kLite, "select * from [车辆出租] where [状态]<>\"已结算\"order by [合同号]",
     "select * from 车辆出租 where 状态<>'已结算'order by 合同号"},
    {"StringThenOrderPg", kPg, "select * from [车辆出租] where [状态]<>'已结算'order by [合同号]",
     "select * from 车辆出租 where 状态<>'已结算'order by 合同号 NULLS FIRST"},
    {"LikeWithoutBlank", kLite, "select * from 车辆预租 where 车牌号 like\"%京A%\"",
     "select * from 车辆预租 where 车牌号 like '%京A%'"},
    {"BracketThenLike", kLite,
     "select * from [车辆档案] where [颜色]like \"%红%\" and [车型] like \"%轿%\"order by [车牌号]",
     "select * from 车辆档案 where 颜色 like '%红%' and 车型 like '%轿%'order by 车牌号"},
    {"BracketThenLikePg", kPg, "select * from [车辆档案] where [颜色]like '%红%'order by [车牌号]",
     "select * from 车辆档案 where 颜色 ILIKE '%红%'order by 车牌号 NULLS FIRST"},
    {"LineBreaks", kPg, "select *\r\n from\t车辆档案", "select * from 车辆档案"},

    // LIKE on PostgreSQL ignores letter case; a backslash in the pattern is a plain character.
    {"LikePg", kPg, "select * from [车辆档案] where [车牌号] like '%京a%'",
     "select * from 车辆档案 where 车牌号 ILIKE '%京a%'"},
    {"LikeNotPg", kPg, "select * from t where a NOT LIKE'x%'", "select * from t where a NOT ILIKE 'x%'"},
    {"LikeBackslashPg", kPg, "select * from t where p like '%C:\\图片\\%'",
     "select * from t where p ILIKE '%C:\\图片\\%' ESCAPE ''"},
    {"LikeSerialPrefix", kLite,
     "select [合同号] from [车辆出租] where [合同号] like \"20080510%\" order by [合同号]",
     "select 合同号 from 车辆出租 where 合同号 like '20080510%' order by 合同号"},

    // Top n becomes LIMIT n at the end of its select.
    {"TopProbe", kLite, "select Top 1 * from 车辆出租,分期结算 where 车辆出租.合同号=分期结算.关联合同",
     "select * from 车辆出租,分期结算 where 车辆出租.合同号=分期结算.关联合同 LIMIT 1"},
    {"TopFieldListPg", kPg, "select Top 1 合同号,客户编号 from [车辆出租]",
     "select 合同号,客户编号 from 车辆出租 LIMIT 1"},
    {"TopAfterOrder", kPg, "SELECT TOP 5 * FROM t ORDER BY a DESC;",
     "SELECT * FROM t ORDER BY a DESC NULLS LAST LIMIT 5"},
    {"TopDistinct", kLite, "select distinct top 2 颜色 from 车辆档案",
     "select distinct 颜色 from 车辆档案 LIMIT 2"},
    {"TopNoBlank", kLite, "select top 1* from t", "select * from t LIMIT 1"},
    {"TopInSubquery", kPg, "select * from (select top 1 * from t order by a) T where b=1",
     "select * from (select * from t order by a NULLS FIRST LIMIT 1) T where b=1"},

    // TBast's pieces, alone and nested.
    {"NullSumJet", kLite,
     "select iif(isnull(sum(结算金额)),0,sum(结算金额)) as tt from 分期结算 where 关联合同=\"1\"",
     "select iif((sum(结算金额) IS NULL),0,sum(结算金额)) as tt from 分期结算 where 关联合同='1'"},
    {"NullSumPg", kPg, "select isnull(sum(结算金额),0) as tt from 分期结算 where 关联合同='1'",
     "select coalesce(sum(结算金额),0) as tt from 分期结算 where 关联合同='1'"},
    {"NullCountPg", kPg, "select isnull(count(id),0) as payamount from 分期结算",
     "select coalesce(count(id),0) as payamount from 分期结算"},
    {"NullSafeStrJet", kLite, "select iif(isnull(里程),\"\",里程) from 车辆档案 where 车牌号=\"京A1\"",
     "select iif((里程 IS NULL),'',里程) from 车辆档案 where 车牌号='京A1'"},
    {"NullSafeStrPg", kPg, "select isnull(里程,'') from 车辆档案 where 车牌号='京A1'",
     "select coalesce(CAST(里程 AS text),'') from 车辆档案 where 车牌号='京A1'"},
    {"NullSafeKeepsBlanksPg", kPg, "select isnull( 里程 , '' ) from t",
     "select coalesce(CAST(里程 AS text), '' ) from t"},
    {"IifToCasePg", kPg, "select iif(isnull(a),0,a), IIF(b>1, 'x', 'y') from t",
     "select CASE WHEN (a IS NULL) THEN 0 ELSE a END, CASE WHEN b>1 THEN 'x' ELSE 'y' END from t"},
    {"FunctionNamesAnyCase", kLite, "select IIF(ISNULL(a),0,a), cdate(FORMAT(b,\"YYYY-mm-DD\")) from t",
     "select IIF((a IS NULL),0,a), datetime(date(b)) from t"},
    {"ConvertSizedVarchar", kPg, "select CONVERT(varchar(10),d,23) from t", "select CAST(d AS date) from t"},
    {"RentBoundedJet", kLite, RENT_BOUNDED_JET, RENT_BOUNDED_LITE},
    {"RentBoundedTsql", kPg, RENT_BOUNDED_TSQL, RENT_BOUNDED_PG},
    {"VehicleCostsJet", kLite, COSTS_JET, COSTS_LITE},
    {"VehicleCostsTsql", kPg, COSTS_TSQL, COSTS_PG},

    // Names that are not plain identifiers keep their quotes.
    {"NameWithBlank", kLite, "select [my col] from t", "select \"my col\" from t"},
    {"NameWithBracket", kPg, "select [a]]b] from t", "select \"a]b\" from t"},
    {"QuotedNamePg", kPg, "select \"ID\" from t", "select \"id\" from t"},

    // SQLite divides by zero to null: every division goes through kt_div (kt_mod), which refuses a zero
    // divisor; the dividend is the term before the operator, the divisor the operand after it.
    {"Divisions", kLite,
     "select a/b, a / -2, a%(b-c), sum(x)/count(*), t.a/t.b, a/[my col]*2, a/isnull(b,1), a/\"3\" from t",
     "select kt_div(a,b), kt_div(a,-2), kt_mod(a,(kt_sub(b,c,0))), kt_div(sum(x),count(*)), kt_div(t.a,t.b), "
     "kt_mul(kt_div(a,\"my col\"),2), kt_div(a,coalesce(b,1)), kt_div(a,'3') from t"},
    {"DivisionTerms", kLite, "select 1+a*b/c-d/e/f, -a/b, x where a/2>=#2008-05-01# and (a+b)/c in (1,2/3)",
     "select kt_sub(kt_add(1,kt_div(kt_mul(a,b),c),0),kt_div(kt_div(d,e),f),0), kt_div(-a,b), x where "
     "kt_div(a,2)>='2008-05-01 00:00:00' and kt_div((kt_add(a,b,0)),c) in (1,kt_div(2,3))"},
    {"DivisionCase", kLite, "select 2*case when b>0 then b/2 else 1 end/3+1 from t",
     "select kt_add(kt_div(kt_mul(2,case when b>0 then kt_div(b,2) else 1 end),3),1,0) from t"},
    {"DivisorsLeftToServer", kPg, "select a/b, a%(b-c) from t", "select a/b, a%(b-c) from t"},

    // "*" and binary "+" and "-" go through kt_mul, kt_add and kt_sub on SQLite (the third argument marks a
    // text literal); two text literals joined by "+" are one, on both engines.
    {"Arithmetic", kLite, "select a+b*c-d, -a+1, 'x'+\"y\"+'z', 'n'+a, a*b+c, count(*), t.* from t",
     "select kt_sub(kt_add(a,kt_mul(b,c),0),d,0), kt_add(-a,1,0), 'xyz', kt_add('n',a,1), "
     "kt_add(kt_mul(a,b),c,0), count(*), t.* from t"},
    {"ArithmeticPg", kPg, "select a+b*c-d, 'x'+'y'+'z', 'n'+a, 1e3, 2.5E-3 from t",
     "select a+b*c-d, 'xyz', 'n'+a, CAST(1e3 AS double precision), CAST(2.5E-3 AS double precision) from t"},
    // A bracketed name in ASCII letters may be a keyword: it is quoted (in small letters on the server, which
    // folds plain names so).
    {"BracketedKeywords", kLite, "select 1 as [order], [Group] from [select]",
     "select 1 as \"order\", \"Group\" from \"select\""},
    {"BracketedKeywordsPg", kPg, "select 1 as [order], [Group] from [select]",
     "select 1 as \"order\", \"group\" from \"select\""},
};

// Gives each generated test its case's name, so a failure reads like
// Catalogue/TranslatesCatalogueForm.ToEngineText/SelectOrdered.
std::string caseName(const ::testing::TestParamInfo<TranslationCase>& info) {
    return info.param.name;
}

// Parameterised fixture: each TranslationCase becomes one test of ToEngineText.
class TranslatesCatalogueForm : public ::testing::TestWithParam<TranslationCase> {};

// Each case is translated with no column types, so only the untyped rules apply; a catalogue
// statement must come out as a plain statement with no database name, unlike the administration
// forms at the end of the file.
TEST_P(TranslatesCatalogueForm, ToEngineText) {
    const TranslationCase& c = GetParam();
    const TranslatedStatement t = SqlTranslator::translate(u(c.program), c.engine);
    EXPECT_EQ(t.kind, TranslatedStatement::Kind::Plain);
    // Comparing std::string copies makes a failure print both statements as UTF-8 text.
    EXPECT_EQ(t.sql.toStdString(), std::string(c.expected));
    EXPECT_TRUE(t.database.isEmpty());
}

// Registers every entry of kCases under its own name; gtest rejects two entries with the same
// name.
INSTANTIATE_TEST_SUITE_P(Catalogue, TranslatesCatalogueForm, ::testing::ValuesIn(kCases), caseName);

// A statement that must be refused on the given engine; there is no expected text, since every
// case must throw.
struct RefusalCase {
    const char* name;
    EngineKind engine;
    const char* program;
};

// Each statement here must be refused, not passed on changed: comments and second statements,
// unterminated or empty literals, impossible dates such as 2008-02-30 and month 13, date functions
// and CONVERT outside the one form the translator rewrites, wrong argument counts, top without a
// plain count, parameters and :: casts, unbalanced parentheses, blank input, administration
// statements with parts absent, and numbers out of range.
const RefusalCase kRefusals[] = {
    // A negative number after a minus sign must not turn the WHERE clause into a comment.
    {"DashDashComment", kLite, "update 车辆出租 set 实收金额=实收金额--5 where 合同号=\"1\""},
    {"DashDashCommentPg", kPg, "update 租赁排名 set 时长=时长--3 where 车牌号='京A1'"},
    {"BlockComment", kPg, "select * from t /* note */ where a=1"},
    {"SecondStatement", kLite, "select * from t; delete from t"},
    {"SecondStatementPg", kPg, "update t set a=1 where b='x';drop table t"},
    {"UnterminatedJetString", kLite, "select * from t where a=\"abc"},
    {"UnterminatedString", kPg, "select * from t where a='it''s"},
    {"UnterminatedBracket", kLite, "select [名称 from 管理员"},
    {"UnterminatedDate", kLite, "select * from t where d<=#2008-05-17"},
    {"InvalidDate", kLite, "select * from t where d<=#2008-02-30#"},
    {"InvalidDateMonth", kLite, "select * from t where d<=#2008-13-01#"},
    {"DateWord", kLite, "select * from t where d<=#today#"},
    {"DateDelimiterInTsql", kPg, "select * from t where d<=#2008-05-17#"},
    {"CDateAlone", kLite, "select CDate(a) from t"},
    {"FormatAlone", kLite, "select Format(a,\"yyyy-MM-dd\") from t"},
    {"FormatOtherPattern", kLite, "select CDate(Format(a,\"dd/mm/yyyy\")) from t"},
    {"CDateFormatExtra", kLite, "select CDate(Format(a,\"yyyy-MM-dd\")+1) from t"},
    {"ConvertOtherStyle", kPg, "select CONVERT(varchar, a, 120) from t"},
    {"ConvertOtherType", kPg, "select CONVERT(int, a, 23) from t"},
    {"ConvertTwoArguments", kPg, "select CONVERT(varchar, a) from t"},
    {"IifTwoArguments", kPg, "select iif(a>1,2) from t"},
    {"IsNullThreeArguments", kPg, "select isnull(a,b,c) from t"},
    {"IsNullEmpty", kLite, "select isnull() from t"},
    {"TopWithoutCount", kLite, "select top a from t"},
    {"TopPercent", kPg, "select top 10 percent * from t"},
    {"Parameter", kPg, "select * from t where a=@p"},
    {"PostgresCast", kPg, "select a::text from t"},
    {"Unbalanced", kLite, "select (a from t"},
    {"UnbalancedClose", kPg, "select a) from t"},
    {"EmptyBrackets", kLite, "select [] from t"},
    {"Empty", kPg, "  "},
    {"OnlySemicolon", kLite, ";"},
    {"DropDatabaseOnFile", kLite, "drop database car"},
    {"BackupWithoutFile", kPg, "backup database car"},
    {"BackupEmptyFile", kPg, "backup database car to disk=''"},
    {"RestoreWithOptions", kPg, "restore database car from disk='x' with replace"},
    {"UseWithoutName", kPg, "use"},
    // Numbers the embedded engine cannot hold exactly.
    {"SixteenDigits", kLite, "select 0.1234567890123456 from t"},
    {"SeventeenDigitsPg", kPg, "update t set a=999999999999999.99"},
    {"BeyondInt64", kPg, "select 9223372036854775808"},
    {"BeyondDouble", kLite, "select 1e309"},
    {"BelowDouble", kPg, "select 1e-400"},
};

// Names each refusal test after its case, as caseName does for the catalogue.
std::string refusalName(const ::testing::TestParamInfo<RefusalCase>& info) {
    return info.param.name;
}

// Parameterised fixture: each RefusalCase becomes one test of WithTheStatementAttached.
class RefusesStatement : public ::testing::TestWithParam<RefusalCase> {};

// A refusal must be a db::DbError whose message starts with the fixed prefix and which carries the
// program as given, so a caller can show the statement that failed; any other exception escapes
// the catch and fails the test.
TEST_P(RefusesStatement, WithTheStatementAttached) {
    const RefusalCase& c = GetParam();
    const QString program = u(c.program);
    try {
        const TranslatedStatement t = SqlTranslator::translate(program, c.engine);
        // Reaching this line means nothing was thrown; the failure shows the text the translator
        // produced.
        ADD_FAILURE() << "translated to: " << t.sql.toStdString();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(u("无法转换的SQL语句："))) << e.message().toStdString();
        // statement() must hold the program exactly as passed, untrimmed: for the Empty case that
        // is two blanks, not an empty string.
        EXPECT_EQ(e.statement(), program);
    }
}

// Registers every entry of kRefusals under its own name.
INSTANTIATE_TEST_SUITE_P(Catalogue, RefusesStatement, ::testing::ValuesIn(kRefusals), refusalName);

// The server's key index holds nulls last: an auto-numbered key alone, which is never null, is ordered
// without a nulls clause so that the index serves the order; any other item, and a key in a joined statement
// (an outer join gives null keys), sorts nulls first as the program's engines do.
TEST(TranslatesOrdering, AnAutoNumberedKeyNeedsNoNullsClause) {
    // The lookup knows only these two tables and returns nullopt for any other table or column,
    // which the translator must treat as a column with no known type.
    const db::ColumnTypeLookup columns = [](const QString& table,
                                            const QString& column) -> std::optional<db::FieldType> {
        if (table != u("加油登记") && table != u("车辆档案")) return std::nullopt;
        // 登记编号 is an auto-numbered key only in 加油登记; 车牌号 is text in both tables.
        if (column == u("登记编号") && table == u("加油登记")) return db::FieldType::AutoInc;
        if (column == u("车牌号")) return db::FieldType::Text;
        return std::nullopt;
    };
    // Walking the four cases: the key alone gets no clause; a qualified key with desc gets none
    // while 车牌号 after it gets NULLS FIRST; the key in second place still gets none; and in the
    // left join the same key gets NULLS FIRST, since the outer join can give it nulls.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from [加油登记] order by [登记编号]", "select * from 加油登记 order by 登记编号"},
        {"select * from 加油登记 order by 加油登记.登记编号 desc, 车牌号",
         "select * from 加油登记 order by 加油登记.登记编号 desc, 车牌号 NULLS FIRST"},
        {"select * from 加油登记 order by 车牌号, 登记编号",
         "select * from 加油登记 order by 车牌号 NULLS FIRST, 登记编号"},
        {"select * from 车辆档案 left join 加油登记 on 车辆档案.车牌号=加油登记.车牌号 order by 登记编号",
         "select * from 车辆档案 left join 加油登记 on 车辆档案.车牌号=加油登记.车牌号 order by 登记编号 "
         "NULLS "
         "FIRST"},
    };
    // The lookup is the third argument, and all four cases run on the server engine.
    for (const auto& [program, expected] : cases)
        EXPECT_EQ(SqlTranslator::translate(u(program), kPg, columns).sql.toStdString(),
                  std::string(expected));
}

// With the columns' types, a literal compared with a column or written into one is a value of the column's
// kind: texts for dates are dates in the stored form, texts for numbers plain numbers; anything else, and
// arithmetic the server refuses for the columns' types, is refused before it runs.
TEST(TranslatesTypedLiterals, ByTheColumnTheyMeet) {
    // The lookup does not check which of its two tables a column is in: 日期 is a date, 金额 money, id
    // and 里程 integers and 经手人 text in either table, and every other column is unknown.
    const db::ColumnTypeLookup columns = [](const QString& table,
                                            const QString& column) -> std::optional<db::FieldType> {
        if (table != u("额外收支") && table != u("车辆档案")) return std::nullopt;
        if (column == u("日期")) return db::FieldType::Date;
        if (column == u("金额")) return db::FieldType::Money;
        if (column == u("id") || column == u("里程")) return db::FieldType::Integer;
        if (column == u("经手人")) return db::FieldType::Text;
        return std::nullopt;
    };
    // Each case gives the engine, the program text and the exact expected text under the lookup
    // above.
    const struct {
        EngineKind engine;
        const char* program;
        const char* expected;
    } cases[] = {
        {kLite, "select * from 额外收支 where [日期]=\"2008-2-29\" and 金额>' 12.5 ' and id in (1,'2')",
         "select * from 额外收支 where 日期='2008-02-29 00:00:00' and 金额>'12.5' and id in (1,'2')"},
        {kPg,
         "update 额外收支 set 日期='02/03/2008', 金额=-5 where 日期 between '2008-1-1' and '2008-12-31 8:00'",
         "update 额外收支 set 日期='2008-02-03 00:00:00', 金额=-5 where 日期 between '2008-01-01 00:00:00' "
         "and "
         "'2008-12-31 08:00:00'"},
        {kPg, "insert into 额外收支 (日期,经手人,金额) values ('2008-2-3','2008-2-3','7')",
         "insert into 额外收支 (日期,经手人,金额) values ('2008-02-03 00:00:00','2008-2-3','7')"},
        {kLite, "select 经手人+经手人+'x', 金额+'1' from 额外收支",
         "select kt_add(kt_add(经手人,经手人,0),'x',2), kt_add(金额,'1',2) from 额外收支"},
    };
    // The first case trims ' 12.5 ' to '12.5' and expands 2008-2-29, valid since 2008 is a leap
    // year, while id in (1,'2') is left as written; the second reads 02/03/2008 month first, as
    // 2008-02-03; the third converts the date only for the date column and leaves the same text
    // going into 经手人 unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(SqlTranslator::translate(u(c.program), c.engine, columns).sql.toStdString(),
                  std::string(c.expected));
    // Each text is refused on both engines: hour 24, second 60, fractional seconds, a zone offset,
    // a bare number meeting a date on either side, '1e3' for an integer, NaN and an over-long
    // amount for money, and arithmetic that mixes text, numbers and dates.
    for (const char* refused :
         {"update 额外收支 set 日期='2008-02-03 24:00'", "update 额外收支 set 日期='2008-02-03 23:59:60'",
          "update 额外收支 set 日期='2008-02-03 10:00:00.5'",
          "update 额外收支 set 日期='2008-02-03 10:00+08'", "insert into 额外收支 (日期) values (20080203)",
          "select id from 额外收支 where 20080203<日期", "update 车辆档案 set 里程='1e3'",
          "update 额外收支 set 金额='NaN'", "update 额外收支 set 金额='9999999999999.9999'",
          "select 经手人+1 from 额外收支", "select 里程-经手人 from 车辆档案,额外收支",
          "select 日期+1 from 额外收支", "select 经手人*2 from 额外收支", "select 经手人-'a' from 额外收支"})
        for (EngineKind engine : {kLite, kPg})
            EXPECT_THROW(SqlTranslator::translate(u(refused), engine, columns), db::DbError) << refused;
}

// The writer descends once per parenthesis: 40,000 of them used to exhaust the stack.
TEST(RefusesStatement, NestingBeyondAHundredLevels) {
    // Each engine is checked at three depths: 40,000 nested parentheses must be refused, not
    // overflow the stack; exactly 100 levels are accepted; one level more is refused.
    for (EngineKind engine : {kLite, kPg}) {
        const QString deep = u("select ") + QString(40000, QLatin1Char('(')) + u("1") +
                             QString(40000, QLatin1Char(')')) + u(" from t");
        EXPECT_THROW(SqlTranslator::translate(deep, engine), db::DbError);
        const QString limit = u("select ") + QString(100, QLatin1Char('(')) + u("1") +
                              QString(100, QLatin1Char(')')) + u(" from t");
        // Nothing in the 100-level statement needs rewriting, so the translated text must equal
        // the input character for character.
        EXPECT_EQ(SqlTranslator::translate(limit, engine).sql, limit);
        // mid(7) drops the seven characters of "select ", so the wrapped text reaches 101 levels
        // while its opening and closing parentheses stay equal at 101 each; the refusal comes from
        // the depth alone, not from an imbalance.
        EXPECT_THROW(SqlTranslator::translate(u("select (") + limit.mid(7) + u(")"), engine), db::DbError);
    }
}

// A NUL character inside a string literal must be refused, first in a single-quoted T-SQL string
// on the server engine and then in a double-quoted Jet string on SQLite.
TEST(RefusesStatement, NulCharacterThatWouldCutTheTextShort) {
    QString program = u("update t set a='x");
    program += QChar(0);
    program += u("' where b=1");
    EXPECT_THROW(SqlTranslator::translate(program, kPg), db::DbError);
    // Turning the apostrophes into double quotes gives the Jet form of the same statement, with
    // the NUL still inside the string.
    program.replace(QLatin1Char('\''), QLatin1Char('"'));
    EXPECT_THROW(SqlTranslator::translate(program, kLite), db::DbError);
}

// An administration statement's expected result: its kind, the database it names and the file
// path, with file empty for use and drop database.
struct AdminCase {
    const char* name;
    EngineKind engine;
    const char* program;
    TranslatedStatement::Kind kind;
    const char* database;
    const char* file;
};

using Kind = TranslatedStatement::Kind;
// Keywords match in any case and across tabs or several blanks, a bracketed name and a trailing
// semicolon are accepted, and the file is the unescaped string: o''neil gives o'neil, while
// backslashes, blanks, #, [ and ] stay as written. On the file kind use, backup and restore are
// recognised, a double-quoted path included; drop database there is in the refusals list.
const AdminCase kAdmin[] = {
    {"UsePubs", kPg, "use pubs", Kind::UseDatabase, "pubs", ""},
    {"UseBracketed", kPg, "USE  [car] ;", Kind::UseDatabase, "car", ""},
    {"DropDatabase", kPg, "drop database car", Kind::DropDatabase, "car", ""},
    {"DropDatabaseMixedCase", kPg, "Drop\tDatabase  car", Kind::DropDatabase, "car", ""},
    {"BackupWindowsPath", kPg, "backup database car to disk='C:\\嘉途\\backup\\2008-5-10备份文件'",
     Kind::BackupDatabase, "car", "C:\\嘉途\\backup\\2008-5-10备份文件"},
    {"BackupBlanks", kPg, "BACKUP DATABASE car TO DISK = '/home/op/备份 1'", Kind::BackupDatabase, "car",
     "/home/op/备份 1"},
    {"RestoreSeed", kPg, "restore database car from disk='/opt/kartovia/database\\car'",
     Kind::RestoreDatabase, "car", "/opt/kartovia/database\\car"},
    {"RestoreApostrophe", kPg, "Restore Database car From Disk='/tmp/o''neil'", Kind::RestoreDatabase, "car",
     "/tmp/o'neil"},
    {"UseOnFile", kLite, "use pubs", Kind::UseDatabase, "pubs", ""},
    {"BackupOnFile", kLite, "backup database car to disk='/tmp/a#b[c]'", Kind::BackupDatabase, "car",
     "/tmp/a#b[c]"},
    {"RestoreOnFile", kLite, "restore database car from disk=\"/tmp/x\"", Kind::RestoreDatabase, "car",
     "/tmp/x"},
};

// Names each administration test after its case.
std::string adminName(const ::testing::TestParamInfo<AdminCase>& info) {
    return info.param.name;
}

// Parameterised fixture: each AdminCase becomes one test of AsOperation.
class RecognisesAdministration : public ::testing::TestWithParam<AdminCase> {};

// An administration statement is recognised, not translated: the caller acts on its kind, database
// and file.
TEST_P(RecognisesAdministration, AsOperation) {
    const AdminCase& c = GetParam();
    const TranslatedStatement t = SqlTranslator::translate(u(c.program), c.engine);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.database, u(c.database));
    EXPECT_EQ(t.file, u(c.file));
    // An empty sql text is what tells these apart from plain statements, whose database is empty
    // instead.
    EXPECT_TRUE(t.sql.isEmpty());
}

// Registers every entry of kAdmin under its own name.
INSTANTIATE_TEST_SUITE_P(Catalogue, RecognisesAdministration, ::testing::ValuesIn(kAdmin), adminName);

}  // namespace
