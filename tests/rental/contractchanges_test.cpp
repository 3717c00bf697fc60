#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/bleasecanceldlg.h"
#include "rental/carreletdlg.h"
#include "rental/contractdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/handoverdlg.h"
#include "rental/rentalprints.h"
#include "rental/rentalrecords.h"
#include "rentaltest.h"
#include "support/keyboard.h"

namespace {

class ContractChangesTest : public RentalTest {
  protected:
    void SetUp() override {
        RentalTest::SetUp();
        for (const char* plate : {"京A1001", "京A1002", "京B2001"}) vehicle(QString::fromUtf8(plate));
        customer(QStringLiteral("00001"), QStringLiteral("王一"));
    }
    void rental(const QString& number, const QString& plates, const QString& state,
                const QString& kind = QStringLiteral("多车租赁")) {
        conn().execute(
            "insert into 车辆出租 "
            "(合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,押金,租金总计,状态,"
            "经手人) values (" +
            s(number) + "," + s("00001") + "," + s("普通") + "," + s(plates) + "," + s(kind) + "," +
            s("日租") + "," + d("2008-05-12 09:00:00") + "," + d("2008-05-14 09:00:00") + ",1000,400," +
            s(state) + "," + s("李四") + ")");
        if (state == QStringLiteral("未结算"))
            for (const QString& plate : rental::platesOf(plates))
                conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s(plate));
    }
    QString rentalRow(const QString& number, const QString& columns) {
        return rows("select " + columns + " from 车辆出租 where 合同号=" + s(number)).value(0);
    }
    QTemporaryDir printouts;
};

// ---------------------------------------------------------------------------------------------------------
// Renewal

