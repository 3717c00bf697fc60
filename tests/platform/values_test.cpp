// Values as the layer reads and writes them: money text, date text, column type classes and the
// connection strings start-up builds.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <limits>

#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "platform/db/fieldtype.h"
#include "platform/db/money.h"

namespace {

using db::EngineKind;
using db::FieldType;
using db::Money;

// Converts each literal from UTF-8, so the full-width digits, Chinese characters and non-ASCII
// paths in the cases reach the parsers as the intended characters.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// ---- money ---------------------------------------------------------------------------------------------

TEST(MoneyParse, ReadsPlainDecimalsExactly) {
    // One unit is a ten-thousandth, so "12" is 120000 units; a fifth decimal of 5 or more rounds
    // the fourth away from zero, so "1.23455" gives 12346 and "-1.23455" gives -12346.
    const struct {
        const char* text;
        std::int64_t units;
    } cases[] = {
        {"12", 120000},
        {"-3.5", -35000},
        {" 0.25 ", 2500},
        {"+7", 70000},
        {"007.10", 71000},
        {".5", 5000},
        {"5.", 50000},
        {"-0", 0},
        {"0.1", 1000},  // exact: no binary fraction on the way
        {"1.23454", 12345},
        {"1.23455", 12346},    // half away from zero
        {"-1.23455", -12346},  // also for negatives
        {"0.00005", 1},
        {"-0.00005", -1},
        {"0.000049999", 0},
        {"2.99999", 30000},
        {"99999999999999.9999", 999999999999999999},
    };
    for (const auto& c : cases) {
        // Starts at -42, which no case expects, so a parse that returns true without storing a
        // value fails the check.
        Money m = Money::fromUnits(-42);
        EXPECT_TRUE(Money::parse(u(c.text), &m)) << c.text;
        EXPECT_EQ(m.units(), c.units) << c.text;
    }
}

// The accepted range ends at 99999999999999.9999, so "100000000000000" (10^14) is refused along
// with signs without digits, inner spaces, exponents, thousands separators, hex, non-ASCII digits
// and trailing currency text.
TEST(MoneyParse, RefusesAnythingElseAndLeavesTheValue) {
    const char* cases[] = {"",  "   ",   "abc",  "1.2.3", "1e5", "1,000",           "- 5", "-",
                           ".", "12 34", "１２", "0x10",  "5元", "100000000000000", "NaN", "inf"};
    for (const char* text : cases) {
        // Starts at 42 so the check proves a refused text leaves the target untouched.
        Money m = Money::fromUnits(42);
        EXPECT_FALSE(Money::parse(u(text), &m)) << text;
        EXPECT_EQ(m.units(), 42) << text;
    }
}

// Each double is read as the shortest decimal that prints back to it, then rounded half away from
// zero. For example, 0.0017 * 1.5 reads as 0.00255, which is 25.5 units and becomes 26. NaN and
// infinity both give 0 units.
TEST(MoneyFromDouble, RoundsTheDecimalTheDoubleStandsFor) {
    const struct {
        double value;
        std::int64_t units;
    } cases[] = {
        {0.1 + 0.2, 3000},  // 0.30000000000000004
        {1.00005, 10001},   // stored just below the half; still rounds away from zero
        {-1.00005, -10001},
        {2.675, 26750},
        {12.34564999, 123456},
        {0.00004999, 0},
        {1234567.891, 12345678910},
        {5e-5, 1},
        {1e-9, 0},
        {0.0017 * 1.5, 26},  // 0.0025499999999999997: the 0.00255 the product stands for
        {0.0033 * 1.5, 50},
        {123456789.1234 * 3, 3703703673702},
        {123456789012345.0, 1234567890123450000},  // beyond the operator's 10^14: no detour through * 10000
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Money::fromDouble(c.value).units(), c.units) << c.value;
    // A sum of REAL amounts as SQLite returns it reads back as the exact amount.
    double sum = 0;
    // Ten additions of 0.1 end slightly below 1.0, yet the expected result is exactly 10000 units,
    // one yuan.
    for (int i = 0; i < 10; ++i) sum += 0.1;
    EXPECT_EQ(Money::fromDouble(sum).units(), 10000);
}

// The server's decimals: the whole range of the units, more decimals rounded and reported as such.
TEST(MoneyFromEngineText, ReadsTheWholeRangeAndTellsWhatWasRoundedOff) {
    // Unlike Money::parse, this accepts any decimal whose units fit in int64. 922337203685477.5807
    // is exactly INT64_MAX units, and one unit more is refused.
    const struct {
        const char* text;
        bool ok;
        std::int64_t units;
        bool exact;
    } cases[] = {
        {"12.5000", true, 125000, true},
        {"100000000000000.0000", true, 1000000000000000000, true},  // 10^14, beyond Money::parse
        {"922337203685477.5807", true, std::numeric_limits<std::int64_t>::max(), true},
        {"-922337203685477.5808", true, std::numeric_limits<std::int64_t>::min(), true},
        {"922337203685477.5808", false, 0, false},
        {"2000000000000000000.0000", false, 0, false},
        {"1.6666666666666667", true, 16667, false},
        {"0.33333333333333333333", true, 3333, false},
        {"0.12340000000000000000", true, 1234, true},
        {"0.00004", true, 0, false},
        {"-0.0000", true, 0, true},
        {"NaN", false, 0, false},
        {"1e5", false, 0, false},
    };
    for (const auto& c : cases) {
        Money m = Money::fromUnits(42);
        // Starts as the opposite of the expected flag, so the check fails unless the call writes
        // it. Trailing zeros past four decimals still count as exact, while "0.00004" rounds to 0
        // and is reported inexact.
        bool exact = !c.exact;
        EXPECT_EQ(Money::fromEngineText(QByteArrayView(c.text), &m, &exact), c.ok) << c.text;
        // On refusal neither the units nor the flag are checked.
        if (!c.ok) continue;
        EXPECT_EQ(m.units(), c.units) << c.text;
        EXPECT_EQ(exact, c.exact) << c.text;
    }
}

TEST(MoneyToDouble, IsTheNearestDoubleOverTheWholeRange) {
    // Small values must match the double literal of the same decimal, e.g. -12345 units equals
    // -1.2345.
    EXPECT_EQ(Money::fromUnits(1000).toDouble(), 0.1);
    EXPECT_EQ(Money::fromUnits(-12345).toDouble(), -1.2345);
    // Beyond 2^53 units a division would round twice.
    EXPECT_EQ(Money::fromUnits(591064915700530116LL).toDouble(), 59106491570053.0116);
    EXPECT_EQ(Money::fromUnits(1096615257545913404LL).toDouble(), 109661525754591.3404);
    // INT64_MAX units must come out as the double nearest 922337203685477.5807.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::max()).toDouble(), 922337203685477.5807);
}

// toString() drops trailing zeros and keeps at most four decimals. toString(n) rounds half away
// from zero. A negative that rounds to zero prints without a sign (-49 units with 2 decimals is
// "0.00"). More than four decimals print only four, and -1 decimals behaves like 0.
TEST(MoneyFormat, PlainAndFixedDecimals) {
    const struct {
        std::int64_t units;
        int decimals;  // -2: toString()
        const char* text;
    } cases[] = {
        {120000, -2, "12"},   {125000, -2, "12.5"},      {-1, -2, "-0.0001"},
        {0, -2, "0"},         {1234567, -2, "123.4567"}, {-35000, -2, "-3.5"},
        {122500, 1, "12.3"},  {-122500, 1, "-12.3"},     {120000, 2, "12.00"},
        {-1, 2, "0.00"},      {-49, 2, "0.00"},          {-50, 2, "-0.01"},
        {5000, 0, "1"},       {-5000, 0, "-1"},          {4999, 0, "0"},
        {12345, 4, "1.2345"}, {12345, 9, "1.2345"},      {15000, -1, "2"},
    };
    for (const auto& c : cases) {
        const Money m = Money::fromUnits(c.units);
        const QString text = c.decimals == -2 ? m.toString() : m.toString(c.decimals);
        EXPECT_EQ(text.toStdString(), c.text) << c.units << " with " << c.decimals;
    }
    // INT64_MIN has no positive counterpart in int64, yet its digits must still print in full.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).toString(),
              QStringLiteral("-922337203685477.5808"));
}

