// The two kinds of database give the same results for the same statements: computed columns, large and
// precise numbers, money sums and filters, quoted names, dates and overflows. Each statement is written as
// the program writes it, Jet text for the file kind and T-SQL for the server kind, and run on a fresh
// database of each kind.

#include <QStringList>
#include <functional>

#include "platform/db/backend.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/sqltranslator.h"
#include "support/testdb.h"

namespace {

using db::Dataset;
using db::DbError;
using db::EngineKind;
using db::Money;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The program's dialect for one kind of database.
struct Dialect {
    bool jet;
    QString s(const QString& value) const {
        const QChar q = jet ? QLatin1Char('"') : QLatin1Char('\'');
        QString inner = value;
        inner.replace(q, QString(q) + q);
        return q + inner + q;
    }
    QString d(const QString& value) const {
        const QChar q = jet ? QLatin1Char('#') : QLatin1Char('\'');
        return q + value + q;
    }
    QString nullSum(const QString& x) const {
        return jet ? u("iif(isnull(sum(") + x + u(")),0,sum(") + x + u("))")
                   : u("isnull(sum(") + x + u("),0)");
    }
};

using Statement = std::function<QString(const Dialect&)>;

// What a statement gave on one engine: its rows ("v1|v2|..." as the operator reads them) or its failure.
struct Outcome {
    bool failed = false;
    QString error;
    QStringList rows;
};

class CrossEngine : public ::testing::Test {
  protected:
    CrossEngine() : lite_(EngineKind::SQLite), server_(EngineKind::PostgreSQL) {}

    static Outcome run(db::Connection& connection, const QString& sql) {
        Outcome outcome;
        try {
            if (!sql.trimmed().startsWith(u("select"), Qt::CaseInsensitive)) {
                connection.execute(sql);
                return outcome;
            }
            Dataset ds(&connection);
            ds.open(sql);
            for (int r = 0; r < ds.recordCount(); ++r) {
                QStringList values;
                for (int c = 0; c < ds.fieldCount(); ++c) values << ds.text(r, c);
                outcome.rows << values.join(QLatin1Char('|'));
            }
        } catch (const DbError& e) {
            outcome.failed = true;
            outcome.error = e.fullText();
        }
        return outcome;
    }

    // Runs the statement on both kinds; they must agree. Returns the common rows.
    QStringList both(const Statement& statement) {
        const QString jet = statement(Dialect{true});
        const QString tsql = statement(Dialect{false});
        const Outcome lite = run(lite_.connection(), jet);
        const Outcome server = run(server_.connection(), tsql);
        EXPECT_EQ(lite.failed, server.failed)
            << jet.toStdString() << "\n  SQLite: " << lite.error.toStdString()
            << "\n  PostgreSQL: " << server.error.toStdString();
        EXPECT_EQ(lite.rows.join(u("\n")).toStdString(), server.rows.join(u("\n")).toStdString())
            << jet.toStdString();
        if (lite.failed || server.failed) return {};
        return lite.rows;
    }
    // Both kinds must refuse the statement.
    void bothRefuse(const Statement& statement) {
        const QString jet = statement(Dialect{true});
        EXPECT_TRUE(run(lite_.connection(), jet).failed) << "SQLite took " << jet.toStdString();
        const QString tsql = statement(Dialect{false});
        EXPECT_TRUE(run(server_.connection(), tsql).failed) << "PostgreSQL took " << tsql.toStdString();
    }
    // Runs fn on each kind's connection with its dialect.
    void onBoth(const std::function<void(db::Connection&, const Dialect&)>& fn) {
        {
            SCOPED_TRACE("SQLite");
            fn(lite_.connection(), Dialect{true});
        }
        SCOPED_TRACE("PostgreSQL");
        fn(server_.connection(), Dialect{false});
    }

