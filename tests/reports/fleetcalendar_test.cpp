#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <map>

#include "data/commandregistry.h"
#include "data/excelio.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/leasecardlg.h"
#include "rental/rentalscreens.h"
#include "reports/fleetcalendardlg.h"
#include "reports/fleetcalendarmodel.h"
#include "reports/fleetcalendarpaint.h"
#include "support/readback.h"
#include "support/sessiontest.h"

namespace {

// A screen opened from the calendar, standing in for its class.
class StandInScreen : public QDialog {
  public:
    explicit StandInScreen(QWidget* parent) : QDialog(parent) {}
};

// One bar as the tests name it: kind letter (R rental, O overdue, B reservation), contract, the state of a
// rental, the lane, and "!" when it overlaps another.
QString describe(const CalendarBar& bar) {
    const char* kind = bar.kind == CalendarBar::Kind::Rental    ? "R"
                       : bar.kind == CalendarBar::Kind::Overdue ? "O"
                                                                : "B";
    QString text = QString::fromLatin1(kind) + u':' + bar.contract;
    if (bar.kind == CalendarBar::Kind::Rental) text += u':' + bar.state;
    text += u'@' + QString::number(bar.lane);
    if (bar.overlaps) text += u'!';
    return text;
}

// What a cell shows: its bars by lane, then the inspection mark "验".
QString describeCell(const CalendarVehicle& vehicle, const QDate& day) {
    QStringList parts;
    for (const CalendarBar* bar : vehicle.barsOn(day)) parts << describe(*bar);
    if (vehicle.nextInspection == day) parts << QStringLiteral("验");
    return parts.join(u',');
}

QDate march(int day) {
    return QDate(2024, 3, day);
}

class FleetCalendarTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        fakes.clock->set(QDateTime(march(15), QTime(10, 30)));
    }

    void vehicle(const QString& plate, const QString& status, const QString& nextInspection,
                 const QString& type = QStringLiteral("轿车"),
                 const QString& colour = QStringLiteral("白色")) {
        conn().execute("insert into 车辆档案 (车牌号,车型,车名,颜色,状态,下次验车) values (" + s(plate) +
                       "," + s(type) + "," + s(QStringLiteral("桑塔纳")) + "," + s(colour) + "," + s(status) +
                       "," + d(nextInspection) + ")");
    }
    void party(const char* table, const char* column, const QString& number, const QString& name) {
        conn().execute(QStringLiteral("insert into ") + QString::fromUtf8(table) + " (" +
                       QString::fromUtf8(column) + ",姓名) values (" + s(number) + "," + s(name) + ")");
    }
    void rental(const QString& contract, const QString& plates, const QString& start, const QString& due,
                const QString& returned, const QString& state,
                const QString& partyKind = QStringLiteral("普通"),
                const QString& partyNumber = QStringLiteral("000001")) {
        const QString kind = plates.count(u'/') > 1 ? QStringLiteral("多车租赁") : QStringLiteral("单车租赁");
        conn().execute(
            "insert into 车辆出租 "
            "(合同号,客户编号,客户类型,车牌号,租赁类型,租车时间,还车时间,实际还车时间,状态) "
            "values (" +
            s(contract) + "," + s(partyNumber) + "," + s(partyKind) + "," + s(plates) + "," + s(kind) + "," +
            d(start) + "," + d(due) + "," + (returned.isEmpty() ? QStringLiteral("null") : d(returned)) +
            "," + s(state) + ")");
    }
    void reservation(const QString& contract, const QString& plates, const QString& start, const QString& due,
                     const QString& partyKind = QStringLiteral("会员"),
                     const QString& partyNumber = QStringLiteral("000002")) {
        conn().execute(
            "insert into 车辆预租 (合同号,客户编号,客户类型,车牌号,租赁类型,租车时间,还车时间) values (" +
            s(contract) + "," + s(partyNumber) + "," + s(partyKind) + "," + s(plates) + "," +
            s(QStringLiteral("单车租赁")) + "," + d(start) + "," + d(due) + ")");
    }

    // The counter's month: returned, overdue, on account, several vehicles, a reservation over a rental, two
    // rentals over each other, two reservations over each other, a rental across the month's start, a return
    // at midnight, and plates that only look alike.
    void counterMonth() {
        party("客户档案", "客户编号", "000001", "张三");
        party("会员档案", "会员编号", "000002", "李四");
        vehicle("京A1", "预租", "2024-04-30");
        vehicle("京A2", "租出", "2024-06-01");
        vehicle("京A3", "待租", "2024-06-01", "越野车");
        vehicle("京A4", "待租", "2024-06-01");
        vehicle("京A5", "待租", "2024-06-01", "轿车", "黑色");
        vehicle("京A6", "租出", "2024-06-01");
        vehicle("京A7", "待租", "2024-03-20");
        rental("2024030100001", "京A1/", "2024-03-01 09:00", "2024-03-05 09:00", "2024-03-04 18:00",
               "已结算");
        reservation("2024031000001", "京A1/", "2024-03-20 09:00", "2024-03-22 09:00");
        rental("2024030800001", "京A2/", "2024-03-08 09:00", "2024-03-12 09:00", "", "未结算");
        rental("2024031000001", "京A3/京A4/", "2024-03-10 08:00", "2024-03-13 08:00", "2024-03-13 20:00",
               "挂帐", "会员", "000002");
        rental("2024030200001", "京A4/", "2024-03-02 09:00", "2024-03-06 09:00", "2024-03-05 12:00",
               "已结算");
        rental("2024030400001", "京A4/", "2024-03-04 14:00", "2024-03-07 09:00", "2024-03-07 09:00", "挂帐",
               "会员", "000002");
        rental("2024032800001", "京A3/", "2024-03-28 08:00", "2024-03-29 00:00", "2024-03-29 00:00",
               "已结算");
        rental("2024022600001", "京A5/", "2024-02-26 10:00", "2024-03-02 10:00", "2024-03-02 09:00",
               "部分结算");
        rental("2024020100001", "京A5/", "2024-02-01 10:00", "2024-02-03 10:00", "2024-02-03 10:00",
               "已结算");
        rental("2024031400001", "京A6/", "2024-03-14 09:00", "2024-03-18 09:00", "", "未结算");
        reservation("2024031200001", "京A6/", "2024-03-17 09:00", "2024-03-19 09:00");
        reservation("2024031300001", "京A5/", "2024-03-22 09:00", "2024-03-25 09:00");
        reservation("2024031300002", "京A5/", "2024-03-24 18:00", "2024-03-27 09:00", "普通", "000001");
        rental("2024032500001", "临京A1/京A7/", "2024-03-25 09:00", "2024-03-27 10:00", "2024-03-27 10:00",
               "已结算");
        reservation("2024040100001", "京A7/", "2024-04-01 09:00", "2024-04-03 09:00");
    }

    // Every cell of the month, per plate: "day=cell" for the days that show something.
    std::map<QString, QStringList> monthCells(FleetCalendarModel& model) {
        std::map<QString, QStringList> out;
        for (int row = 0; row < model.rowCount(); ++row) {
            const CalendarVehicle& v = model.vehicle(row);
            QStringList& cells = out[v.plate];
            for (QDate day = model.firstDay(); day <= model.lastDay(); day = day.addDays(1)) {
                const QString cell = describeCell(v, day);
                if (!cell.isEmpty()) cells << QString::number(day.day()) + u'=' + cell;
            }
        }
        return out;
    }
};