// The renewal rent is the rent from the agreed return to the new one; renewing moves the agreed return and
// raises the rent total by it. An earlier return is refused, the same one is accepted with no rent.
TEST_P(ContractChangesTest, RenewalMovesTheReturnAndAddsTheRent) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("未结算"));
    rental(QStringLiteral("2008051200002"), QStringLiteral("京A1002/"), QStringLiteral("已结算"));
    Tfrmcarrelet screen(*session);
    screen.FormShow();
    EXPECT_EQ(screen.contractBox->count(), 1);
    EXPECT_FALSE(screen.renewButton->isEnabled());
    screen.contractBox->setEditText(QStringLiteral("2008051200002"));
    screen.LoadClick();
    EXPECT_EQ(fakes.messages->last().text, "该合同号所属的租赁合同已经结算，无法续租！");
    EXPECT_EQ(screen.loadedNumber(), "NO");
    screen.contractBox->setEditText(QStringLiteral("2008051200009"));
    screen.LoadClick();
    EXPECT_EQ(fakes.messages->last().text, "没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！");

    screen.contractBox->setEditText(QStringLiteral("2008051200001"));
    screen.LoadClick();
    EXPECT_EQ(screen.loadedNumber(), "2008051200001");
    EXPECT_EQ(screen.nameEdit->text(), "王一");
    EXPECT_EQ(screen.typeEdit->text(), "普通客户");
    EXPECT_EQ(screen.endEdit->text(), "2008-05-14 09:00");
    EXPECT_EQ(screen.rentEdit->text(), "400");
    EXPECT_EQ(screen.vehicleList->topLevelItem(0)->text(4), "租出");
    screen.newDateBox->setValue(QDate(2008, 5, 16));
    screen.newTimeBox->setValue(QTime(9, 0));
    EXPECT_EQ(screen.renewalRentEdit->text(), "400");
    // Manual mode: typed, then replaced by the computed rent when the date changes.
    screen.manualCalcRadio->setChecked(true);
    screen.CalcModeClick();
    EXPECT_FALSE(screen.renewalRentEdit->isReadOnly());
    screen.renewalRentEdit->setText(QStringLiteral("300"));
    screen.newDateBox->setValue(QDate(2008, 5, 15));
    EXPECT_EQ(screen.renewalRentEdit->text(), "200");
    screen.newDateBox->setValue(QDate(2008, 5, 13));
    fakes.messages->clear();
    screen.RenewClick();
    EXPECT_EQ(messageTexts(), QStringList{"您输入的日期在合同到期之前，此日期无需续租，请您重新输入！"});
    screen.newDateBox->setValue(QDate(2008, 5, 16));
    screen.RenewClick();
    EXPECT_EQ(fakes.messages->last().text, "操作完成！");
    EXPECT_EQ(rentalRow("2008051200001", "还车时间,租金总计,状态"), "2008-05-16 09:00:00|800|未结算");
    EXPECT_FALSE(screen.renewButton->isEnabled());
    EXPECT_TRUE(screen.voucherButton->isEnabled());
    screen.VoucherClick();
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, "续租凭据");
    EXPECT_EQ(job.fields.value("合同号"), "2008051200001");
    EXPECT_EQ(job.fields.value("客户姓名"), "王一");
    EXPECT_EQ(job.fields.value("续交租金"), "400元");
    EXPECT_EQ(job.fields.value("租车时间"), "2008-05-12 09:00");
    EXPECT_EQ(job.fields.value("还车时间"), "2008-05-14 09:00");
    EXPECT_EQ(job.fields.value("续租至"), "2008-05-16 09:00");
    EXPECT_EQ(job.fields.value("经手人"), "张经理");
    const rental::Renewal stored{"2008051200001", QDateTime(QDate(2008, 5, 14), QTime(9, 0)),
                                 QDateTime(QDate(2008, 5, 16), QTime(9, 0)), db::Money::fromYuan(400),
                                 db::Money::fromYuan(800)};
    const QString pdf = pdfText(*rental::renewalVoucher(*session, stored));
    for (const char* text :
         {"续租凭据", "合同号：2008051200001", "客户编号：00001", "客户姓名：王一", "证件：身份证",
          "证件号码：110101", "续交租金：400元", "租车时间：2008-05-1209:00", "还车时间：2008-05-1409:00",
          "续租至：2008-05-1609:00", "经手人：张经理", "日期：2024-03-15"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(text))) << text << "\n" << pdf.toStdString();

    // The same return again: accepted with no rent.
    screen.LoadClick();
    screen.RenewClick();
    EXPECT_EQ(screen.renewalRentEdit->text(), "0");
    EXPECT_EQ(fakes.messages->last().text, "操作完成！");
    EXPECT_EQ(rentalRow("2008051200001", "租金总计"), "800");
}

// An on-account rental can be renewed; one settled on another workstation after loading is refused when the
// renewal is written; the renewal rent must be a number.
TEST_P(ContractChangesTest, RenewalChecksTheStateWhenWriting) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("挂帐"));
    Tfrmcarrelet screen(*session);
    screen.FormShow();
    screen.contractBox->setEditText(QStringLiteral("2008051200001"));
    screen.LoadClick();
    screen.newDateBox->setValue(QDate(2008, 5, 15));
    screen.newTimeBox->setValue(QTime(9, 0));
    screen.manualCalcRadio->setChecked(true);
    screen.CalcModeClick();
    screen.renewalRentEdit->setText(QStringLiteral("."));
    screen.RenewClick();
    EXPECT_EQ(fakes.messages->last().text, "续租金必须是有效的数字！");
    screen.renewalRentEdit->setText(QStringLiteral("150.5"));
    screen.RenewClick();
    EXPECT_EQ(fakes.messages->last().text, "操作完成！");
    EXPECT_EQ(rentalRow("2008051200001", "租金总计,状态"), "550.5|挂帐");

    screen.LoadClick();
    conn().execute("update 车辆出租 set 状态=" + s("已结算"));
    screen.newDateBox->setValue(QDate(2008, 5, 17));
    screen.RenewClick();
    EXPECT_EQ(fakes.messages->last().text,
              "合同号为[2008051200001]的租车记录当前状态为[已结算]，不能进行此操作！");
    EXPECT_EQ(rentalRow("2008051200001", "还车时间,租金总计"), "2008-05-15 09:00:00|550.5");
}