    TestDatabase lite_;
    TestDatabase server_;
};

// The reproduction: three vehicles whose expenses sum to nothing, 12.5 and 0.4. The first row's
// integer 0 must not make the column an integer one.
TEST_F(CrossEngine, ComputedColumnsReadEachValueAsWhatItIs) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("京A1")) + u(",null)"));
        c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("京A2")) + u(",12.5)"));
        c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("京A3")) + u(",0.4)"));
    });
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select 涉及车辆,") + x.nullSum(u("[金额]")) +
                         u(" as t from 额外收支 group by 涉及车辆 order by 涉及车辆");
              }),
              QStringList({u("京A1|0"), u("京A2|12.5"), u("京A3|0.4")}));

    onBoth([](db::Connection& c, const Dialect& x) {
        Dataset ds(&c);
        ds.open(u("select ") + x.nullSum(u("金额")) +
                u(" as t from 额外收支 group by 涉及车辆 order by 涉及车辆"));
        ASSERT_EQ(ds.recordCount(), 3);
        ds.moveTo(1);
        EXPECT_EQ(ds.fieldByName(u("t")).asMoney(), Money::fromUnits(125000));
        EXPECT_DOUBLE_EQ(ds.fieldByName(u("t")).asFloat(), 12.5);
        ds.moveTo(2);
        EXPECT_EQ(ds.fieldByName(u("t")).asMoney(), Money::fromUnits(4000));
    });

    // Texts after a number stay texts (the server refuses such a mixture; the embedded kind has it).
    Dataset mixed(&lite_.connection());
    mixed.open(u(
        "select iif(isnull(金额),0,涉及车辆) as x, iif(isnull(金额),1,金额) as y from 额外收支 order by id"));
    QStringList seen;
    for (int r = 0; r < mixed.recordCount(); ++r) seen << mixed.text(r, 0) + u("|") + mixed.text(r, 1);
    EXPECT_EQ(seen, QStringList({u("0|1"), u("京A2|12.5"), u("京A3|0.4")}));
    EXPECT_EQ(mixed.fieldDef(1).type, db::FieldType::Float);
}

// Amounts of 10^14 and more, sums beyond Money's range and values with more than four decimals read as
// what they are, never as 0; reading one as a type that cannot hold it fails loudly.
TEST_F(CrossEngine, LargeAndPreciseNumbersReadExactlyOrFailLoudly) {
    onBoth([](db::Connection& c, const Dialect& x) {
        db::Transaction t(c);
        for (int i = 0; i < 200; ++i)
            c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("大")) +
                      u(",1000000000000)"));
        for (const char* amount : {"1", "2", "2"})
            c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("小")) + u(",") + u(amount) +
                      u(")"));
        c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("巨")) + u(",100000000000000)"));
        t.commit();
    });
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select 涉及车辆, sum(金额) as s, count(*) as n from 额外收支 where 涉及车辆<>") +
                         x.s(u("小")) + u(" group by 涉及车辆 order by n");
              }),
              QStringList({u("巨|100000000000000|1"), u("大|200000000000000|200")}));

    onBoth([](db::Connection& c, const Dialect& x) {
        Dataset ds(&c);
        ds.open(u("select avg(金额) as a, sum(金额)/3 as third, sum(金额)*10000 as huge from 额外收支 where "
                  "涉及车辆=") +
                x.s(u("小")));
        ASSERT_EQ(ds.recordCount(), 1);
        // 5/3: more than four decimals.
        EXPECT_TRUE(ds.fieldByName(u("a")).asString().startsWith(u("1.666666666666")))
            << ds.text(0, 0).toStdString();
        EXPECT_NEAR(ds.fieldByName(u("a")).asFloat(), 5.0 / 3, 1e-12);
        EXPECT_EQ(ds.fieldByName(u("a")).asMoney(), Money::fromUnits(16667));
        EXPECT_EQ(ds.fieldByName(u("a")).asInteger(), 2);
        EXPECT_TRUE(ds.fieldByName(u("third")).asString().startsWith(u("1.666666666666")));

        ds.open(u("select sum(金额)*10000 as huge from 额外收支 where 涉及车辆=") + x.s(u("大")));
        EXPECT_EQ(ds.fieldByName(u("huge")).asString(), u("2000000000000000000"));
        EXPECT_DOUBLE_EQ(ds.fieldByName(u("huge")).asFloat(), 2e18);
        EXPECT_EQ(ds.fieldByName(u("huge")).asInteger(), 2000000000000000000LL);
        EXPECT_THROW(ds.fieldByName(u("huge")).asMoney(), DbError);  // beyond 9.2 * 10^14 yuan
        // 2 * 10^19: the server gives the number and refuses it as an integer; the embedded kind cannot tell
        // it from an integer that overflowed into a REAL and refuses it at once.
        EXPECT_THROW(
            {
                ds.open(u("select sum(金额)*100000 as huger from 额外收支 where 涉及车辆=") + x.s(u("大")));
                ds.fieldByName(u("huger")).asInteger();
            },
            DbError);
    });
}