// Each vehicle's row shows exactly its rentals and reservations on the days they cover, in their lanes, with
// the overdue part, the overlap and the inspection mark.
TEST_P(FleetCalendarTest, MonthShowsEachVehiclesBarsAndMarks) {
    counterMonth();
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Month, march(15));
    ASSERT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.columnCount(), FleetCalendarModel::kInfoColumns + 31);

    // Expected bars as day ranges, in the order a cell lists them.
    struct Span {
        int from, to;
        const char* bar;
    };
    const std::map<QString, std::vector<Span>> expected = {
        {"京A1", {{1, 4, "R:2024030100001:已结算@0"}, {20, 22, "B:2024031000001@0"}}},
        {"京A2", {{8, 12, "R:2024030800001:未结算@0"}, {12, 15, "O:2024030800001@0"}}},
        {"京A3", {{10, 13, "R:2024031000001:挂帐@0"}, {28, 28, "R:2024032800001:已结算@0"}}},
        {"京A4",
         {{2, 5, "R:2024030200001:已结算@0!"},
          {4, 7, "R:2024030400001:挂帐@1!"},
          {10, 13, "R:2024031000001:挂帐@0"}}},
        {"京A5",
         {{1, 2, "R:2024022600001:部分结算@0"},
          {22, 25, "B:2024031300001@0!"},
          {24, 27, "B:2024031300002@1!"}}},
        {"京A6", {{14, 18, "R:2024031400001:未结算@0!"}, {17, 19, "B:2024031200001@1!"}}},
        {"京A7", {{20, 20, "验"}, {25, 27, "R:2024032500001:已结算@0"}}},
    };
    std::map<QString, QStringList> want;
    for (const auto& [plate, spans] : expected) {
        std::map<int, QStringList> days;
        for (const Span& span : spans)
            for (int day = span.from; day <= span.to; ++day) days[day] << QString::fromUtf8(span.bar);
        for (const auto& [day, bars] : days) want[plate] << QString::number(day) + u'=' + bars.join(u',');
    }
    EXPECT_EQ(monthCells(model), want);

    // The rows, ordered by plate, with their vehicle columns.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("京A1"));
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("越野车"));
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QStringLiteral("租出"));
    EXPECT_EQ(model.vehicle(3).lanes, 2);
    EXPECT_EQ(model.vehicle(4).lanes, 2);
    EXPECT_EQ(model.vehicle(5).lanes, 2);
    EXPECT_EQ(model.vehicle(0).lanes, 1);

    // The tooltip: contract, party (customer or member) and period; the overdue rental says so.
    auto tip = [&](int row, int day) {
        return model.data(model.index(row, model.columnOfDay(march(day))), Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip(0, 2), QStringLiteral("合同号：2024030100001（出租，已结算）\n客户：张三\n"
                                        "租期：2024-03-01 09:00 至 2024-03-04 18:00"));
    EXPECT_EQ(tip(0, 21), QStringLiteral("合同号：2024031000001（预租）\n客户：李四\n"
                                         "租期：2024-03-20 09:00 至 2024-03-22 09:00"));
    EXPECT_TRUE(tip(1, 14).startsWith(QStringLiteral("合同号：2024030800001（出租，未结算，已超期）")));
    EXPECT_TRUE(tip(5, 17).contains(QStringLiteral("时间重叠")));
    // Two rentals, or two reservations, over each other: both named, each as overlapping.
    EXPECT_EQ(tip(3, 5), QStringLiteral("合同号：2024030200001（出租，已结算，时间重叠）\n客户：张三\n"
                                        "租期：2024-03-02 09:00 至 2024-03-05 12:00\n\n"
                                        "合同号：2024030400001（出租，挂帐，时间重叠）\n客户：李四\n"
                                        "租期：2024-03-04 14:00 至 2024-03-07 09:00"));
    EXPECT_EQ(tip(4, 24), QStringLiteral("合同号：2024031300001（预租，时间重叠）\n客户：李四\n"
                                         "租期：2024-03-22 09:00 至 2024-03-25 09:00\n\n"
                                         "合同号：2024031300002（预租，时间重叠）\n客户：张三\n"
                                         "租期：2024-03-24 18:00 至 2024-03-27 09:00"));
    EXPECT_EQ(tip(6, 20), QStringLiteral("下次验车：2024-03-20"));
    EXPECT_FALSE(model.data(model.index(6, model.columnOfDay(march(16))), Qt::ToolTipRole).isValid());

    // February: the rental across the boundary runs to its end; the earlier one shows too.
    model.step(-1);
    EXPECT_EQ(model.firstDay(), QDate(2024, 2, 1));
    EXPECT_EQ(model.dayCount(), 29);
    const std::map<QString, QStringList> february = monthCells(model);
    EXPECT_EQ(
        february.at("京A5"),
        (QStringList{"1=R:2024020100001:已结算@0", "2=R:2024020100001:已结算@0", "3=R:2024020100001:已结算@0",
                     "26=R:2024022600001:部分结算@0", "27=R:2024022600001:部分结算@0",
                     "28=R:2024022600001:部分结算@0", "29=R:2024022600001:部分结算@0"}));
    EXPECT_TRUE(february.at("京A2").isEmpty());
}