// The renewal voucher prints what was stored. After a renewal the inputs are locked: a date changed
// afterwards (even programmatically) recomputes nothing, and the voucher, read back from its PDF, shows the
// stored rent and return; a new load frees the inputs again.
TEST_P(ContractChangesTest, RenewalVoucherPrintsTheStoredRenewal) {
    auto printed = std::make_shared<PdfPreviewOutput>(printouts.path());
    session.reset();
    fakes.report = printed;
    makeSession();
    session->OperatorName = QStringLiteral("张经理");
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("未结算"));
    Tfrmcarrelet screen(*session);
    screen.FormShow();
    screen.contractBox->setEditText(QStringLiteral("2008051200001"));
    screen.LoadClick();
    screen.newDateBox->setValue(QDate(2008, 5, 16));
    screen.newTimeBox->setValue(QTime(9, 0));
    ASSERT_EQ(screen.renewalRentEdit->text(), "400");
    screen.RenewClick();
    ASSERT_EQ(fakes.messages->last().text, "操作完成！");
    for (QWidget* input :
         std::initializer_list<QWidget*>{screen.newDateBox, screen.newTimeBox, screen.renewalRentEdit,
                                         screen.autoCalcRadio, screen.manualCalcRadio})
        EXPECT_FALSE(input->isEnabled()) << input->metaObject()->className();

    // The voucher read back: the stored renewal, never what the boxes show now.
    auto voucherText = [&] {
        screen.VoucherClick();
        EXPECT_FALSE(printed->lastPdf().isEmpty());
        return pdfTextCompact(printed->lastPdf());
    };
    auto expectStored = [](const QString& text, const char* wrong) {
        for (const char* expected :
             {"续交租金：400元", "还车时间：2008-05-1409:00", "续租至：2008-05-1609:00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(wrong))) << wrong;
    };
    screen.newDateBox->setValue(QDate(2008, 5, 20));  // 1200 had it been recomputed
    expectStored(voucherText(), "1200元");
    screen.manualCalcRadio->setChecked(true);
    screen.CalcModeClick();
    screen.renewalRentEdit->setText(QStringLiteral("999"));
    expectStored(voucherText(), "999元");
    EXPECT_EQ(rentalRow("2008051200001", "还车时间,租金总计"), "2008-05-16 09:00:00|800");

    screen.LoadClick();
    EXPECT_TRUE(screen.newDateBox->isEnabled());
    EXPECT_TRUE(screen.renewButton->isEnabled());
    EXPECT_FALSE(screen.voucherButton->isEnabled());
}

// ---------------------------------------------------------------------------------------------------------
// Lease modification

// For a rental still out, B removed and C added: A and C rented out, B free, the plates in list order. A
// blank deposit keeps the stored one; one listed vehicle is "单车租赁" whatever the option says.
TEST_P(ContractChangesTest, ModificationMovesTheVehiclesOfAnOpenRental) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/京A1002/"), QStringLiteral("未结算"));
    Tfrmedit_lc screen(*session);
    screen.setContract(QStringLiteral("2008051200001"));
    screen.FormShow();
    EXPECT_EQ(screen.loadedNumber(), "2008051200001");
    EXPECT_EQ(screen.stateLabel->text(), "未结算");
    EXPECT_FALSE(screen.receivedEdit->isEnabled());
    EXPECT_TRUE(screen.multiRadio->isChecked());
    EXPECT_EQ(screen.vehicleList->topLevelItemCount(), 2);
    EXPECT_EQ(screen.depositEdit->text(), "1000");
    screen.vehicleList->topLevelItem(1)->setSelected(true);
    screen.DeleteVehicleClick();
    screen.plateEdit->setText(QStringLiteral("京B2001"));
    screen.multiRadio->setChecked(true);
    screen.PlateEditReturn();
    screen.vehicleList->topLevelItem(1)->setText(3, QStringLiteral("12000"));
    screen.vehicleList->topLevelItem(0)->setText(3, QString());  // blank: not written
    screen.depositEdit->clear();
    screen.rentEdit->setText(QStringLiteral("450"));
    // The swap offers the handover sheets: the return sheet of the vehicle back (no charges there), the
    // rent-out sheet of the one that goes.
    fakes.messages->answer({true});
    fakes.modal->push<Tfrmhandover>([this](Tfrmhandover& sheet) {
        EXPECT_EQ(sheet.sheet().plate, QStringLiteral("京A1002"));
        EXPECT_EQ(sheet.sheet().kind, rental::HandoverKind::In);
        EXPECT_EQ(sheet.damageChargeEdit(), nullptr);
        fakes.messages->answer({true});  // no signature
        sheet.saveClick();
    });
    fakes.modal->push<Tfrmhandover>([this](Tfrmhandover& sheet) {
        EXPECT_EQ(sheet.sheet().plate, QStringLiteral("京B2001"));
        EXPECT_EQ(sheet.sheet().kind, rental::HandoverKind::Out);
        EXPECT_EQ(sheet.sheet().mileage, 12000);
        fakes.messages->answer({true, false});  // no signature; then not going on with modifications
        sheet.saveClick();
    });
    screen.SaveClick();
    EXPECT_EQ(messageTexts().first(), QStringLiteral("车辆已更换，是否填写换车交验单？"));
    EXPECT_EQ(messageTexts().last(), QStringLiteral("数据修改成功!是否继续进行修改操作?"));
    EXPECT_EQ(rows("select 车牌号,交验类型,里程 from 车辆交验单 order by ID"),
              QStringList({"京A1002|收车|", "京B2001|出车|12000"}));
    EXPECT_EQ(rentalRow("2008051200001", "车牌号,租赁类型,押金,租金总计,状态"),
              "京A1001/京B2001/|多车租赁|1000|450|未结算");
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京B2001"), "租出");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_EQ(mileageOf("京B2001"), "12000");
    EXPECT_EQ(mileageOf("京A1001"), "10000");

    // One vehicle left with "多车租赁" selected: stored as "单车租赁".
    Tfrmedit_lc again(*session);
    again.numberEdit->setText(QStringLiteral("2008051200001"));
    again.LoadClick();
    again.vehicleList->topLevelItem(1)->setSelected(true);
    again.DeleteVehicleClick();
    fakes.messages->answer({false, true});  // no sheets for this swap
    again.SaveClick();
    EXPECT_EQ(rentalRow("2008051200001", "车牌号,租赁类型"), "京A1001/|单车租赁");
    EXPECT_EQ(statusOf("京B2001"), "待租");
    EXPECT_EQ(again.loadedNumber(), QString());
    EXPECT_EQ(again.vehicleList->topLevelItemCount(), 0);
}