// 1,000 amounts of 0.1 sum to exactly 100 on both kinds, and a filter on the sum or on amounts computed in
// the engine picks the same rows.
TEST_F(CrossEngine, MoneyIsExactTenThousandthsInStoredValuesSumsAndFilters) {
    onBoth([](db::Connection& c, const Dialect& x) {
        db::Transaction t(c);
        for (int i = 0; i < 1000; ++i)
            c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("甲")) + u(",0.1)"));
        for (const char* amount : {"0.12345", "1.00005", "-1.00005", "2.675", "0.00004"})
            c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("乙")) + u(",") + u(amount) +
                      u(")"));
        // 0.0017 * 1.5 is 0.00255 on the server, 0.0025499999999999997 in floating point: stored as 0.0026.
        c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("丙")) + u(",0.0017)"));
        c.execute(u("update 额外收支 set 金额=金额*1.5 where 涉及车辆=") + x.s(u("丙")));
        c.execute(u("insert into 车辆出租 (合同号,实收金额) values (") + x.s(u("2008051000001")) + u(",0)"));
        for (int i = 0; i < 3; ++i) c.execute(u("update 车辆出租 set 实收金额=实收金额+0.1"));
        c.execute(u("update 车辆出租 set 租金总计=实收金额*3"));
        t.commit();
    });
    EXPECT_EQ(
        both([](const Dialect&) {
            return u(
                "select 涉及车辆, sum(金额) as s, avg(金额) as a from 额外收支 group by 涉及车辆 order by "
                "涉及车辆");
        }),
        QStringList({u("丙|0.0026|0.0026"), u("乙|2.7985|0.5597"), u("甲|100|0.1")}));
    EXPECT_EQ(both([](const Dialect&) {
                  return u("select 涉及车辆 from 额外收支 group by 涉及车辆 having sum(金额)=100");
              }),
              QStringList({u("甲")}));
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select 金额 from 额外收支 where 涉及车辆=") + x.s(u("乙")) + u(" order by 金额");
              }),
              QStringList({u("-1.0001"), u("0"), u("0.1235"), u("1.0001"), u("2.675")}));
    EXPECT_EQ(both([](const Dialect&) {
                  return u("select count(*) from 额外收支 where 金额=0.1235 or 金额=2.675");
              }),
              QStringList({u("2")}));
    EXPECT_EQ(both([](const Dialect&) {
                  return u("select 实收金额, 租金总计 from 车辆出租 where 实收金额=0.3 and 租金总计=0.9");
              }),
              QStringList({u("0.3|0.9")}));
}

// A bracketed name with a blank in it names no column: both kinds refuse the statement instead of taking
// the name as a text, and nothing is deleted. Texts in the program's delimiters still work.
TEST_F(CrossEngine, AnUnknownQuotedNameIsAnErrorOnBothKinds) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 车辆颜色 (颜色) values (") + x.s(u("红")) + u(")"));
        c.execute(u("insert into 车辆颜色 (颜色) values (") + x.s(u("白")) + u(")"));
    });
    bothRefuse([](const Dialect& x) { return u("delete from [车辆颜色] where [颜色 ]<>") + x.s(QString()); });
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select count(*) from [车辆颜色] where [颜色]<>") + x.s(QString()) +
                         u(" and [颜色]<>") + x.s(u("黑"));
              }),
              QStringList({u("2")}));
}