// How one rental or reservation becomes bars, wherever its times lie.
TEST(FleetCalendarBars, ContractsBecomeBars) {
    const QDateTime now(march(15), QTime(10, 30));
    auto at = [](int day, int hour) { return calendarTime(march(day), QTime(hour, 0)); };
    struct Case {
        const char* what;
        CalendarContract contract;
        QStringList bars;  // kind:start-end (day.hour)
    };
    auto contract = [](bool reservation, const char* state, QDateTime start, QDateTime due,
                       QDateTime returned) {
        CalendarContract c;
        c.reservation = reservation;
        c.contract = QStringLiteral("2024030100001");
        c.state = QString::fromUtf8(state);
        c.start = start;
        c.due = due;
        c.returned = returned;
        return c;
    };
    const Case cases[] = {
        {"returned late", contract(false, "已结算", at(1, 9), at(3, 9), at(4, 12)), {"R:1.9-4.12"}},
        {"out, not due", contract(false, "未结算", at(14, 9), at(18, 9), {}), {"R:14.9-18.9"}},
        {"out, overdue", contract(false, "部分结算", at(1, 9), at(3, 9), {}), {"R:1.9-3.9", "O:3.9-15.10"}},
        {"settled without a return time", contract(false, "已结算", at(1, 9), at(3, 9), {}), {"R:1.9-3.9"}},
        {"end before start", contract(false, "挂帐", at(5, 9), at(3, 9), at(4, 9)), {"R:5.9-5.9"}},
        {"reservation past its end", contract(true, "", at(1, 9), at(2, 9), {}), {"B:1.9-2.9"}},
    };
    for (const Case& c : cases) {
        QStringList bars;
        for (const CalendarBar& b : barsOfContract(c.contract, now)) {
            const char* kind = b.kind == CalendarBar::Kind::Rental    ? "R"
                               : b.kind == CalendarBar::Kind::Overdue ? "O"
                                                                      : "B";
            bars << QStringLiteral("%1:%2.%3-%4.%5")
                        .arg(QString::fromLatin1(kind))
                        .arg(b.start.date().day())
                        .arg(b.start.time().hour())
                        .arg(b.end.date().day())
                        .arg(b.end.time().hour());
        }
        EXPECT_EQ(bars, c.bars) << c.what;
    }
    // A bar of no length lies on its day only; a bar ending at midnight does not reach the next day.
    CalendarBar point;
    point.start = point.end = at(5, 9);
    EXPECT_TRUE(point.covers(march(5)));
    EXPECT_FALSE(point.covers(march(6)));
    CalendarBar toMidnight;
    toMidnight.start = at(4, 9);
    toMidnight.end = calendarTime(march(5));
    EXPECT_FALSE(toMidnight.covers(march(5)));
}

