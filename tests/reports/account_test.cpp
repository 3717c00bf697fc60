/*
 * Tests the accounts screen over the history database. Each menu command, opened through
 * runCommand, must preset the right period. After 开始统计, the eighteen figures must equal
 * history::accountFigures for the same range. A failing statement must blank every figure, and the
 * printed report and its PDF must show the period and each figure as the screen shows it. A
 * separate fixture checks the empty database.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include "history.h"
#include "platform/report/report.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "reports/accountdlg.h"
#include "support/readback.h"

using reports::AccountFigures;

namespace {

// Helpers compare the screen's boxes with expected figures as text.
class AccountTest : public HistoryTest {
  protected:
    // The box texts in figure order.
    static QStringList boxes(const Tfrmaccount& screen) {
        // Edit holds the boxes in figure order, so index n-1 is figure n.
        QStringList out;
        for (const QLineEdit* box : screen.Edit) out << box->text();
        return out;
    }
    // Formats expected figures with the screen's own display rule, so both sides compare as the
    // screen would show them.
    static QStringList shown(const std::array<db::Money, 18>& figures) {
        QStringList out;
        for (db::Money m : figures) out << AccountFigures::display(m);
        return out;
    }
};

// Each menu entry opens the screen with its period; the week starts on the Sunday before today (eight days on
// a Sunday), found from the date itself, whatever language the system names its days in.
TEST_P(AccountTest, MenuEntriesPresetThePeriod) {
    // Saves the default locale for restoring at the end; English is set so that the 星期 names below
    // can only come from the date, not from the system's day names.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* command;
        QDate today;
        const char* from;  // nullptr: the boxes are shown
        const char* to;    // nullptr: "至" and the to label hidden
        QDate fromDay;
        QDate toDay;
    };
    // 2024-03-15 is a Friday, so its week starts on 03-10. Monday 03-11 goes back one day. Sunday
    // 03-17 also starts on 03-10. 本月 labels carry no weekday, only a trailing space, and 历史 leaves
    // both days null.
    const Case cases[] = {
        {"今日账目", QDate(2024, 3, 15), "2024-03-15 星期五", nullptr, QDate(2024, 3, 15),
         QDate(2024, 3, 15)},
        {"本周账目", QDate(2024, 3, 15), "2024-03-10 星期日", "2024-03-15 星期五", QDate(2024, 3, 10),
         QDate(2024, 3, 15)},
        {"本周账目", QDate(2024, 3, 11), "2024-03-10 星期日", "2024-03-11 星期一", QDate(2024, 3, 10),
         QDate(2024, 3, 11)},
        {"本周账目", QDate(2024, 3, 17), "2024-03-10 星期日", "2024-03-17 星期日", QDate(2024, 3, 10),
         QDate(2024, 3, 17)},
        {"本月账目", QDate(2024, 3, 15), "2024-03-01 ", "2024-03-15 ", QDate(2024, 3, 1), QDate(2024, 3, 15)},
        {"历史账目", QDate(2024, 3, 15), nullptr, nullptr, QDate(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.today.toString(Qt::ISODate).toStdString());
        // Today is set before the screen opens, because the preset is taken from the date at
        // opening.
        setToday(c.today);
        runCommand<Tfrmaccount>(QString::fromUtf8(c.command), [&](Tfrmaccount& screen) {
            EXPECT_EQ(screen.windowTitle(), QString::fromUtf8(c.command));
            const reports::PeriodControls& p = *screen.period;
            // Either the from label or the two date boxes are visible, never both.
            EXPECT_EQ(p.fromLabel->isHidden(), c.from == nullptr);
            EXPECT_EQ(p.fromBox->isHidden(), c.from != nullptr);
            EXPECT_EQ(p.toBox->isHidden(), c.from != nullptr);
            if (c.from) {
                EXPECT_EQ(p.fromLabel->text(), QString::fromUtf8(c.from));
            }
            EXPECT_EQ(p.toLabel->isHidden(), c.to == nullptr);
            EXPECT_EQ(p.labelsTo->isHidden(), c.to == nullptr);
            if (c.to) {
                EXPECT_EQ(p.toLabel->text(), QString::fromUtf8(c.to));
            }
            EXPECT_EQ(p.fromBox->value(), c.fromDay);
            EXPECT_EQ(p.toBox->value(), c.toDay);
            // Nothing is counted before "开始统计".
            EXPECT_EQ(boxes(screen), QStringList(18, QStringLiteral("0")));
            EXPECT_EQ(screen.Chart1->barCount(), 0);
        });
    }
    QLocale::setDefault(saved);
}

TEST_P(AccountTest, FiguresOfThePeriodAndTheirChart) {
    runCommand<Tfrmaccount>(QStringLiteral("本周账目"), [&](Tfrmaccount& screen) {
        screen.Button1Click();
        const std::array<db::Money, 18> expected =
            history::accountFigures(reports::DayRange{QDate(2024, 3, 10), history::kToday});
        EXPECT_EQ(boxes(screen), shown(expected));
        EXPECT_EQ(screen.figureBox(QStringLiteral("违章押金"))->text(), QStringLiteral("800.0"));
        EXPECT_EQ(screen.Chart1->title(), QStringLiteral("账目总汇"));
        EXPECT_EQ(screen.Chart1->labels(),
                  QStringList({"租金总计", "租车押金", "预租押金", "押金总计", "额外支出", "额外收入",
                               "加油支出", "维修支出", "保养支出", "交纳保金", "违章罚金", "事故损失",
                               "收入总计", "支出总计", "利润总计", "违章押金", "扣除押金", "返还押金"}));
        // The bars follow chartOrder rather than figure order: the first bar is figure 1 and the
        // last is figure 7.
        EXPECT_EQ(screen.Chart1->values().front(), expected[0].toDouble());
        EXPECT_EQ(screen.Chart1->values().back(), expected[6].toDouble());
        EXPECT_TRUE(fakes.messages->empty());
    });
    // The history with only one date counts every record.
    runCommand<Tfrmaccount>(QStringLiteral("历史账目"), [&](Tfrmaccount& screen) {
        screen.period->fromBox->setValue(QDate(2024, 3, 1));
        screen.Button1Click();
        EXPECT_EQ(boxes(screen), shown(history::accountFigures(std::nullopt)));
        // With only the from date set, the period text reports the whole history.
        EXPECT_EQ(screen.periodText(), QStringLiteral("全部历史记录"));
        screen.period->toBox->setValue(QDate(2024, 3, 15));
        // Once both dates are set, the text joins them with " 至 " and no weekday.
        EXPECT_EQ(screen.periodText(), QStringLiteral("2024-03-01 至 2024-03-15"));
        screen.Button1Click();
        EXPECT_EQ(boxes(screen),
                  shown(history::accountFigures(reports::DayRange{QDate(2024, 3, 1), history::kToday})));
    });
}

// A statement that fails leaves no mixture of old and new figures: every box and the chart are emptied and
// the error is shown.
TEST_P(AccountTest, AFailedStatementClearsEveryFigure) {
    runCommand<Tfrmaccount>(QStringLiteral("今日账目"), [&](Tfrmaccount& screen) {
        screen.Button1Click();
        EXPECT_EQ(screen.figureBox(QStringLiteral("租金总计"))->text(), QStringLiteral("1120.0"));
        // executeNative drops the table directly, so the next count's statement on it fails.
        conn().executeNative(QStringLiteral("drop table 事故登记"));
        screen.Button1Click();
        // The boxes become empty strings, not 0, so a failed count cannot be read as zeros.
        EXPECT_EQ(boxes(screen), QStringList(18, QString()));
        EXPECT_EQ(screen.Chart1->barCount(), 0);
        ASSERT_EQ(fakes.messages->messages().size(), 1u);
        EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
        EXPECT_TRUE(fakes.messages->last().text.contains(QStringLiteral("事故登记")));
    });
}

TEST_P(AccountTest, TheReportPrintsThePeriodAndEveryFigureAsShown) {
    // The directory outlives the lambda, so the PDF stays readable inside it.
    QTemporaryDir dir;
    runCommand<Tfrmaccount>(QStringLiteral("本周账目"), [&](Tfrmaccount& screen) {
        screen.Button1Click();
        screen.Button2Click();
        ASSERT_EQ(fakes.report->jobs().size(), 1u);
        const FakeReportOutput::Job& job = fakes.report->last();
        EXPECT_EQ(job.action, QStringLiteral("preview"));
        EXPECT_EQ(job.name, QStringLiteral("账目统计"));
        // Unlike periodText, the report's range puts 至 between the dates without spaces.
        EXPECT_EQ(job.fields.value(QStringLiteral("统计范围")),
                  QStringLiteral("2024-03-10 星期日至2024-03-15 星期五"));
        EXPECT_EQ(job.fields.value(QStringLiteral("打印日期")), QStringLiteral("2024-03-15"));
        for (const QString& label : AccountFigures::labels())
            EXPECT_EQ(job.fields.value(label), screen.figureBox(label)->text()) << label.toStdString();

        const QString path = dir.filePath(QStringLiteral("account.pdf"));
        ASSERT_TRUE(report::writePdf(*screen.buildReport(), path));
        const QString text = pdfText(path);
        EXPECT_TRUE(text.contains(QStringLiteral("账目统计")));
        EXPECT_TRUE(text.contains(QStringLiteral("2024-03-10 星期日至2024-03-15 星期五")))
            << text.toStdString();
        // The figures in the order of the chart, each after its label.
        qsizetype at = 0;
        // chartOrder numbers start at 1. Each search starts where the previous label was found, so
        // the labels must appear in chart order. Each line up to its break must end with that
        // figure's box text.
        for (int n : AccountFigures::chartOrder()) {
            const QString label = AccountFigures::labels()[n - 1] + QStringLiteral("：");
            const qsizetype found = text.indexOf(label, at);
            ASSERT_GE(found, 0) << label.toStdString();
            const QString line = text.mid(found, text.indexOf(u'\n', found) - found);
            EXPECT_TRUE(line.simplified().endsWith(screen.Edit[static_cast<size_t>(n - 1)]->text()))
                << line.toStdString();
            at = found;
        }
        EXPECT_TRUE(text.contains(QStringLiteral("打印日期：")));
    });
}

// On an empty database every figure is 0.0.
class AccountEmptyTest : public SessionTest {};

TEST_P(AccountEmptyTest, NoRowsGiveZeroes) {
    Tfrmaccount screen(*session);
    // The screen is built directly, and the 历史账目 preset is applied before FormShow, so no date
    // limit applies.
    screen.applyPreset(ScreenPreset{QString(), QString(), QStringLiteral("历史账目")});
    screen.FormShow();
    screen.Button1Click();
    for (const QLineEdit* box : screen.Edit) EXPECT_EQ(box->text(), QStringLiteral("0.0"));
    // After a count the chart has all 18 bars even when every value is zero, against none before
    // counting.
    EXPECT_EQ(screen.Chart1->barCount(), 18);
    EXPECT_TRUE(fakes.messages->empty());
}

}  // namespace

KT_BOTH_ENGINES(AccountTest);
KT_BOTH_ENGINES(AccountEmptyTest);