// The mileage may be lowered here, but only once the operator confirmed a mileage below the recorded
// one; "no" stores nothing.
TEST_P(ContractChangesTest, ModificationAsksBeforeLoweringAMileage) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("挂帐"));
    Tfrmedit_lc screen(*session);
    screen.setContract(QStringLiteral("2008051200001"));
    screen.FormShow();
    screen.vehicleList->topLevelItem(0)->setText(3, QStringLiteral("1000"));
    const QString question = QStringLiteral(
        "车牌号为[京A1001]的车辆当前里程1000比档案里程少9000公里，请您核对！确定该读数无误吗？");
    fakes.messages->answer({false});
    screen.SaveClick();
    EXPECT_EQ(messageTexts(), QStringList{question});
    EXPECT_EQ(mileageOf("京A1001"), "10000");
    fakes.messages->clear();
    fakes.messages->answer({true, false});
    screen.SaveClick();
    EXPECT_EQ(messageTexts(), (QStringList{question, "数据修改成功!是否继续进行修改操作?"}));
    EXPECT_EQ(mileageOf("京A1001"), "1000");
}

// For an on-account rental the vehicle list changes 车牌号 but no status. A settled rental is refused
// without the right, the screen is emptied and cannot be saved; with the right it is loaded.
TEST_P(ContractChangesTest, ModificationRespectsStateAndRight) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("挂帐"));
    rental(QStringLiteral("2008051200002"), QStringLiteral("京A1002/"), QStringLiteral("已结算"),
           QStringLiteral("单车租赁"));
    Tfrmedit_lc screen(*session);
    screen.numberEdit->setText(QStringLiteral("2008051200001"));
    screen.LoadClick();
    screen.multiRadio->setChecked(true);
    screen.plateEdit->setText(QStringLiteral("京B2001"));
    screen.PlateEditReturn();
    fakes.messages->answer({true});
    screen.SaveClick();
    EXPECT_EQ(rentalRow("2008051200001", "车牌号,状态"), "京A1001/京B2001/|挂帐");
    EXPECT_EQ(statusOf("京A1001"), "待租");
    EXPECT_EQ(statusOf("京B2001"), "待租");

    session->AllowModifyDelete = false;
    screen.numberEdit->setText(QStringLiteral("2008051200002"));
    screen.LoadClick();
    EXPECT_EQ(fakes.messages->last().text, "该记录已结算,您没有权限修改!");
    EXPECT_EQ(screen.loadedNumber(), QString());
    EXPECT_EQ(screen.depositEdit->text(), QString());
    EXPECT_EQ(screen.vehicleList->topLevelItemCount(), 0);
    screen.rentEdit->setText(QStringLiteral("1"));
    fakes.messages->clear();
    screen.SaveClick();
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_EQ(rentalRow("2008051200002", "租金总计"), "400");

    screen.numberEdit->setText(QStringLiteral("2008051299999"));
    screen.LoadClick();
    EXPECT_EQ(fakes.messages->last().text, "未检索道合同号为[2008051299999]的租赁信息!");
    screen.numberEdit->clear();
    screen.LoadClick();
    EXPECT_EQ(fakes.messages->last().text, "当前输入的合同号为空,请您填写正确的合同号!");

    session->AllowModifyDelete = true;
    screen.numberEdit->setText(QStringLiteral("2008051200002"));
    screen.LoadClick();
    EXPECT_TRUE(screen.receivedEdit->isEnabled());
    EXPECT_EQ(screen.actualDateBox->valueText(), QString());  // empty columns show empty
    EXPECT_TRUE(screen.singleRadio->isChecked());
}