TEST(MoneyFormat, RoundedYuanHalfAwayFromZero) {
    // 25000 units is 2.5 and rounds away from zero to 3, while 24999 stays at 2; the same holds
    // mirrored for negatives.
    EXPECT_EQ(Money::fromUnits(25000).roundedYuan(), 3);
    EXPECT_EQ(Money::fromUnits(24999).roundedYuan(), 2);
    EXPECT_EQ(Money::fromUnits(-25000).roundedYuan(), -3);
    EXPECT_EQ(Money::fromUnits(-24999).roundedYuan(), -2);
}

// ---- date text -----------------------------------------------------------------------------------------

TEST(DateText, ParsesTheFormsScreensProduce) {
    // Accepted forms: year first with "-", "/" or "." separators and one- or two-digit month and
    // day; eight compact digits; month/day/year with slashes; and an optional time after spaces or
    // "T". The time needs two-digit minutes, and its seconds are optional.
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"2008-05-17", "2008-05-17 00:00:00"},         {"2008-5-7", "2008-05-07 00:00:00"},
        {"2008/5/7", "2008-05-07 00:00:00"},           {"2008.5.7", "2008-05-07 00:00:00"},
        {"20080507", "2008-05-07 00:00:00"},           {"5/7/2008", "2008-05-07 00:00:00"},
        {"12/31/2008", "2008-12-31 00:00:00"},         {"2008-05-17 10:30", "2008-05-17 10:30:00"},
        {"2008-05-17 9:05:07", "2008-05-17 09:05:07"}, {"2008-05-17T23:59:59", "2008-05-17 23:59:59"},
        {"2008/5/7  8:00", "2008-05-07 08:00:00"},     {"20080507 8:00", "2008-05-07 08:00:00"},
        {" 2008-05-17 ", "2008-05-17 00:00:00"},       {"2008-02-29", "2008-02-29 00:00:00"},
    };
    for (const auto& c : cases) {
        // parse trims surrounding spaces, then reports failure as an invalid QDateTime rather than
        // by a flag.
        const QDateTime value = db::datetext::parse(u(c.text));
        ASSERT_TRUE(value.isValid()) << c.text;
        EXPECT_EQ(db::datetext::toStored(value).toStdString(), c.stored) << c.text;
    }
}

