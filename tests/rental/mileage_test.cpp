// The reading checks of the odometer editors and the one reader of a rental record.

#include <QFile>
#include <QTemporaryDir>

#include "data/iniio.h"
#include "platform/db/dataset.h"
#include "rental/mileage.h"
#include "rental/rentalrecords.h"
#include "rentaltest.h"

namespace {

using rental::ReadingCheck;

TEST(ReadingChecks, BelowTheStartOrTooFarForTheTimeOut) {
    const struct {
        qint64 reading;
        std::optional<qint64> start;
        std::optional<double> hours;
        ReadingCheck::Verdict verdict;
        qint64 limit;
    } cases[] = {
        {10700, 10000, 121.5, ReadingCheck::Verdict::Plausible, 7594},  // 5.06 days at 1500
        {17594, 10000, 121.5, ReadingCheck::Verdict::Plausible, 7594},  // just within
        {17595, 10000, 121.5, ReadingCheck::Verdict::TooFar, 7594},
        {107005300, 10000, 121.5, ReadingCheck::Verdict::TooFar, 7594},
        {11600, 10000, 2, ReadingCheck::Verdict::TooFar, 1500},  // two hours count as a day
        {11500, 10000, 2, ReadingCheck::Verdict::Plausible, 1500},
        {9999, 10000, 121.5, ReadingCheck::Verdict::BelowStart, 0},
        {9999, 10000, std::nullopt, ReadingCheck::Verdict::BelowStart, 0},     // rent-out, modification
        {99999999, 10000, std::nullopt, ReadingCheck::Verdict::Plausible, 0},  // no time: no upper bound
        {5, std::nullopt, 1, ReadingCheck::Verdict::Plausible, 0},             // no mileage to compare
    };
    for (const auto& c : cases) {
        const ReadingCheck check = rental::checkReading(c.reading, c.start, c.hours, 1500);
        EXPECT_EQ(check.verdict, c.verdict) << c.reading;
        EXPECT_EQ(check.limit, c.limit) << c.reading;
    }
    EXPECT_EQ(
        rental::readingQuestion(QStringLiteral("京A1"), 9000, QStringLiteral("档案里程"),
                                rental::checkReading(9000, 10000, std::nullopt, 1500)),
        QStringLiteral("车牌号为[京A1]的车辆当前里程9000比档案里程少1000公里，请您核对！确定该读数无误吗？"));
}

TEST(ReadingChecks, TheDailyDistanceIsASetting) {
    QTemporaryDir dir;
    TIniIo ini;
    const QString path = dir.filePath(QStringLiteral("sysini.ini"));
    ini.SetIniFilePath(path);
    EXPECT_EQ(rental::dailyDistanceSetting(ini), 1500);  // no settings file yet
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const auto& [text, km] : {std::pair{"800", 800}, {"0", 1500}, {"abc", 1500}, {"-5", 1500}}) {
        ini.WriteString(QStringLiteral("SYS"), QStringLiteral("DAYKM"), QString::fromUtf8(text));
        EXPECT_EQ(rental::dailyDistanceSetting(ini), km) << text;
    }
}

// Every screen reads a plate list and a party reference the same way.
TEST(RentalReader, PlatesAndPartyTypes) {
    const struct {
        const char* text;
        QStringList plates;
    } lists[] = {
        {"京A1/京A2/", {"京A1", "京A2"}},
        {"京A1/ 京A2/", {"京A1", "京A2"}},  // a space after "/" is no part of the plate
        {"京A1/京A2", {"京A1", "京A2"}},    // the last plate without its "/"
        {"京A1", {"京A1"}},
        {"京A1//京A2/ /", {"京A1", "京A2"}},
        {"", {}},
    };
    for (const auto& c : lists) EXPECT_EQ(rental::platesOf(QString::fromUtf8(c.text)), c.plates) << c.text;
    EXPECT_EQ(rental::platesOf(QStringLiteral("P/").repeated(150)).size(), 100);

    using rental::PartyKind;
    const struct {
        const char* type;
        std::optional<PartyKind> kind;
    } types[] = {
        {"普通", PartyKind::Customer},
        {" 普通 ", PartyKind::Customer},
        {"会员", PartyKind::Member},
        {"会员 ", PartyKind::Member},
        {"", std::nullopt},
        {"散客", std::nullopt},
    };
    for (const auto& c : types) EXPECT_EQ(rental::partyKindOf(QString::fromUtf8(c.type)), c.kind) << c.type;
}

class RentalReaderTest : public RentalTest {};

// A party type that is neither "普通" nor "会员" names no party, even when a customer or member has the
// number; a rental row is read into one record.
TEST_P(RentalReaderTest, ReadsTheRecordAndItsParty) {
    customer(QStringLiteral("00001"), QStringLiteral("张三"));
    member(QStringLiteral("00001"), QStringLiteral("李会员"));
    for (const auto& [type, name] : {std::pair{"普通", "张三"}, {"会员 ", "李会员"}, {"散客", ""}}) {
        const std::optional<rental::PartyRecord> party =
            rental::readParty(*session, QString::fromUtf8(type), QStringLiteral("00001"));
        EXPECT_EQ(party ? party->name : QString(), QString::fromUtf8(name)) << type;
    }
    conn().execute("insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,司机,状态) values (" +
                   s("2024031500001") + "," + s("00001") + "," + s("会员") + "," + s("京A1/ 京A2") + "," +
                   s("赵一/钱二/") + "," + s("未结算") + ")");
    db::Dataset row(&conn());
    row.open(QStringLiteral("select * from 车辆出租"));
    row.first();
    const rental::RentalRecord r = rental::rentalRecordOf(row);
    EXPECT_EQ(r.contract, QStringLiteral("2024031500001"));
    EXPECT_EQ(r.partyKind, rental::PartyKind::Member);
    EXPECT_EQ(r.plateText, QStringLiteral("京A1/ 京A2"));
    EXPECT_EQ(r.plates, QStringList({"京A1", "京A2"}));
    EXPECT_EQ(r.drivers, QStringList({"赵一", "钱二"}));
    EXPECT_EQ(rental::readParty(*session, r)->name, QStringLiteral("李会员"));
}

KT_BOTH_ENGINES(RentalReaderTest);

}  // namespace
