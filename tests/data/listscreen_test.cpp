/*
 * Exercises the generic list screen through a driver-list configuration on a seeded table,
 * checking search, show-all, spreadsheet export, print preview, delete, permissions and lazy
 * loading. DriverList overrides the add and modify hooks so tests can see which row was current
 * when each hook ran. The fixture inserts three drivers and points the exporter at a temporary
 * directory. findByName queues a script that fills in the search dialog before FindClick opens it.
 * Exports are read back with an external Python reader, and report jobs, messages and shell
 * launches are checked through the session fakes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "data/listscreen.h"
#include "data/searchesdlg.h"
#include "data/session.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

namespace {

// The driver list as the parties subsystem configures it, with its editing hooks recorded.
class DriverList : public ListScreen {
  public:
    // Base configuration shared by every DriverList; tests that need a variant copy it and change
    // one flag, such as testEmptyBeforeExport or gateModify, before constructing the screen.
    static ListScreenConfig config() {
        ListScreenConfig c;
        c.caption = QStringLiteral("司机管理");
        c.showSql = QStringLiteral("select * from [司机档案] order by [ID]");
        c.showAllSql = c.showSql;
        c.showAllCaption = QStringLiteral("刷新");
        c.queryTables = QStringLiteral("司机档案");
        c.queryFields = QStringLiteral("ID");
        c.exportTitle = QStringLiteral("司机档案一览表");
        c.deleteQuestion = QStringLiteral("您确信要删除此条记录吗？");
        c.bandCaption = QStringLiteral("司机档案明细");
        c.columns = {{QStringLiteral("ID")},       {QStringLiteral("姓名")},
                     {QStringLiteral("性别")},     {QStringLiteral("出生年月")},
                     {QStringLiteral("驾驶证号")}, {QStringLiteral("违章次数")}};
        // The count footer starts from this zero text; the tests expect it rewritten to the
        // visible row count, for example 总计:3人 for three rows and 总计:1人 after a one-row search.
        c.footer = {{QStringLiteral("姓名"), ui::FooterItem::Kind::Count, QStringLiteral("总计:0人")}};
        c.reportTitle = QStringLiteral("司机档案");
        c.reportDateLabel = QStringLiteral("打印时间");
        // The order of these entries is the order of each report row that PrintClick produces:
        // name, licence number, then the birth date formatted as a date.
        c.reportRecord = {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                          {QStringLiteral("驾驶证号"), QStringLiteral("驾驶证号")},
                          {QStringLiteral("出生年月"), QStringLiteral("出生年月"), report::Format::Date}};
        return c;
    }
    DriverList(Session& session, ListScreenConfig c = config()) : ListScreen(session, std::move(c)) {}

    // Filled from the query's current row, so a test can tell which record the grid had selected
    // when the modify hook ran.
    QStringList modified;  // names of the rows "修改" opened
    int added = 0;

  protected:
    void addRecord() override { ++added; }
    // Reads the name through the screen's query rather than the grid, so the result reflects the
    // dataset's current row.
    void modifyRecord() override { modified << query().fieldByName(QStringLiteral("姓名")).asString(); }
};

// The title in A1 and the non-empty cells of column B of a workbook, read back with a real spreadsheet
// reader.
QStringList firstColumnOf(const QString& path) {
    // Requires python3 at this fixed path with openpyxl installed; the workbook path is passed as
    // argv[1].
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(ws['A1'].value)\n"
                            "for r in ws.iter_rows(min_col=2, max_col=2):\n"
                            "    print(r[0].value if r[0].value is not None else '')\n"),
             path});
    // Waits up to 60 seconds; a failed read shows the reader's stderr in the assertion message.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // SkipEmptyParts drops the blank lines printed for empty B cells, so the list holds the A1
    // title, the column header, then one line per exported name; tests skip the first two with
    // mid(2).
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class ListScreenTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Exports land in the temporary directory, which is removed along with the fixture.
        session->excelIo().setWorkbookDirectory(dir.path());
        // Inserted in this order, so the screen's order by [ID] lists 张三, 李四, 王五.
        for (const char* name : {"张三", "李四", "王五"})
            conn().execute(
                QStringLiteral("insert into [司机档案] ([姓名],[性别],[出生年月],[驾驶证号]) values (") +
                s(QString::fromUtf8(name)) + "," + s("男") + "," + d("1980-02-03") + "," + s("0102030405") +
                ")");
    }

    // "查找" with one condition 姓名 等于 name, through the real query dialog scripted.
    void findByName(DriverList& screen, const QString& name) {
        // The script runs when the screen opens the dialog modally. It picks the 姓名 field, adds
        // it, sets the condition in column 3 and the value in column 4 of row 1, selecting each
        // cell before filling its editor, then confirms.
        fakes.modal->push<Tfrmsearches>([name](Tfrmsearches& dialog) {
            const auto found = dialog.ListBox1->findItems(QStringLiteral("姓名"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            // The ID field must not be offered for searching.
            EXPECT_TRUE(dialog.ListBox1->findItems(QStringLiteral("ID"), Qt::MatchExactly).isEmpty());
            found.first()->setSelected(true);
            dialog.SpeedButton1Click();
            dialog.StringGrid1SelectCell(3, 1);
            dialog.ComboBox2->setCurrentText(QStringLiteral("等于"));
            dialog.StringGrid1SelectCell(4, 1);
            dialog.Edit1->setText(name);
            dialog.BitBtn1Click();
        });
        screen.FindClick();
        // Zero pending scripts shows the dialog really opened and consumed the queued script.
        EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    }

    QStringList names(DriverList& screen) {
        QStringList out;
        // Reads display text from the grid model, so the result is what the operator sees, not the
        // raw query.
        auto* model = screen.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->displayText(row, model->columnOf("姓名"));
        return out;
    }

    QTemporaryDir dir;
};

TEST_P(ListScreenTest, SearchShowAllExportAndPrint) {
    DriverList screen(*session);
    screen.FormShow();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("司机管理"));
    EXPECT_EQ(screen.showAllButton->text(), QStringLiteral("刷新"));
    EXPECT_EQ(names(screen), (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(screen.grid()->footerText("姓名"), QStringLiteral("总计:3人"));
    EXPECT_EQ(screen.grid()->bandCaption(), QStringLiteral("司机档案明细"));

    // After "查找" the grid and the export hold only the filtered rows.
    findByName(screen, QStringLiteral("李四"));
    EXPECT_EQ(names(screen), QStringList{"李四"});
    EXPECT_EQ(screen.grid()->footerText("姓名"), QStringLiteral("总计:1人"));
    // The export must cover only the filtered row, not the full table.
    screen.ExcelClick();
    // The operator is told where the workbook is.
    ASSERT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("EXCEL文件已保存在：") + session->excelIo().lastWorkbook()});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Information);
    QStringList exported = firstColumnOf(session->excelIo().lastWorkbook());
    EXPECT_EQ(exported, (QStringList{"司机档案一览表", "姓名", "李四"}));
    // The exporter's caption is expected to be cleared after each export.
    EXPECT_TRUE(session->excelIo().Caption.isEmpty());

    // "打印" previews the list report over the rows shown.
    screen.PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    EXPECT_EQ(fakes.report->last().action, QStringLiteral("preview"));
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("司机档案"));
    EXPECT_EQ(fakes.report->last().rowCount, 1);
    // The fields follow the order set in reportRecord.
    EXPECT_EQ(fakes.report->last().rows.at(0), (QStringList{"李四", "0102030405", "1980-02-03"}));
    EXPECT_TRUE(fakes.report->last().printDate.contains(QStringLiteral("2024-03-15")));

    // "刷新" forgets the filter; the export holds every row again.
    screen.ShowAllClick();
    EXPECT_EQ(names(screen).size(), 3);
    screen.ExcelClick();
    exported = firstColumnOf(session->excelIo().lastWorkbook());
    // The title and header come first; the data rows follow in ID order.
    EXPECT_EQ(exported.mid(2), (QStringList{"张三", "李四", "王五"}));
    screen.PrintClick();
    EXPECT_EQ(fakes.report->last().rowCount, 3);

    // No program opens the workbook: the operator learns that, and where the workbook is.
    fakes.messages->clear();
    // With no program able to open the workbook, the error message combines noOfficeText and the
    // saved path, and the file is still written.
    fakes.shell->succeed = false;
    screen.ExcelClick();
    const QString written = session->excelIo().lastWorkbook();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{TExcelIo::noOfficeText() + QStringLiteral("\nEXCEL文件已保存在：") + written});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_EQ(firstColumnOf(written).mid(2), (QStringList{"张三", "李四", "王五"}));
}

TEST_P(ListScreenTest, EmptyListsAreRefusedWithTheirMessages) {
    DriverList screen(*session);
    screen.FormShow();
    findByName(screen, QStringLiteral("没有这个人"));
    EXPECT_EQ(screen.grid()->model()->rowCount(), 0);

    screen.ExcelClick();  // without the empty test the exporter's error is shown
    screen.ModifyClick();
    screen.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"当前数据为空,没有可以导出的对象!", "数据为空，没有可以修改的对象！",
                           "数据为空，没有可以删除的对象！"}));
    for (const auto& m : fakes.messages->messages()) EXPECT_EQ(m.kind, ui::MessageKind::Error);
    EXPECT_TRUE(screen.modified.isEmpty());
    EXPECT_TRUE(fakes.shell->opened.isEmpty());

    // A second screen that tests for emptiness itself shows its own warning instead of the
    // exporter's error.
    ListScreenConfig tested = DriverList::config();
    tested.testEmptyBeforeExport = true;
    DriverList checking(*session, tested);
    checking.FormShow();
    findByName(checking, QStringLiteral("没有这个人"));
    fakes.messages->clear();
    checking.ExcelClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空，没有可以导出的数据！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
}

TEST_P(ListScreenTest, DeleteAsksThenRereadsTheList) {
    DriverList screen(*session);
    screen.FormShow();
    // Zero-based row 1 is 李四, the row the delete must remove.
    screen.query().moveTo(1);
    // The first confirmation is declined, leaving three rows; the second is accepted.
    fakes.messages->answer({false, true});
    screen.DeleteClick();
    EXPECT_EQ(names(screen).size(), 3);
    screen.DeleteClick();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("您确信要删除此条记录吗？"));
    EXPECT_EQ(names(screen), (QStringList{"张三", "王五"}));
    // An independent dataset confirms the row is gone from the table, not just from the grid.
    db::Dataset check(&conn());
    check.open(QStringLiteral("select * from [司机档案] where [姓名]=") + s("李四"));
    EXPECT_TRUE(check.isEmpty());
}

// "修改" and "删除" follow AllowModifyDelete; a double click opens the record only while "修改" is enabled.
TEST_P(ListScreenTest, PermissionGatesModifyDeleteAndDoubleClick) {
    // allowed is the session permission, gated says whether the config ties the buttons to it, and
    // enabled is the expected button state. Only the allowed-and-gated and the ungated cases leave
    // the buttons enabled.
    struct Case {
        bool allowed;
        bool gated;
        bool enabled;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << " gated " << c.gated);
        session->AllowModifyDelete = c.allowed;
        ListScreenConfig config = DriverList::config();
        config.gateModify = config.gateDelete = c.gated;
        DriverList screen(*session, config);
        // The screen is sized and shown so visualRect gives real cell positions for the mouse
        // clicks.
        screen.resize(800, 400);
        screen.show();  // shown: FormShow runs
        EXPECT_EQ(screen.modifyButton->isEnabled(), c.enabled);
        EXPECT_EQ(screen.deleteButton->isEnabled(), c.enabled);
        EXPECT_TRUE(screen.addButton->isEnabled());

        QTableView* view = screen.grid()->view();
        // Row 2, column 1 is 王五's cell.
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(screen.query().recNo(), 2) << "the current row follows the grid";
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(screen.modified, c.enabled ? QStringList{"王五"} : QStringList());
        screen.hide();
    }

    DriverList readOnly(*session);
    // A read-only screen hides the modify button, and a double click opens nothing.
    readOnly.setReadOnly(true);
    readOnly.show();
    EXPECT_FALSE(readOnly.modifyButton->isVisible());
    readOnly.GridDblClick();
    EXPECT_TRUE(readOnly.modified.isEmpty());
}

// A list of 100,000 rows shows its first screenful having read only its first window (not even a count);
// once drawn, it shows in full (count, footer sum, scroll bar over every row) having read only the rows on
// the screen and around them; the last row is read when it is asked for.
TEST_P(ListScreenTest, AHundredThousandRowsOpenWithoutReadingThemAll) {
    {
        // One transaction wraps the thousand inserts.
        db::Transaction t(conn());
        // Dates cycle over days 1 to 28 and amounts over 0.25 to 9.25, so day 28 sorts first under
        // the descending order.
        for (int i = 0; i < 1000; ++i)
            conn().execute(QStringLiteral("insert into [额外收支] ([日期],[收支类型],[金额]) values (") +
                           d(QStringLiteral("2009-01-%1").arg(i % 28 + 1)) + "," + s("收入") + "," +
                           QString::number(i % 10) + ".25)");
        // Each of the 1000 rows 99 times more.
        conn().execute(
            QStringLiteral("insert into [额外收支] ([日期],[收支类型],[金额]) select a.[日期],a.[收支类型],"
                           "a.[金额] from [额外收支] a, (select [id] from [额外收支] where [id]<=99) b"));
        // After the copy the table holds 1000 + 1000 × 99 = 100,000 rows.
        t.commit();
    }
    ListScreenConfig c;
    c.caption = QStringLiteral("额外收支");
    c.showSql = QStringLiteral("select * from [额外收支] order by [日期] desc");
    // The sum is 47.5 per ten rows times 10,000 groups of ten, giving 475000.00.
    c.footer = {{QStringLiteral("金额"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")},
                {QStringLiteral("日期"), ui::FooterItem::Kind::Count, QStringLiteral("共0条")}};
    ListScreen screen(*session, c);
    screen.resize(800, 600);
    screen.show();
    QTableView* view = screen.grid()->view();
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("2009-01-28"));
    // Before the first paint, exactly one fetch window has been read and no count statement has
    // run.
    EXPECT_EQ(screen.query().rowsFetched(), db::Dataset::kWindowRows);
    EXPECT_EQ(screen.query().statementsRun().filter(QStringLiteral("count(")).size(), 0)
        << screen.query().statementsRun().join(u'\n').toStdString();
    EXPECT_LT(view->model()->rowCount(), 100000);

    // Processing events lets the screen draw, which is when the full count and the footers are
    // computed.
    QCoreApplication::processEvents();  // the screen is drawn
    EXPECT_EQ(view->model()->rowCount(), 100000);
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("2009-01-28"));
    EXPECT_EQ(screen.grid()->footerText(QStringLiteral("日期")), QStringLiteral("共100000条"));
    // (0.25 + 1.25 + ... + 9.25) per 10 rows.
    EXPECT_EQ(screen.grid()->footerText(QStringLiteral("金额")), QStringLiteral("总计: 475000.00元"));
    EXPECT_GT(screen.query().rowsFetched(), 0);
    // Even after the totals are shown, at most 1000 rows have been read.
    EXPECT_LE(screen.query().rowsFetched(), 1000);

    view->scrollToBottom();
    // Jumping to the last row reads the oldest day; the fetch total stays within 2000, so only a
    // window near the end is added.
    screen.query().last();
    EXPECT_EQ(screen.query().fieldByName(QStringLiteral("日期")).asString(), QStringLiteral("2009-01-01"));
    EXPECT_LE(screen.query().rowsFetched(), 2000);
    screen.hide();
}

// TEST_P cases run only once instantiated; this macro instantiates the suite.
KT_BOTH_ENGINES(ListScreenTest);

}  // namespace