// The week view, moving back and forward, and the filters; each window of rows is read with one query for
// the vehicles and one range query for their bars, and only once.
TEST_P(FleetCalendarTest, WeeksFiltersAndWindows) {
    counterMonth();
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Week, march(15));
    EXPECT_EQ(model.firstDay(), march(11));
    EXPECT_EQ(model.lastDay(), march(17));
    EXPECT_EQ(model.periodText(), QStringLiteral("2024-03-11 至 2024-03-17"));
    EXPECT_EQ(model.headerData(model.columnOfDay(march(16)), Qt::Horizontal).toString(),
              QStringLiteral("03-16\n六"));
    EXPECT_EQ(describeCell(model.vehicle(1), march(15)), QStringLiteral("O:2024030800001@0"));
    model.step(1);
    EXPECT_EQ(model.firstDay(), march(18));
    EXPECT_EQ(describeCell(model.vehicle(1), march(18)), QString());  // the overdue part ends now

    struct Case {
        CalendarFilter filter;
        QStringList plates;
    };
    const Case cases[] = {
        {{"越野车", "", "", "", ""}, {"京A3"}},
        {{"", "", "黑色", "", ""}, {"京A5"}},
        {{"", "", "", "租出", ""}, {"京A2", "京A6"}},
        {{"轿车", "桑塔纳", "白色", "待租", ""}, {"京A4", "京A7"}},
        {{"", "", "", "", " a7 "}, {"京A7"}},
        {{"", "", "", "", "沪"}, {}},
    };
    for (const Case& c : cases) {
        model.setFilter(c.filter);
        QStringList plates;
        for (int row = 0; row < model.rowCount(); ++row) plates << model.vehicle(row).plate;
        EXPECT_EQ(plates, c.plates) << c.filter.type.toStdString() << c.filter.plate.toStdString();
    }

    // A longer list, read window by window.
    model.setFilter({});
    for (int i = 10; i < 70; ++i)
        vehicle(QStringLiteral("京B%1").arg(i), QStringLiteral("待租"), "2024-06-01");
    rental("2024031500001", "京B50/", "2024-03-18 09:00", "2024-03-20 09:00", "", "未结算");
    model.reload();
    ASSERT_EQ(model.rowCount(), 67);
    const int reads = model.windowReads();
    model.ensureRows(0, 20);
    EXPECT_EQ(model.windowReads(), reads + 1);
    EXPECT_EQ(model.lastStatements().size(), 2);
    model.ensureRows(3, 25);  // inside the window read with its margin
    EXPECT_EQ(model.windowReads(), reads + 1);
    model.ensureRows(45, 60);
    EXPECT_EQ(model.windowReads(), reads + 2);
    EXPECT_EQ(model.vehicle(47).plate, QStringLiteral("京B50"));  // after 京A1..京A7
    EXPECT_EQ(describeCell(model.vehicle(47), march(19)), QStringLiteral("R:2024031500001:未结算@0"));
    EXPECT_EQ(model.windowReads(), reads + 2);
}

