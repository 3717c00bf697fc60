/*
 * Tests the installment screens. Tfrmpaybystages takes a payment for a loaded contract,
 * Tfrmpaybystagesinfor lists, finds, exports and prints installments, and Tfrmeditstages changes
 * one. InstallmentsTest creates a customer and two vehicles, and its load opens the payment screen
 * and searches a contract. InstallmentListTest adds a partly settled rental with installments of
 * 100.25 and 50, so 150.25 is received, and sends Excel output to a temporary directory. A modal
 * dialog is scripted by pushing a callback onto fakes.modal before the action that opens it.
 * Messages, reports and PDFs are read back from the fakes.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "money/editstagesdlg.h"
#include "money/paybystagesdlg.h"
#include "money/paybystagesinfordlg.h"
#include "money/rentalpanels.h"
#include "moneytest.h"
#include "platform/ui/datebox.h"
#include "support/readback.h"

namespace {

class InstallmentsTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
        vehicle("京A1001");
        // Two vehicles let a rental with two plates list two rows.
        vehicle("京A1002");
    }
    std::unique_ptr<Tfrmpaybystages> load(const QString& contract) {
        auto f = std::make_unique<Tfrmpaybystages>(*session);
        f->show();
        f->ComboBox1->setEditText(contract);
        f->SpeedButton1Click();
        return f;
    }
    // Returns received amount, installments flag and state joined by "|", for example
    // "100.25|True|部分结算".
    QString rentalRow(const QString& contract = QStringLiteral("2024031000001")) {
        return one("select 实收金额,分期结算,状态 from 车辆出租 where 合同号=" + s(contract));
    }
};

// A payment: the figures of the rental, the checks in screen order, the stored installment and rental, and
// the receipt of what was stored.
TEST_P(InstallmentsTest, TakesAPaymentAndMarksTheRentalPartlySettled) {
    Rental r;
    r.plates = "京A1001/京A1002/";
    rental(r);
    Rental settled;
    settled.contract = "2024031000002";
    settled.state = "已结算";
    // The settled rental is left out of the combo box, so its count is 1.
    rental(settled);
    Tfrmpaybystages f(*session);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("分期结算"));
    EXPECT_EQ(f.ComboBox1->count(), 1);
    // The date box starts on 2024-03-15, the same date the printed list shows as its print date.
    EXPECT_EQ(f.DateBox1->value(), QDate(2024, 3, 15));
    // Nothing loaded yet.
    f.amountEdit->setText("100");
    f.BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("请输入合同号，调出合同信息！"));

    // The spaces around the typed contract are trimmed before the search.
    f.ComboBox1->setEditText(" 2024031000001 ");
    f.SpeedButton1Click();
    EXPECT_EQ(f.loadedContract(), QStringLiteral("2024031000001"));
    EXPECT_EQ(f.leaseBox->contractEdit->text(), QStringLiteral("2024031000001"));
    EXPECT_EQ(f.leaseBox->rentTotalEdit->text(), QStringLiteral("500"));
    EXPECT_EQ(f.customerBox->nameEdit->text(), QStringLiteral("张三"));
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 2);
    // With no installments the count is 0, the paid amount is 0.00 and the balance is the whole
    // rent total of 500.00.
    EXPECT_EQ(f.countEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(f.paidEdit->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.balanceEdit->text(), QStringLiteral("500.00"));
    EXPECT_TRUE(f.BitBtn1->isEnabled());
    EXPECT_FALSE(f.BitBtn2->isEnabled());

    fakes.messages->clear();
    // The date is checked before the amount: with amount 100 still set, the empty date gives the
    // date message. After that, each of "", 0, -5 and abc gives the amount message, so five
    // messages are expected in all.
    f.DateBox1->clear();
    f.BitBtn1Click();
    f.DateBox1->setValue(QDate(2024, 3, 14));
    for (const char* amount : {"", "0", "-5", "abc"}) {
        f.amountEdit->setText(QString::fromUtf8(amount));
        f.BitBtn1Click();
    }
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"请输入结算日期！", "请输入结算金额！", "请输入结算金额！", "请输入结算金额！",
                           "请输入结算金额！"}));
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());

    fakes.messages->clear();
    // The amount keeps its two decimals. The rental receives 100.25, its installments flag becomes
    // True and its state becomes 部分结算.
    f.amountEdit->setText("100.25");
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"操作完成！"});
    EXPECT_EQ(rows("select 关联合同,结算日期,结算金额 from 分期结算"),
              QStringList{"2024031000001|2024-03-14|100.25"});
    EXPECT_EQ(rentalRow(), QStringLiteral("100.25|True|部分结算"));
    EXPECT_FALSE(f.BitBtn1->isEnabled());
    EXPECT_TRUE(f.BitBtn2->isEnabled());
    // The receipt prints the stored 100.25, not the 999 now in the box.
    f.amountEdit->setText("999");
    f.BitBtn2Click();
    EXPECT_EQ(fakes.report->last().fields.value("金额"), QStringLiteral("￥100.25元"));
    EXPECT_EQ(fakes.report->last().fields.value("交来"), QStringLiteral("京A1001/京A1002/租金"));

    // A new search shows the payment.
    f.SpeedButton1Click();
    EXPECT_EQ(f.countEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(f.paidEdit->text(), QStringLiteral("100.25"));
    EXPECT_EQ(f.balanceEdit->text(), QStringLiteral("399.75"));

    fakes.messages->clear();
    // A fully settled contract and an unknown one give different messages, and both leave paying
    // disabled.
    f.ComboBox1->setEditText("2024031000002");
    f.SpeedButton1Click();
    f.ComboBox1->setEditText("2024031000009");
    f.SpeedButton1Click();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"该合同记录已经全部结算！",
                           "没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！"}));
    EXPECT_FALSE(f.BitBtn1->isEnabled());
}

// A plate list without its final "/" lists only the plates each ended by one.
TEST_P(InstallmentsTest, ListsThePlatesOfTheRental) {
    Rental r;
    r.plates = "京A1001/京A1002";
    rental(r);
    // The plate list has no "/" after its last plate.
    auto f = load(r.contract);
    // The one reader of plate lists: the last plate counts even without its closing "/".
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(f->ListView1->topLevelItem(0)->text(0), QStringLiteral("京A1001"));
    EXPECT_EQ(f->ListView1->topLevelItem(1)->text(0), QStringLiteral("京A1002"));
}

// A rental on account stays on account (its vehicles are back); a rental settled meanwhile by another
// workstation takes nothing.
TEST_P(InstallmentsTest, KeepsOnAccountAndRefusesARentalSettledMeanwhile) {
    Rental onAccount;
    onAccount.state = "挂帐";
    onAccount.actualReturn = "2024-03-14 10:00:00";
    rental(onAccount);
    // Paying on a rental on account stores the amount and sets the flag but keeps the state 挂帐.
    auto f = load(onAccount.contract);
    f->amountEdit->setText("50");
    f->BitBtn1Click();
    EXPECT_EQ(rentalRow(), QStringLiteral("50|True|挂帐"));

    Rental open;
    open.contract = "2024031000002";
    rental(open);
    auto g = load(open.contract);
    // The state changes after g loaded the rental, so the refusal comes from a check made at
    // payment time.
    conn().execute("update 车辆出租 set 状态=" + s("已结算") + " where 合同号=" + s(open.contract));
    fakes.messages->clear();
    g->amountEdit->setText("80");
    g->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"合同号为[2024031000002]的租车记录当前状态为[已结算]，不能进行此操作！"});
    // Nothing is stored: received is still 0, the flag is False and no installment row exists.
    EXPECT_EQ(rentalRow(open.contract), QStringLiteral("0|False|已结算"));
    EXPECT_EQ(rows("select count(*) from 分期结算 where 关联合同=" + s(open.contract)), QStringList{"0"});
    EXPECT_FALSE(g->BitBtn2->isEnabled());
}

class InstallmentListTest : public InstallmentsTest {
  protected:
    void SetUp() override {
        InstallmentsTest::SetUp();
        ASSERT_TRUE(workbooks.isValid());
        // Excel exports go into the temporary directory, which is removed with the fixture.
        session->excelIo().setWorkbookDirectory(workbooks.path());
        Rental r;
        r.received = "150.25";
        r.installments = true;
        r.state = "部分结算";
        rental(r);
        installment(r.contract, "2024-03-11", "100.25");
        installment(r.contract, "2024-03-12", "50");
    }
    // The list row of an installment amount.
    void select(Tfrmpaybystagesinfor& list, const QString& amount) {
        for (int row = 0; row < list.query().recordCount(); ++row) {
            list.query().moveTo(row);
            if (list.query().fieldByName("结算金额").asMoney().toString() == amount) return;
        }
        ADD_FAILURE() << "no installment of " << amount.toStdString();
    }
    QTemporaryDir workbooks;
};

// Deleting an installment takes its exact amount off (100.25, not 100.3); a change sets the sum; a settled
// rental's installments can be deleted but not changed.
TEST_P(InstallmentListTest, KeepsTheAmountReceivedInStepWithTheInstallments) {
    Tfrmpaybystagesinfor list(*session);
    list.FormShow();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("分期付款管理"));
    EXPECT_EQ(list.grid()->bandCaption(), QStringLiteral("分期结算数据"));
    EXPECT_EQ(list.query().recordCount(), 2);
    // The footer sums the list, 100.25 + 50, shown with a leading space.
    EXPECT_EQ(list.grid()->footerText("结算金额"), QStringLiteral(" 150.25"));
    // Newest first.
    EXPECT_EQ(list.query().fieldByName("结算日期").asDate(), QDate(2024, 3, 12));

    // Changed to 80: the edit dialog writes the installment only, and the rental receives the sum.
    select(list, "50");
    // The script runs inside ModifyClick. An amount of 0 is refused, then an empty date is
    // refused, and then 80 on 2024-03-13 is accepted.
    fakes.modal->push<Tfrmeditstages>([&](Tfrmeditstages& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("分期结算修改"));
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("50"));
        EXPECT_EQ(e.DateBox1->value(), QDate(2024, 3, 12));
        e.Edit1->setText("0");
        e.BitBtn1Click();
        e.DateBox1->clear();
        e.BitBtn1Click();
        e.DateBox1->setValue(QDate(2024, 3, 13));
        e.Edit1->setText("80");
        e.BitBtn1Click();
    });
    list.ModifyClick();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"结算金额不能为空或小于等于零！", "结算日期不能为空！", "操作完成！"}));
    EXPECT_EQ(rows("select 结算日期,结算金额 from 分期结算 order by 结算日期"),
              QStringList({"2024-03-11|100.25", "2024-03-13|80"}));
    // Received is recomputed as the sum of the installments, 100.25 + 80 = 180.25. The plates stay
    // untouched.
    EXPECT_EQ(rentalRow(), QStringLiteral("180.25|True|部分结算"));
    EXPECT_EQ(one("select 车牌号 from 车辆出租"), QStringLiteral("京A1001/"));
    EXPECT_EQ(list.grid()->footerText("结算金额"), QStringLiteral(" 180.25"));

    // Deleted: the exact amount comes off.
    select(list, "100.25");
    fakes.messages->clear();
    // The queued answer confirms the delete question.
    fakes.messages->answer({true});
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    // Deleting takes the exact 100.25 off: 180.25 - 100.25 = 80.
    EXPECT_EQ(rentalRow(), QStringLiteral("80|True|部分结算"));
    EXPECT_EQ(list.query().recordCount(), 1);

    // Settled: no change, but deletion.
    conn().execute("update 车辆出租 set 状态=" + s("已结算"));
    fakes.messages->clear();
    list.ModifyClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"该数据所属合同已经还车结算，不能修改！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    fakes.messages->answer({true});
    list.DeleteClick();
    EXPECT_EQ(rentalRow(), QStringLiteral("0|True|已结算"));
    EXPECT_EQ(list.query().recordCount(), 0);

    fakes.messages->clear();
    // On an empty list, modify gives a warning, delete an error and export a message. Both prints
    // give no message and no report job.
    list.ModifyClick();
    list.DeleteClick();
    list.ExcelClick();
    list.PrintReportClick();
    list.PrintReceiptClick();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"数据为空，没有可以修改的数据！", "数据为空，没有可以删除的数据！",
                           "数据为空，没有可以导出的数据！"}));
    EXPECT_EQ(fakes.messages->messages()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(fakes.messages->messages()[1].kind, ui::MessageKind::Error);
    EXPECT_TRUE(fakes.report->empty());
}

// An installment the edit dialog was opened for but another workstation settled meanwhile stays as it was.
TEST_P(InstallmentListTest, AChangeAppliesOnlyWhileTheRentalIsNotSettled) {
    Tfrmpaybystagesinfor list(*session);
    list.FormShow();
    select(list, "50");
    fakes.modal->push<Tfrmeditstages>([&](Tfrmeditstages& e) {
        // The rental is settled while the dialog is open, so confirming is refused. BitBtn2 then
        // closes the dialog with both amounts and the received total unchanged.
        conn().execute("update 车辆出租 set 状态=" + s("已结算"));
        e.Edit1->setText("80");
        e.BitBtn1Click();
        e.BitBtn2->click();
    });
    list.ModifyClick();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("合同号为[2024031000001]的租车记录当前状态为[已结算]，不能进行此操作！"));
    EXPECT_EQ(rows("select 结算金额 from 分期结算 order by 结算日期"), QStringList({"100.25", "50"}));
    EXPECT_EQ(rentalRow(), QStringLiteral("150.25|True|已结算"));
}

TEST_P(InstallmentListTest, ExportsPrintsTheListAndTheReceiptAndAddsThroughTheSettlement) {
    Tfrmpaybystagesinfor list(*session);
    list.FormShow();
    list.ExcelClick();
    // The success message names the workbook that was written last.
    ASSERT_EQ(lastMessage(), TExcelIo::writtenText(session->excelIo().lastWorkbook()));
    const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
    // The title, a blank row, the field names, the rows.
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[0].value(0), QStringLiteral("分期结算数据"));
    EXPECT_TRUE(sheet[2].contains(QStringLiteral("合同号")));
    EXPECT_TRUE(sheet[2].contains(QStringLiteral("结算金额")));
    EXPECT_TRUE(sheet[3].contains(QStringLiteral("2024031000001")));
    EXPECT_TRUE(sheet[4].contains(QStringLiteral("100.25"))) << sheet[4].join('|').toStdString();

    // "打印" offers the report and the receipt.
    ASSERT_TRUE(list.printButton->menu());
    EXPECT_EQ(list.printMenu->actions().size(), 2);
    list.printReportAction->trigger();
    const FakeReportOutput::Job report = fakes.report->last();
    EXPECT_EQ(report.name, QStringLiteral("分期结算数据"));
    EXPECT_EQ(report.rowCount, 2);
    // The printed amount has two decimals ("50.00"), while the list compares "50".
    EXPECT_EQ(report.rows.at(0), (QStringList{"2024031000001", "2024-03-12", "00001", "2024-03-10", "普通",
                                              "京A1001/", "50.00"}));
    const QString text = pdfText(pdf->lastPdf());
    for (const char* printed : {"分期结算数据", "打印日期：2024-03-15", "合同日期", "车辆", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("2024031000001 +2024-03-12 +00001 +2024-03-10 +普通 +京A1001/ +50\\.00\\n"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2024-03-11 +00001 .* 100\\.25\\n"))));
    // Row 1 is the older installment, so the receipt shows 100.25.
    list.query().moveTo(1);
    list.printReceiptAction->trigger();
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("租金收据"));
    EXPECT_EQ(fakes.report->last().fields.value("金额"), QStringLiteral("￥100.25元"));

    // AddClick opens the payment screen as a modal dialog, and the script checks that it is
    // visible.
    fakes.modal->push<Tfrmpaybystages>([](Tfrmpaybystages& f) { EXPECT_TRUE(f.isVisible()); });
    list.AddClick();
    EXPECT_EQ(fakes.modal->shown().last(), QStringLiteral("Tfrmpaybystages"));
}

// "查找" queries the join of rental and installment; the filter reaches the grid's sum and the printout, and
// "显示全部" ends it.
TEST_P(InstallmentListTest, FindFiltersTheJoinedList) {
    Rental other;
    other.contract = "2024031000002";
    other.plates = "京A1002/";
    other.installments = true;
    other.state = "部分结算";
    rental(other);
    // A second rental with a 300 installment makes three rows across two contracts.
    installment(other.contract, "2024-03-13", "300");
    Tfrmpaybystagesinfor list(*session);
    list.show();
    ASSERT_EQ(list.query().recordCount(), 3);

    // The plate filter keeps the two 京A1001/ rows, sums to 150.25 and also limits the printout, so
    // 300.00 is absent.
    findWhere("车牌号", "等于", "京A1001/");
    list.FindClick();
    EXPECT_EQ(list.query().recordCount(), 2);
    EXPECT_EQ(list.grid()->footerText("结算金额"), QStringLiteral(" 150.25"));
    list.printReportAction->trigger();
    const QString text = pdfText(pdf->lastPdf());
    EXPECT_TRUE(text.contains(QStringLiteral("100.25")));
    EXPECT_FALSE(text.contains(QStringLiteral("300.00")));

    // A new find replaces the plate filter instead of adding to it: amounts over 100 match 100.25
    // and 300 across both rentals, 400.25 in all.
    findWhere("结算金额", "大于", "100");
    list.FindClick();
    EXPECT_EQ(list.query().recordCount(), 2);
    EXPECT_EQ(list.grid()->footerText("结算金额"), QStringLiteral(" 400.25"));

    list.ShowAllClick();
    EXPECT_EQ(list.query().recordCount(), 3);
}

// Without the operator's right "修改" and "删除" are disabled and a double click edits nothing.
TEST_P(InstallmentListTest, ModifyAndDeleteFollowTheOperatorsRight) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // The right is set before the list is built, and the buttons follow it.
        session->AllowModifyDelete = allowed;
        Tfrmpaybystagesinfor list(*session);
        list.show();
        EXPECT_EQ(list.modifyButton->isEnabled(), allowed);
        EXPECT_EQ(list.deleteButton->isEnabled(), allowed);
        EXPECT_TRUE(list.addButton->isEnabled());
        // Only when allowed does the double click open the edit dialog, and the script cancels it.
        // pendingScripts of 0 shows the pushed script was used and none was left over.
        if (allowed) fakes.modal->push<Tfrmeditstages>([](Tfrmeditstages& e) { e.BitBtn2->click(); });
        QTableView* view = list.grid()->view();
        const QPoint cell = view->visualRect(view->model()->index(0, 1)).center();
        // The single click selects the row before the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(fakes.modal->shown().contains(QStringLiteral("Tfrmeditstages")), allowed);
        EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    }
}

KT_BOTH_ENGINES(InstallmentsTest);
KT_BOTH_ENGINES(InstallmentListTest);

}  // namespace