TEST(DateText, RefusesOtherText) {
    // Refused are impossible dates (Feb 30, Feb 29 in 2009), hour 24, minute 60, an hour without
    // minutes, one-digit minutes, two-digit years, mixed separators, day-first forms, wrong digit
    // counts, trailing text, fractional seconds, AM/PM, and a month above 12 in the slash form.
    const char* cases[] = {"",
                           "abc",
                           "2008-13-01",
                           "2008-02-30",
                           "2009-02-29",
                           "2008-5-7 24:00",
                           "2008-5-7 10:60",
                           "2008-5-7 10",
                           "2008-5-7 10:5",
                           "08-5-7",
                           "2008-5/7",
                           "5-7-2008",
                           "7.5.2008",
                           "200805071",
                           "2008057",
                           "2008-05-17x",
                           "2008-05-17 10:30:00.5",
                           "2008-05-17 10:30 PM",
                           "2008-005-17",
                           "13/1/2008"};
    for (const char* text : cases) EXPECT_FALSE(db::datetext::parse(u(text)).isValid()) << text;
}

TEST(DateText, StoredFormIsFixedWidth) {
    // The stored form pads every field, including the year, so year 812 becomes "0812". An invalid
    // QDateTime stores as empty text.
    EXPECT_EQ(db::datetext::toStored(QDateTime(QDate(812, 1, 2), QTime(3, 4, 5))), u("0812-01-02 03:04:05"));
    EXPECT_TRUE(db::datetext::toStored(QDateTime()).isEmpty());
}

// ---- type classes --------------------------------------------------------------------------------------