// The screen: the month of today, the buttons, the filter boxes filled from the lookup lists, and only the
// rows on screen read to paint them.
TEST_P(FleetCalendarTest, ScreenShowsTheMonthOfToday) {
    counterMonth();
    conn().execute("insert into 车辆类型 (类型) values (" + s("轿车") + ")");
    conn().execute("insert into 车辆类型 (类型) values (" + s("越野车") + ")");
    for (int i = 10; i < 210; ++i)
        vehicle(QStringLiteral("京B%1").arg(i), QStringLiteral("待租"), "2024-06-01");
    Tfrmfleetcalendar screen(*session, nullptr);
    screen.resize(1200, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    FleetCalendarModel& model = screen.model();
    EXPECT_EQ(screen.PeriodLabel->text(), QStringLiteral("2024年03月"));
    EXPECT_EQ(screen.CountLabel->text(), QStringLiteral("共207辆车"));
    EXPECT_EQ(screen.TypeBox->count(), 3);
    EXPECT_EQ(screen.TypeBox->itemText(0), QStringLiteral("全部"));
    // The whole month fits the window's width; narrowed, the days keep their least width and scroll.
    auto lastDayRight = [&] {
        const int last = model.columnCount() - 1;
        return screen.view()->columnViewportPosition(last) + screen.view()->columnWidth(last);
    };
    screen.showNormal();
    screen.resize(1300, 700);
    QApplication::processEvents();
    EXPECT_LE(lastDayRight(), screen.view()->viewport()->width());
    EXPECT_GE(lastDayRight(), screen.view()->viewport()->width() - 31);
    screen.resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(screen.view()->columnWidth(model.columnCount() - 1), Tfrmfleetcalendar::kLeastMonthDayWidth);
    screen.showMaximized();
    QApplication::processEvents();

    // Painting the screen reads one window: the rows on screen and a margin.
    screen.view()->viewport()->grab();
    const int reads = model.windowReads();
    EXPECT_EQ(reads, 1);
    const int visible = screen.view()->viewport()->height() / screen.view()->rowHeight(0) + 1;
    EXPECT_GE(model.windowSize(), visible);
    EXPECT_LE(model.windowSize(), visible + 2 * FleetCalendarModel::kMargin);
    screen.view()->verticalScrollBar()->setValue(150);
    screen.view()->viewport()->grab();
    EXPECT_EQ(model.windowReads(), reads + 1);

    screen.NextButton->click();
    EXPECT_EQ(screen.PeriodLabel->text(), QStringLiteral("2024年04月"));
    screen.WeekButton->click();
    EXPECT_EQ(screen.PeriodLabel->text(), QStringLiteral("2024-04-01 至 2024-04-07"));
    EXPECT_EQ(screen.PriorButton->text(), QStringLiteral("上一周"));
    screen.TodayButton->click();
    EXPECT_EQ(screen.PeriodLabel->text(), QStringLiteral("2024-03-11 至 2024-03-17"));
    screen.MonthButton->click();
    EXPECT_EQ(screen.PeriodLabel->text(), QStringLiteral("2024年03月"));

    screen.TypeBox->setCurrentIndex(2);
    screen.FilterChange();
    EXPECT_EQ(screen.CountLabel->text(), QStringLiteral("共1辆车"));
    screen.TypeBox->setCurrentIndex(0);
    screen.PlateEdit->setText(QStringLiteral("京B1"));
    QTest::keyClick(screen.PlateEdit, Qt::Key_Return);
    EXPECT_EQ(screen.CountLabel->text(), QStringLiteral("共110辆车"));  // 京B10..京B19, 京B100..京B199
}

// Double clicks: a bar opens its rental or reservation with the contract chosen, each lane of an overlap its
// own; a free day of an available vehicle, from today on, opens rent-out with the vehicle and the day.
TEST_P(FleetCalendarTest, DoubleClicksOpenTheScreens) {
    counterMonth();
    // The command map's presets, as the main window has them.
    auto preset = [&](const char* name, const char* formClass, const char* caption) {
        CommandEntry e;
        e.name = QString::fromUtf8(name);
        e.preset.formClass = QString::fromLatin1(formClass);
        e.preset.caption = QString::fromUtf8(caption);
        return e;
    };
    CommandRegistry registry(*session, nullptr);
    registry.add(preset("出租管理", "Tfrmleasecarfind", "车辆出租管理"));
    registry.add(preset("预租管理", "Tfrmbleasefind", "车辆预租管理"));
    registry.add(preset("车辆出租", "Tfrmleasecar", "车辆出租"));
    std::vector<ScreenPreset> made;
    for (const char* formClass : {"Tfrmleasecarfind", "Tfrmbleasefind", "Tfrmleasecar"})
        registry.registerScreen(QString::fromLatin1(formClass),
                                [&made](const ScreenPreset& p, QWidget* parent) {
                                    made.push_back(p);
                                    return std::unique_ptr<QDialog>(new StandInScreen(parent));
                                });

    Tfrmfleetcalendar screen(*session, &registry);
    screen.resize(1400, 500);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    FleetCalendarModel& model = screen.model();
    QTableView* grid = screen.view();
    // A point of the cell of a row and day: x and y as parts of its width and height.
    auto point = [&](int row, int day, double x, double y) {
        const QRect cell = grid->visualRect(model.index(row, model.columnOfDay(march(day))));
        return cell.topLeft() + QPoint(int(cell.width() * x), int(cell.height() * y));
    };
    auto doubleClick = [&](int row, int day, double x = 0.5, double y = 0.5) {
        const QPoint p = point(row, day, x, y);
        grid->scrollTo(grid->indexAt(p));
        const QPoint at = point(row, day, x, y);
        if (fakes.modal->pendingScripts() == 0) fakes.modal->push([](QDialog&) {});
        const size_t before = made.size();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        return made.size() == before ? ScreenPreset() : made.back();
    };

    ScreenPreset p = doubleClick(0, 2);
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmleasecarfind"));
    EXPECT_EQ(p.caption, QStringLiteral("车辆出租管理"));
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024030100001"));
    EXPECT_TRUE(p.choice.plates.isEmpty());

    p = doubleClick(0, 21);
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmbleasefind"));
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024031000001"));  // the reservation, not the rental

    p = doubleClick(1, 14);  // the overdue part opens its rental
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmleasecarfind"));
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024030800001"));

    p = doubleClick(3, 12, 0.5, 0.3);  // several vehicles: the rental from either row
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024031000001"));
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmleasecarfind"));

    // The overlap: the upper lane is the rental, the lower the reservation.
    EXPECT_EQ(doubleClick(5, 17, 0.5, 0.3).choice.contract, QStringLiteral("2024031400001"));
    p = doubleClick(5, 17, 0.5, 0.7);
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmbleasefind"));
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024031200001"));
    // Two rentals, or two reservations, over each other: each lane opens its own (late on the day the later
    // one starts).
    EXPECT_EQ(doubleClick(3, 4, 0.9, 0.3).choice.contract, QStringLiteral("2024030200001"));
    EXPECT_EQ(doubleClick(3, 4, 0.9, 0.7).choice.contract, QStringLiteral("2024030400001"));
    EXPECT_EQ(doubleClick(4, 24, 0.9, 0.3).choice.contract, QStringLiteral("2024031300001"));
    p = doubleClick(4, 24, 0.9, 0.7);
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmbleasefind"));
    EXPECT_EQ(p.choice.contract, QStringLiteral("2024031300002"));

    p = doubleClick(6, 16);
    EXPECT_EQ(p.formClass, QStringLiteral("Tfrmleasecar"));
    EXPECT_EQ(p.caption, QStringLiteral("车辆出租"));
    EXPECT_EQ(p.choice.plates, QStringList{"京A7"});
    EXPECT_EQ(p.choice.start, QDateTime(march(16), QTime(10, 30)));
    EXPECT_TRUE(p.choice.contract.isEmpty());
    EXPECT_EQ(doubleClick(6, 15).choice.start, QDateTime(march(15), QTime(10, 30)));  // today: now

    // Nothing opens on a past day, on a vehicle that is out or reserved, or beside a short bar on a busy day.
    const size_t opened = made.size();
    doubleClick(6, 14);
    doubleClick(1, 20);
    doubleClick(0, 10);
    doubleClick(0, 4, 0.95, 0.5);  // 京A1 came back at 18:00
    EXPECT_EQ(made.size(), opened);
    EXPECT_TRUE(fakes.messages->empty());

    // A screen opened reloads the calendar; a command that cannot run is said to be closed.
    const int reads = model.windowReads();
    doubleClick(4, 20);
    EXPECT_GT(model.windowReads(), reads);
    Tfrmfleetcalendar alone(*session, nullptr);
    alone.resize(1400, 500);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    const QModelIndex free = alone.model().index(6, alone.model().columnOfDay(march(16)));
    alone.view()->scrollTo(free);
    EXPECT_FALSE(alone.CalendarDblClick(alone.view()->visualRect(free).center()));
    ASSERT_FALSE(fakes.messages->empty());
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("“车辆出租”暂时无法打开！"));
}

