/*
 * Checks the five read-only register find lists and the search that narrows one of them. The first
 * test walks a table of cases, each giving a factory for the screen and the strings it must show.
 * For each screen it checks the title, the query, the grid and the hidden editing buttons, and
 * that exporting an empty list is refused. It then inserts one record and reads the footer, the
 * written workbook and the printed PDF back. The second test answers the search dialog through a
 * handler queued on the modal fake before the click that opens it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "data/excelio.h"
#include "data/searchesdlg.h"
#include "fleet/registerfinddlg.h"
#include "fleettest.h"
#include "platform/ui/grid.h"

namespace {

// Adds nothing to FleetTest and only gives the parameterised tests of this file their own suite
// name.
class FindListTest : public FleetTest {};

// One row of the table: how to build the screen, and the texts expected in its title, band, export
// and printout.
struct FindCase {
    // Returns a new screen that the caller owns; the loop wraps it in a unique_ptr at once.
    std::function<RegisterFindList*(Session&)> make;
    const char* table;
    const char* caption;
    const char* exportTitle;
    const char* reportTitle;
    const char* band;
    const char* footerField;  // nullptr: the list has no footer
    const char* footer;       // with one record
};

}  // namespace

// The five detail lists: read-only, their captions, list query, grid, footers, export (an empty list is
// refused; the workbook is read back) and printout (read back from the PDF).
TEST_P(FindListTest, DetailListsShowExportAndPrint) {
    // The table names, in order: the register table, the window title, the export title, the
    // report name, the band caption and the footer with one record.
    const FindCase cases[] = {
        {[](Session& s) { return new Tfrmoilfind(s); }, "加油登记", "加油明细查询", "车辆加油登记明细",
         "车辆加油记录", "车辆加油登记表", "总费用", "总计:88.50元"},
        {[](Session& s) { return new Tfrmbaoyangfind(s); }, "车辆保养", "保养明细查询", "车辆保养明细",
         "保养记录", "车辆保养登记表", "登记编号", "记录总数: 1"},
        {[](Session& s) { return new Tfrmmaintainfind(s); }, "维修登记", "维修明细查询", "车辆维修明细",
         "车辆维修明细", "车辆维修登记表", "总费用", "总计: 88.50元"},
        {[](Session& s) { return new Tfrmpeccancyfind(s); }, "违章登记", "违章明细查询", "车辆违章明细",
         "违章记录", "车辆违章登记表", "登记编号", "记录总数:1"},
        {[](Session& s) { return new Tfrmaccidentfind(s); }, "事故登记", "事故明细查询", "车辆事故明细",
         "出险记录", "车辆事故登记表", nullptr, nullptr},
    };
    for (const FindCase& c : cases) {
        // Tags every failure in this iteration with the caption, so the failing list can be told
        // apart.
        SCOPED_TRACE(c.caption);
        const QString table = QString::fromUtf8(c.table);
        std::unique_ptr<RegisterFindList> screen(c.make(*session));
        screen->show();
        EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(c.caption));
        // Each list starts with the whole table, ordered by its key column.
        EXPECT_EQ(screen->query().sql(), QStringLiteral("select * from [") + table + "] order by [登记编号]");
        EXPECT_EQ(screen->grid()->bandCaption(), QString::fromUtf8(c.band));
        EXPECT_TRUE(screen->isReadOnly());
        for (QPushButton* b : {screen->addButton, screen->modifyButton, screen->deleteButton})
            EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(screen->showAllButton->text(), QStringLiteral("显示全部"));
        // Clearing first makes the check below see only the message raised by this Excel click.
        fakes.messages->clear();
        screen->ExcelClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空，没有可以导出的数据！"});

        // The amount column differs per table: 费用 for 车辆保养, 罚款金额 for 违章登记 and 事故登记, and 总费用 for
        // the rest. The 88.5 stored there is printed as 88.50.
        QString amountColumn = QStringLiteral("总费用");
        if (table == QStringLiteral("车辆保养")) amountColumn = QStringLiteral("费用");
        if (table == QStringLiteral("违章登记") || table == QStringLiteral("事故登记"))
            amountColumn = QStringLiteral("罚款金额");
        conn().execute(QStringLiteral("insert into [") + table + "] ([车牌号],[登记日期],[" + amountColumn +
                       "]) values (" + s("京A7") + "," + d("2024-03-11") + ",88.5)");
        // Requerying is what brings the new row into the grid; without it the footer and export
        // would still see an empty list.
        screen->ShowAllClick();
        // With the single 88.5 record the 加油 list sums 总费用 to "总计:88.50元", while 保养 counts 登记编号 as
        // "记录总数: 1". The 事故 list has no footer, so 损失总额 reads empty.
        if (c.footerField)
            EXPECT_EQ(screen->grid()->footerText(QString::fromUtf8(c.footerField)),
                      QString::fromUtf8(c.footer));
        else
            EXPECT_EQ(screen->grid()->footerText(QStringLiteral("损失总额")), QString());
        fakes.messages->clear();
        screen->ExcelClick();
        // ASSERT stops the case here, because the sheet read below exists only when the workbook
        // was written.
        ASSERT_EQ(fakes.messages->texts(),
                  QStringList{TExcelIo::writtenText(session->excelIo().lastWorkbook())});
        const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
        // The title, a blank line, the column titles, the record.
        ASSERT_EQ(sheet.size(), 4);
        EXPECT_EQ(sheet.at(0).value(0), QString::fromUtf8(c.exportTitle));
        // The second cell of the record row carries the plate that was inserted.
        EXPECT_EQ(sheet.at(3).value(1), QStringLiteral("京A7"));

        // The printout is checked twice: the report fake records its name and row count, and the
        // PDF text holds what was drawn.
        screen->PrintClick();
        EXPECT_EQ(fakes.report->last().name, QString::fromUtf8(c.reportTitle));
        EXPECT_EQ(fakes.report->last().rowCount, 1);
        const QString text = pdfText(pdf->lastPdf());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reportTitle))) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("打印日期：2024-03-15")));
        EXPECT_TRUE(text.contains(QStringLiteral("京A7")));
        EXPECT_TRUE(text.contains(QStringLiteral("88.50")));
        EXPECT_TRUE(text.contains(QStringLiteral("第1页")));
    }
}

// "查找" offers every column but the key; the filter then governs the export, "显示全部" ends it.
TEST_P(FindListTest, SearchLeavesTheKeyOutAndFiltersTheExport) {
    // Two records, so the filter has something to narrow from 2 to 1.
    for (const char* plate : {"京A1", "京A2"})
        conn().execute(QStringLiteral("insert into [加油登记] ([车牌号],[总费用]) values (") +
                       s(QString::fromUtf8(plate)) + ",10)");
    Tfrmoilfind screen(*session);
    screen.show();
    // The handler must be queued before FindClick, which shows the dialog modally and runs the
    // handler inside.
    fakes.modal->push<Tfrmsearches>([](Tfrmsearches& dialog) {
        // The key column must not be offered as a search field.
        EXPECT_TRUE(dialog.ListBox1->findItems(QStringLiteral("登记编号"), Qt::MatchExactly).isEmpty());
        const auto found = dialog.ListBox1->findItems(QStringLiteral("车牌号"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
        // Moves the selected 车牌号 into the condition grid, whose row 1 then gets the operator 等于
        // and the value 京A2.
        dialog.SpeedButton1Click();
        dialog.StringGrid1SelectCell(3, 1);
        dialog.ComboBox2->setCurrentText(QStringLiteral("等于"));
        dialog.StringGrid1SelectCell(4, 1);
        dialog.Edit1->setText(QStringLiteral("京A2"));
        dialog.BitBtn1Click();
    });
    screen.FindClick();
    EXPECT_EQ(screen.query().recordCount(), 1);
    // Four rows mean the title, the blank line, the column titles and only the filtered record, so
    // the export follows the filter.
    screen.ExcelClick();
    EXPECT_EQ(sheetRows(session->excelIo().lastWorkbook()).size(), 4);
    screen.ShowAllClick();
    // Dropping the filter brings back both records.
    EXPECT_EQ(screen.query().recordCount(), 2);
}

// Instantiates the suite once per database engine.
KT_BOTH_ENGINES(FindListTest);
