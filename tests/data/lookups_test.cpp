/*
 * Checks the Lookups helper: first its pure conversions and widget helpers with no database, then
 * its database lookups through LookupsTest. The pure tests cover amounts written in Chinese
 * financial characters, slash-separated plate lists, hour spans, and placing an editor or hitting
 * a check box in a tree widget. The fixture builds a Lookups on the test session and offers
 * inserters for vehicles, members or customers, and rentals, plus a status reader. Messages and
 * confirmations go through the session fakes, so each test states which texts appear, their kind,
 * and which answers are given.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

#include "data/lookups.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

namespace {

using db::Money;

// Parses decimal text into Money; a parse failure fails the calling test and names the text.
Money yuan(const char* text) {
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &m)) << text;
    return m;
}

// Collects column 0 of every top-level item, in order.
QStringList captions(const QTreeWidget& list) {
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) out << list.topLevelItem(i)->text(0);
    return out;
}

// Runs of zero digits collapse to one 零, as in 1005 → 壹仟零伍圆整. A zero group drops its unit, as in
// 100000000 → 壹亿圆整. 整 is appended only when 角 and 分 are both zero, and 10050.50 ends at 伍角 without
// 整.
TEST(MoneyToChinese, FinancialFormWithCollapsedZeros) {
    struct Case {
        const char* amount;
        QString text;
    };
    const Case cases[] = {
        {"0", QStringLiteral("零圆整")},
        {"5", QStringLiteral("伍圆整")},
        {"10", QStringLiteral("壹拾圆整")},
        {"300", QStringLiteral("叁佰圆整")},
        {"900", QStringLiteral("玖佰圆整")},
        {"1005", QStringLiteral("壹仟零伍圆整")},
        {"1050", QStringLiteral("壹仟零伍拾圆整")},
        {"101", QStringLiteral("壹佰零壹圆整")},
        {"10050.50", QStringLiteral("壹万零伍拾圆伍角")},
        {"110000", QStringLiteral("壹拾壹万圆整")},
        {"10000001", QStringLiteral("壹仟万零壹圆整")},
        {"100000000", QStringLiteral("壹亿圆整")},
        {"100010000", QStringLiteral("壹亿零壹万圆整")},
        {"110000000", QStringLiteral("壹亿壹仟万圆整")},
        {"1000000000000", QStringLiteral("壹万亿圆整")},
        {"987654321098.7", QStringLiteral("玖仟捌佰柒拾陆亿伍仟肆佰叁拾贰万壹仟零玖拾捌圆柒角")},
        // Below one yuan: no 圆; 角 and 分 end without 整.
        {"0.05", QStringLiteral("伍分")},
        {"0.5", QStringLiteral("伍角")},
        {"0.55", QStringLiteral("伍角伍分")},
        {"1.20", QStringLiteral("壹圆贰角")},
        {"123.45", QStringLiteral("壹佰贰拾叁圆肆角伍分")},
        // A zero 角 between 圆 and 分 is written.
        {"10.01", QStringLiteral("壹拾圆零壹分")},
        {"300.09", QStringLiteral("叁佰圆零玖分")},
        // Rounded to the fen.
        {"10.005", QStringLiteral("壹拾圆零壹分")},
        {"0.0001", QStringLiteral("零圆整")},
        {"-5", QStringLiteral("负伍圆整")},
    };
    for (const Case& c : cases) EXPECT_EQ(Lookups::MoneyToChinese(yuan(c.amount)), c.text) << c.amount;
}

// Segments are trimmed, and empty ones are dropped. A last plate without a trailing slash is kept,
// and empty text gives an empty list.
TEST(PlateLists, SplitAndJoin) {
    struct Case {
        QString text;
        QStringList plates;
    };
    const Case cases[] = {
        {QStringLiteral("京A1"), {QStringLiteral("京A1")}},
        {QStringLiteral("京A1/京B2/"), {QStringLiteral("京A1"), QStringLiteral("京B2")}},
        {QStringLiteral("京A1/京B2"), {QStringLiteral("京A1"), QStringLiteral("京B2")}},  // the last one too
        {QStringLiteral(" 京A1 / /京B2/"), {QStringLiteral("京A1"), QStringLiteral("京B2")}},
        {QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lookups::SplitPlates(c.text), c.plates) << c.text.toStdString();
    // 150 segments yield 100, so the split stops at 100 plates.
    EXPECT_EQ(Lookups::SplitPlates(QStringLiteral("P/").repeated(150)).size(), 100);

    EXPECT_EQ(Lookups::SplitSlashList(QStringLiteral("a/b/c")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(Lookups::SplitSlashList(QStringLiteral("a/b/")), QStringList({"a", "b"}));
    // This splitter keeps at most 255 items, so 300 segments give 255.
    EXPECT_EQ(Lookups::SplitSlashList(QStringLiteral("x/").repeated(300)).size(), 255);

    QTreeWidget list;
    // Each caption is followed by a slash, the last one included.
    EXPECT_EQ(Lookups::JoinPlates(&list), QString());  // nothing listed: nothing joined
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("京A1")});
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("京B2")});
    EXPECT_EQ(Lookups::JoinPlates(&list), QStringLiteral("京A1/京B2/"));
}

TEST(Lookups, HoursBetweenIsAbsoluteWithFractions) {
    const QDateTime a(QDate(2024, 3, 15), QTime(10, 0));
    const QDateTime b(QDate(2024, 3, 15), QTime(13, 30));
    // Three and a half hours give 3.5 in either argument order.
    EXPECT_DOUBLE_EQ(Lookups::HoursBetween(a, b), 3.5);
    EXPECT_DOUBLE_EQ(Lookups::HoursBetween(b, a), 3.5);
}

TEST(Lookups, ListViewConveniences) {
    QWidget frame;
    frame.resize(400, 300);
    QTreeWidget list(&frame);
    list.setGeometry(10, 20, 380, 250);
    list.setColumnCount(3);
    list.setColumnWidth(0, 80);
    list.setColumnWidth(1, 90);
    auto* first = new QTreeWidgetItem(&list, QStringList{QStringLiteral("京A1"), QString(), QString()});
    first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
    first->setCheckState(0, Qt::Unchecked);
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("京B2"), QString(), QString()});
    QLineEdit editor(&frame);
    frame.show();

    // With no current item, nothing is placed and the editor stays hidden.
    EXPECT_FALSE(Lookups::PlaceEditorOverItem(&list, &editor, 1));
    EXPECT_FALSE(editor.isVisible());
    list.setCurrentItem(first);
    ASSERT_TRUE(Lookups::PlaceEditorOverItem(&list, &editor, 1));
    EXPECT_TRUE(editor.isVisible());
    // Exactly the cell of column 1 in the first row: neither the next row nor the first column.
    const QRect row = list.visualItemRect(first);
    // The expected cell is column 1's viewport x and the row's top, mapped into the frame, with
    // column 1's width of 90.
    const QRect cell(list.viewport()->mapTo(&frame, QPoint(list.columnViewportPosition(1), row.top())),
                     QSize(90, row.height()));
    EXPECT_EQ(editor.geometry(), cell);
    // The list starts at x 10 and column 0 is 80 wide, so the editor must lie right of both.
    EXPECT_GE(editor.x(), 10 + 80);

    const QPoint onFirst = list.visualItemRect(first).center();
    // Index 1 writes column 2; an empty value is replaced by the fallback text.
    EXPECT_TRUE(Lookups::SetSubItemAt(&list, onFirst, 1, QString(), QStringLiteral("无")));
    EXPECT_EQ(first->text(2), QStringLiteral("无"));
    EXPECT_TRUE(Lookups::SetSubItemAt(&list, onFirst, 1, QStringLiteral("2024-03-15"), QStringLiteral("无")));
    EXPECT_EQ(first->text(2), QStringLiteral("2024-03-15"));
    // A point below both rows hits no item, so nothing is written.
    EXPECT_FALSE(Lookups::SetSubItemAt(&list, QPoint(5, 240), 1, QStringLiteral("x"), QString()));

    // The check box sits at the start of the first column; the caption text is not on it.
    bool hit = false;
    // The check box offset depends on the style, so the first 30 pixels of the row are scanned for
    // it.
    for (int x = row.left(); x < row.left() + 30 && !hit; ++x)
        hit = Lookups::HitsCheckBox(x, row.center().y(), &list);
    EXPECT_TRUE(hit);
    EXPECT_FALSE(Lookups::HitsCheckBox(row.left() + 70, row.center().y(), &list));
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    // The second item never got the checkable flag.
    EXPECT_FALSE(Lookups::HitsCheckBox(second.left() + 8, second.center().y(), &list));  // not checkable
}

// ---------------------------------------------------------------------------------------------------------
// On the database

class LookupsTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Built on the session set up just before it.
        lookups = std::make_unique<Lookups>(*session);
    }
    void TearDown() override {
        // Destroyed before the base tear-down, so it never outlives the session it was built on.
        lookups.reset();
        SessionTest::TearDown();
    }

    // prices and deposit are spliced in as raw SQL, as the hourly, daily, monthly and yearly rates
    // followed by the deposit, so passing "null" stores NULL. Mileage 12000 and a daily limit of
    // 300 are fixed.
    void vehicle(const QString& plate, const QString& status,
                 const QString& prices = QStringLiteral("20,200,150,100"),
                 const QString& deposit = QStringLiteral("3000")) {
        conn().execute(
            QStringLiteral(
                "insert into 车辆档案 (车牌号,车型,车名,里程,日限里程,状态,时租价格,日租价格,月租价格,"
                "年租价格,租车押金) values (") +
            s(plate) + QStringLiteral(",") + s(QStringLiteral("轿车")) + QStringLiteral(",") +
            s(QStringLiteral("捷达")) + QStringLiteral(",12000,300,") + s(status) + QStringLiteral(",") +
            prices + QStringLiteral(",") + deposit + QStringLiteral(")"));
    }
    // Members and customers share the same columns apart from the key, so the table and key name
    // are passed in. The blacklist flag uses the engine's boolean literal.
    void party(const QString& table, const QString& key, const QString& number, const QString& name,
               bool blacklisted) {
        conn().execute(QStringLiteral("insert into ") + table + QStringLiteral(" (") + key +
                       QStringLiteral(",姓名,性别,证件,证件号码,黑名单) values (") + s(number) +
                       QStringLiteral(",") + s(name) + QStringLiteral(",") + s(QStringLiteral("男")) +
                       QStringLiteral(",") + s(QStringLiteral("身份证")) + QStringLiteral(",") +
                       s(QStringLiteral("110101198001010011")) + QStringLiteral(",") +
                       (blacklisted ? trueLiteral() : falseLiteral()) + QStringLiteral(")"));
    }
    // Reads the status of the first matching vehicle.
    QString statusOf(const QString& plate) {
        db::Dataset q(&conn());
        q.open(QStringLiteral("select 状态 from 车辆档案 where 车牌号=") + s(plate));
        q.first();
        return q.field(0).asString();
    }
    // The plates are stored as one slash-separated list in a single column.
    void rental(const QString& contract, const QString& plates) {
        conn().execute(QStringLiteral("insert into 车辆出租 (合同号,车牌号,状态) values (") + s(contract) +
                       QStringLiteral(",") + s(plates) + QStringLiteral(",") + s(QStringLiteral("未结算")) +
                       QStringLiteral(")"));
    }

    std::unique_ptr<Lookups> lookups;
};

TEST_P(LookupsTest, PartyByNumberWithBlacklist) {
    party(QStringLiteral("会员档案"), QStringLiteral("会员编号"), QStringLiteral("M001"),
          QStringLiteral("张三"), false);
    party(QStringLiteral("会员档案"), QStringLiteral("会员编号"), QStringLiteral("M002"),
          QStringLiteral("李四"), true);
    party(QStringLiteral("客户档案"), QStringLiteral("客户编号"), QStringLiteral("C\"1'"),
          QStringLiteral("王五"), false);
    party(QStringLiteral("客户档案"), QStringLiteral("客户编号"), QStringLiteral("C002"),
          QStringLiteral("赵六"), true);
    QTreeWidget list;
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("old")});

    struct Case {
        const char* what;
        QString number;
        bool exact;
        bool member;
        bool result;
        QString message;  // empty: none
        QString listed;   // caption of the only row after the call; empty: list unchanged
    };
    const Case cases[] = {
        {"blank number", QStringLiteral("  "), true, true, false, {}, {}},
        {"two members by like", QStringLiteral("M00"), false, true, false, {}, {}},
        {"blacklisted member",
         QStringLiteral("M002"),
         true,
         true,
         false,
         QStringLiteral("该会员已被列入黑名单！"),
         {}},
        {"no member",
         QStringLiteral("M9"),
         true,
         true,
         true,
         QStringLiteral("没有符合该编号的会员存在，请您核准会员编号是否填写正确！"),
         {}},
        {"no customer",
         QStringLiteral("M001"),
         true,
         false,
         true,
         QStringLiteral("没有符合该编号的客户存在，请您核准客户编号是否填写正确！"),
         {}},
        {"blacklisted customer",
         QStringLiteral("002"),
         false,
         false,
         false,
         QStringLiteral("该客户已被列入黑名单！"),
         {}},
        {"member found", QStringLiteral("M001"), true, true, true, {}, QStringLiteral("M001")},
        {"number holding both quotes",
         QStringLiteral("C\"1'"),
         true,
         false,
         true,
         {},
         QStringLiteral("C\"1'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.messages->clear();
        const QStringList before = captions(list);
        // exact selects whole-number or partial matching; member selects the member table over the
        // customer table.
        EXPECT_EQ(lookups->LookupParty(&list, c.number, c.exact, c.member), c.result);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fakes.messages->empty());
        } else {
            ASSERT_EQ(fakes.messages->texts(), QStringList{c.message});
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
        }
        EXPECT_EQ(captions(list), c.listed.isEmpty() ? before : QStringList{c.listed});
    }
    // After the last case, the row holds the customer's name, sex, ID type and ID number in
    // columns 1 to 4.
    QTreeWidgetItem* row = list.topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("王五"));
    EXPECT_EQ(row->text(2), QStringLiteral("男"));
    EXPECT_EQ(row->text(3), QStringLiteral("身份证"));
    EXPECT_EQ(row->text(4), QStringLiteral("110101198001010011"));
}

// A % or _ in the typed number or plate is matched as itself, not as a pattern that finds other rows.
TEST_P(LookupsTest, TypedWildcardsMatchThemselves) {
    party(QStringLiteral("会员档案"), QStringLiteral("会员编号"), QStringLiteral("M001"),
          QStringLiteral("张三"), false);
    party(QStringLiteral("会员档案"), QStringLiteral("会员编号"), QStringLiteral("M_%1"),
          QStringLiteral("李四"), false);
    vehicle(QStringLiteral("京A1"), QStringLiteral("待租"));
    QTreeWidget list;
    // Read as a pattern, M_0 would match M001; matched literally it finds nothing and reports so.
    EXPECT_TRUE(lookups->LookupParty(&list, QStringLiteral("M_0"), false, true));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("没有符合该编号的会员存在，请您核准会员编号是否填写正确！")});
    // Matched literally as a substring, _% finds only M_%1.
    EXPECT_TRUE(lookups->LookupParty(&list, QStringLiteral("_%"), false, true));
    EXPECT_EQ(captions(list), QStringList{QStringLiteral("M_%1")});

    fakes.messages->clear();
    list.clear();
    // Neither plate matches 京A1 literally; each gets its own not-found message while still
    // returning true.
    for (const QString& plate : {QStringLiteral("京%1"), QStringLiteral("京_1")})
        EXPECT_TRUE(lookups->LookupVehicles(&list, plate, true)) << plate.toStdString();
    EXPECT_TRUE(list.topLevelItemCount() == 0);
    EXPECT_EQ(fakes.messages->texts().size(), 2);
}

TEST_P(LookupsTest, VehiclesByPlateList) {
    vehicle(QStringLiteral("京A1"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京B2"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京C3"), QStringLiteral("租出"));
    // The status carries a trailing space, yet the search still treats this vehicle as reserved.
    vehicle(QStringLiteral("京D4"), QStringLiteral("预租 "));

    QTreeWidget list;
    QStringList added;
    // added receives the plates this call appended, in order.
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("京A1/京B2/"), false, &added));
    EXPECT_EQ(captions(list), QStringList({"京A1", "京B2"}));
    EXPECT_EQ(added, QStringList({"京A1", "京B2"}));
    const QTreeWidgetItem* row = list.topLevelItem(0);
    // Columns 1 to 4 hold model, name, mileage and daily limit.
    EXPECT_EQ(QStringList({row->text(1), row->text(2), row->text(3), row->text(4)}),
              QStringList({"轿车", "捷达", "12000", "300"}));

    list.clear();
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("京A1/京B2"), false));
    EXPECT_EQ(captions(list), QStringList({"京A1", "京B2"}));

    // A plate already listed ends the scan, also for the plates after it.
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("京B2/京A1/京C3/"), false));
    EXPECT_EQ(captions(list), QStringList({"京A1", "京B2"}));

    // Exact plates ignore the status.
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("京C3"), false));
    EXPECT_EQ(captions(list).size(), 3);
    EXPECT_TRUE(fakes.messages->empty());

    // Search: a rented vehicle is refused and the scan goes on.
    list.clear();
    // In search mode each segment is trimmed and matched as part of a plate. C3 finds the rented
    // 京C3, which is refused, and the scan continues to A1.
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("C3/ A1 /"), true));
    EXPECT_EQ(captions(list), QStringList({"京A1"}));
    EXPECT_EQ(fakes.messages->texts(), QStringList({"该车已经租出，请您选择其他车辆！"}));

    // A reserved vehicle is asked about; "no" ends the scan.
    fakes.messages->clear();
    // The first reserved prompt is declined, which drops D4 and B2 alike. The second is accepted,
    // adding D4 and then B2.
    fakes.messages->answer({false, true});
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("D4/B2/"), true));
    EXPECT_EQ(captions(list), QStringList({"京A1"}));
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("D4/B2/"), true));
    EXPECT_EQ(captions(list), QStringList({"京A1", "京D4", "京B2"}));
    EXPECT_EQ(
        fakes.messages->texts(),
        QStringList(2, QStringLiteral("该车已经被预租，您确信要选择此车吗？这样有可能导致客户租车冲突！")));

    // Several matches hand over to the picker; no match is reported and stops the scan.
    fakes.messages->clear();
    // 京 matches all four vehicles, so the call returns false without a message.
    EXPECT_FALSE(lookups->LookupVehicles(&list, QStringLiteral("京"), true));
    EXPECT_TRUE(fakes.messages->empty());
    list.clear();
    // The unknown plate comes first; its message ends the scan before 京A1 is reached.
    EXPECT_TRUE(lookups->LookupVehicles(&list, QStringLiteral("京X9/京A1/"), false));
    EXPECT_TRUE(captions(list).isEmpty());
    EXPECT_EQ(fakes.messages->texts(),
              QStringList({"没有符合该牌号的车辆存在，请您核准车牌号是否填写正确！"}));
}

TEST_P(LookupsTest, VehicleStatusUpdates) {
    vehicle(QStringLiteral("京A1"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京B'2"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京C3"), QStringLiteral("待租"));
    rental(QStringLiteral("2024031500001"), QStringLiteral("京A1/京B'2/"));

    // The contract number is trimmed, and every plate in its list is updated, including the one
    // holding a quote. 京C3 is not in the list and keeps its status.
    EXPECT_TRUE(lookups->SetStatusOfContract(QStringLiteral(" 2024031500001 "), QStringLiteral("租出")));
    EXPECT_EQ(statusOf(QStringLiteral("京A1")), QStringLiteral("租出"));
    EXPECT_EQ(statusOf(QStringLiteral("京B'2")), QStringLiteral("租出"));
    EXPECT_EQ(statusOf(QStringLiteral("京C3")), QStringLiteral("待租"));

    EXPECT_FALSE(lookups->SetStatusOfContract(QStringLiteral("2024031500009"), QStringLiteral("待租")));
    EXPECT_EQ(fakes.messages->texts(), QStringList({"车辆状态更新失败!"}));

    QTreeWidget list;
    new QTreeWidgetItem(&list, QStringList{QStringLiteral(" 京B'2 ")});
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("京C3")});
    // Captions are trimmed before use; 京A1 is not listed and keeps its status.
    lookups->SetStatusOfListed(&list, QStringLiteral("预租"));
    EXPECT_EQ(statusOf(QStringLiteral("京A1")), QStringLiteral("租出"));
    EXPECT_EQ(statusOf(QStringLiteral("京B'2")), QStringLiteral("预租"));
    EXPECT_EQ(statusOf(QStringLiteral("京C3")), QStringLiteral("预租"));
}

TEST_P(LookupsTest, EstimateRentAndDeposit) {
    vehicle(QStringLiteral("京A1"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京T0"), QStringLiteral("待租"), QStringLiteral("0.0001,0,0,0"));
    vehicle(QStringLiteral("京N0"), QStringLiteral("待租"), QStringLiteral("null,null,null,null"),
            QStringLiteral("null"));
    struct Case {
        QString plate;
        QString kind;
        QString start;
        QString end;
        const char* rent;
    };
    // Rates are 20 per hour, then 200, 150 and 100 per day for the daily, monthly and yearly
    // kinds. 3.5 h × 20 = 70, one minute gives 20 ÷ 60 = 0.3333, and 1.5 days × 200 = 300.
    // Crossing a leap day makes two days × 150, and 1.25 days × 100 = 125. An unknown kind gives
    // 0.
    const Case cases[] = {
        {QStringLiteral("京A1"), QStringLiteral("时租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-15 13:30"), "70"},
        {QStringLiteral("京A1"), QStringLiteral("时租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-15 10:01"), "0.3333"},
        {QStringLiteral("京A1"), QStringLiteral("日租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-16 22:00"), "300"},
        {QStringLiteral("京A1"), QStringLiteral("月租"), QStringLiteral("2024-02-28 08:00"),
         QStringLiteral("2024-03-01 08:00"), "300"},  // leap day counted
        {QStringLiteral("京A1"), QStringLiteral("年租"), QStringLiteral("2024-03-15 00:00"),
         QStringLiteral("2024-03-16 06:00"), "125"},
        {QStringLiteral("京A1"), QStringLiteral("周租"), QStringLiteral("2024-03-15 00:00"),
         QStringLiteral("2024-03-16 06:00"), "0"},
        // Half a ten-thousandth rounds away from zero, both ways.
        {QStringLiteral("京T0"), QStringLiteral("时租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-15 10:30"), "0.0001"},
        {QStringLiteral("京T0"), QStringLiteral("时租"), QStringLiteral("2024-03-15 10:30"),
         QStringLiteral("2024-03-15 10:00"), "-0.0001"},
        {QStringLiteral("京N0"), QStringLiteral("日租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-17 10:00"), "0"},
        {QStringLiteral("京Z9"), QStringLiteral("日租"), QStringLiteral("2024-03-15 10:00"),
         QStringLiteral("2024-03-17 10:00"), "0"},
    };
    db::Dataset query;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.plate + c.kind + c.start).toStdString());
        // The end time is passed before the start time.
        EXPECT_EQ(lookups->EstimateRent(c.plate, c.kind, query, c.end, c.start), yuan(c.rent));
    }
    lookups->EstimateRent(QStringLiteral("京A1"), QStringLiteral("日租"), query, QStringLiteral("2024-03-16"),
                          QStringLiteral("2024-03-15"));
    // The passed dataset is left open on the vehicle's row.
    ASSERT_TRUE(query.isOpen());
    EXPECT_EQ(query.fieldByName(QStringLiteral("车牌号")).asString(), QStringLiteral("京A1"));
    // An end time that is not a date raises LookupError instead of returning zero.
    EXPECT_THROW(lookups->EstimateRent(QStringLiteral("京A1"), QStringLiteral("日租"), query,
                                       QStringLiteral("明天"), QStringLiteral("2024-03-15")),
                 LookupError);

    EXPECT_EQ(lookups->VehicleDeposit(QStringLiteral("京A1"), query), yuan("3000"));
    // A NULL deposit comes back as zero Money.
    EXPECT_EQ(lookups->VehicleDeposit(QStringLiteral("京N0"), query), Money());
}

TEST_P(LookupsTest, NumbersRemarksAndPlateList) {
    party(QStringLiteral("客户档案"), QStringLiteral("客户编号"), QStringLiteral("00041"),
          QStringLiteral("王五"), false);
    // Both the table name and the value are trimmed before the lookup.
    EXPECT_FALSE(lookups->ValueAbsent(QStringLiteral(" 客户档案 "), QStringLiteral("客户编号"),
                                      QStringLiteral(" 00041 ")));
    EXPECT_TRUE(lookups->ValueAbsent(QStringLiteral("客户档案"), QStringLiteral("客户编号"),
                                     QStringLiteral("00042\"'")));
    EXPECT_TRUE(lookups->CheckNumberUnique(QStringLiteral("00041"), false));  // no such member
    EXPECT_TRUE(fakes.messages->empty());
    // With true, the check finds the customer row, warns, and returns false.
    EXPECT_FALSE(lookups->CheckNumberUnique(QStringLiteral("00041"), true));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList({"该编号已存在,系统将重新生成一个编号,请您重新保存数据!"}));
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    fakes.messages->clear();

    rental(QStringLiteral("2024031500001"), QStringLiteral("京A1/"));
    EXPECT_EQ(lookups->RentalRemark(QStringLiteral("2024031500001")), QString());
    // The contract number and the remark are trimmed; quotes inside the remark are stored as they
    // are.
    EXPECT_TRUE(lookups->SetRentalRemark(QStringLiteral(" 2024031500001"), QStringLiteral(" 欠款\"500'元 ")));
    EXPECT_EQ(lookups->RentalRemark(QStringLiteral("2024031500001 ")), QStringLiteral("欠款\"500'元"));
    EXPECT_TRUE(fakes.messages->empty());
    // A remark that is not stored is reported.
    EXPECT_FALSE(lookups->SetRentalRemark(QStringLiteral("2024031500009"), QStringLiteral("x")));
    EXPECT_EQ(fakes.messages->texts(), QStringList({"备注存储失败！"}));
    EXPECT_EQ(lookups->RentalRemark(QStringLiteral("2024031500009")), QString());
    // A remark that cannot be read is an error, never an empty remark; a failed store says why.
    fakes.messages->clear();
    // Renaming the column makes reads and writes of the remark fail, until the column is renamed
    // back.
    conn().executeNative("alter table 车辆出租 rename column 备注 to 旧备注");
    EXPECT_THROW(lookups->RentalRemark(QStringLiteral("2024031500001")), db::DbError);
    EXPECT_FALSE(lookups->SetRentalRemark(QStringLiteral("2024031500001"), QStringLiteral("x")));
    ASSERT_EQ(fakes.messages->texts().size(), 1);
    // The failure text is followed by a newline and the reason.
    EXPECT_TRUE(fakes.messages->last().text.startsWith("备注存储失败！\n"))
        << fakes.messages->last().text.toStdString();
    conn().executeNative("alter table 车辆出租 rename column 旧备注 to 备注");
    EXPECT_EQ(lookups->RentalRemark(QStringLiteral("2024031500001")), QStringLiteral("欠款\"500'元"));

    vehicle(QStringLiteral("京B2"), QStringLiteral("待租"));
    vehicle(QStringLiteral("京A1"), QStringLiteral("待租"));
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    // Stale entries are cleared, and plates are listed in ascending order even though 京B2 was
    // inserted first.
    lookups->FillPlateList(&box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("京A1"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("京B2"));
}

// Instantiates the parameterised database tests.
KT_BOTH_ENGINES(LookupsTest);

}  // namespace
