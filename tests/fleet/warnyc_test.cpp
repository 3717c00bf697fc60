#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTreeView>

#include "fleet/warnycdlg.h"
#include "fleettest.h"
#include "platform/ui/datebox.h"

namespace {

class InspectionTest : public FleetTest {
  protected:
    void SetUp() override {
        FleetTest::SetUp();
        ASSERT_TRUE(settings.open());
        settings.write("[WARN]\r\nSTD=7\r\n");
        settings.flush();
        session->ini().SetIniFilePath(settings.fileName());
    }
    // A vehicle due on `due` (null: no date), last inspected on `last` (null: never).
    void addDue(const QString& plate, const QDate& due, const QDate& last = QDate()) {
        auto date = [this](const QDate& day) {
            return day.isValid() ? d(day.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("null");
        };
        conn().execute(QStringLiteral("insert into [车辆档案] ([车牌号],[下次验车],[上次验车]) values (") +
                       s(plate) + "," + date(due) + "," + date(last) + ")");
    }
    static QStringList listed(Tfrmwarnyc& screen) {
        QStringList out;
        for (int i = 0; i < screen.rowCount(); ++i) {
            QStringList cells;
            for (const auto c : {Tfrmwarnyc::Plate, Tfrmwarnyc::Last, Tfrmwarnyc::Due, Tfrmwarnyc::Next})
                cells << screen.cell(i, c);
            out << cells.join('|');
        }
        return out;
    }

    QTemporaryFile settings;
};

}  // namespace

// The vehicles due within WARN/STD days (7: the 22nd is listed, the 23rd not; past ones stay; none without a
// date), "暂无记录" for a vehicle never inspected.
TEST_P(InspectionTest, ListsTheVehiclesDue) {
    addDue(QStringLiteral("京A1"), QDate(2024, 3, 22), QDate(2023, 3, 20));
    addDue(QStringLiteral("京A2"), QDate(2024, 3, 23));
    addDue(QStringLiteral("京A3"), QDate(2024, 2, 1));
    addDue(QStringLiteral("京A4"), QDate());
    Tfrmwarnyc screen(*session);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("验车处理"));
    EXPECT_FALSE(screen.DateTimePicker1->isVisible());
    QStringList shown = listed(screen);
    shown.sort();  // in the order the engine returns them
    EXPECT_EQ(shown, (QStringList{"京A1|2023-03-20|2024-03-22|", "京A3|暂无记录|2024-02-01|"}));
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << screen.ListView1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"车牌号", "上次验车时间", "本次验车时间", "下次验车时间"}));
}

// Ticking, the date editor over the cell, and "确定验车": every ticked vehicle needs its date; all of them
// are stored together, the handled due date becoming 上次验车.
TEST_P(InspectionTest, TickEnterAndStore) {
    addDue(QStringLiteral("京A1"), QDate(2024, 3, 18));
    addDue(QStringLiteral("京A2"), QDate(2024, 3, 20), QDate(2023, 3, 20));
    addDue(QStringLiteral("京A3"), QDate(2024, 3, 21));
    Tfrmwarnyc screen(*session);
    screen.show();

    screen.Button2Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"请选择要进行验车处理的车辆！"});

    // A tick selects the row and opens the editor over its cell, emptied.
    screen.setTicked(0, true);
    EXPECT_EQ(screen.currentRow(), 0);
    EXPECT_TRUE(screen.DateTimePicker1->isVisible());
    EXPECT_TRUE(screen.DateTimePicker1->isEmpty());
    screen.DateTimePicker1->setValue(QDate(2025, 3, 18));
    EXPECT_EQ(screen.cell(0, Tfrmwarnyc::Next), QStringLiteral("2025-03-18"));
    screen.DateTimePicker1->clear();  // emptied: the cell keeps its date
    EXPECT_EQ(screen.cell(0, Tfrmwarnyc::Next), QStringLiteral("2025-03-18"));
    // A click on the ticked row shows its date in the editor; outside the rows hides the editor.
    screen.ListView1Click(-1);
    EXPECT_FALSE(screen.DateTimePicker1->isVisible());
    screen.ListView1Click(0);
    EXPECT_EQ(screen.DateTimePicker1->value(), QDate(2025, 3, 18));
    // Ticked and unticked again: its date goes.
    screen.setTicked(2, true);
    screen.DateTimePicker1->setValue(QDate(2025, 1, 1));
    screen.setTicked(2, false);
    EXPECT_EQ(screen.cell(2, Tfrmwarnyc::Next), QString());
    EXPECT_FALSE(screen.DateTimePicker1->isVisible());

    // Two ticked, one without a date: nothing stored, no vehicle named.
    screen.setTicked(1, true);
    fakes.messages->clear();
    screen.Button2Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"请为选择验车处理的车辆设置下次验车时间！"});
    EXPECT_EQ(rows("select [上次验车] from [车辆档案] where [上次验车] is null").size(), 2);

    screen.DateTimePicker1->setValue(QDate(2025, 3, 20));
    screen.Button1Click();
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("待验车辆列表"));
    EXPECT_EQ(fakes.report->last().rows.at(1),
              (QStringList{"京A2", "2023-03-20", "2024-03-20", "2025-03-20"}));
    const QString text = pdfText(pdf->lastPdf());
    for (const char* expected :
         {"待验车辆列表", "打印日期：2024-03-15", "本次验车时间", "2025-03-20", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    fakes.messages->clear();
    screen.Button2Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"操作完成！"});
    EXPECT_EQ(rows("select [车牌号],[上次验车],[下次验车] from [车辆档案] order by [车牌号]"),
              (QStringList{"京A1|2024-03-18|2025-03-18", "京A2|2024-03-20|2025-03-20", "京A3||2024-03-21"}));
    // The stored dates are plain days on both engines, so the reminder compares them as days.
    EXPECT_EQ(rows("select [车牌号] from [车辆档案] where [下次验车]=" + d("2025-03-18")),
              QStringList{"京A1"});
}