// A free day opens the rent-out screen itself, registered as the main window registers it: at its first show
// the vehicle is in its plate box (not yet listed) and the day, at the time of now, is its start.
TEST_P(FleetCalendarTest, FreeDayOpensTheRentOutScreenFilledIn) {
    counterMonth();
    CommandRegistry registry(*session, nullptr);
    CommandEntry rentOut;
    rentOut.name = QStringLiteral("车辆出租");
    rentOut.preset.formClass = QStringLiteral("Tfrmleasecar");
    rentOut.preset.caption = QStringLiteral("车辆出租");
    registry.add(rentOut);
    registerRentalScreens(registry);

    Tfrmfleetcalendar screen(*session, &registry);
    screen.resize(1400, 500);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QString plate, title;
    QDateTime start;
    int listed = -1;
    fakes.modal->push<Tfrmleasecar>([&](Tfrmleasecar& opened) {
        title = opened.windowTitle();
        plate = opened.plateEdit->text();
        start = QDateTime(opened.startDateBox->value(), opened.startTimeBox->value());
        listed = opened.vehicleList->topLevelItemCount();
    });
    const QModelIndex free = screen.model().index(6, screen.model().columnOfDay(march(16)));  // 京A7
    screen.view()->scrollTo(free);
    EXPECT_TRUE(screen.CalendarDblClick(screen.view()->visualRect(free).center()));
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmleasecar"});
    EXPECT_EQ(title, QStringLiteral("车辆出租"));
    EXPECT_EQ(plate, QStringLiteral("京A7"));
    EXPECT_EQ(start, QDateTime(march(16), QTime(10, 30)));
    EXPECT_EQ(listed, 0);
    EXPECT_TRUE(fakes.messages->empty());
}

