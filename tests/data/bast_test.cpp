/*
 * Checks TBast, which builds SQL text pieces that differ between the two database kinds and
 * produces the next key or dated serial for a table column. The text tests drive one TBast through
 * kind switches and compare each piece with an expected Access and MSSQL pair. The key tests run
 * against a live connection on both engines. SteppingClock fixes the day, and RecordingMessages
 * captures any error dialog instead of showing it. A TBast needs SetDBObject to choose its kind
 * and SetAdoConnection before it can query keys.
 */
#include <gtest/gtest.h>

#include <optional>

#include "data/bast.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/services.h"
#include "support/testdb.h"

namespace {

// The first now() returns the start time; each reading then advances the next one by stepSeconds.
// With the default step of 0 every reading is the same instant, so the day never changes during a
// test.
class SteppingClock : public ui::Clock {
  public:
    explicit SteppingClock(QDateTime start, int stepSeconds = 0) : next_(start), step_(stepSeconds) {}
    QDateTime now() const override {
        const QDateTime result = next_;
        next_ = next_.addSecs(step_);
        return result;
    }

  private:
    // Mutable because now() is const in the ui::Clock interface but must still advance.
    mutable QDateTime next_;
    int step_;
};

struct Shown {
    ui::MessageKind kind;
    QString caption;
    QString text;
};

// Captures every show() call in order, so a test can check the count, kind, caption and text.
// confirm always answers yes, so no test waits on a question.
class RecordingMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind kind, const QString& caption, const QString& text) override {
        shown.push_back({kind, caption, text});
    }
    bool confirm(const QString&, const QString&) override { return true; }
    std::vector<Shown> shown;
};

// The fixed instant that the date-based texts and serials below are checked against; the expected
// strings embed its day.
const QDateTime kNoon(QDate(2008, 5, 10), QTime(12, 0));

struct TextCase {
    const char* what;
    QString access;
    QString mssql;
};

TEST(BastText, PiecesOfBothKinds) {
    SteppingClock clock(kNoon);
    RecordingMessages messages;
    TBast bast(&clock, &messages);
    // Reads all ten pieces again each time it is called, so the same list can be taken after each
    // kind change. Its order must match the cases table index by index.
    auto texts = [&bast] {
        return std::vector<std::optional<QString>>{
            bast.DateDelimiter(),
            bast.StrDelimiter(),
            bast.TrueLiteral(),
            bast.FalseLiteral(),
            bast.NullSum(QStringLiteral(" 实收金额 ")),
            bast.NullCount(QStringLiteral("合同号")),
            bast.NullNumber(QStringLiteral("T.加油费用")),
            bast.DateOrToday(QStringLiteral("实际还车时间 ")),
            bast.DateOnly(QStringLiteral(" 实际还车时间")),
            bast.NullSafe(QStringLiteral(" 里程 "), QStringLiteral("str")),
        };
    };
    // The inputs above carry leading or trailing spaces, so these expectations also prove that the
    // column expression is trimmed before use. For example, " 实收金额 " comes out as sum(实收金额).
    const std::vector<TextCase> cases = {
        {"DateDelimiter", "#", "'"},
        {"StrDelimiter", "\"", "'"},
        {"TrueLiteral", "True", "1"},
        {"FalseLiteral", "False", "0"},
        {"NullSum", "iif(isnull(sum(实收金额)),0,sum(实收金额))", "isnull(sum(实收金额),0)"},
        {"NullCount", "iif(isnull(count(合同号)),0,count(合同号))", "isnull(count(合同号),0)"},
        {"NullNumber", "iif(isnull(T.加油费用),0,T.加油费用)", "isnull(T.加油费用,0)"},
        {"DateOrToday", "iif(isnull(实际还车时间),#2008-05-10#,实际还车时间)",
         "isnull(实际还车时间,'2008-05-10')"},
        {"DateOnly", "CDate(Format(iif(isnull(实际还车时间),#2008-05-10#,实际还车时间),\"yyyy-MM-dd\"))",
         "CONVERT(varchar, isnull(实际还车时间,'2008-05-10'),23)"},
        {"NullSafe str", "iif(isnull(里程),\"\",里程)", "isnull(里程,'')"},
    };

    // Texts are taken before any SetDBObject and again after switching back from MSSQL. This
    // proves that switching back restores the Access delimiters and literals rather than keeping
    // the MSSQL ones.
    EXPECT_EQ(bast.DBObject(), pAccess);  // the initial kind, with its delimiters
    auto initial = texts();
    bast.SetDBObject(pMSSQL);
    auto mssql = texts();
    bast.SetDBObject(pAccess);
    auto access = texts();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(initial[i], std::optional<QString>(cases[i].access)) << cases[i].what;
        EXPECT_EQ(access[i], std::optional<QString>(cases[i].access)) << cases[i].what;
        EXPECT_EQ(mssql[i], std::optional<QString>(cases[i].mssql)) << cases[i].what;
    }
}