// Every value written to a date column is stored in the same form as a #date# literal, whether it came
// as a literal or as a bound parameter; an invalid date is refused.
TEST_F(CrossEngine, DatesAreNormalisedAndValidatedOnWrite) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 额外收支 (涉及车辆,日期) values (") + x.s(u("文")) + u(",'2008-5-7')"));
        c.execute(u("insert into 额外收支 (涉及车辆,日期) values (") + x.s(u("标")) + u(",") +
                  x.d(u("2008-05-07")) + u(")"));
        db::Param date;
        date.kind = db::Param::Text;
        date.text = "2008/5/8 9:30";
        db::Backend* b = c.backend();
        b->exec(u("insert into 额外收支 (涉及车辆,日期) values ('参',") + b->placeholder(1) + u(")"), {date});
        for (const char* bad : {"2007-02-29", "not a date", "2008-13-01"}) {
            date.text = bad;
            EXPECT_THROW(
                b->exec(u("insert into 额外收支 (日期) values (") + b->placeholder(1) + u(")"), {date}),
                DbError)
                << bad;
            EXPECT_THROW(c.execute(u("update 额外收支 set 日期='") + u(bad) + u("'")), DbError) << bad;
        }
    });
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select 涉及车辆 from 额外收支 where 日期=") + x.d(u("2008-05-07")) +
                         u(" order by 涉及车辆");
              }),
              QStringList({u("文"), u("标")}));
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select 日期 from 额外收支 where 日期>") + x.d(u("2008-05-07")) + u(" and 日期<") +
                         x.d(u("2008-05-09"));
              }),
              QStringList({u("2008-05-08")}));
    bothRefuse([](const Dialect& x) {
        return u("insert into 额外收支 (日期) values (") + x.s(u("2007-02-29")) + u(")");
    });
    EXPECT_EQ(both([](const Dialect&) { return u("select count(*) from 额外收支"); }), QStringList({u("3")}));
}

// Where the server refuses a value out of range, the embedded kind refuses it too, and nothing is stored.
TEST_F(CrossEngine, OverflowIsRefusedOnBothKinds) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 车辆档案 (车牌号,里程,租车押金) values (") + x.s(u("京A1")) +
                  u(",100,3000)"));
        c.execute(u("insert into 车辆出租 (合同号) values (") + x.s(u("2008051000001")) + u(")"));
    });
    const char* refused[] = {
        "select 1/0 as x",
        "select 5 % 0 as x",
        "select 10/(3-3) as x",
        "select 里程/(里程-100) as x from 车辆档案",
        "select 9223372036854775807+1 as x",
        "select sum(里程*4611686018427387904) as x from 车辆档案",
        "update 车辆档案 set 里程=2147483648",
        "update 车辆档案 set 里程=里程*100000000",
        "insert into 车辆档案 (里程) values (-2147483649)",
        "update 车辆档案 set 租车押金=1e15",
        "update 车辆档案 set 租车押金=-1000000000000000",
        "update 车辆档案 set 租车押金=租车押金*1000000000000",
        "update 车辆出租 set 分期结算=32768",
        "insert into 车辆出租 (合同号) values ('20080510000011')",
    };
    for (const char* sql : refused) bothRefuse([sql](const Dialect&) { return u(sql); });
    EXPECT_EQ(both([](const Dialect&) { return u("select 车牌号, 里程, 租车押金 from 车辆档案"); }),
              QStringList({u("京A1|100|3000")}));
    // A null divided by zero is null on the server (its division ignores nulls): so it is here.
    EXPECT_EQ(both([](const Dialect&) {
                  return u("select sum(租车押金)/count(*) as x from 车辆档案 where 里程<0");
              }),
              QStringList({QString()}));
    // The largest values the columns take are kept.
    EXPECT_EQ(both([](const Dialect&) {
                  return u("update 车辆档案 set 里程=2147483647, 租车押金=999999999999999");
              }),
              QStringList());
    EXPECT_EQ(both([](const Dialect&) { return u("select 里程, 租车押金, 10/4, 10.0/4 from 车辆档案"); }),
              QStringList({u("2147483647|999999999999999|2|2.5")}));
}

