#include <QPushButton>
#include <QTest>

#include "bookingtest.h"
#include "rental/bleasedlg.h"
#include "rental/leasecardlg.h"
#include "rental/rentalprints.h"

namespace {

class ReservationTest : public BookingTest {
  protected:
    void SetUp() override {
        BookingTest::SetUp();
        for (const char* plate : {"京A1001", "京A1002", "京B2001"}) vehicle(QString::fromUtf8(plate));
        customer(QStringLiteral("00001"), QStringLiteral("王一"));
        screen = std::make_unique<Tfrmblease>(*session);
        screen->FormShow();
    }
    std::unique_ptr<Tfrmblease> screen;
};

// A reservation is stored with its own day's number, its vehicles "预租", and "预租成功！" comes only after
// both are stored; the voucher prints the stored reservation.
TEST_P(ReservationTest, SavesTheReservationAndReservesTheVehicles) {
    conn().execute("insert into 车辆出租 (合同号) values (" + s("2024031500007") + ")");
    EXPECT_EQ(screen->windowTitle(), "预租车辆");
    EXPECT_EQ(screen->printButton->text(), "打印凭据");
    EXPECT_EQ(screen->depositEdit->text(), "0");
    fill(*screen, QStringLiteral("00001"), {QStringLiteral("京A1001"), QStringLiteral("京B2001")});
    EXPECT_EQ(screen->rentEdit->text(), "800");
    bool storedWhenTold = false;
    fakes.messages->onShow = [&](const FakeMessageService::Message& m) {
        if (m.text == QStringLiteral("预租成功！"))
            storedWhenTold = rows("select 合同号 from 车辆预租").size() == 1 && statusOf("京B2001") == "预租";
    };
    screen->OkClick();
    fakes.messages->onShow = nullptr;
    EXPECT_EQ(messageTexts(), QStringList{"预租成功！"});
    EXPECT_TRUE(storedWhenTold);
    EXPECT_TRUE(screen->savedFlag());
    EXPECT_EQ(
        rows("select "
             "合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,司机,押金,经手人,登记日期,"
             "操作员 from 车辆预租"),
        QStringList{"2024031500001|00001|普通|京A1001/京B2001/|多车租赁|日租|2024-03-15 09:00:00|"
                    "2024-03-17 09:00:00||2000|李四|2024-03-15|张经理"});
    EXPECT_EQ(statusOf("京A1001"), "预租");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_EQ(mileageOf("京A1001"), "10000");
    EXPECT_FALSE(screen->okButton->isEnabled());
    EXPECT_EQ(screen->resetButton->text(), "继续");

    screen->PrintClick();
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, "预租凭据");
    EXPECT_EQ(job.fields.value("预租编号"), "2024031500001");
    EXPECT_EQ(job.fields.value("客户编号"), "00001");
    EXPECT_EQ(job.fields.value("客户姓名"), "王一");
    EXPECT_EQ(job.fields.value("证件"), "身份证");
    EXPECT_EQ(job.fields.value("已交押金"), "2000元");
    EXPECT_EQ(job.fields.value("预租车辆"), "京A1001、京B2001");
    EXPECT_EQ(job.fields.value("预定司机"), "无");
    EXPECT_EQ(job.fields.value("预租时间"), "2024-03-15 09:00");
    EXPECT_EQ(job.fields.value("还车时间"), "2024-03-17 09:00");
    EXPECT_EQ(job.fields.value("经手人"), "张经理");
    EXPECT_EQ(job.fields.value("日期"), "2024-03-15");
    const QString pdf = pdfText(*rental::reservationVoucher(*session, screen->savedNumber()));
    for (const char* text : {"预租凭据", "预租编号：2024031500001", "预租车辆：京A1001、京B2001",
                             "预定司机：无", "已交押金：2000元", "经手人：张经理"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(text))) << text;

    screen->ResetClick();
    EXPECT_FALSE(screen->savedFlag());
    EXPECT_FALSE(screen->printButton->isEnabled());
}

