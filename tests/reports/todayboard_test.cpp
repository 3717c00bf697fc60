/*
 * Checks the today board against a day built on the shared history. SetUp adds rentals,
 * reservations, vehicles and policies around 2024-03-15 10:30. One test reads the board and
 * compares its lists and money with the history's own account figures. The other drives the
 * board's view to open each line's screen: it registers the command map and screens before
 * building the view, and fakes modal screens with scripts pushed in advance, each run when its
 * screen is shown.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/todayboardview.h"
#include "data/rights.h"
#include "fleet/carinstockdlg.h"
#include "fleet/fleetscreens.h"
#include "history.h"
#include "money/moneyscreens.h"
#include "money/paymentdlg.h"
#include "rental/leasecardlg.h"
#include "rental/rentalscreens.h"
#include "reports/todayboard.h"

namespace {

// The history's day (Friday 2024-03-15, 10:30) with what the board lists beside its books: rentals due back
// (overdue, later today, tomorrow, and one settled), reservations today and tomorrow, vehicles of two types
// free and one out, an inspection and a policy ending within the reminder window and one beyond it.
class TodayBoardTest : public HistoryTest {
  protected:
    void SetUp() override {
        HistoryTest::SetUp();
        ASSERT_TRUE(iniDir.isValid());
        // The settings file lives in the test's own temporary directory, so CreateIfMissing starts
        // a fresh file that only this test writes.
        session->ini().SetIniFilePath(iniDir.filePath(QStringLiteral("sysini.ini")));
        session->ini().CreateIfMissing();
        session->ini().WriteInteger(QStringLiteral("WARN"), QStringLiteral("STD"), 7);
        // Gives member 00002 the phone the first return line must show; the overdue rental below
        // belongs to that member.
        conn().execute(u("update 会员档案 set 联系手机=") + s(u("13900000001")) + u(" where 会员编号=") +
                       s(u("00002")));
        // Due-back times around today 10:30: one two days overdue, one partly settled and due at
        // 18:00, one due tomorrow, and one overdue but settled. Only the first two are expected on
        // the board.
        const char* rentals[][6] = {
            {"2023121300001", "会员", "00002", "京A001/", "未结算", "2024-03-13 09:00:00"},
            {"2023121400001", "普通", "00001", "京A002/京A003/", "部分结算", "2024-03-15 18:00:00"},
            {"2023121400002", "普通", "00002", "京A004/", "未结算", "2024-03-16 09:00:00"},
            {"2023121000001", "普通", "00002", "京A005/", "已结算", "2024-03-12 09:00:00"},
        };
        for (const auto& r : rentals)
            insertRow("车辆出租", {"合同号", "客户类型", "客户编号", "车牌号", "状态", "还车时间"},
                      {s(u(r[0])), s(u(r[1])), s(u(r[2])), s(u(r[3])), s(u(r[4])), d(u(r[5]))});
        // Reservations for 14:00 today and for tomorrow; only today's is expected in the list.
        insertRow("车辆预租", {"合同号", "客户类型", "客户编号", "车牌号", "租车时间"},
                  {s(u("2023121100001")), s(u("普通")), s(u("00002")), s(u("京A006/")),
                   d(u("2024-03-15 14:00:00"))});
        insertRow("车辆预租", {"合同号", "客户类型", "客户编号", "车牌号", "租车时间"},
                  {s(u("2023121100002")), s(u("普通")), s(u("00001")), s(u("京A007/")),
                   d(u("2024-03-16 14:00:00"))});
        // Three free vehicles of two types and one out, with inspections before today, three days
        // after it, and in late April.
        const char* vehicles[][4] = {{"粤C001", "轿车", "待租", "2024-03-18"},
                                     {"粤C002", "轿车", "待租", "2024-04-30"},
                                     {"粤C003", "越野车", "待租", "2024-04-30"},
                                     {"粤C004", "轿车", "租出", "2024-03-10"}};
        for (const auto& v : vehicles)
            insertRow("车辆档案", {"车牌号", "车型", "状态", "下次验车"},
                      {s(u(v[0])), s(u(v[1])), s(u(v[2])), d(u(v[3]))});
        // One policy ends five days after today and is expected on the due list; the May one is
        // expected to be left off.
        insertRow("车辆保险", {"上保车辆", "保险类型", "停保日期"},
                  {s(u("粤C002")), s(u("交强险")), d(u("2024-03-20"))});
        insertRow("车辆保险", {"上保车辆", "保险类型", "停保日期"},
                  {s(u("粤C003")), s(u("商业险")), d(u("2024-05-20"))});
    }
    static QString u(const char* text) { return QString::fromUtf8(text); }

    QTemporaryDir iniDir;
};

// The lists hold what is due, most urgent first, with the parties named; the money is the account
// statistics' for the day, as the history computes it on its own.
TEST_P(TodayBoardTest, ListsTheDayAndCountsTheMoneyAsTheStatistics) {
    const reports::TodayBoard board = reports::readTodayBoard(*session);

    ASSERT_EQ(board.returns.size(), 2);
    EXPECT_EQ(board.returns[0].contract, u("2023121300001"));
    EXPECT_EQ(board.returns[0].party, u("李四"));
    EXPECT_EQ(board.returns[0].phone, u("13900000001"));
    // From 03-13 09:00 to 03-15 10:30 is two days and 90 minutes; the text drops the remaining 30
    // minutes and shows 1小时.
    EXPECT_EQ(board.returns[0].lateMinutes, 2 * 24 * 60 + 90);
    EXPECT_EQ(reports::lateText(board.returns[0]), u("逾期 2天1小时"));
    EXPECT_EQ(board.returns[1].contract, u("2023121400001"));
    EXPECT_EQ(board.returns[1].party, u("王五"));
    // A return due later today counts zero minutes late and reads as its due time instead.
    EXPECT_EQ(board.returns[1].lateMinutes, 0);
    EXPECT_EQ(reports::lateText(board.returns[1]), u("今日 18:00 到期"));
    EXPECT_FALSE(board.moreReturns);

    ASSERT_EQ(board.reservations.size(), 1);
    EXPECT_EQ(board.reservations[0].contract, u("2023121100001"));
    EXPECT_EQ(board.reservations[0].party, u("赵六"));
    EXPECT_EQ(board.reservations[0].time, QDateTime(QDate(2024, 3, 15), QTime(14, 0)));

    QStringList free;
    for (const reports::BoardFreeType& t : board.freeByType)
        free << t.type + u(":") + QString::number(t.count);
    // The board gives the types in no fixed order, so the list is sorted before comparing.
    free.sort();
    // The 14 under the empty type are the history's own free vehicles; 粤C004 is out and not
    // counted, which leaves 轿车 at 2.
    EXPECT_EQ(free, (QStringList{u(":14"), u("越野车:1"), u("轿车:2")}));

    QStringList due;
    for (const reports::BoardVehicleDue& v : board.vehiclesDue)
        due << v.plate + u(" ") + v.what + u(" ") + v.date.toString(Qt::ISODate);
    // Ordered by date, with the inspection already past first; the April inspections and the May
    // policy fall outside and are absent.
    EXPECT_EQ(due, (QStringList{u("粤C004 验车 2024-03-10"), u("粤C001 验车 2024-03-18"),
                                u("粤C002 交强险 2024-03-20")}));

    const auto figures = history::accountFigures(reports::DayRange{history::kToday, history::kToday});
    EXPECT_EQ(board.money.rent, figures[0]);
    // The board's deposits taken are the sum of the history's figures 1 to 3.
    EXPECT_EQ(board.money.depositsTaken, figures[1] + figures[2] + figures[3]);
    EXPECT_EQ(board.money.depositsReturned, figures[6]);
    EXPECT_EQ(board.money.extraExpense, figures[7]);
    EXPECT_EQ(board.money.extraIncome, figures[8]);
    // Rules out a zero rent, which would make the rent equality above hold trivially.
    EXPECT_NE(board.money.rent, db::Money());
}

// A line opens its screen on its contract or vehicle through the command map, with the operator's rights.
TEST_P(TodayBoardTest, ALineOpensItsScreenOnItsContractWithTheOperatorsRights) {
    // Lines open their screens through the registry, so it must hold the main window's commands
    // and all three screen groups before the view is built.
    CommandRegistry registry(*session, nullptr);
    for (CommandEntry& e : mainWindowCommands()) registry.add(std::move(e));
    registerMoneyScreens(registry);
    registerRentalScreens(registry);
    registerFleetScreens(registry);
    // With every menu right granted, only the right removed at the end decides whether a line may
    // open.
    for (const QString& right : rights::menuRights()) session->Rights.insert(right);
    TodayBoardView view(*session, registry);
    ASSERT_TRUE(view.refresh());
    ASSERT_EQ(view.returnsList->topLevelItemCount(), 2);

    QString loaded;
    // Each pushed script runs when a screen of its type is shown modally, and records what that
    // screen loaded.
    fakes.modal->push<Tfrmpayment>([&](Tfrmpayment& screen) { loaded = screen.loadedContract(); });
    EXPECT_TRUE(view.openLine(view.returnsList->topLevelItem(0)));
    EXPECT_EQ(loaded, u("2023121300001"));

    QString reservation;
    fakes.modal->push<Tfrmleasecar>([&](Tfrmleasecar& screen) {
        reservation = screen.reservationBox->currentText();
        // The reservation belongs to an ordinary customer, so the lease screen selects the
        // ordinary radio.
        EXPECT_TRUE(screen.ordinaryRadio->isChecked());
    });
    EXPECT_TRUE(view.openLine(view.reservationsList->topLevelItem(0)));
    EXPECT_EQ(reservation, u("2023121100001"));

    int vehicles = -1;
    fakes.modal->push<Tfrmcarinstock>(
        [&](Tfrmcarinstock& screen) { vehicles = screen.query().recordCount(); });
    // The first due line is 粤C004's inspection; the vehicle screen opens filtered to that one
    // vehicle.
    EXPECT_TRUE(view.openLine(view.dueList->topLevelItem(0)));
    EXPECT_EQ(vehicles, 1);
    // No script is left waiting, so every expected screen was actually shown.
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);

    // Without the rental right the return is refused and no screen opens.
    session->Rights.remove(u("租车管理"));
    // Counting the screens shown so far lets the refusal be checked as opening nothing.
    const int shown = static_cast<int>(fakes.modal->shown().size());
    EXPECT_FALSE(view.openLine(view.returnsList->topLevelItem(0)));
    EXPECT_EQ(fakes.modal->shown().size(), shown);
}

}  // namespace

KT_BOTH_ENGINES(TodayBoardTest);
