/*
 * Checks the insurance list Tfrminsurance and its editor Tfrminsurancea: the footers and the
 * vehicle panel beside the list, the editor's checks and its two save buttons, changing and
 * deleting a row, the export and printout, and the read-only variant opened from the main window.
 * Each modal dialog is driven by a handler queued on the modal fake before the click or command
 * that opens it. Confirmations are answered beforehand through the message fake. Rows are inserted
 * directly through the connection and read back with SQL to confirm what the screens stored.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/maindlg.h"
#include "data/commandregistry.h"
#include "fleet/insuranceadlg.h"
#include "fleet/insurancedlg.h"
#include "fleet/vehiclepanel.h"
#include "fleettest.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"

namespace {

class InsuranceTest : public FleetTest {
  protected:
    // Every policy gets the same amounts, so two of them sum to 400000.00 and 2501.00 (1250.5 × 2)
    // in the footers.
    void addPolicy(const QString& plate, const QString& number) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆保险] ([上保车辆],[保单号],[保险类型],[投保金额],[交纳保金],[投保日期],"
                "[停保日期],[备注]) values (") +
            s(plate) + "," + s(number) + "," + s("交强险") + ",200000,1250.5," + d("2024-01-01") + "," +
            d("2024-12-31") + "," + s("续保") + ")");
    }
    // Collects every value the vehicle panel shows, in its own order.
    static QStringList panel(Tfrminsurance& screen) {
        QStringList out;
        for (int i = 0; i < screen.GroupBox1->valueCount(); ++i) out << screen.GroupBox1->value(i);
        return out;
    }
    // Sets all editor inputs to valid values; the tests then spoil one input at a time.
    static void fill(Tfrminsurancea& e, const QString& plate) {
        e.ComboBox1->setEditText(plate);
        e.Edit1->setText(QStringLiteral("PDZA2024"));
        e.Edit2->setText(QStringLiteral("商业险"));
        e.Edit3->setText(QStringLiteral("500000"));
        e.Edit4->setText(QStringLiteral("3200.75"));
        e.DateBox1->setValue(QDate(2024, 3, 1));
        e.DateBox2->setValue(QDate(2025, 2, 28));
    }
};

}  // namespace

// The list with the vehicle of the current policy beside it; "?" when that vehicle no longer exists.
TEST_P(InsuranceTest, ListFootersAndVehiclePanel) {
    // The second policy names 京B9, which has no vehicle record, so its panel cannot be filled.
    addVehicle(QStringLiteral("京A1"), QStringLiteral("帕萨特"));
    addPolicy(QStringLiteral("京A1"), QStringLiteral("P001"));
    addPolicy(QStringLiteral("京B9"), QStringLiteral("P002"));
    Tfrminsurance screen(*session);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆保险登记"));
    EXPECT_EQ(screen.addButton->text(), QStringLiteral("  添加  "));
    EXPECT_EQ(screen.grid()->bandCaption(), QStringLiteral("车辆保险列表"));
    // The ID footer counts the records; the amount footers add them up with two decimals.
    EXPECT_EQ(screen.grid()->footerText("ID"), QStringLiteral("记录总数: 2"));
    EXPECT_EQ(screen.grid()->footerText("投保金额"), QStringLiteral("总计: 400000.00元"));
    EXPECT_EQ(screen.grid()->footerText("交纳保金"), QStringLiteral("总计: 2501.00元"));
    // These are the addVehicle defaults for 京A1; the mileage gains the suffix 公里.
    EXPECT_EQ(panel(screen), (QStringList{"京A1", "XS-京A1", "FD-京A1", "轿车", "帕萨特", "白色",
                                          "2020-05-06", "12345公里"}));
    // The list is ordered by ID, so index 1 is the second policy, the one for 京B9.
    screen.query().moveTo(1);
    EXPECT_EQ(panel(screen), QStringList(8, QStringLiteral("?")));
    // With no vehicle found, the picture is hidden as well.
    EXPECT_TRUE(screen.GroupBox1->Image1->isHidden());
}

// Adding and changing policies: both save buttons want every input, the dates included, and a known plate.
TEST_P(InsuranceTest, EditorRequiresDatesAndAKnownPlate) {
    addVehicle(QStringLiteral("京A1"));
    Tfrminsurance screen(*session);
    screen.show();
    // The editor opens once per save button; each pass saves one row, which gives the two rows
    // checked below.
    for (const bool exitButton : {false, true}) {
        SCOPED_TRACE(exitButton ? "保存退出" : "保存继续");
        // The handler runs within AddClick of the same iteration, so the captured exitButton still
        // holds that pass's value.
        fakes.modal->push<Tfrminsurancea>([&](Tfrminsurancea& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("车辆保险录入"));
            EXPECT_GE(e.ComboBox1->findText(QStringLiteral("京A1")), 0);
            auto save = [&] { exitButton ? e.SaveExitClick() : e.SaveContinueClick(); };
            fill(e, QStringLiteral("京A1"));
            // The inputs are spoilt in the order the editor checks them: start date, end date,
            // then the plate.
            e.DateBox1->clear();
            save();
            EXPECT_EQ(fakes.messages->last().text, QStringLiteral("请您填写投保日期！"));
            // A failed check moves focus to the input it names.
            EXPECT_EQ(e.focusWidget(), e.DateBox1);
            e.DateBox1->setValue(QDate(2024, 3, 1));
            e.DateBox2->clear();
            save();
            EXPECT_EQ(fakes.messages->last().text, QStringLiteral("请您填写停保日期！"));
            e.DateBox2->setValue(QDate(2025, 2, 28));
            e.ComboBox1->setEditText(QStringLiteral("京Q7"));
            save();
            EXPECT_EQ(
                fakes.messages->last().text,
                QStringLiteral(
                    "车辆档案里尚未发现车牌号为[京Q7]的车辆，请您查验车牌号是否输入正确，若尚未对此车进行"
                    "档案录入，请您先在车辆档案管理中对该车进行录入！"));
            EXPECT_EQ(e.focusWidget(), e.ComboBox1);
            e.ComboBox1->setEditText(QStringLiteral("京A1"));
            save();
            // Saving with 保存继续 clears the editor and keeps it open, so the handler must close it;
            // 保存退出 closes it itself.
            if (!exitButton) {
                EXPECT_EQ(e.ComboBox1->currentText(), QString());
                e.CancelClick();
            }
        });
        screen.AddClick();
    }
    EXPECT_EQ(rows("select [上保车辆],[保单号],[保险类型],[投保金额],[交纳保金],[投保日期],[停保日期] from "
                   "[车辆保险]"),
              QStringList(2, QStringLiteral("京A1|PDZA2024|商业险|500000|3200.75|2024-03-01|2025-02-28")));
    // The list is requeried after the editor closes, so both new rows are shown.
    EXPECT_EQ(screen.query().recordCount(), 2);

    // "修改": the row in the editor; a start later than the end is accepted.
    fakes.modal->push<Tfrminsurancea>([&](Tfrminsurancea& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("车辆保险修改"));
        // Editing an existing row offers only the button that saves and closes.
        EXPECT_FALSE(e.saveContinueButton->isVisible());
        EXPECT_EQ(e.ComboBox1->currentText(), QStringLiteral("京A1"));
        e.DateBox1->setValue(QDate(2026, 1, 1));
        e.SaveExitClick();
    });
    screen.ModifyClick();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据修改成功！"));
    // Only the first row changed; the second keeps its start date.
    EXPECT_EQ(rows("select [投保日期] from [车辆保险] order by [ID]"),
              (QStringList{"2026-01-01", "2024-03-01"}));

    // The queued yes answers the delete confirmation, so the current row goes and one is left.
    fakes.messages->answer({true});
    screen.DeleteClick();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("您确信要删除此条记录吗？"));
    EXPECT_EQ(rows("select count(*) from [车辆保险]"), QStringList{"1"});
}

// Export and printout of the full list, read back.
TEST_P(InsuranceTest, ExportAndPrint) {
    addPolicy(QStringLiteral("京A1"), QStringLiteral("P001"));
    Tfrminsurance screen(*session);
    screen.show();
    screen.ExcelClick();
    const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
    // The title, a blank line, the column titles and the single policy.
    ASSERT_EQ(sheet.size(), 4);
    EXPECT_EQ(sheet.at(0).value(0), QStringLiteral("车辆保险登记一览表"));
    EXPECT_TRUE(sheet.at(3).contains(QStringLiteral("P001")));
    screen.PrintClick();
    // The printout reorders the columns (policy number first, plate seventh) and prints amounts
    // with two decimals.
    EXPECT_EQ(fakes.report->last().rows.at(0), (QStringList{"P001", "交强险", "200000.00", "1250.50",
                                                            "2024-01-01", "2024-12-31", "京A1", "续保"}));
    const QString text = pdfText(pdf->lastPdf());
    for (const char* expected :
         {"车辆保险", "打印日期：2024-03-15", "P001", "1250.50", "2024-12-31", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// "车保明细查询": the main window's read-only variant. No button, double click or call of a handler
// changes a row or opens the editor.
TEST_P(InsuranceTest, ReadOnlyQueryChangesNothing) {
    addVehicle(QStringLiteral("京A1"));
    addPolicy(QStringLiteral("京A1"), QStringLiteral("P001"));
    TfrmMain main(*session);
    // Runs when the registry command below opens the list modally.
    fakes.modal->push<Tfrminsurance>([&](Tfrminsurance& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆保险查询"));
        EXPECT_TRUE(screen.isReadOnly());
        for (QPushButton* b : {screen.addButton, screen.modifyButton, screen.deleteButton})
            EXPECT_TRUE(b->isHidden());
        EXPECT_TRUE(screen.GroupBox1->isHidden());
        for (QPushButton* b :
             {screen.findButton, screen.showAllButton, screen.excelButton, screen.printButton})
            EXPECT_FALSE(b->isHidden());
        // A yes is ready so that any confirmation would be accepted; the row count afterwards
        // shows that nothing was deleted.
        fakes.messages->answer({true});
        screen.GridDblClick();
        // Neither the double-click handler nor Return on the grid may open the editor.
        QTest::keyClick(screen.grid()->view(), Qt::Key_Return);
        screen.AddClick();
        screen.ModifyClick();
        screen.DeleteClick();
        // Only the list itself has been shown modally, so no editor was opened.
        EXPECT_EQ(fakes.modal->shown().size(), 1);
        screen.ExitClick();
    });
    // run reports whether the command was found and executed.
    EXPECT_TRUE(main.registry().run(QStringLiteral("车保明细查询")));
    EXPECT_EQ(rows("select count(*) from [车辆保险]"), QStringList{"1"});
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrminsurance"});

    // "车辆保险" opens the full list.
    fakes.modal->push<Tfrminsurance>([&](Tfrminsurance& screen) {
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆保险登记"));
        EXPECT_FALSE(screen.isReadOnly());
        EXPECT_FALSE(screen.addButton->isHidden());
        // The full list queries the whole table ordered by ID.
        EXPECT_EQ(screen.query().sql(), QStringLiteral("select * from [车辆保险] order by [ID]"));
    });
    EXPECT_TRUE(main.registry().run(QStringLiteral("车辆保险")));
}

// Instantiates the suite once per database engine.
KT_BOTH_ENGINES(InsuranceTest);