// Deposit 0 asks once and is stored as 0; no rent is needed; a reserved vehicle can be reserved again after
// the question and stays "预租"; a vehicle rented out meanwhile is refused with nothing stored.
TEST_P(ReservationTest, ChecksAndStatuses) {
    conn().execute("update 车辆档案 set 状态=" + s("预租") + " where 车牌号=" + s("京A1002"));
    enterParty(*screen, QStringLiteral("00001"));
    setPeriod(*screen, QStringLiteral("日租"), QDateTime(QDate(2024, 3, 15), QTime(9, 0)),
              QDateTime(QDate(2024, 3, 16), QTime(9, 0)));
    fakes.messages->answer({true});
    addPlate(*screen, QStringLiteral("京A1002"));
    screen->manualCalcRadio->setChecked(true);
    screen->CalcModeClick();
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(messageTexts(), (QStringList{"该车已经被预租，您确信要选择此车吗？这样有可能导致客户租车冲突！",
                                           "您尚未输入预租押金,是否要放弃输入押金的操作?", "预租成功！"}));
    EXPECT_EQ(rows("select 押金 from 车辆预租"), QStringList{"0"});
    EXPECT_EQ(statusOf("京A1002"), "预租");

    screen->ResetClick();
    fakes.messages->clear();
    fill(*screen, QStringLiteral("00001"), {QStringLiteral("京B2001")});
    conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s("京B2001"));
    screen->OkClick();
    EXPECT_EQ(messageTexts(),
              QStringList{"车牌号为[京B2001]的车辆已经被租出，本次操作没有保存，请您选择其他车辆！"});
    EXPECT_EQ(rows("select 合同号 from 车辆预租").size(), 1);
}

// The rate kind takes typed text, but only on the way to one of the four kinds; anything else is no rate
// kind. An end before the start (same day, earlier hour) is refused.
TEST_P(ReservationTest, RateKindAndPeriodAreChecked) {
    enterParty(*screen, QStringLiteral("00001"));
    QLineEdit* typed = screen->rateKindBox->lineEdit();
    typed->clear();
    for (const QString& key :
         {QStringLiteral("周"), QStringLiteral("租"), QStringLiteral("日"), QStringLiteral("租")})
        QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, key, Qt::NoModifier);
    EXPECT_EQ(screen->rateKindBox->currentText(), "日租");
    screen->rateKindBox->setEditText(QStringLiteral("时"));
    screen->startDateBox->setValue(QDate(2024, 3, 15));
    screen->startTimeBox->setValue(QTime(9, 0));
    screen->endDateBox->setValue(QDate(2024, 3, 15));
    screen->endTimeBox->setValue(QTime(8, 0));
    addPlate(*screen, QStringLiteral("京A1001"));
    EXPECT_EQ(fakes.messages->last().text, "请您选择租赁模式！");
    screen->rateKindBox->setEditText(QStringLiteral("时租"));
    addPlate(*screen, QStringLiteral("京A1001"));
    EXPECT_EQ(fakes.messages->last().text, "您输入的起始日期有误，请您重新输入！");
    screen->endTimeBox->setValue(QTime(11, 0));
    addPlate(*screen, QStringLiteral("京A1001"));
    EXPECT_EQ(listed(screen->vehicleList), QStringList{"京A1001"});
    EXPECT_EQ(screen->rentEdit->text(), "60");
}

// A reservation made here turns into a rental on the rent-out screen: the vehicle taken and a new one are
// rented out, the one not taken is free again, the reservation is gone and the rental numbers count on
// their own (the first reservation and the first rental of the day are both 00001).
TEST_P(ReservationTest, ReservationBecomesARental) {
    fill(*screen, QStringLiteral("00001"), {QStringLiteral("京A1001"), QStringLiteral("京A1002")},
         QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
    screen->OkClick();
    ASSERT_EQ(screen->savedNumber(), "2024031500001");

    Tfrmleasecar rentOut(*session);
    rentOut.FormShow();
    rentOut.reservationBox->setEditText(screen->savedNumber());
    rentOut.ReservationLoadClick();
    EXPECT_EQ(listed(rentOut.vehicleList), (QStringList{"京A1001", "京A1002"}));
    EXPECT_EQ(rentOut.depositEdit->text(), "2000");
    rentOut.vehicleList->topLevelItem(1)->setSelected(true);
    rentOut.DeleteVehicleClick();
    addPlate(rentOut, QStringLiteral("京B2001"));
    EXPECT_EQ(rentOut.depositEdit->text(), "2000");  // 2000 - 1000 + 1000
    fakes.messages->clear();
    fakes.messages->answer({true});
    rentOut.OkClick();
    EXPECT_EQ(messageTexts(), (QStringList{"确定要将预租车辆租出吗？", "租车成功！"}));
    EXPECT_EQ(rentOut.savedNumber(), "2024031500001");
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京B2001"), "租出");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_TRUE(rows("select 合同号 from 车辆预租").isEmpty());
    EXPECT_EQ(rows("select 车牌号,租车时间,押金,租金总计 from 车辆出租"),
              QStringList{"京A1001/京B2001/|2024-03-16 08:00:00|2000|800"});
}

KT_BOTH_ENGINES(ReservationTest);

}  // namespace