// A vehicle handled meanwhile at another counter: nothing of this round is stored.
TEST_P(InspectionTest, VehicleHandledElsewhereStoresNothing) {
    addDue(QStringLiteral("京A1"), QDate(2024, 3, 18));
    addDue(QStringLiteral("京A2"), QDate(2024, 3, 20));
    Tfrmwarnyc screen(*session);
    screen.show();
    for (int i = 0; i < 2; ++i) {
        screen.setTicked(i, true);
        screen.DateTimePicker1->setValue(QDate(2025, 1, 1 + i));
    }
    conn().execute(QStringLiteral("update [车辆档案] set [下次验车]=") + d("2024-09-20") +
                   " where [车牌号]=" + s("京A2"));
    screen.Button2Click();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"车辆[京A2]的验车日期已被更改，本次验车处理未保存，请重新打开验车处理！"});
    EXPECT_EQ(rows("select [车牌号],[上次验车],[下次验车] from [车辆档案] order by [车牌号]"),
              (QStringList{"京A1||2024-03-18", "京A2||2024-09-20"}));
}

// The same with the mouse: a click on a row's check box ticks it and opens the editor emptied; a click
// elsewhere on the ticked row shows its date; one below the rows hides the editor.
TEST_P(InspectionTest, MouseClicks) {
    addDue(QStringLiteral("京A1"), QDate(2024, 3, 18));
    addDue(QStringLiteral("京A2"), QDate(2024, 3, 19));
    Tfrmwarnyc screen(*session);
    screen.show();
    QTreeView* view = screen.ListView1;
    const QRect first = view->visualRect(view->model()->index(1, Tfrmwarnyc::Plate));
    QStyleOptionButton box;
    const int boxWidth = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(first.left() + 4 + boxWidth / 2, first.center().y()));
    ASSERT_TRUE(screen.isTicked(1));
    EXPECT_EQ(screen.currentRow(), 1);
    EXPECT_TRUE(screen.DateTimePicker1->isVisible());
    EXPECT_TRUE(screen.DateTimePicker1->isEmpty());
    const QRect cell = view->visualRect(view->model()->index(1, Tfrmwarnyc::Next));
    EXPECT_EQ(screen.DateTimePicker1->geometry().left(),
              view->viewport()->mapTo(&screen, cell.topLeft()).x());
    screen.DateTimePicker1->setValue(QDate(2025, 3, 19));

    const QRect due = view->visualRect(view->model()->index(1, Tfrmwarnyc::Due));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(view->viewport()->width() / 2, view->viewport()->height() - 2));
    EXPECT_FALSE(screen.DateTimePicker1->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, due.center());
    EXPECT_TRUE(screen.DateTimePicker1->isVisible());
    EXPECT_EQ(screen.DateTimePicker1->value(), QDate(2025, 3, 19));
    EXPECT_TRUE(screen.isTicked(1));
    // A click on an unticked row clears its date.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, Tfrmwarnyc::Due)).center());
    EXPECT_FALSE(screen.DateTimePicker1->isVisible());
    EXPECT_EQ(screen.cell(1, Tfrmwarnyc::Next), QStringLiteral("2025-03-19"));
}

// An empty list: "确定验车" and "打印" say so.
TEST_P(InspectionTest, EmptyList) {
    Tfrmwarnyc screen(*session);
    screen.show();
    screen.Button2Click();
    screen.Button1Click();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"当前没有可供验车处理的车辆！", "数据为空,没有可以打印的项目!"}));
    EXPECT_TRUE(fakes.report->empty());
}

// Without a settings file the list looks -1 days ahead: up to yesterday.
TEST_P(InspectionTest, MissingSettingsFile) {
    session->ini().SetIniFilePath(dir.filePath(QStringLiteral("missing.ini")));
    addDue(QStringLiteral("京A1"), QDate(2024, 3, 14));
    addDue(QStringLiteral("京A2"), QDate(2024, 3, 15));
    Tfrmwarnyc screen(*session);
    screen.show();
    EXPECT_EQ(listed(screen), QStringList{"京A1|暂无记录|2024-03-14|"});
    EXPECT_TRUE(fakes.messages->empty());
}

KT_BOTH_ENGINES(InspectionTest);