// Refused before anything is written: an end before the start, an amount that is no number, and a rental
// whose state changed on another workstation since it was loaded.
TEST_P(ContractChangesTest, ModificationRefusesBadInputsAndChangedRentals) {
    rental(QStringLiteral("2008051200001"), QStringLiteral("京A1001/"), QStringLiteral("未结算"));
    Tfrmedit_lc screen(*session);
    screen.numberEdit->setText(QStringLiteral("2008051200001"));
    screen.LoadClick();
    screen.endDateBox->setValue(QDate(2008, 5, 12));
    screen.endTimeBox->setValue(QTime(8, 0));
    screen.SaveClick();
    EXPECT_EQ(fakes.messages->last().text, "您输入的起始日期有误，请您重新输入！");
    screen.endTimeBox->setValue(QTime(10, 0));
    screen.rentEdit->setText(QStringLiteral("."));
    screen.SaveClick();
    EXPECT_EQ(fakes.messages->last().text, "租金总计必须是有效的数字！");
    screen.rentEdit->setText(QStringLiteral("600"));
    conn().execute("update 车辆出租 set 状态=" + s("部分结算"));
    screen.SaveClick();
    EXPECT_EQ(fakes.messages->last().text,
              "合同号为[2008051200001]的租车记录当前状态为[部分结算]，不能进行此操作！");
    EXPECT_EQ(rentalRow("2008051200001", "还车时间,租金总计"), "2008-05-14 09:00:00|400");
    EXPECT_EQ(statusOf("京A1001"), "租出");
}

// ---------------------------------------------------------------------------------------------------------
// Reservation cancellation

