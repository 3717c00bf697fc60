/*
 * Tests the vehicle cost statistic screen, opened through its command, against figures that
 * `history::vehicleCosts` computes independently of the screen. The cases cover the whole history
 * and a date range, one vehicle picked by plate, a statement that fails, and printing, workbook
 * export and clearing. The fixture points workbook output at a temporary directory. It also
 * records whether any message appears while the statistic's progress window is up. `TearDown` then
 * requires that no message ever did and that the progress window is gone, whichever way the
 * statistic ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "data/excelio.h"
#include "history.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "reports/carcostdlg.h"
#include "support/readback.h"

namespace {

// The statistics' progress window while it is on the screen.
bool progressShown() {
    // Only a visible progress dialog whose label matches the statistic's own text counts, so other
    // progress dialogs never trip the check.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w);
            p && p->isVisible() && p->labelText() == Tfrmcarcost::progressText())
            return true;
    return false;
}

class CarCostTest : public HistoryTest {
  protected:
    void SetUp() override {
        HistoryTest::SetUp();
        // A temporary directory that could not be created stops the test here, before any workbook
        // path is set.
        ASSERT_TRUE(dir.isValid());
        session->excelIo().setWorkbookDirectory(dir.path());
        // No message is ever shown over the progress window.
        fakes.messages->onShow = [this](const FakeMessageService::Message&) {
            // The flag is OR-ed, so a single message over the progress window stays recorded until
            // `TearDown` checks it.
            overProgress |= progressShown();
        };
    }
    void TearDown() override {
        // These checks run after every test, so each test's ending path is covered by the progress
        // rule.
        EXPECT_FALSE(overProgress);
        EXPECT_FALSE(progressShown());
        HistoryTest::TearDown();
    }

    static std::vector<QStringList> lines(const Tfrmcarcost& screen) {
        std::vector<QStringList> out;
        // Each top-level item becomes one list of cell texts, taking every header column, so
        // summary rows are compared like vehicle rows.
        for (int r = 0; r < screen.ListView1->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < screen.ListView1->columnCount(); ++c)
                cells << screen.ListView1->topLevelItem(r)->text(c);
            out.push_back(cells);
        }
        return out;
    }
    // The lines the statistic shows for the history: vehicles, then "合计:" and "总计支出:".
    static std::vector<QStringList> expectedLines(const std::optional<reports::DayRange>& range,
                                                  const QString& period,
                                                  const std::optional<QString>& plate = {}) {
        std::vector<QStringList> out;
        // The five cost columns are summed as exact `Money` amounts, and only the shown cells are
        // rounded to two decimals. For example, 1200 + 330.3333 gives "1530.33" from the exact
        // sum, not from rounded parts.
        std::array<db::Money, 5> totals{};
        for (const history::CostLine& line : history::vehicleCosts(range, plate)) {
            QStringList cells{line.plate, period};
            for (size_t c = 0; c < 5; ++c) {
                cells << line.costs[c].toString(2);
                totals[c] += line.costs[c];
            }
            out.push_back(cells);
        }
        QStringList sum{QString(), QStringLiteral("合计:")};
        db::Money grand;
        for (db::Money t : totals) {
            sum << t.toString(2);
            grand += t;
        }
        out.push_back(sum);
        // The grand total row has seven cells: an empty one, the label, four empty ones, and the
        // sum of all five exact column totals in the last (extra cost) column.
        out.push_back({QString(), QStringLiteral("总计支出:"), QString(), QString(), QString(), QString(),
                       grand.toString(2)});
        return out;
    }

    QTemporaryDir dir;
    bool overProgress = false;
};

TEST_P(CarCostTest, CostsPerVehicleWithTotals) {
    runCommand<Tfrmcarcost>(QStringLiteral("车辆消耗"), [&](Tfrmcarcost& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆消耗统计"));
        EXPECT_EQ(screen.ComboBox1->count(), static_cast<int>(history::kVehicles.size()));
        EXPECT_FALSE(screen.ComboBox1->isEnabled());
        EXPECT_EQ(screen.ListView1->headerItem()->text(6), QStringLiteral("额外支出"));

        // Without dates, or with one only: every record.
        screen.DateTimePicker1->setValue(QDate(2024, 3, 1));
        // Only the start date is set, so the screen treats the period as open and shows every
        // record.
        screen.Button1Click();
        EXPECT_EQ(lines(screen), expectedLines(std::nullopt, QStringLiteral("所有历史记录")));
        EXPECT_EQ(lines(screen).front(),
                  QStringList({"京A001", "所有历史记录", "450.25", "0.00", "0.00", "2400.00", "88.80"}));

        // A period: its last day counts whole, times of day included (fuel at 14:00, a repair at 16:45).
        screen.DateTimePicker2->setValue(QDate(2024, 3, 15));
        screen.Button1Click();
        const std::vector<QStringList> march = lines(screen);
        EXPECT_EQ(march, expectedLines(reports::DayRange{QDate(2024, 3, 1), QDate(2024, 3, 15)},
                                       QStringLiteral("2024-03-01至2024-03-15")));
        EXPECT_EQ(march.front(), QStringList({"京A001", "2024-03-01至2024-03-15", "300.25", "0.00", "0.00",
                                              "0.00", "88.80"}));
        // Totals stay exact: 1200 + 330.3333 of repairs, and the grand total of the exact amounts.
        EXPECT_EQ(march[march.size() - 2][4], QStringLiteral("1530.33"));
        // Column 6 of the last row holds the grand total.
        EXPECT_EQ(march.back()[6], QStringLiteral("4889.38"));
        EXPECT_EQ(screen.vehicleCount(), 6);
        EXPECT_TRUE(fakes.messages->empty());
    });
}

TEST_P(CarCostTest, OneVehicle) {
    runCommand<Tfrmcarcost>(QStringLiteral("车辆消耗"), [&](Tfrmcarcost& screen) {
        screen.CheckBox1->setChecked(true);
        screen.CheckBox1Click();
        EXPECT_TRUE(screen.ComboBox1->isEnabled());
        // A plate of spaces only is refused with a message instead of being queried.
        screen.ComboBox1->setEditText(QStringLiteral("  "));
        screen.Button1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"请您输车牌号!"});

        // Plates holding either delimiter are quoted.
        for (const char* plate : {"京B'01", "京B\"02"}) {
            // Each plate holds a single or a double quote, and the rows must still match the
            // history for that exact plate.
            screen.ComboBox1->setEditText(QString::fromUtf8(plate));
            screen.Button1Click();
            EXPECT_EQ(lines(screen),
                      expectedLines(std::nullopt, QStringLiteral("所有历史记录"), QString::fromUtf8(plate)));
        }
        // A vehicle without costs: the list is emptied.
        fakes.messages->clear();
        screen.ComboBox1->setEditText(QStringLiteral("京A012"));
        screen.Button1Click();
        EXPECT_EQ(screen.ListView1->topLevelItemCount(), 0);
        EXPECT_EQ(fakes.messages->texts(), QStringList{"当前检索条件下,数据为空!"});

        screen.CheckBox1->setChecked(false);
        // Unchecking disables the plate box and empties its text.
        screen.CheckBox1Click();
        EXPECT_FALSE(screen.ComboBox1->isEnabled());
        EXPECT_TRUE(screen.ComboBox1->currentText().isEmpty());
    });
}

// The progress window goes with every way the statistic ends: rows, no rows, a failing statement.
TEST_P(CarCostTest, AFailingStatementIsReported) {
    runCommand<Tfrmcarcost>(QStringLiteral("车辆消耗"), [&](Tfrmcarcost& screen) {
        screen.Button1Click();
        EXPECT_GT(screen.vehicleCount(), 0);
        // Dropping a table the statistic reads makes the next run fail. Exactly one error message
        // and an empty list are then expected.
        conn().executeNative(QStringLiteral("drop table 车辆保养"));
        screen.Button1Click();
        EXPECT_EQ(screen.ListView1->topLevelItemCount(), 0);
        ASSERT_EQ(fakes.messages->messages().size(), 1u);
        EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    });
}

TEST_P(CarCostTest, PrintExportAndClear) {
    runCommand<Tfrmcarcost>(QStringLiteral("车辆消耗"), [&](Tfrmcarcost& screen) {
        // Printing before any statistic has run gives a message and creates no report job.
        screen.Button2Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空,没有可以打印的项目!"});
        EXPECT_TRUE(fakes.report->empty());

        screen.DateTimePicker1->setValue(QDate(2024, 3, 1));
        screen.DateTimePicker2->setValue(QDate(2024, 3, 15));
        screen.Button1Click();
        const std::vector<QStringList> shown = lines(screen);

        screen.Button2Click();
        ASSERT_EQ(fakes.report->jobs().size(), 1u);
        EXPECT_EQ(fakes.report->last().name, QStringLiteral("车辆支出统计"));
        EXPECT_EQ(fakes.report->last().printDate, QStringLiteral("打印日期:2024-03-15"));
        // The printed rows must equal the rows on screen, summary rows included.
        EXPECT_EQ(fakes.report->last().rows, shown);
        const QString pdf = dir.filePath(QStringLiteral("costs.pdf"));
        // The built report is written to a real PDF and its text is read back, so layout output is
        // checked and not only the job data.
        ASSERT_TRUE(report::writePdf(*screen.buildReport(), pdf));
        const QString text = pdfText(pdf);
        for (const QString& piece :
             {QStringLiteral("车辆支出统计"), QStringLiteral("打印日期:2024-03-15"),
              QStringLiteral("京B\"02"), QStringLiteral("合计:"), QStringLiteral("总计支出:"),
              QStringLiteral("4889.38"), QStringLiteral("第1页")})
            EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\n" << text.toStdString();

        screen.Button3Click();
        const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
        // The sheet holds one header row plus one row per shown line.
        ASSERT_EQ(sheet.size(), shown.size() + 1);
        EXPECT_EQ(sheet[0], QStringList({"车牌号", "统计范围", "加油费用", "保养费用", "维修费用", "保险费用",
                                         "额外支出"}));
        // The costs arrive as numbers (read back as such), the rest as shown.
        for (size_t r = 0; r < shown.size(); ++r) {
            ASSERT_EQ(sheet[r + 1].size(), shown[r].size()) << r;
            for (int c = 0; c < shown[r].size(); ++c) {
                bool figure = false;
                const double value = shown[r][c].toDouble(&figure);
                // From column 2 on, cells that parse as numbers are compared as doubles, because
                // the workbook stores them as numbers. Plate and period cells are compared as text
                // even when they look numeric.
                if (figure && c >= 2)
                    EXPECT_DOUBLE_EQ(sheet[r + 1][c].toDouble(), value) << r << "," << c;
                else
                    EXPECT_EQ(sheet[r + 1][c], shown[r][c]) << r << "," << c;
            }
        }

        screen.CheckBox1->setChecked(true);
        screen.CheckBox1Click();
        screen.ComboBox1->setEditText(QStringLiteral("京A001"));
        // The clear button resets the dates, the vehicle choice and the list in one step.
        screen.Button5Click();
        EXPECT_TRUE(screen.DateTimePicker1->isEmpty());
        EXPECT_TRUE(screen.DateTimePicker2->isEmpty());
        EXPECT_FALSE(screen.CheckBox1->isChecked());
        EXPECT_FALSE(screen.ComboBox1->isEnabled());
        EXPECT_TRUE(screen.ComboBox1->currentText().isEmpty());
        EXPECT_EQ(screen.ListView1->topLevelItemCount(), 0);
    });
}

}  // namespace

// The `TEST_P` cases above run only through this instantiation of the parameterised suite.
KT_BOTH_ENGINES(CarCostTest);