TEST(TypeClasses, FromDeclaredTypesOfBothEngines) {
    using db::storage::typeFromPostgresName;
    using db::storage::typeFromSqliteDeclared;
    // The second argument marks an auto-increment column, and it changes only INTEGER into
    // AutoInc. Matching ignores letter case, as "varchar" shows.
    EXPECT_EQ(typeFromSqliteDeclared(u("VARCHAR(13)"), false), FieldType::Text);
    EXPECT_EQ(typeFromSqliteDeclared(u("varchar"), false), FieldType::Text);
    EXPECT_EQ(typeFromSqliteDeclared(u("MEMOTEXT"), false), FieldType::Memo);
    EXPECT_EQ(typeFromSqliteDeclared(u("INTEGER"), false), FieldType::Integer);
    EXPECT_EQ(typeFromSqliteDeclared(u("INTEGER"), true), FieldType::AutoInc);
    EXPECT_EQ(typeFromSqliteDeclared(u("REAL"), false), FieldType::Float);
    EXPECT_EQ(typeFromSqliteDeclared(u("MONEYREAL"), false), FieldType::Money);
    EXPECT_EQ(typeFromSqliteDeclared(u("BOOLINT"), false), FieldType::Boolean);
    EXPECT_EQ(typeFromSqliteDeclared(u("DATETEXT"), false), FieldType::Date);
    EXPECT_EQ(typeFromSqliteDeclared(u("DATETIMETEXT"), false), FieldType::DateTime);
    // A column with no declared type falls back to Text.
    EXPECT_EQ(typeFromSqliteDeclared(QString(), false), FieldType::Text);

    // The server side maps both its own type names and the server's built-in ones. int8 counts as
    // Integer and numeric as Money, so aggregate results keep a usable class.
    EXPECT_EQ(typeFromPostgresName(u("varchar"), false), FieldType::Text);
    EXPECT_EQ(typeFromPostgresName(u("text"), false), FieldType::Text);
    EXPECT_EQ(typeFromPostgresName(u("kt_memo"), false), FieldType::Memo);
    EXPECT_EQ(typeFromPostgresName(u("int4"), false), FieldType::Integer);
    EXPECT_EQ(typeFromPostgresName(u("int4"), true), FieldType::AutoInc);
    EXPECT_EQ(typeFromPostgresName(u("int8"), false), FieldType::Integer);  // count(...)
    EXPECT_EQ(typeFromPostgresName(u("float8"), false), FieldType::Float);
    EXPECT_EQ(typeFromPostgresName(u("kt_money"), false), FieldType::Money);
    EXPECT_EQ(typeFromPostgresName(u("numeric"), false), FieldType::Money);  // sum of money
    EXPECT_EQ(typeFromPostgresName(u("kt_bool"), false), FieldType::Boolean);
    EXPECT_EQ(typeFromPostgresName(u("kt_date"), false), FieldType::Date);
    EXPECT_EQ(typeFromPostgresName(u("date"), false), FieldType::Date);
    EXPECT_EQ(typeFromPostgresName(u("kt_datetime"), false), FieldType::DateTime);
    EXPECT_EQ(typeFromPostgresName(u("timestamp"), false), FieldType::DateTime);
}

// ---- connection strings --------------------------------------------------------------------------------

TEST(ConnectionString, EmbeddedFileAsStartUpBuildsIt) {
    // A file provider selects SQLite, and the Data Source path is kept verbatim, non-ASCII
    // characters included; the remaining keys do not affect the checked fields.
    const auto spec = db::ConnectionSpec::parse(
        u("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/嘉途/database/kartovia.mdb;Persist Security "
          "Info=False;Jet OLEDB:Database Password=vexum4418"));
    EXPECT_EQ(spec.engine, EngineKind::SQLite);
    EXPECT_EQ(spec.file, u("/opt/嘉途/database/kartovia.mdb"));
}