// Cancelling copies the stored reservation (its values, today, the cancelling operator), frees its
// vehicles still reserved, and deletes it; a No empties the screen and changes nothing; 确定 with nothing
// loaded does nothing.
TEST_P(ContractChangesTest, CancellationCopiesFreesAndDeletes) {
    conn().execute("update 车辆档案 set 状态=" + s("预租") + " where 车牌号 in (" + s("京A1001") + "," +
                   s("京A1002") + ")");
    conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s("京B2001"));
    conn().execute(
        "insert into [车辆预租] "
        "([合同号],[客户编号],[客户类型],[车牌号],[租赁类型],[租赁模式],[租车时间],[还车时间],"
        "[司机],[押金],[经手人],[登记日期],[操作员]) values (" +
        s("2024031400003") + "," + s("00001") + "," + s("普通") + "," + s("京A1001/京A1002/京B2001/") + "," +
        s("多车租赁") + "," + s("日租") + "," + d("2024-03-16 08:00:00") + "," + d("2024-03-18 08:00:00") +
        "," + s("赵司机/") + ",1500.5," + s("预租员") + "," + d("2024-03-14") + "," + s("王经理") + ")");
    Tfrmbleasecancel screen(*session);
    screen.FormShow();
    EXPECT_EQ(screen.numberBox->count(), 1);
    screen.OkClick();
    EXPECT_TRUE(fakes.messages->empty());
    screen.numberBox->setEditText(QStringLiteral("2024031400003"));
    screen.LoadClick();
    EXPECT_EQ(screen.vehicleList->topLevelItemCount(), 3);
    EXPECT_EQ(screen.partyList->topLevelItem(0)->text(1), "王一");
    EXPECT_EQ(screen.depositEdit->text(), "1500.5");
    fakes.messages->answer({false});
    screen.OkClick();
    EXPECT_EQ(screen.reservationNumber(), QString());
    EXPECT_EQ(screen.vehicleList->topLevelItemCount(), 0);
    EXPECT_EQ(rows("select 合同号 from 车辆预租").size(), 1);

    // By keyboard: Enter in the number box loads the reservation, Enter on 确定 (where the focus goes then)
    // cancels it.
    ASSERT_TRUE(keyboard::activate(&screen));
    screen.numberBox->setFocus();
    keyboard::type(QStringLiteral("2024031400003"));
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(screen.vehicleList->topLevelItemCount(), 3);
    EXPECT_EQ(screen.numberBox->count(), 1) << "the typed number is not added to the list";
    screen.startEdit->setText(QStringLiteral("改过的文字"));  // the copy takes the stored values
    fakes.messages->clear();
    fakes.messages->answer({true, true});
    EXPECT_EQ(keyboard::focusedInput(), screen.okButton);
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(messageTexts(), (QStringList{"确定要将取消该预租吗？", "是够继续进行预租取消操作？"}));
    EXPECT_EQ(
        rows("select "
             "合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,司机,押金,经手人,撤消日期,"
             "操作员 from 预租撤消"),
        QStringList{"2024031400003|00001|普通|京A1001/京A1002/京B2001/|多车租赁|日租|2024-03-16 08:00:00|"
                    "2024-03-18 08:00:00|赵司机/|1500.5|预租员|2024-03-15|张经理"});
    EXPECT_TRUE(rows("select 合同号 from 车辆预租").isEmpty());
    EXPECT_EQ(statusOf("京A1001"), "待租");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_EQ(statusOf("京B2001"), "租出");
    EXPECT_FALSE(screen.loadFlag());
    EXPECT_EQ(screen.numberBox->count(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Contract footer

// With no footer row the first 修改 and 保存 create it; 保存 is enabled only while editing; 退出 drops an
// edit that was not saved.
TEST_P(ContractChangesTest, FooterIsEditedInItsOneRow) {
    {
        Tfrmcontract screen(*session);
        screen.FormShow();
        EXPECT_EQ(screen.windowTitle(), "合同落款设置");
        EXPECT_EQ(screen.lessorEdit->toPlainText(), QString());
        EXPECT_FALSE(screen.saveButton->isEnabled());
        EXPECT_TRUE(screen.lessorEdit->isReadOnly());
        screen.ModifyClick();
        EXPECT_TRUE(screen.saveButton->isEnabled());
        screen.lessorEdit->setPlainText(QStringLiteral("嘉途租车公司"));
        screen.addressEdit->setPlainText(QStringLiteral("北京路1号"));
        screen.deputyEdit->setText(QStringLiteral("周总"));
        screen.SaveClick();
        EXPECT_EQ(fakes.messages->last().text, "数据修改成功！");
        EXPECT_FALSE(screen.saveButton->isEnabled());
    }
    EXPECT_EQ(rows("select 出租方,地址,邮编,授权代表 from 租赁合同"),
              QStringList{"嘉途租车公司|北京路1号||周总"});
    Tfrmcontract screen(*session);
    screen.FormShow();
    EXPECT_EQ(screen.deputyEdit->text(), "周总");
    screen.ModifyClick();
    screen.phoneEdit->setText(QStringLiteral("010-8888"));
    screen.SaveClick();
    screen.ModifyClick();
    screen.faxEdit->setText(QStringLiteral("不保存"));
    screen.ExitClick();
    EXPECT_EQ(rows("select 出租方,电话,传真 from 租赁合同"), QStringList{"嘉途租车公司|010-8888|"});
}

// ---------------------------------------------------------------------------------------------------------
// Contract boxes on a long history

// The box holds the first numbers of its list only; typing offers the list's contracts whose number, plate
// or party name starts with the text (rentals and reservations, ordinary and member parties), never one
// the list leaves out.
TEST_P(ContractChangesTest, ContractBoxesOfferMatchesAsTheOperatorTypes) {
    member(QStringLiteral("00001"), QStringLiteral("李会员"));
    {
        db::Transaction t(conn());
        for (int i = 1; i <= rental::kNumberBoxRows + 5; ++i)
            rental(QStringLiteral("20080512%1").arg(i, 5, 10, QLatin1Char('0')),
                   i == 7 ? QStringLiteral("京B2001/") : QStringLiteral("京A1001/"),
                   i == 8 ? QStringLiteral("已结算") : QStringLiteral("未结算"));
        conn().execute("update 车辆出租 set 客户类型=" + s("会员") + " where 合同号=" + s("2008051200009"));
        t.commit();
    }
    const QString open = QStringLiteral("select [合同号] from [车辆出租] where [状态]<>") + s("已结算") +
                         QStringLiteral(" order by [合同号]");
    struct Case {
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"200805120020",
         {"2008051200200", "2008051200201", "2008051200202", "2008051200203", "2008051200204",
          "2008051200205"}},
        {"京B", {"2008051200007"}},
        {"李", {"2008051200009"}},
        {"2008051200008", {}},  // settled: not in the list
        {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rental::matchingNumbers(*session, open, c.typed, 50), c.expected) << c.typed.toStdString();
    EXPECT_EQ(rental::matchingNumbers(*session, open, QStringLiteral("王一"), 3),
              (QStringList{"2008051200001", "2008051200002", "2008051200003"}));

    Tfrmcarrelet screen(*session);
    screen.FormShow();
    EXPECT_EQ(screen.contractBox->count(), rental::kNumberBoxRows);
    // As the operator's typing edits the text (key clicks cannot type Chinese).
    screen.contractBox->lineEdit()->setText(QStringLiteral("京B"));
    Q_EMIT screen.contractBox->lineEdit()->textEdited(QStringLiteral("京B"));
    QCompleter* completer = screen.contractBox->completer();
    ASSERT_NE(completer, nullptr);
    ASSERT_EQ(completer->model()->rowCount(), 1);
    EXPECT_EQ(completer->model()->index(0, 0).data().toString(), QStringLiteral("2008051200007"));
    // The load button reads the box's text as before.
    screen.contractBox->setEditText(QStringLiteral("2008051200205"));
    screen.LoadClick();
    EXPECT_TRUE(screen.renewButton->isEnabled());
}

KT_BOTH_ENGINES(ContractChangesTest);

}  // namespace