// The program's engines sort nulls below every value: the first rows of a list are the same on both kinds.
TEST_F(CrossEngine, ListsSortNullsBelowEveryValue) {
    onBoth([](db::Connection& c, const Dialect& x) {
        for (const char* amount : {"5", "null", "1"})
            c.execute(u("insert into 额外收支 (涉及车辆,金额) values (") + x.s(u("甲")) + u(",") + u(amount) +
                      u(")"));
    });
    EXPECT_EQ(both([](const Dialect&) { return u("select top 2 金额 from 额外收支 order by 金额"); }),
              QStringList({QString(), u("1")}));
    EXPECT_EQ(both([](const Dialect&) {
                  return u("select top 2 金额 from 额外收支 order by 涉及车辆, 金额 desc");
              }),
              QStringList({u("5"), u("1")}));
}

// Numbers that are not finite and dates beyond the year 9999 are refused on both kinds, however they come:
// as the server's words for them, or from an expression that overflows (whose difference the embedded
// engine would have made a null). A value the server reads as NaN is never read as 0.
TEST_F(CrossEngine, NumbersThatAreNotFiniteAndYearsBeyond9999AreRefused) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 车辆档案 (车牌号,日限里程) values (") + x.s(u("京A1")) + u(",10)"));
    });
    const char* refused[] = {
        "insert into [额外收支] ([id],[金额]) values (1,'NaN')",
        "insert into 额外收支 (id,金额) values (1,'Infinity')",
        "insert into 额外收支 (id,金额) values (1,'-Infinity')",
        "update 车辆档案 set 日限里程='NaN'",
        "update 车辆档案 set 日限里程='Infinity'",
        "update 车辆档案 set 日限里程='-Infinity'",
        "insert into 额外收支 (id,日期) values (1,'10000-01-01')",
        "insert into 额外收支 (id,金额) values (1,1e308*10)",
        "insert into 额外收支 (id,金额) values (1,1e308*10-1e308*10)",
        "update 车辆档案 set 日限里程=1e308*10-1e308*10",
        "update 车辆档案 set 日限里程=日限里程*1e308",
        "select 1e308*10 as x",
        "select 1e308+1e308-1e308 as x",
        "select 1e309 as x",
        "select 1 as x from 车辆档案 where 日限里程*1e308*10>0",
    };
    for (const char* sql : refused) bothRefuse([sql](const Dialect&) { return u(sql); });
    EXPECT_EQ(both([](const Dialect&) { return u("select 日限里程 from 车辆档案"); }),
              QStringList({u("10")}));
    EXPECT_EQ(both([](const Dialect&) { return u("select count(*) from 额外收支"); }), QStringList({u("0")}));

    // The server's NaN, read: shown as it is, refused as a number.
    Dataset ds(&server_.connection());
    ds.open(u("select CAST('NaN' AS float) as f, CAST('Infinity' AS float) as g"));
    EXPECT_EQ(ds.text(0, 0), u("NaN"));
    EXPECT_THROW(ds.fieldByName(u("f")).asFloat(), DbError);
    EXPECT_THROW(ds.fieldByName(u("g")).asMoney(), DbError);
    EXPECT_THROW(ds.fieldByName(u("g")).asInteger(), DbError);
}

