/*
 * Drives one customer through six screens on a single session, each picking up the previous one's
 * result from the database by contract or reservation number. A reservation is made, turned into a
 * rental, renewed, modified, paid and returned, and a second reservation is cancelled. The answers
 * to confirmation questions are queued in order before each click. The checks at the end cover
 * every table the screens write.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "bookingtest.h"
#include "money/paymentdlg.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"
#include "rental/carreletdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/leasecardlg.h"

namespace {

// Adds nothing to BookingTest; fill and addPlate come from it.
class ReservationCycleTest : public BookingTest {};

// Two vehicles reserved and the reservation turned into a rental of one of them and a third; the rental
// renewed, modified (a vehicle swapped) and returned; a second reservation cancelled. Every vehicle,
// rental, reservation and cancellation row is checked at the end.
TEST_P(ReservationCycleTest, ReserveRentRenewModifyReturnAndCancel) {
    // All five vehicles start with the default status 待租.
    for (const char* plate : {"京A1001", "京A1002", "京B2001", "京B2002", "京C3001"})
        vehicle(QString::fromUtf8(plate));
    customer(QStringLiteral("00001"), QStringLiteral("王一"));
    const QDateTime start(QDate(2024, 3, 16), QTime(8, 0));

    Tfrmblease reservation(*session);
    reservation.FormShow();
    fill(reservation, QStringLiteral("00001"), {QStringLiteral("京A1001"), QStringLiteral("京A1002")}, start);
    reservation.OkClick();
    // ASSERT, because every later screen loads by this number.
    ASSERT_EQ(reservation.savedNumber(), "2024031500001");
    // Reset clears the screen, so the second reservation gets the next number of the day, 00002.
    reservation.ResetClick();
    fill(reservation, QStringLiteral("00001"), {QStringLiteral("京C3001")}, start);
    reservation.OkClick();
    ASSERT_EQ(reservation.savedNumber(), "2024031500002");

    Tfrmleasecar rentOut(*session);
    rentOut.FormShow();
    rentOut.reservationBox->setEditText(QStringLiteral("2024031500001"));
    rentOut.ReservationLoadClick();
    // The second listed vehicle, 京A1002, is dropped from the rental, and 京B2001 takes its place.
    rentOut.vehicleList->topLevelItem(1)->setSelected(true);
    rentOut.DeleteVehicleClick();
    addPlate(rentOut, QStringLiteral("京B2001"));
    // Answers yes to the question about renting out reserved vehicles.
    fakes.messages->answer({true});
    rentOut.OkClick();
    ASSERT_EQ(rentOut.savedNumber(), "2024031500001");

    Tfrmcarrelet renewal(*session);
    renewal.FormShow();
    renewal.contractBox->setEditText(QStringLiteral("2024031500001"));
    renewal.LoadClick();
    renewal.newDateBox->setValue(QDate(2024, 3, 19));
    renewal.newTimeBox->setValue(QTime(8, 0));
    // The rental of two vehicles from 03-16 08:00 to 03-18 08:00 costs 2 × 200 × 2 = 800 at the
    // default daily price; one more day gives 2 × 200 × 1 = 400.
    EXPECT_EQ(renewal.renewalRentEdit->text(), "400");
    renewal.RenewClick();

    Tfrmedit_lc modification(*session);
    modification.setContract(QStringLiteral("2024031500001"));
    modification.FormShow();
    // Swaps the second vehicle, now 京B2001, for 京B2002.
    modification.vehicleList->topLevelItem(1)->setSelected(true);
    modification.DeleteVehicleClick();
    modification.plateEdit->setText(QStringLiteral("京B2002"));
    modification.PlateEditReturn();
    fakes.messages->answer({false, false});  // no sheets for the swapped vehicles; not going on
    modification.SaveClick();

    // Payment is taken an hour after the renewed end of 03-19 08:00.
    fakes.clock->set(QDateTime(QDate(2024, 3, 19), QTime(9, 0)));
    Tfrmpayment payment(*session);
    payment.show();
    payment.ComboBox1->setEditText(QStringLiteral("2024031500001"));
    payment.SpeedButton1Click();
    ASSERT_EQ(payment.loadedContract(), "2024031500001");
    // The amount due is the rent total, 800 + 400 = 1200.
    EXPECT_EQ(payment.dueEdit->text(), "1200");
    payment.BitBtn1Click();

    Tfrmbleasecancel cancellation(*session);
    cancellation.FormShow();
    cancellation.numberBox->setEditText(QStringLiteral("2024031500002"));
    cancellation.LoadClick();
    fakes.messages->answer({true, false});
    cancellation.OkClick();

    // Every queued answer was used, so each screen asked as many questions as expected.
    EXPECT_EQ(fakes.messages->pendingAnswers(), 0u);
    for (const QString& text : messageTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("失败"))) << text.toStdString();
    // Every vehicle is free again, whether it was returned, swapped out, dropped from the
    // reservation or released by the cancellation.
    EXPECT_EQ(rows("select 车牌号,状态 from 车辆档案 order by 车牌号"),
              (QStringList{"京A1001|待租", "京A1002|待租", "京B2001|待租", "京B2002|待租", "京C3001|待租"}));
    // One rental row is left: it holds the swapped vehicle, the renewed end and 1200 both charged
    // and received, and its state is 已结算.
    EXPECT_EQ(
        rows("select 合同号,客户编号,车牌号,租赁类型,租车时间,还车时间,押金,租金总计,实收金额,状态 from "
             "车辆出租"),
        QStringList{"2024031500001|00001|京A1001/京B2002/|多车租赁|2024-03-16 08:00:00|2024-03-19 08:00:00|"
                    "2000|1200|1200|已结算"});
    EXPECT_TRUE(rows("select 合同号 from 车辆预租").isEmpty());
    // The cancellation keeps the reservation's plates and its 1000 deposit, and is dated on the
    // moved clock.
    EXPECT_EQ(rows("select 合同号,车牌号,押金,撤消日期,操作员 from 预租撤消"),
              QStringList{"2024031500002|京C3001/|1000|2024-03-19|张经理"});
}

KT_BOTH_ENGINES(ReservationCycleTest);

}  // namespace