TEST(ConnectionString, ServerForms) {
    // The port follows a comma, or a colon for a plain host name. In a path, a colon stays part of
    // the host ("/tmp/pg:x"). Without a port, the port is 0. Without Initial Catalog, the database
    // is "postgres". Keys match regardless of case, and unquoted values are trimmed.
    const struct {
        const char* text;
        const char* host;
        int port;
        const char* database;
        bool integrated;
        const char* user;
        const char* password;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=car;"
         "Data Source=127.0.0.1,54329",
         "127.0.0.1", 54329, "car", true, "", ""},
        {"Provider=SQLOLEDB.1;Password=60314;Persist Security Info=True;User ID=sa;Initial Catalog=pubs;"
         "Data Source=dbhost:5433",
         "dbhost", 5433, "postgres", false, "sa", "60314"},
        {"provider=sqloledb;data source= server1 ;initial catalog=car", "server1", 0, "car", false, "", ""},
        {"Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=/var/run/postgresql", "/var/run/postgresql", 0,
         "car", false, "", ""},
        {"Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=/tmp/pg:x,54329", "/tmp/pg:x", 54329, "car",
         false, "", ""},
        {"Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=", "", 0, "car", false, "", ""},
        // Quoted values may hold ";", "=" and the other quote; a doubled quote stands for one.
        {"Provider=SQLOLEDB.1;Password=\"pa;ss\"\"w=rd\";User ID='o''neil';Initial Catalog=car;Data Source=h",
         "h", 0, "car", false, "o'neil", "pa;ss\"w=rd"},
        {"Provider=SQLOLEDB.1;Password=' spaced ';User ID=u;Initial Catalog=car;Data Source=h", "h", 0, "car",
         false, "u", " spaced "},
    };
    // Each case must select PostgreSQL, and every field is compared so that stray values from
    // other keys show up.
    for (const auto& c : cases) {
        const auto spec = db::ConnectionSpec::parse(u(c.text));
        EXPECT_EQ(spec.engine, EngineKind::PostgreSQL) << c.text;
        EXPECT_EQ(spec.host, u(c.host)) << c.text;
        EXPECT_EQ(spec.port, c.port) << c.text;
        EXPECT_EQ(spec.database, u(c.database)) << c.text;
        EXPECT_EQ(spec.integratedSecurity, c.integrated) << c.text;
        EXPECT_EQ(spec.user, u(c.user)) << c.text;
        EXPECT_EQ(spec.password, u(c.password)) << c.text;
    }
}

TEST(ConnectionString, RefusesWhatCannotBeOpened) {
    // Refused: an unknown or missing provider, an empty string, a file provider without Data
    // Source, and a port that is not a number or lies outside 1..65535.
    const char* cases[] = {
        "Provider=MSDASQL;Data Source=x",
        "Data Source=/tmp/a.mdb",
        "",
        "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False",
        "Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=host,abc",
        "Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=host,70000",
        "Provider=SQLOLEDB.1;Initial Catalog=car;Data Source=host,0",
    };
    for (const char* text : cases) EXPECT_THROW(db::ConnectionSpec::parse(u(text)), db::DbError) << text;
}

TEST(ConnectionString, PairsAndQuotingRoundTrip) {
    // Empty segments are skipped, a value splits at the first "=" only, a key without "=" is
    // dropped, and text after a closing quote is discarded ("1;2" from X).
    const auto pairs =
        db::parseConnectionPairs(u(" Provider = SQLOLEDB.1 ;;Data Source=a=b; novalue ;X=\"1;2\" tail;"));
    // Lookup uses the lowercase key, even though the text writes it capitalised.
    EXPECT_EQ(pairs.value(u("provider")), u("SQLOLEDB.1"));
    EXPECT_EQ(pairs.value(u("data source")), u("a=b"));
    EXPECT_EQ(pairs.value(u("x")), u("1;2"));
    EXPECT_FALSE(pairs.contains(u("novalue")));

    const char* values[] = {"plain", "a;b", "x\"y", " lead", "trail ", "a=b", "it's", "", "密码;1"};
    // Each value, including empty text, edge spaces, quotes, ";" and "=", must come back unchanged
    // after quoting and a full parse.
    for (const char* v : values) {
        const QString quoted = db::quoteConnectionValue(u(v));
        const auto spec = db::ConnectionSpec::parse(u("Provider=SQLOLEDB.1;Password=") + quoted +
                                                    u(";User ID=u;Data Source=h"));
        EXPECT_EQ(spec.password, u(v)) << v << " quoted as " << quoted.toStdString();
    }
    // A value needing no protection is left unquoted.
    EXPECT_EQ(db::quoteConnectionValue(u("plain")), u("plain"));
}

}  // namespace