// "+" between texts joins them on both kinds (the program's dialect), a text literal meeting a number is
// that number, and any other text meeting a number is refused; two literals are joined before the column
// takes them, so '1' + '2.00005' is the amount 12.0001 on both, as the original engines store it.
TEST_F(CrossEngine, PlusJoinsTextsAndAddsNumbersAlikeOnBothKinds) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 额外收支 (id,备注,经手人,金额) values (1,") + x.s(u("收款")) + u(",") +
                  x.s(u("12")) + u(",5)"));
        c.execute(u("update [额外收支] set [备注]=[备注] + ") + x.s(u("（已核对）")) + u(" where [id]=1"));
        c.execute(u("insert into 额外收支 (id,金额) values (2,") + x.s(u("1")) + u(" + ") +
                  x.s(u("2.00005")) + u(")"));
    });
    EXPECT_EQ(both([](const Dialect&) { return u("select 备注, 金额 from 额外收支 order by id"); }),
              QStringList({u("收款（已核对）|5"), u("|12.0001")}));
    struct Case {
        const char* sql;
        const char* result;  // nullptr: refused on both
    };
    const Case cases[] = {
        {"select 经手人 + 经手人 + '元' as x from 额外收支 where id=1", "1212元"},
        {"select 'a' + 'b' + 'c' as x", "abc"},
        {"select '1' + 2 as x", "3"},
        {"select 金额 + '2.5' as x from 额外收支 where id=1", "7.5"},
        {"select '10' - 金额 * 2 as x from 额外收支 where id=1", "0"},
        {"select 金额 - 1 + 0.5 as x from 额外收支 where id=1", "4.5"},
        {"select (金额 + 1) * 2 as x from 额外收支 where id=1", "12"},
        {"select 备注 + 经手人 as x from 额外收支 where id=2", ""},
        {"select 经手人 + 1 as x from 额外收支 where id=1", nullptr},
        {"select 1 + 经手人 as x from 额外收支 where id=1", nullptr},
        {"select 'a' + 1 as x", nullptr},
        {"select '1.5' + 2 as x", nullptr},
        {"select 经手人 - 'a' as x from 额外收支 where id=1", nullptr},
        {"select 9223372036854775807 + 1 as x", nullptr},
        {"update 额外收支 set 金额 = 金额 + 'x'", nullptr},
    };
    for (const Case& c : cases) {
        if (c.result) {
            EXPECT_EQ(both([&c](const Dialect&) { return u(c.sql); }), QStringList({u(c.result)})) << c.sql;
        } else {
            bothRefuse([&c](const Dialect&) { return u(c.sql); });
        }
    }
}

// A bracketed name is a name, also where it is a keyword of either engine.
TEST_F(CrossEngine, BracketedKeywordsAreNames) {
    EXPECT_EQ(both([](const Dialect&) { return u("select 1 as [order], 2 as [select], 3 as [group]"); }),
              QStringList({u("1|2|3")}));
    EXPECT_EQ(both([](const Dialect&) {
                  return u(
                      "select [T].[order] + [T].[Group] as [from] from (select 4 as [Order], 5 as [group]) "
                      "[T] order by [T].[order]");
              }),
              QStringList({u("9")}));
}

// The edges: one rule each, the same on both kinds. Amounts the embedded kind cannot hold exactly, dates
// written in forms that are not dates of the stored form (hour 24, second 60, fractions, a zone), numbers
// for dates and exponents for integers are refused; a text for a date column is the date, in any form the
// program writes (so a text literal finds the day on both kinds).
TEST_F(CrossEngine, EdgeValuesFollowOneRuleOnBothKinds) {
    onBoth([](db::Connection& c, const Dialect& x) {
        c.execute(u("insert into 额外收支 (id,日期,金额) values (1,") + x.d(u("2008-02-29")) +
                  u(",99999999999.9999)"));
        c.execute(u("insert into 车辆档案 (车牌号,里程) values (") + x.s(u("京A1")) + u(",100)"));
    });
    const char* refused[] = {
        "update 额外收支 set 金额=999999999999999.99",
        "update 额外收支 set 金额=9999999999999.9999",
        "update 额外收支 set 金额='9999999999999.9999'",
        "update 额外收支 set 金额=金额*3",
        "update 额外收支 set 日期='2008-02-03 24:00'",
        "update 额外收支 set 日期='2008-02-03 23:59:60'",
        "update 额外收支 set 日期='2008-02-03 10:00:00.5'",
        "update 额外收支 set 日期='2008-02-03 10:00+08'",
        "insert into 额外收支 (id,日期) values (2,20080203)",
        "select id from 额外收支 where 日期=20080229",
        "update 车辆档案 set 里程='1e3'",
        "update 车辆档案 set 里程='NaN'",
        "select 车牌号 from 车辆档案 where 里程 in (100, '1e2')",
        "select 0.12345678901234567 as x",
        "select 99999999999999999999 as x",
    };
    for (const char* sql : refused) bothRefuse([sql](const Dialect&) { return u(sql); });
    EXPECT_EQ(both([](const Dialect&) { return u("select 金额, 日期 from 额外收支"); }),
              QStringList({u("99999999999.9999|2008-02-29")}));

    struct Case {
        const char* write;
        const char* read;
        const char* expected;
    };
    const Case kept[] = {
        {"update 额外收支 set 金额=999999999999999", "select 金额 from 额外收支", "999999999999999"},
        {"update 额外收支 set 金额=123456789012.5", "select 金额 from 额外收支", "123456789012.5"},
        {"update 额外收支 set 金额='-12.5'", "select 金额 from 额外收支", "-12.5"},
        {"update 额外收支 set 日期='02/03/2008'", "select 日期 from 额外收支", "2008-02-03"},
        {"update 额外收支 set 日期='2008-02-29'", "select count(*) from 额外收支 where [日期]='2008-02-29'",
         "1"},
        {"update 车辆档案 set 里程=' 250 '", "select 里程 from 车辆档案 where 里程 between '200' and '300'",
         "250"},
    };
    for (const Case& c : kept) {
        both([&c](const Dialect&) { return u(c.write); });
        EXPECT_EQ(both([&c](const Dialect&) { return u(c.read); }), QStringList({u(c.expected)})) << c.write;
    }
    // The Jet text literal of the issue, in the file kind's delimiters.
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select count(*) from 额外收支 where [日期]=") + x.s(u("2008-02-29"));
              }),
              QStringList({u("1")}));
}

