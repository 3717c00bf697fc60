/*
 * Drives the ranking screens through the main window's commands against the counter history and
 * checks what they show, total, chart and print. Each test runs a command through runCommand,
 * whose script gets the modal screen, clicks its buttons and radio buttons, and compares the grid
 * (read back by shown) with figures written out here or computed by history::vehicleRanking. The
 * fake clock sets the current week: setToday moves it before a command, and kWeek is the week the
 * expected vehicle figures use. PDFs written into the temporary directory are read back as text to
 * check the printed captions, period and values.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "history.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"
#include "reports/partyranking.h"
#include "reports/showgradedlg.h"
#include "support/readback.h"

namespace {

// The week of kToday as the weekly screens count it: from the Sunday before, 2024-03-10, through
// Friday 2024-03-15, both days whole.
const reports::DayRange kWeek{QDate(2024, 3, 10), QDate(2024, 3, 15)};

// Adds grid readback, currency formatting and a temporary directory for PDFs to the session
// holding the history. It is parameterised, so a test only runs through the instantiation at the
// end of the file.
class RankingTest : public HistoryTest {
  protected:
    // The list as shown: the given columns of each row joined by "|".
    static QStringList shown(RankingScreen& screen, const QStringList& fields) {
        // Reads the grid's model and not the query, so each cell is the formatted display text
        // (￥320.00, not 320) in the order of the rows as sorted on screen.
        ui::DatasetModel* model = screen.DBGrid1->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            // Cells follow the order of the given field names, not the grid's column order, so a
            // test can pick and arrange the columns it compares.
            for (const QString& f : fields) cells << model->displayText(r, model->columnOf(f));
            out << cells.join(u'|');
        }
        return out;
    }
    // Formats an expected amount the way the money columns and footers are compared: 320 becomes
    // ￥320.00, and a negative amount puts the minus before the sign.
    static QString yuan(db::Money m) { return ui::formatNumber(QStringLiteral("￥,0.00;-￥,0.00"), m); }
    // click() rather than setChecked(), so the button emits clicked and the screen reacts as it
    // would to a user.
    static void choose(QRadioButton* button) { button->click(); }
    // Holds the PDFs a test writes; QTemporaryDir removes it with the fixture.
    QTemporaryDir dir;
};

TEST_P(RankingTest, VehicleRankingOfTheWeek) {
    // The first run only checks how the screen opens; on a Wednesday the week ends on that day,
    // which the labels must show.
    setToday(QDate(2024, 3, 13));  // a Wednesday: from the Sunday before
    runCommand<Tfrmshowgrade>(QStringLiteral("本周车辆出租排名"), [&](Tfrmshowgrade& screen) {
        // The command's name and the screen's caption differ; the caption comes from the command's
        // preset.
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("本周租赁排名"));
        EXPECT_EQ(screen.period->fromLabel->text(), QStringLiteral("2024-03-10 (星期日)"));
        EXPECT_EQ(screen.period->toLabel->text(), QStringLiteral("2024-03-13 (星期三)"));
        // In weekly mode the from box is hidden behind its label but still holds the week's first
        // day.
        EXPECT_TRUE(screen.period->fromBox->isHidden());
        EXPECT_EQ(screen.period->fromBox->valueText(), QStringLiteral("2024-03-10"));
        EXPECT_FALSE(screen.query().isOpen());  // nothing counted on show
        EXPECT_EQ(screen.ComboBox1->count(), static_cast<int>(history::kVehicles.size()));
    });

    // Back to Friday so that the counted week matches kWeek, from which the expected rows are
    // computed.
    setToday(history::kToday);
    runCommand<Tfrmshowgrade>(QStringLiteral("本周车辆出租排名"), [&](Tfrmshowgrade& screen) {
        screen.Button1Click();
        // The clean-up removed the emptied row and kept the short rental's.
        EXPECT_EQ(rows("select count(*) from 租赁排名 where 出租次数<1"), QStringList{"0"});
        EXPECT_EQ(rows("select count(*) from 租赁排名 where 车牌号=" + s("京A011")), QStringList{"1"});

        // The expected order is the ranking order, so comparing lists checks the sorting as well
        // as the figures.
        const std::vector<history::VehicleRank> expected = history::vehicleRanking(kWeek);
        QStringList plates, counts;
        qint64 total = 0;
        db::Money rent;
        for (const history::VehicleRank& v : expected) {
            plates << v.plate;
            // Each expected line is built like shown() builds it: plate, count and the rent
            // formatted by yuan.
            counts << v.plate + QLatin1Char('|') + QString::number(v.count) + QLatin1Char('|') + yuan(v.rent);
            total += v.count;
            rent += v.rent;
        }
        EXPECT_EQ(shown(screen, {"车牌号", "租赁次数", "租金总计"}), counts);
        // The footers must equal the sums over the expected rows, so a missing or extra row also
        // fails here.
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("租赁次数")), QString::number(total));
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("租金总计")), yuan(rent));
        EXPECT_EQ(screen.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(),
                  QStringLiteral("租赁时长(小时)"));
        EXPECT_EQ(screen.Chart1->title(), QStringLiteral("车辆租赁排名图"));
        EXPECT_EQ(screen.Chart1->labels(), plates);  // nine vehicles this week
        // Chart values are counts; the first bar belongs to the top-ranked vehicle.
        EXPECT_EQ(screen.Chart1->values().front(), static_cast<double>(expected.front().count));
        // In weekly mode the two labelled days join with 至 and no spaces, unlike the " 至 " of the
        // date mode.
        EXPECT_EQ(screen.periodText(), QStringLiteral("2024-03-10 (星期日)至2024-03-15 (星期五)"));

        // One vehicle and back to all: the hidden dates are gone and all records count, while the labels
        // still show the week; the report says so.
        choose(screen.RadioButton2);
        // Choosing one vehicle enables the plate box; choosing all disables it again.
        EXPECT_TRUE(screen.ComboBox1->isEnabled());
        choose(screen.RadioButton1);
        EXPECT_FALSE(screen.ComboBox1->isEnabled());
        EXPECT_TRUE(screen.period->fromBox->isEmpty());
        EXPECT_FALSE(screen.period->fromLabel->isHidden());
        screen.Button1Click();
        // All records now count: twelve ranking rows after the clean-up, while the chart draws ten
        // bars.
        EXPECT_EQ(screen.query().recordCount(), 12);
        EXPECT_EQ(screen.Chart1->barCount(), 10);
        // Printing goes to the fake report output, which records exactly one job.
        screen.Button2Click();
        ASSERT_EQ(fakes.report->jobs().size(), 1u);
        EXPECT_EQ(fakes.report->last().name, QStringLiteral("车辆租赁排名"));
        // Although the labels still show the week, the cleared from date makes the report state
        // all records.
        EXPECT_EQ(fakes.report->last().period, QStringLiteral("统计范围：所有历史记录"));
        EXPECT_EQ(fakes.report->last().rowCount, 12);
        EXPECT_TRUE(fakes.messages->empty());
    });
}

TEST_P(RankingTest, OneVehicle) {
    runCommand<Tfrmshowgrade>(QStringLiteral("历史车辆出租排名"), [&](Tfrmshowgrade& screen) {
        // The historic mode shows editable date boxes instead of the labels.
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆租赁排名"));
        EXPECT_FALSE(screen.period->fromBox->isHidden());
        EXPECT_TRUE(screen.period->fromLabel->isHidden());
        choose(screen.RadioButton2);

        screen.Button1Click();
        // An empty plate is refused with a prompt before anything is counted.
        EXPECT_EQ(fakes.messages->texts(), QStringList{"请您输入车牌号！"});
        screen.ComboBox1->setEditText(QStringLiteral("京Z999"));
        screen.Button1Click();
        EXPECT_EQ(fakes.messages->last().text, QStringLiteral("不存在车号为京Z999的车辆！"));
        EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
        // The unknown plate is left selected in the edit so the user can type over it, and the
        // query stays closed.
        EXPECT_EQ(screen.ComboBox1->lineEdit()->selectedText(), QStringLiteral("京Z999"));
        EXPECT_FALSE(screen.query().isOpen());

        fakes.messages->clear();
        // The quote in the plate has to reach the query as part of the literal; the query opens
        // and simply finds no rows.
        screen.ComboBox1->setEditText(QStringLiteral("京B'01"));  // a vehicle without returns
        screen.Button1Click();
        EXPECT_TRUE(screen.query().isOpen());
        EXPECT_EQ(screen.query().recordCount(), 0);

        screen.ComboBox1->setEditText(QStringLiteral("京A001"));
        screen.period->fromBox->setValue(QDate(2024, 3, 1));
        screen.period->toBox->setValue(QDate(2024, 3, 15));
        // With both dates set, 京A001 counts twice between 2024-03-01 and 2024-03-15.
        screen.Button1Click();
        EXPECT_EQ(shown(screen, {"车牌号", "租赁次数"}), QStringList{"京A001|2"});
        // The date mode joins the two days with " 至 ", spaces included.
        EXPECT_EQ(screen.periodText(), QStringLiteral("2024-03-01 至 2024-03-15"));

        const QString pdf = dir.filePath(QStringLiteral("vehicle.pdf"));
        // buildReport makes the report and writePdf renders it; pdfText reads the text back, so
        // the captions, period, print date and values are checked as printed.
        ASSERT_TRUE(report::writePdf(*screen.buildReport(), pdf));
        const QString text = pdfText(pdf);
        for (const char* piece : {"车辆租赁排名", "统计范围：2024-03-01 至 2024-03-15",
                                  "打印日期：2024-03-15", "租赁时长", "京A001", "200.00", "第1页"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();

        screen.period->toBox->clear();  // one date only: all records
        screen.Button1Click();
        // Over all records 京A001 counts 22 rentals.
        EXPECT_EQ(shown(screen, {"车牌号", "租赁次数"}), QStringList{"京A001|22"});
        EXPECT_EQ(screen.periodText(), QStringLiteral("所有历史记录"));
        EXPECT_TRUE(fakes.messages->empty());
    });
}

// The member screen counts when it is shown and ranks by rentals first; switching to order by
// amount only sorts again what was counted, and only "开始统计" (Button1Click) counts anew.
TEST_P(RankingTest, MembersRankedOnShowAndReorderedWithoutCountingAgain) {
    runCommand<Tfrmviprentstat>(QStringLiteral("本周会员租赁排名"), [&](Tfrmviprentstat& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("本周会员租赁排名"));
        EXPECT_TRUE(screen.RadioButton1->isChecked());
        // By rentals: 李四 with 2 comes before 张三 with 1.
        EXPECT_EQ(shown(screen, {"会员编号", "姓名", "租车次数总计", "消费金额总计"}),
                  QStringList({"00002|李四|2|￥320.00", "00001|张三|1|￥800.00"}));
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("会员编号")), QStringLiteral("合计:"));
        // The footers give a caption, the number of people, the rentals with 次 and the money sum:
        // 800 + 320 = ￥1,120.00.
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("姓名")), QStringLiteral("2人"));
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("租车次数总计")), QStringLiteral("3次"));
        EXPECT_EQ(screen.DBGrid1->footerText(QStringLiteral("消费金额总计")), QStringLiteral("￥1,120.00"));
        EXPECT_EQ(screen.Chart1->labels(), QStringList({"李四", "张三"}));
        EXPECT_EQ(screen.Chart1->values(), std::vector<double>({2, 1}));

        // A rental registered meanwhile is not counted by a change of the order, only by "开始统计".
        insertRow("车辆出租", {"合同号", "客户类型", "客户编号", "实收金额", "登记日期"},
                  {s("2024031200009"), s("会员"), s("00003"), "5000", d("2024-03-12")});
        // The order by amount puts 00001 with 800 first; the rental inserted just before is not
        // there yet.
        choose(screen.RadioButton2);
        EXPECT_EQ(shown(screen, {"会员编号", "消费金额总计"}),
                  QStringList({"00001|￥800.00", "00002|￥320.00"}));
        EXPECT_EQ(screen.Chart1->values(), std::vector<double>({800, 320}));
        // Counting anew picks up the 5000 of 00003, which now leads by amount.
        screen.Button1Click();
        EXPECT_EQ(shown(screen, {"会员编号", "消费金额总计"}),
                  QStringList({"00003|￥5,000.00", "00001|￥800.00", "00002|￥320.00"}));
        EXPECT_EQ(screen.Chart1->labels(), QStringList({"张三", "张三", "李四"}));

        screen.Button2Click();
        EXPECT_EQ(fakes.report->last().name, QStringLiteral("会员租赁排名"));
        EXPECT_EQ(fakes.report->last().period,
                  QStringLiteral("统计范围：2024-03-10 (星期日)至2024-03-15 (星期五)"));
        // Report rows carry plain amounts with two decimals and no currency sign.
        EXPECT_EQ(fakes.report->last().rows.front(), QStringList({"00003", "张三", "1", "5000.00"}));
        EXPECT_TRUE(fakes.messages->empty());
    });
}

TEST_P(RankingTest, WalkInCustomersOverTheHistory) {
    // The historic walk-in screen also counts on show, over all records: 赵六's three rentals lead
    // 王五's two.
    runCommand<Tfrmcusrentstat>(QStringLiteral("历史散客租赁排名"), [&](Tfrmcusrentstat& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("历史散客租赁排名"));
        EXPECT_FALSE(screen.period->fromBox->isHidden());
        EXPECT_EQ(shown(screen, {"客户编号", "姓名", "租车次数总计", "消费金额总计"}),
                  QStringList({"00002|赵六|3|￥369.50", "00001|王五|2|￥950.00"}));
        EXPECT_EQ(screen.periodText(), QStringLiteral("所有历史记录"));

        // A from date alone still counts all records, and the report says so.
        screen.period->fromBox->setValue(QDate(2024, 3, 10));
        // A from date without a to date still counts everything, so both customers remain.
        screen.Button1Click();
        EXPECT_EQ(screen.query().recordCount(), 2);
        EXPECT_EQ(screen.periodText(), QStringLiteral("所有历史记录"));
        // With both dates set and order by amount, 王五's one rental of 500 comes before 赵六's two of
        // 359.50.
        screen.period->toBox->setValue(QDate(2024, 3, 15));
        choose(screen.RadioButton2);
        screen.Button1Click();
        EXPECT_EQ(shown(screen, {"客户编号", "租车次数总计", "消费金额总计"}),
                  QStringList({"00001|1|￥500.00", "00002|2|￥359.50"}));

        // The printed list shows the period with spaces around 至 and the customer columns under
        // their own captions.
        const QString pdf = dir.filePath(QStringLiteral("customers.pdf"));
        ASSERT_TRUE(report::writePdf(*screen.buildReport(), pdf));
        const QString text = pdfText(pdf);
        for (const char* piece : {"散客租赁排名", "统计范围：2024-03-10 至 2024-03-15", "客户编号",
                                  "客户姓名", "租车次数总计", "消费金额总计", "王五", "500.00", "第1页"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
        EXPECT_TRUE(fakes.messages->empty());
    });
}

}  // namespace

// Instantiates the parameterised tests of RankingTest; TEST_P tests without an instantiation never
// run.
KT_BOTH_ENGINES(RankingTest);