// NullSafe matches its word exactly and case-sensitively. "sum", "count", "num" and "date" give
// the same text as the dedicated helpers, and "str" gives an empty-string default (tested above).
// Any other spelling, an empty word or a leading space yields nullopt.
TEST(BastText, NullSafeKindWords) {
    SteppingClock clock(kNoon);
    RecordingMessages messages;
    TBast bast(&clock, &messages);
    for (TDBObject kind : {pAccess, pMSSQL}) {
        bast.SetDBObject(kind);
        const QString x = QStringLiteral(" 结算金额");
        EXPECT_EQ(bast.NullSafe(x, QStringLiteral("sum")), bast.NullSum(x));
        EXPECT_EQ(bast.NullSafe(x, QStringLiteral("count")), bast.NullCount(x));
        EXPECT_EQ(bast.NullSafe(x, QStringLiteral("num")), bast.NullNumber(x));
        EXPECT_EQ(bast.NullSafe(x, QStringLiteral("date")), bast.DateOrToday(x));
        for (const char* word : {"Sum", "STR", "", "number", " sum"})
            EXPECT_EQ(bast.NullSafe(x, QString::fromLatin1(word)), std::nullopt) << word;
    }
}

// A kind outside the two known ones is stored as given. The delimiters stay those of the last
// known kind (MSSQL here, hence single quotes), and the boolean literals have no value.
TEST(BastText, UnknownKindKeepsTheDelimitersAndHasNoLiterals) {
    SteppingClock clock(kNoon);
    RecordingMessages messages;
    TBast bast(&clock, &messages);
    bast.SetDBObject(pMSSQL);
    bast.SetDBObject(static_cast<TDBObject>(7));
    EXPECT_EQ(static_cast<int>(bast.DBObject()), 7);
    EXPECT_EQ(bast.StrDelimiter(), QStringLiteral("'"));
    EXPECT_EQ(bast.DateDelimiter(), QStringLiteral("'"));
    EXPECT_EQ(bast.TrueLiteral(), std::nullopt);
    EXPECT_EQ(bast.FalseLiteral(), std::nullopt);
}

// Key generation on both engines, through the connection with the program's SQL.
class BastKeys : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The SQLite engine is given Access text and the other engine MSSQL text, so the SQL that
        // TBast builds matches the engine that runs it.
        bast_.SetDBObject(isSqlite() ? pAccess : pMSSQL);
        bast_.SetAdoConnection(&conn());
    }
    // Inserts one row per value, quoting each with s(). The values are text, so keys with leading
    // zeros keep them.
    void insert(const QString& table, const QString& column, const QStringList& values) {
        for (const QString& v : values)
            conn().execute("insert into " + table + " (" + column + ") values (" + s(v) + ")");
    }

    SteppingClock clock_{kNoon};
    RecordingMessages messages_;
    TBast bast_{&clock_, &messages_};
};