// The picture printed through the report layer and exported to a workbook, both read back by real readers.
TEST_P(FleetCalendarTest, PrintsAndExportsTheMonth) {
    counterMonth();
    Tfrmfleetcalendar screen(*session, nullptr);
    screen.FormShow();
    screen.PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    EXPECT_EQ(fakes.report->last().action, QStringLiteral("preview"));
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("车辆日程表"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("calendar.pdf"));
    ASSERT_TRUE(report::writePdf(*screen.buildDocument(), pdf));
    const QString text = pdfText(pdf);
    for (const char* expected :
         {"车辆日程表", "日期范围：2024年03月", "打印日期：2024-03-15", "京A1", "京A7", "越野车", "未结算",
          "部分结算", "挂帐", "已结算", "超期未还", "预租", "第1页，共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    session->excelIo().setWorkbookDirectory(dir.path());
    screen.ExcelClick();
    ASSERT_EQ(fakes.shell->opened.size(), 1);
    const char* reader = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type == 'solid' else None
        out[c.coordinate] = [c.value, fill[-6:] if isinstance(fill, str) else None]
print(json.dumps(out))
)PY";
    QProcess python;
    python.start(pythonWithOpenpyxl(),
                 {QStringLiteral("-c"), QString::fromUtf8(reader), fakes.shell->opened[0]});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject cells = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    auto cell = [&](const char* ref) {
        const QJsonArray v = cells.value(QString::fromLatin1(ref)).toArray();
        return v.isEmpty() ? QString() : v[0].toString() + u'|' + v[1].toString();
    };
    EXPECT_EQ(cell("A1"), QStringLiteral("车辆日程表 2024年03月|"));
    EXPECT_EQ(cell("A3"), QStringLiteral("车牌号|"));
    EXPECT_EQ(cell("E3"), QStringLiteral("2024-03-01|"));
    EXPECT_EQ(cell("AI3"), QStringLiteral("2024-03-31|"));
    EXPECT_EQ(cell("A4"), QStringLiteral("京A1|"));
    EXPECT_EQ(cell("E4"), QStringLiteral("已结算|4CAF50"));       // 京A1, March 1st
    EXPECT_EQ(cell("S5"), QStringLiteral("超期|D62828"));         // 京A2, March 15th
    EXPECT_EQ(cell("P5"), QStringLiteral("未结算/超期|2F6FD0"));  // 京A2, March 12th
    EXPECT_EQ(cell("N6"), QStringLiteral("挂帐|8E4FC2"));         // 京A3, March 10th
    EXPECT_EQ(cell("U9"), QStringLiteral("未结算/预租|2F6FD0"));  // 京A6, March 17th
    EXPECT_EQ(cell("X10"), QStringLiteral("验车|"));              // 京A7, March 20th
    EXPECT_EQ(cell("X4"), QStringLiteral("预租|E8B020"));         // 京A1, March 20th
    EXPECT_EQ(cell("X11"), QString());                            // no eighth vehicle

    // Nothing listed: nothing printed or exported, and the operator is told.
    screen.PlateEdit->setText(QStringLiteral("沪"));
    screen.FilterChange();
    screen.PrintClick();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据为空，没有可以打印的数据！"));
    screen.ExcelClick();
    EXPECT_EQ(fakes.messages->last().text, TExcelIo::emptyText());
    EXPECT_EQ(fakes.report->jobs().size(), 1u);
    EXPECT_EQ(fakes.shell->opened.size(), 1);
}

}  // namespace

KT_BOTH_ENGINES(FleetCalendarTest);
