/*
 * Tests the violation-deposit screens: the settings dialog that writes SYS/PFLAG and SYS/PFM, the
 * deposit list Tfrm_MPF, the processing dialog Tfrm_dealPF and the reason editor it opens. Each
 * test drives a dialog by calling its slots directly. fakes.messages supplies the answers to
 * questions in the order they are asked, and fakes.modal runs a queued script when a modal dialog
 * opens. The results are then checked in the 违章押金 and 违章 tables through rows and one.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "money/addreasonsdlg.h"
#include "money/dealpfdlg.h"
#include "money/mpfdlg.h"
#include "money/presetgrid.h"
#include "money/setpfdlg.h"
#include "moneytest.h"
#include "support/readback.h"

namespace {

// Every test starts from two rentals. The default Rental, addressed as 2024031000001, belongs to
// ordinary customer 00001 and has a 600 deposit still held. 2024031000002 belongs to member 00002,
// and its 900 deposit is already processed with 200 kept for 闯红灯.
class DepositsTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
        customer("00002", "李四", true);
        Rental a;
        rental(a);
        Rental b;
        b.contract = "2024031000002";
        b.customerType = "会员";
        b.customerNumber = "00002";
        rental(b);
        deposit("2024031000001", "2024-03-14", "600", false);
        deposit("2024031000002", "2024-03-13", "900", true, "200", "闯红灯");
    }
    // Writes a deposit row straight into 违章押金, bypassing the screens. amount and deducted go into
    // the SQL unquoted, so they must be numeric text. A processed row always gets 2024-03-14 as
    // its processing date and a held one gets null. An empty reason is stored as null.
    void deposit(const QString& contract, const QString& day, const QString& amount, bool processed,
                 const QString& deducted = "0", const QString& reason = QString()) {
        conn().execute(
            "insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,处理日期,扣除原因,经办人) "
            "values (" +
            s(contract) + "," + d(day) + "," + amount + "," + deducted + "," +
            (processed ? trueLiteral() : falseLiteral()) + "," +
            (processed ? d("2024-03-14") : QStringLiteral("null")) + "," +
            (reason.isEmpty() ? QStringLiteral("null") : s(reason)) + "," + s("张会计") + ")");
    }
    // One row joined with '|'. Null fields come back empty, so the held seed reads 600|0|False||
    // and a refunded row ends in a bare '|'.
    QString depositRow(const QString& contract) {
        return one("select 交纳金额,扣除金额,已处理,处理日期,扣除原因 from 违章押金 where 合同编号=" +
                   s(contract));
    }
};

// SYS/PFLAG and SYS/PFM as the settings screen shows and writes them; an amount of nothing is refused while
// the function is on.
TEST_P(DepositsTest, SettingsSwitchTheDepositAndItsAmount) {
    TfrmSet_PF f(*session);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("设置为违章押金"));
    EXPECT_FALSE(f.CheckBox1->isChecked());
    // With no setting stored, the amount box shows -1 and stays disabled until the check box is
    // ticked.
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("-1"));
    EXPECT_FALSE(f.Edit1->isEnabled());
    f.CheckBox1->click();
    EXPECT_TRUE(f.Edit1->isEnabled());
    // While the function is on, -1 and 0 both count as no amount, and each must be refused before
    // anything is written.
    for (const char* amount : {"-1", "0"}) {
        f.Edit1->setText(QString::fromUtf8(amount));
        f.BitBtn1Click();
        EXPECT_EQ(lastMessage(), TfrmSet_PF::kAmountRequired);
    }
    f.Edit1->setText("abc");
    f.BitBtn1Click();
    EXPECT_EQ(lastMessage(), TfrmSet_PF::kNotANumber);
    // After the three refusals PFLAG still reads NULL, so none of them saved anything.
    EXPECT_EQ(session->ini().ReadString("SYS", "PFLAG"), QStringLiteral("NULL"));
    f.Edit1->setText("300.5");
    f.BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("设置成功!"));
    EXPECT_TRUE(session->ini().ReadBool("SYS", "PFLAG"));
    EXPECT_EQ(session->ini().ReadString("SYS", "PFM"), QStringLiteral("300.5"));

    // Shown again; switched off, the amount is kept as it stands.
    TfrmSet_PF g(*session);
    g.show();
    // A fresh dialog loads the saved state back: ticked, with 300.5.
    EXPECT_TRUE(g.CheckBox1->isChecked());
    EXPECT_EQ(g.Edit1->text(), QStringLiteral("300.5"));
    // Unticking and saving turns PFLAG off but leaves PFM at 300.5.
    g.CheckBox1->click();
    g.BitBtn1Click();
    EXPECT_FALSE(session->ini().ReadBool("SYS", "PFLAG"));
    EXPECT_EQ(session->ini().ReadString("SYS", "PFM"), QStringLiteral("300.5"));
}

// The deposit list: footers, processing from the list, deletion with its questions, the read-only variant,
// export and report.
TEST_P(DepositsTest, ListsProcessesAndDeletesDeposits) {
    // The export goes into a temporary directory so the workbook can be read back.
    QTemporaryDir workbooks;
    session->excelIo().setWorkbookDirectory(workbooks.path());
    Tfrm_MPF list(*session);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("违章押金管理"));
    EXPECT_EQ(list.grid()->bandCaption(), QStringLiteral("违章押金收取明细"));
    EXPECT_FALSE(list.addButton->isVisible());
    EXPECT_FALSE(list.modifyButton->isVisible());
    EXPECT_TRUE(list.dealButton->isVisible());
    // The footers add up the seeded rows: 600 + 900 = 1500 paid, and only the second row's 200
    // deducted.
    EXPECT_EQ(list.grid()->footerText("合同编号"), QStringLiteral("记录数: 2"));
    EXPECT_EQ(list.grid()->footerText("交纳金额"), QStringLiteral("押金总计: 1500"));
    EXPECT_EQ(list.grid()->footerText("扣除金额"), QStringLiteral("扣除总计: 200"));

    // Newest contract first: the processed deposit; a double click tells it is processed.
    EXPECT_EQ(list.query().fieldByName("合同编号").asString(), QStringLiteral("2024031000002"));
    list.ListDblClick();
    EXPECT_EQ(lastMessage(), QStringLiteral("当前违章押金记录已处理!"));
    list.query().moveTo(1);
    // This script runs when the processing dialog opens modally. It checks that the held row was
    // handed over with refund preselected, then cancels so nothing is processed.
    fakes.modal->push<Tfrm_dealPF>([](Tfrm_dealPF& deal) {
        EXPECT_EQ(deal.contractEdit->text(), QStringLiteral("2024031000001"));
        EXPECT_EQ(deal.paidEdit->text(), QStringLiteral("600"));
        EXPECT_TRUE(deal.RadioButton1->isChecked());
        deal.BitBtn2->click();
    });
    list.ListDblClick();
    // Zero pending scripts shows that the dialog was really opened and the script consumed.
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);

    list.ExcelClick();
    const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
    // Five sheet rows for two deposits; the last one holds the older contract, matching the list
    // order.
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[0].value(0), QStringLiteral("违章押金明细"));
    EXPECT_TRUE(sheet[4].contains(QStringLiteral("2024031000001")));
    list.PrintClick();
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("违章押金明细"));
    // Report rows carry amounts with two decimals and 已处理 as 是 or 否. The first row is the
    // processed deposit, printed with its reason.
    EXPECT_EQ(fakes.report->last().rows.at(0), (QStringList{"2024-03-13", "2024-03-14", "2024031000002",
                                                            "900.00", "200.00", "张会计", "是", "闯红灯"}));
    EXPECT_EQ(fakes.report->last().rows.at(1).value(6), QStringLiteral("否"));
    const QString text = pdfText(pdf->lastPdf());
    for (const char* printed : {"违章押金明细", "打印日期：2024-03-15", "交纳日期", "扣除原因", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("2024-03-13 +2024-03-14 +2024031000002 +900\\.00 +200\\.00 +张会计 +是 +闯红灯\\n"))))
        << text.toStdString();
    // The held row prints no processing date and no reason, so its line ends right after 否.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("2024-03-14 +2024031000001 +600\\.00 +0\\.00 +张会计 +否\\n"))));

    // A deposit still held asks twice, a processed one once.
    fakes.messages->clear();
    list.query().moveTo(1);
    // Answers are consumed in order: yes to deleting a held deposit, then no to the general
    // confirmation, so the row stays.
    fakes.messages->answer({true, false});
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"当前违章押金记录尚未进行退还处理,是否确定要删除!", "您确信要删除此条纪录吗？"}));
    EXPECT_EQ(list.query().recordCount(), 2);
    fakes.messages->clear();
    list.query().moveTo(0);
    // A processed deposit skips the held-deposit warning, and a single yes deletes it.
    fakes.messages->answer({true});
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    EXPECT_EQ(rows("select 合同编号 from 违章押金"), QStringList{"2024031000001"});

    // Read-only ("违章押金查询"): nothing to process or delete, a double click does nothing.
    Tfrm_MPF readOnly(*session);
    // The preset hides the processing and deletion buttons by their captions, turning the same
    // screen into the query variant.
    ScreenPreset preset;
    preset.caption = "违章押金管理";
    preset.hiddenButtons = QStringList{"押金处理", "删除"};
    readOnly.applyPreset(preset);
    readOnly.show();
    EXPECT_FALSE(readOnly.dealButton->isVisible());
    EXPECT_FALSE(readOnly.deleteButton->isVisible());
    fakes.messages->clear();
    // With processing hidden, a double click neither shows a message nor opens the dialog.
    readOnly.ListDblClick();
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

// Refund and deduction address the loaded row by its key, only while it is held; a deduction cannot exceed
// what was paid.
TEST_P(DepositsTest, RefundsAndDeductsEachDepositOnce) {
    // A second contract row: only the loaded one is processed.
    deposit("2024031000001", "2024-03-15", "100", true, "0");
    Tfrm_dealPF f(*session);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("违章押金处理"));
    // Only ...001 is offered, because ...002's deposit is processed.
    EXPECT_EQ(f.ComboBox1->count(), 1);
    EXPECT_EQ(f.ComboBox2->count(), 1);  // no reasons yet: only the entry that edits them
    EXPECT_EQ(f.ComboBox2->itemText(0), QStringLiteral("编辑原因"));
    EXPECT_TRUE(f.ComboBox2->currentText().isEmpty());

    // Saving before anything is loaded is refused with the hint to load a contract first.
    f.BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请选择或者输入合同编号,按回车键调出违章押金信息!"));
    f.ComboBox1->setEditText("2024031000002");
    f.SpeedButton1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("当前违章押金记录已处理!"));
    // A processed deposit is not loaded, so a later save has nothing to act on.
    EXPECT_FALSE(f.loadedId());
    f.ComboBox1->setEditText("2024031000009");
    f.SpeedButton1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("合同编号不存在,请检查是否输入正确!"));

    f.ComboBox1->setEditText("2024031000001");
    // Return in the contract box loads the deposit just as the search button does.
    QTest::keyClick(f.ComboBox1->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(f.loadedId());
    EXPECT_EQ(f.paidEdit->text(), QStringLiteral("600"));
    EXPECT_EQ(f.paidDateEdit->text(), QStringLiteral("2024-03-14"));
    EXPECT_EQ(f.nameEdit->text(), QStringLiteral("张三"));
    EXPECT_EQ(f.typeEdit->text(), QStringLiteral("普通"));
    EXPECT_TRUE(f.RadioButton1->isChecked());
    // Refund is preselected and fixes the amount at the whole 600 paid.
    EXPECT_EQ(f.amountEdit->text(), QStringLiteral("600"));
    EXPECT_FALSE(f.amountEdit->isEnabled());

    // Enter in the reason box does not search again.
    f.RadioButton2->click();
    EXPECT_TRUE(f.amountEdit->isEnabled());
    f.amountEdit->setText("50");
    // The amount stays 50, showing that no reload took place.
    QTest::keyClick(f.ComboBox2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.amountEdit->text(), QStringLiteral("50"));

    fakes.messages->clear();
    // Each of the three attempts first asks about the missing reason. Then 0 is refused, 600.01
    // exceeds the 600 paid by one fen, and 250.5 reaches the final confirmation, which is
    // declined.
    f.amountEdit->setText("0");
    fakes.messages->answer({true});  // go on without a reason
    f.BitBtn1Click();
    f.amountEdit->setText("600.01");
    fakes.messages->answer({true});
    f.BitBtn1Click();
    f.amountEdit->setText("250.5");
    fakes.messages->answer({true, false});  // no reason: yes; the amount: no
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"没有选择或者填写扣除原因,是否放弃选择或者填写原因?", "扣除状态下,金额不能为0!",
                           "没有选择或者填写扣除原因,是否放弃选择或者填写原因?", "扣除金额不能大于交纳金额!",
                           "没有选择或者填写扣除原因,是否放弃选择或者填写原因?",
                           "当前所要扣除的押金金额为250.5!如果无误请点[Yes]继续?"}));
    // Nothing was written: the first nine characters are still 600|0|Fal, the start of False.
    EXPECT_EQ(depositRow("2024031000001").left(9), QStringLiteral("600|0|Fal"));

    fakes.messages->clear();
    // The reason contains single quotes, which checks that it reaches the database unchanged.
    f.ComboBox2->setEditText("超速 '严重'");
    // Yes to the amount, then yes to continuing, so the dialog resets and stays open instead of
    // closing.
    fakes.messages->answer({true, true});
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"当前所要扣除的押金金额为250.5!如果无误请点[Yes]继续?", "操作完成!是否继续?"}));
    // Only the loaded row changed, and it got the day's date, 2024-03-15. The other ...001 row
    // keeps its seeded 2024-03-14 date, so the update went by the row's key and not by contract.
    EXPECT_EQ(rows("select 交纳金额,扣除金额,已处理,处理日期,扣除原因 from 违章押金 where 合同编号=" +
                   s("2024031000001") + " order by 交纳日期"),
              QStringList({"600|250.5|True|2024-03-15|超速 '严重'", "100|0|True|2024-03-14|"}));
    // Ready for the next deposit: none is held any more.
    EXPECT_TRUE(f.contractEdit->text().isEmpty());
    // No held deposit remains, so the contract box offers nothing.
    EXPECT_EQ(f.ComboBox1->count(), 0);
}

TEST_P(DepositsTest, RefundLeavesTheDeductionAndAStaleDialogCannotProcessTwice) {
    Tfrm_dealPF f(*session);
    f.setContract("2024031000001");
    f.show();
    ASSERT_TRUE(f.loadedId());
    // A second dialog loads the same held deposit, standing for another workstation.
    Tfrm_dealPF other(*session);
    other.setContract("2024031000001");
    other.show();
    // No to continuing closes the dialog after the refund.
    fakes.messages->answer({false});  // done: close
    f.BitBtn1Click();
    // A refund marks the row processed and leaves the deduction at 0.
    EXPECT_EQ(depositRow("2024031000001"), QStringLiteral("600|0|True|2024-03-15|"));
    EXPECT_FALSE(f.isVisible());
    // The other workstation's dialog still shows the deposit as held.
    fakes.messages->clear();
    // The stale dialog still shows the deposit as held. The save checks the row again, refuses
    // with only this message and leaves the row unchanged.
    other.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"当前违章押金记录已处理!"});
    EXPECT_EQ(depositRow("2024031000001"), QStringLiteral("600|0|True|2024-03-15|"));
}

// "编辑原因" opens the reason grid; what it posts is offered at once.
TEST_P(DepositsTest, EditsTheDeductionReasons) {
    // One stored reason makes the box hold it plus the 编辑原因 entry.
    conn().execute("insert into 违章 (违章) values (" + s("违停") + ")");
    Tfrm_dealPF f(*session);
    f.show();
    EXPECT_EQ(f.ComboBox2->count(), 2);
    fakes.modal->push<Tfrmaddreasons>([this](Tfrmaddreasons& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("编辑"));
        EXPECT_EQ(r.hintLabel->text(), QStringLiteral("备注:down键:添加  Del键:删除  鼠标单击:修改"));
        EXPECT_EQ(r.DBGrid1->values(), QStringList{"违停"});
        EXPECT_EQ(r.DBGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("扣除原因"));
        // Down on the last row appends; an empty new row is dropped.
        r.DBGrid1->setCurrentCell(0, 0);
        // Down on the last row appends an empty row, and posting drops it again rather than
        // storing an empty reason.
        QTest::keyClick(r.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(r.DBGrid1->rowCount(), 2);
        EXPECT_TRUE(r.DBGrid1->post());
        EXPECT_EQ(r.DBGrid1->rowCount(), 1);
        r.DBGrid1->appendRow();
        r.DBGrid1->item(1, 0)->setText("超速");
        // Saving writes the new reason; the database check runs inside the script, before the
        // editor closes.
        r.BitBtn1Click();
        EXPECT_EQ(rows("select 违章 from 违章 order by 违章"), QStringList({"超速", "违停"}));
    });
    f.ComboBox2->setCurrentIndex(1);
    // Selecting the 编辑原因 entry, at index 1 here, opens the editor; afterwards the box shows no
    // text.
    f.ComboBox2Select(1);
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    EXPECT_TRUE(f.ComboBox2->currentText().isEmpty());
    QStringList offered;
    for (int i = 0; i < f.ComboBox2->count(); ++i) offered << f.ComboBox2->itemText(i);
    // The new reason is offered at once, with the editor entry still last.
    EXPECT_EQ(offered, (QStringList{"超速", "违停", "编辑原因"}));

    // Cancelled: the pending change is dropped; Del deletes at once.
    fakes.modal->push<Tfrmaddreasons>([](Tfrmaddreasons& r) {
        ASSERT_EQ(r.DBGrid1->values(), (QStringList{"违停", "超速"}));
        r.DBGrid1->setCurrentCell(0, 0);
        r.DBGrid1->item(0, 0)->setText("超速行驶");
        // Moving to another row posts row 0's rename to 超速行驶.
        r.DBGrid1->setCurrentCell(1, 0);
        // Del removes 超速 from the table at once.
        QTest::keyClick(r.DBGrid1, Qt::Key_Delete);
        r.DBGrid1->item(0, 0)->setText("不要了");
        // Cancel drops only the still-pending 不要了 edit; the posted rename and the deletion stay.
        r.BitBtn2->click();
    });
    // With two reasons stored, 编辑原因 now sits at index 2.
    f.ComboBox2Select(2);
    EXPECT_EQ(rows("select 违章 from 违章 order by 违章"), QStringList{"超速行驶"});
    EXPECT_EQ(f.ComboBox2->itemText(0), QStringLiteral("超速行驶"));
}

// "查找" filters the list, its footers and its printout; "刷新" reopens the filtered list and keeps the
// filter.
TEST_P(DepositsTest, FindFiltersAndRefreshKeepsTheFilter) {
    // A third deposit for ...001, processed with 40 kept for 违停, so the filter finds two rows and
    // has a reason to print.
    deposit("2024031000001", "2024-03-15", "100", true, "40", "违停");
    Tfrm_MPF list(*session);
    list.show();
    findWhere("合同编号", "等于", "2024031000001");
    list.FindClick();
    EXPECT_EQ(list.query().recordCount(), 2);
    EXPECT_EQ(list.grid()->footerText("合同编号"), QStringLiteral("记录数: 2"));
    // 600 + 100 = 700 paid and 0 + 40 = 40 deducted, counting only the filtered contract.
    EXPECT_EQ(list.grid()->footerText("交纳金额"), QStringLiteral("押金总计: 700"));
    EXPECT_EQ(list.grid()->footerText("扣除金额"), QStringLiteral("扣除总计: 40"));
    list.PrintClick();
    const QString text = pdfText(pdf->lastPdf());
    EXPECT_TRUE(text.contains(QStringLiteral("违停")));
    // The printout follows the filter: the other contract is absent.
    EXPECT_FALSE(text.contains(QStringLiteral("2024031000002")));

    // The row is changed behind the list's back. 刷新 must query again under the same filter,
    // showing 50 with still two rows.
    conn().execute("update 违章押金 set 扣除金额=50 where 扣除原因=" + s("违停"));
    list.ShowAllClick();
    EXPECT_EQ(list.query().recordCount(), 2);
    EXPECT_EQ(list.grid()->footerText("扣除金额"), QStringLiteral("扣除总计: 50"));
}

// "删除" is enabled only with the operator's right; processing is not a change of the list.
TEST_P(DepositsTest, DeleteFollowsTheOperatorsRight) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // The right is set before the list is built, so each pass checks a freshly created screen.
        session->AllowModifyDelete = allowed;
        Tfrm_MPF list(*session);
        list.show();
        EXPECT_EQ(list.deleteButton->isEnabled(), allowed);
        // Processing is not governed by the right, so its button stays enabled either way.
        EXPECT_TRUE(list.dealButton->isEnabled());
    }
}

// Instantiates the parameterized tests of DepositsTest for both engines.
KT_BOTH_ENGINES(DepositsTest);

}  // namespace