// NextKey takes the largest column value that parses as a whole number, adds one and pads it with
// zeros to the width. A result wider than the width is kept whole. For example, 00007, 00041 and
// 00012 give 41+1=42, which pads to 00042, and 99999 gives the six-digit 100000. Values such as
// "abc", "A0009" or "12 3" are skipped, and an empty or all-text column starts at 1.
TEST_P(BastKeys, NextKeyCountsOnFromTheLargestNumber) {
    struct Case {
        const char* what;
        QStringList values;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"empty table", {}, "00001"},
        {"last key", {"00007", "00041", "00012"}, "00042"},
        {"outgrows the width", {"00005", "99999"}, "100000"},
        {"goes on after the width", {"99999", "100000", "00005"}, "100001"},
        {"no number is ignored", {"00003", "abc", "A0009", "12 3"}, "00004"},
        {"only no numbers", {"abc"}, "00001"},
    };
    for (const Case& c : cases) {
        conn().execute(QStringLiteral("delete from 客户档案"));
        insert(QStringLiteral("客户档案"), QStringLiteral("客户编号"), c.values);
        EXPECT_EQ(bast_.NextKey(QStringLiteral("客户档案"), QStringLiteral("客户编号"), 5), c.expected)
            << c.what;
    }
    // A width of 0 means no padding, so the starting key comes back as "1".
    EXPECT_EQ(bast_.NextKey(QStringLiteral("客户档案"), QStringLiteral("客户编号"), 0), QStringLiteral("1"));
    EXPECT_TRUE(messages_.shown.empty());
}

// On a failing query NextKey shows one Error dialog quoting the SQL it ran, then still returns the
// first key, padded. No exception reaches the caller.
TEST_P(BastKeys, NextKeyReportsAFailingQueryAndStartsAtOne) {
    EXPECT_EQ(bast_.NextKey(QStringLiteral("无此表"), QStringLiteral("编号"), 5), QStringLiteral("00001"));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages_.shown[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(messages_.shown[0].text,
              QStringLiteral("SQL内容:select 编号 from 无此表 order by 编号参数有误！"));
}

// Only values that begin with the clock's day count. The tail after that prefix is incremented and
// padded to the width. Higher serials from earlier days are ignored, and a non-numeric tail is
// skipped.
TEST_P(BastKeys, NextDateSerialCountsTodaysNumbersOnly) {
    struct Case {
        const char* what;
        QStringList values;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"empty table", {}, "2008051000001"},
        {"earlier days are not considered", {"2008050900007", "2008043099999"}, "2008051000001"},
        {"last serial of today", {"2008051000002", "2008051000041", "2008050900077"}, "2008051000042"},
        {"outgrows the width", {"2008051099999"}, "20080510100000"},
        {"no number is ignored", {"2008051000003", "20080510abcde"}, "2008051000004"},
    };
    for (const Case& c : cases) {
        conn().execute(QStringLiteral("delete from 车辆预租"));
        insert(QStringLiteral("车辆预租"), QStringLiteral("合同号"), c.values);
        EXPECT_EQ(bast_.NextDateSerial(QStringLiteral("车辆预租"), QStringLiteral("合同号"), 5), c.expected)
            << c.what;
    }
    // Rentals are counted apart from reservations.
    EXPECT_EQ(bast_.NextDateSerial(QStringLiteral("车辆出租"), QStringLiteral("合同号"), 5),
              QStringLiteral("2008051000001"));
}

// Here a second reading of the clock would fall on the next day. Getting 00006 after the existing
// 00005 shows that the day is read once and used both to filter the rows and as the prefix.
TEST_P(BastKeys, NextDateSerialReadsTheDayOnce) {
    // Every reading of the clock is a second later, starting one second before midnight.
    SteppingClock midnight(QDateTime(QDate(2008, 5, 10), QTime(23, 59, 59)), 1);
    TBast bast(&midnight, &messages_);
    bast.SetDBObject(isSqlite() ? pAccess : pMSSQL);
    bast.SetAdoConnection(&conn());
    insert(QStringLiteral("车辆出租"), QStringLiteral("合同号"), {"2008051000005"});
    EXPECT_EQ(bast.NextDateSerial(QStringLiteral("车辆出租"), QStringLiteral("合同号"), 5),
              QStringLiteral("2008051000006"));
}

// Unlike NextKey, NextDateSerial lets the db::DbError reach the caller and shows no message.
TEST_P(BastKeys, NextDateSerialLetsAFailingQueryThrough) {
    EXPECT_THROW(bast_.NextDateSerial(QStringLiteral("无此表"), QStringLiteral("合同号"), 5), db::DbError);
    EXPECT_TRUE(messages_.shown.empty());
}

// Instantiates every BastKeys test once per engine.
KT_BOTH_ENGINES(BastKeys);

}  // namespace