// Arithmetic on amounts is exact decimal arithmetic on both kinds: what is shown and stored is the decimal
// the server computes, not the binary noise of floating point; an amount beyond what the embedded kind holds
// exactly is refused on both. An expression of literals alone that cannot be computed is refused even where
// no row reaches it, as the server computes it once before any row.
TEST_F(CrossEngine, ArithmeticIsDecimalAndConstantsFailBeforeAnyRow) {
    onBoth([](db::Connection& c, const Dialect&) {
        c.execute(u("insert into 违章押金 (id,交纳金额) values (1,185185183390.02)"));
        c.execute(u("insert into 额外收支 (id,金额) values (1,83.59)"));
    });
    EXPECT_EQ(both([](const Dialect& x) {
                  return u("select ") + x.s(u("173.10234")) +
                         u(" - 金额*2, 0.1+0.2, 123.4567*1.2345, 金额-83.58 from 额外收支");
              }),
              QStringList({u("5.92234|0.3|152.40729615|0.01")}));
    both([](const Dialect&) { return u("update 违章押金 set 交纳金额=交纳金额*3"); });
    EXPECT_EQ(both([](const Dialect&) { return u("select 交纳金额 from 违章押金"); }),
              QStringList({u("555555550170.06")}));
    const char* refused[] = {
        "update 额外收支 set 金额=999999999999999-542.001",
        "update 额外收支 set 金额=金额+999999999999000.0001",
        "select count(*) from 额外收支 where 金额=5 and 金额=1e308*10-1e308*10",
        "select avg(金额) from 额外收支 where 金额<0 and 金额>3/0",
    };
    for (const char* sql : refused) bothRefuse([sql](const Dialect&) { return u(sql); });
    EXPECT_EQ(both([](const Dialect&) { return u("select 金额 from 额外收支"); }), QStringList({u("83.59")}));
}

class NestingTest : public EngineTest {};

// A statement nested beyond reason is refused with an error, not a crash; a long flat one is the engine's
// to take or refuse.
TEST_P(NestingTest, DeepStatementsAreRefusedNotCrashed) {
    const QString deep = u("select ") + QString(40000, QLatin1Char('(')) + u("1") +
                         QString(40000, QLatin1Char(')')) + u(" as x");
    EXPECT_THROW(conn().execute(deep), DbError);
    Dataset ds(&conn());
    EXPECT_THROW(ds.open(deep), DbError);

    const QString fine =
        u("select ") + QString(50, QLatin1Char('(')) + u("1") + QString(50, QLatin1Char(')')) + u(" as x");
    ds.open(fine);
    EXPECT_EQ(ds.fieldByName(u("x")).asInteger(), 1);

    QString flat = u("select 1");
    for (int i = 0; i < 40000; ++i) flat += u("+1");
    try {
        ds.open(flat + u(" as x"));
        EXPECT_EQ(ds.fieldByName(u("x")).asInteger(), 40001);
    } catch (const DbError&) {
        // The engine's own limit on expression depth: refused, which is as good.
    }
}

KT_BOTH_ENGINES(NestingTest);

}  // namespace
