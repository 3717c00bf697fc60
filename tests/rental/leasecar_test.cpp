#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "platform/card/cardreader.h"
#include "platform/ui/datebox.h"
#include "platform/ui/sheetwidgets.h"
#include "platform/ui/timebox.h"
#include "rental/handoverdlg.h"
#include "rental/leasecardlg.h"
#include "rental/rentalprints.h"
#include "rental/tenderbox.h"
#include "rentaltest.h"
#include "support/keyboard.h"

namespace {

class LeaseCarTest : public RentalTest {
  protected:
    void SetUp() override {
        RentalTest::SetUp();
        vehicle(QStringLiteral("京A1001"));
        vehicle(QStringLiteral("京A1002"));
        vehicle(QStringLiteral("京B2001"));
        customer(QStringLiteral("00001"), QStringLiteral("王一"));
        screen = std::make_unique<Tfrmleasecar>(*session);
        screen->FormShow();
    }

    static void setPeriod(BookingScreen& s, const QString& kind, const QDateTime& start,
                          const QDateTime& end) {
        s.rateKindBox->setCurrentIndex(s.rateKindBox->findText(kind));
        s.startDateBox->setValue(start.date());
        s.startTimeBox->setValue(start.time());
        s.endDateBox->setValue(end.date());
        s.endTimeBox->setValue(end.time());
    }
    void setPeriod(const QString& kind = QStringLiteral("日租")) {
        setPeriod(*screen, kind, QDateTime(QDate(2024, 3, 15), QTime(9, 0)),
                  QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
    }
    void addPlate(const QString& plate) {
        screen->plateEdit->setText(plate);
        screen->PlateEditReturn();
    }
    void party(const QString& number = QStringLiteral("00001")) {
        screen->numberEdit->setText(number);
        screen->NumberEditReturn();
    }
    // A screen ready to save: party 00001, 日租 over two days, the given plates, handler 李四.
    void fill(const QStringList& plates) {
        party();
        setPeriod();
        if (plates.size() > 1) screen->multiRadio->setChecked(true);
        for (const QString& plate : plates) addPlate(plate);
        screen->handlerEdit->setText(QStringLiteral("李四"));
    }
    QStringList listed() const {
        QStringList plates;
        for (int i = 0; i < screen->vehicleList->topLevelItemCount(); ++i)
            plates << screen->vehicleList->topLevelItem(i)->text(0);
        return plates;
    }
    QString reserve(const QString& plates, const QString& number = QStringLiteral("2024031500001")) {
        conn().execute(
            "insert into [车辆预租] "
            "([合同号],[客户编号],[客户类型],[车牌号],[租赁类型],[租赁模式],[租车时间],[还车时间],"
            "[司机],[押金],[经手人]) values (" +
            s(number) + "," + s("00001") + "," + s("普通") + "," + s(plates) + "," + s("多车租赁") + "," +
            s("日租") + "," + d("2024-03-16 08:00:00") + "," + d("2024-03-18 08:00:00") + "," + s("赵司机/") +
            ",1500," + s("预租员") + ")");
        return number;
    }

    std::unique_ptr<Tfrmleasecar> screen;
};

// The charges of one vehicle for each rate kind: hours at the hourly price, days (with fractions) at the
// daily, monthly or yearly price, shown as whole numbers.
TEST_P(LeaseCarTest, ChargesFollowRateKindAndPeriod) {
    struct Case {
        const char* kind;
        QDateTime start, end;
        const char* rent;
    };
    const Case cases[] = {
        {"日租", QDateTime(QDate(2008, 5, 12), QTime(9, 0)), QDateTime(QDate(2008, 5, 14), QTime(21, 0)),
         "500"},
        {"时租", QDateTime(QDate(2008, 5, 12), QTime(9, 0)), QDateTime(QDate(2008, 5, 12), QTime(11, 20)),
         "70"},
        {"月租", QDateTime(QDate(2008, 5, 12), QTime(9, 0)), QDateTime(QDate(2008, 5, 14), QTime(9, 0)),
         "6000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        screen->ResetClick();
        setPeriod(*screen, QString::fromUtf8(c.kind), c.start, c.end);
        addPlate(QStringLiteral("京A1001"));
        EXPECT_EQ(screen->rentEdit->text(), QString::fromUtf8(c.rent));
        EXPECT_EQ(screen->depositEdit->text(), QStringLiteral("1000"));
    }
    EXPECT_TRUE(fakes.messages->empty()) << joinedMessages().toStdString();
}

// Opened from a free day of the fleet calendar: the start and the plate are filled in; once the rate kind and
// the return are chosen, Enter in the plate box lists and charges the vehicle as usual.
TEST_P(LeaseCarTest, OpenedForAVehicleAndAStart) {
    ScreenPreset preset;
    preset.choice.plates = {QStringLiteral("京A1002")};
    preset.choice.start = QDateTime(QDate(2008, 5, 12), QTime(9, 0));
    Tfrmleasecar opened(*session);
    opened.applyPreset(preset);
    opened.FormShow();
    EXPECT_EQ(opened.startDateBox->value(), QDate(2008, 5, 12));
    EXPECT_EQ(opened.startTimeBox->value(), QTime(9, 0));
    EXPECT_EQ(opened.plateEdit->text(), QStringLiteral("京A1002"));
    EXPECT_EQ(opened.vehicleList->topLevelItemCount(), 0);

    opened.rateKindBox->setCurrentIndex(opened.rateKindBox->findText(QStringLiteral("日租")));
    opened.endDateBox->setValue(QDate(2008, 5, 14));
    opened.endTimeBox->setValue(QTime(21, 0));
    opened.PlateEditReturn();
    ASSERT_EQ(opened.vehicleList->topLevelItemCount(), 1);
    EXPECT_EQ(opened.vehicleList->topLevelItem(0)->text(0), QStringLiteral("京A1002"));
    EXPECT_EQ(opened.rentEdit->text(), QStringLiteral("500"));
    EXPECT_TRUE(fakes.messages->empty()) << joinedMessages().toStdString();
}

// Single vehicle: a second plate replaces the first and restarts the totals. Several vehicles add up, a
// removed one takes its charges with it; in manual mode the totals stay as typed; back in automatic mode
// they are recomputed. A listed vehicle locks the rate kind and the period.
TEST_P(LeaseCarTest, TotalsFollowTheListedVehicles) {
    setPeriod();
    addPlate(QStringLiteral("京A1001"));
    addPlate(QStringLiteral("京A1002"));
    EXPECT_EQ(listed(), QStringList{"京A1002"});
    EXPECT_EQ(screen->rentEdit->text(), "400");
    EXPECT_EQ(screen->depositEdit->text(), "1000");

    screen->LockTimerTimer();
    EXPECT_FALSE(screen->rateKindBox->isEnabled());
    EXPECT_FALSE(screen->startDateBox->isEnabled());
    EXPECT_FALSE(screen->singleRadio->isEnabled());
    screen->vehicleList->clear();
    screen->LockTimerTimer();
    EXPECT_TRUE(screen->rateKindBox->isEnabled());
    screen->CalcModeClick();

    screen->multiRadio->setChecked(true);
    addPlate(QStringLiteral("京A1001"));
    addPlate(QStringLiteral("京B2001"));
    addPlate(QStringLiteral("京A1001"));  // listed already: nothing added
    EXPECT_EQ(listed(), (QStringList{"京A1001", "京B2001"}));
    EXPECT_EQ(screen->rentEdit->text(), "800");
    EXPECT_EQ(screen->depositEdit->text(), "2000");
    screen->DeleteVehicleClick();  // none selected: the last row
    EXPECT_EQ(listed(), QStringList{"京A1001"});
    EXPECT_EQ(screen->rentEdit->text(), "400");
    EXPECT_EQ(screen->depositEdit->text(), "1000");

    screen->manualCalcRadio->setChecked(true);
    screen->CalcModeClick();
    EXPECT_EQ(screen->rentEdit->text(), "0");
    screen->rentEdit->setText(QStringLiteral("333"));
    addPlate(QStringLiteral("京A1002"));
    EXPECT_EQ(screen->rentEdit->text(), "333");
    EXPECT_EQ(screen->depositEdit->text(), "0");
    screen->autoCalcRadio->setChecked(true);
    screen->CalcModeClick();
    EXPECT_EQ(screen->rentEdit->text(), "800");
    EXPECT_EQ(screen->depositEdit->text(), "2000");

    screen->vehicleList->clear();
    screen->DeleteVehicleClick();
    EXPECT_EQ(fakes.messages->last().text, "没有可以删除的对象！");
}

// Before a plate is looked up the rate kind and the period must be there, and the end must not come before
// the start, times included. A rented vehicle is refused, a reserved one is asked about.
TEST_P(LeaseCarTest, PlateEntryChecksThePeriodAndTheVehicle) {
    addPlate(QStringLiteral("京A1001"));
    EXPECT_EQ(fakes.messages->last().text, "请您选择租赁模式！");
    EXPECT_EQ(screen->focusWidget(), screen->rateKindBox);
    screen->rateKindBox->setCurrentIndex(1);
    addPlate(QStringLiteral("京A1001"));
    EXPECT_EQ(fakes.messages->last().text, "请您输入租赁起始日期和时间！");
    // Same day, the end an hour before the start.
    setPeriod(*screen, QStringLiteral("时租"), QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
              QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    addPlate(QStringLiteral("京A1001"));
    EXPECT_EQ(fakes.messages->last().text, "您输入的起始日期有误，请您重新输入！");
    EXPECT_EQ(screen->focusWidget(), screen->startDateBox);
    EXPECT_TRUE(listed().isEmpty());

    setPeriod();
    vehicle(QStringLiteral("京C3001"), QStringLiteral("租出"));
    vehicle(QStringLiteral("京C3002"), QStringLiteral("预租"));
    screen->multiRadio->setChecked(true);
    fakes.messages->clear();
    addPlate(QStringLiteral("京C3001"));
    EXPECT_EQ(fakes.messages->last().text, "该车已经租出，请您选择其他车辆！");
    fakes.messages->answer({false, true});
    addPlate(QStringLiteral("京C3002"));
    EXPECT_TRUE(listed().isEmpty());
    addPlate(QStringLiteral("京C3002"));
    EXPECT_EQ(listed(), QStringList{"京C3002"});
}

// Saving stores one rental in state "未结算" with every value of the screen, rents the vehicles out with
// their mileages, and says so only afterwards. The contract prints the stored row even after the inputs
// changed; 继续 empties the screen.
TEST_P(LeaseCarTest, SaveStoresTheRentalAndRentsTheVehiclesOut) {
    fill({QStringLiteral("京A1001"), QStringLiteral("京B2001")});
    screen->vehicleList->topLevelItem(0)->setText(3, QStringLiteral("10500"));
    screen->vehicleList->topLevelItem(1)->setText(3, QString());  // an empty mileage is not written
    screen->driverEdit->setText(QStringLiteral("赵司机/"));
    screen->remarkEdit->setText(QStringLiteral(" 备注一 "));
    screen->guarantorCheck->setChecked(true);
    screen->GuarantorClick();
    screen->guarantorEdit->setText(QStringLiteral("钱保"));
    screen->guarantorIdKindBox->setEditText(QStringLiteral("身份证"));
    screen->guarantorIdNumberEdit->setText(QStringLiteral("330101"));
    screen->guarantorPhoneEdit->setText(QStringLiteral("139"));
    screen->guarantorEmployerEdit->setText(QStringLiteral("某公司"));
    bool storedWhenTold = false;
    fakes.messages->onShow = [&](const FakeMessageService::Message& m) {
        if (m.text == QStringLiteral("租车成功！"))
            storedWhenTold = rows("select 合同号 from 车辆出租").size() == 1;
    };
    screen->OkClick();
    fakes.messages->onShow = nullptr;
    EXPECT_EQ(messageTexts(), QStringList{"租车成功！"});
    EXPECT_TRUE(storedWhenTold);
    EXPECT_EQ(screen->savedNumber(), "2024031500001");
    EXPECT_EQ(
        rows("select "
             "合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,实际还车时间,司机,押金,"
             "租金总计,实收金额,分期结算,状态,经手人,登记日期,操作员,担保人,证件,证件号码,联系电话,所属单位,"
             "备注 "
             "from 车辆出租"),
        QStringList{"2024031500001|00001|普通|京A1001/京B2001/|多车租赁|日租|2024-03-15 09:00:00|"
                    "2024-03-17 09:00:00||赵司机/|2000|800|0|False|未结算|李四|2024-03-15|张经理|钱保|身份证|"
                    "330101|139|某公司|备注一"});
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京B2001"), "租出");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_EQ(mileageOf("京A1001"), "10500");
    EXPECT_EQ(mileageOf("京B2001"), "10000");
    EXPECT_FALSE(screen->okButton->isEnabled());
    EXPECT_TRUE(screen->printButton->isEnabled());
    EXPECT_EQ(screen->resetButton->text(), "继续");

    screen->driverEdit->clear();
    screen->rentEdit->setText(QStringLiteral("1"));
    screen->PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.action, "preview");
    EXPECT_EQ(job.name, "车辆租赁合同");
    EXPECT_EQ(job.fields.value("合同编号"), "2024031500001");
    EXPECT_TRUE(job.fields.value("条款1").contains("车牌号为：京A1001/京B2001/的车辆"));
    EXPECT_TRUE(job.fields.value("条款2").contains("自2024-03-15 09:00起，到2024-03-17 09:00止。"));
    EXPECT_EQ(job.fields.value("条款3"), "3、应承租方需求，出租方为其提供司机：赵司机/");
    EXPECT_TRUE(job.fields.value("条款4").contains("商议为800元，承租方首期交纳抵押金2000元。"));

    screen->ResetClick();
    EXPECT_EQ(screen->resetButton->text(), "重置");
    EXPECT_TRUE(screen->okButton->isEnabled());
    EXPECT_FALSE(screen->printButton->isEnabled());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(screen->partyList->topLevelItemCount(), 0);
    EXPECT_EQ(screen->remarkEdit->text(), QString());
    EXPECT_FALSE(screen->guarantorEdit->isEnabled());
}

// The checks of a save in their order, each with its message and nothing stored.
TEST_P(LeaseCarTest, SaveChecksComeInOrder) {
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "请您填写客户信息！");
    EXPECT_EQ(screen->focusWidget(), screen->numberEdit);
    party();
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "请您选择车辆！");
    setPeriod();
    addPlate(QStringLiteral("京A1001"));
    screen->registeredBox->clear();
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "请您输入登记日期！");
    screen->registeredBox->setValue(QDate(2024, 3, 15));

    screen->guarantorCheck->setChecked(true);
    screen->GuarantorClick();
    screen->guarantorEdit->setText(QStringLiteral("钱保"));
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    EXPECT_EQ(fakes.messages->last().text, "担保人信息填写不全!");
    EXPECT_EQ(screen->focusWidget(), screen->guarantorIdNumberEdit);
    screen->guarantorCheck->setChecked(false);

    // A deposit that is no number is refused; a deposit of 0 asks once.
    screen->depositEdit->setText(QStringLiteral("."));
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "押金必须是有效的数字！");
    screen->depositEdit->setText(QStringLiteral("0"));
    fakes.messages->answer({false});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "您尚未输入租车押金,是否要放弃输入押金的操作?");
    EXPECT_EQ(screen->focusWidget(), screen->depositEdit);

    // Rent 0: refused in automatic mode, asked about in manual mode.
    screen->rentEdit->setText(QStringLiteral("0"));
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "请您输入租车租金！");
    screen->manualCalcRadio->setChecked(true);
    fakes.messages->answer({true, false});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "您尚未输入租车租金,是否要放弃输入租金的操作?");
    EXPECT_TRUE(rows("select 合同号 from 车辆出租").isEmpty());
    EXPECT_EQ(statusOf("京A1001"), "待租");

    fakes.messages->answer({true, true});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "租车成功！");
    EXPECT_EQ(rows("select 押金,租金总计 from 车辆出租"), QStringList{"0|0"});
    EXPECT_EQ(fakes.messages->pendingAnswers(), 0u);
}

// A vehicle another workstation rented out after it was listed is refused at the save, by name; nothing of
// the rental is stored and the other listed vehicle stays as it was.
TEST_P(LeaseCarTest, VehicleRentedOutMeanwhileIsRefused) {
    fill({QStringLiteral("京A1001"), QStringLiteral("京B2001")});
    conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s("京B2001"));
    screen->OkClick();
    EXPECT_EQ(messageTexts(),
              QStringList{"车牌号为[京B2001]的车辆已经被租出，本次操作没有保存，请您选择其他车辆！"});
    EXPECT_TRUE(rows("select 合同号 from 车辆出租").isEmpty());
    EXPECT_EQ(statusOf("京A1001"), "待租");
    EXPECT_TRUE(screen->okButton->isEnabled());
}

// A rental made from a reservation of A and B, with B removed and C added: A and C rented out, B free
// again, the reservation gone, a rental number of its own. The reservation's period, party, deposit and
// driver are taken over; the rent is computed whatever the mode.
TEST_P(LeaseCarTest, ConvertsAReservation) {
    conn().execute("update 车辆档案 set 状态=" + s("预租") + " where 车牌号 in (" + s("京A1001") + "," +
                   s("京A1002") + ")");
    reserve(QStringLiteral("京A1001/京A1002/"));
    screen->FormShow();
    ASSERT_GE(screen->reservationBox->count(), 1);
    EXPECT_EQ(screen->reservationBox->itemText(0), "2024031500001");
    screen->reservationBox->setEditText(QStringLiteral("2024031500001"));
    screen->ReservationLoadClick();
    EXPECT_TRUE(fakes.messages->empty()) << joinedMessages().toStdString();
    EXPECT_EQ(screen->reservationNumber(), "2024031500001");
    EXPECT_TRUE(screen->multiRadio->isChecked());
    EXPECT_EQ(screen->rateKindBox->currentText(), "日租");
    EXPECT_EQ(screen->startDateBox->value(), QDate(2024, 3, 16));
    EXPECT_EQ(screen->endTimeBox->text(), "08:00");
    EXPECT_EQ(screen->driverEdit->text(), "赵司机/");
    EXPECT_EQ(screen->partyList->topLevelItem(0)->text(1), "王一");
    EXPECT_EQ(listed(), (QStringList{"京A1001", "京A1002"}));
    EXPECT_EQ(screen->depositEdit->text(), "1500");
    EXPECT_EQ(screen->rentEdit->text(), "800");
    EXPECT_EQ(screen->focusWidget(), screen->handlerEdit);

    screen->vehicleList->topLevelItem(1)->setSelected(true);
    screen->DeleteVehicleClick();
    addPlate(QStringLiteral("京B2001"));
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(messageTexts(), (QStringList{"确定要将预租车辆租出吗？", "租车成功！"}));
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京B2001"), "租出");
    EXPECT_EQ(statusOf("京A1002"), "待租");
    EXPECT_TRUE(rows("select 合同号 from 车辆预租").isEmpty());
    EXPECT_EQ(rows("select 合同号,车牌号 from 车辆出租"), QStringList{"2024031500001|京A1001/京B2001/"});
    EXPECT_FALSE(screen->reservationFlag());
}

// An untaken reserved vehicle that meanwhile went elsewhere keeps its status; a No to the conversion
// question empties the screen and changes nothing; a reservation that is gone is reported.
TEST_P(LeaseCarTest, ConversionKeepsOthersVehiclesAndCanBeDeclined) {
    reserve(QStringLiteral("京A1001/京A1002/"));
    conn().execute("update 车辆档案 set 状态=" + s("预租") + " where 车牌号=" + s("京A1001"));
    conn().execute("update 车辆档案 set 状态=" + s("租出") + " where 车牌号=" + s("京A1002"));
    screen->reservationBox->setEditText(QStringLiteral("2024031500001"));
    screen->ReservationLoadClick();
    screen->handlerEdit->setText(QStringLiteral("李四"));
    fakes.messages->answer({false});
    screen->OkClick();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(screen->partyList->topLevelItemCount(), 0);
    EXPECT_EQ(screen->reservationNumber(), QString());
    EXPECT_EQ(rows("select 合同号 from 车辆预租").size(), 1);

    screen->reservationBox->setEditText(QStringLiteral("2024031500001"));
    screen->ReservationLoadClick();
    screen->vehicleList->topLevelItem(1)->setSelected(true);
    screen->DeleteVehicleClick();
    fakes.messages->clear();
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text, "租车成功！");
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京A1002"), "租出");  // not this reservation's to free any more

    screen->ResetClick();
    screen->reservationBox->setEditText(QStringLiteral("2024031500009"));
    screen->ReservationLoadClick();
    EXPECT_EQ(fakes.messages->last().text, "没有查询到拥有该编号的预租合同，请您核对合同号是否输入正确！");
    EXPECT_TRUE(screen->reservationFlag());
    EXPECT_EQ(screen->reservationNumber(), QString());

    // Loaded here, cancelled on another workstation before the save.
    reserve(QStringLiteral("京B2001/"), QStringLiteral("2024031500002"));
    screen->reservationBox->setEditText(QStringLiteral("2024031500002"));
    screen->ReservationLoadClick();
    conn().execute("delete from 车辆预租 where 合同号=" + s("2024031500002"));
    fakes.messages->clear();
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(fakes.messages->last().text,
              "编号为[2024031500002]的预租合同已被撤消或已租出，本次操作没有保存！");
    EXPECT_EQ(statusOf("京B2001"), "待租");
    EXPECT_EQ(rows("select 合同号 from 车辆出租").size(), 1);
}

// The mileage box over a row only raises the row's mileage; emptied, it shows the stored mileage again.
TEST_P(LeaseCarTest, MileageCanOnlyBeRaised) {
    setPeriod();
    addPlate(QStringLiteral("京A1001"));
    screen->show();
    QTreeWidgetItem* row = screen->vehicleList->topLevelItem(0);
    const QPoint onRow = screen->vehicleList->visualItemRect(row).center();
    screen->VehicleListMouseDown(onRow);
    EXPECT_TRUE(screen->mileageEdit->isVisible());
    EXPECT_EQ(screen->mileageEdit->text(), QString());
    screen->mileageEdit->setText(QStringLiteral("9000"));
    EXPECT_EQ(row->text(3), "10000");
    screen->mileageEdit->setText(QStringLiteral("10250"));
    EXPECT_EQ(row->text(3), "10250");
    screen->mileageEdit->setText(QStringLiteral("10250.5"));
    EXPECT_EQ(row->text(3), "10250");
    screen->mileageEdit->setText(QString());
    EXPECT_EQ(row->text(3), "10000");
    screen->VehicleListMouseDown(QPoint(5, screen->vehicleList->viewport()->height() - 2));
    EXPECT_FALSE(screen->mileageEdit->isVisible());
}

// A listed mileage below the vehicle's recorded one (raised meanwhile by a return at another counter) is
// asked about before anything is stored: "no" keeps the screen for a correction, "yes" stores it. The box
// over a row covers exactly its 当前里程 cell.
TEST_P(LeaseCarTest, AsksBeforeStoringAMileageBelowTheRecordedOne) {
    fill({QStringLiteral("京A1001")});
    screen->show();
    QTreeWidgetItem* row = screen->vehicleList->topLevelItem(0);
    screen->VehicleListMouseDown(screen->vehicleList->visualItemRect(row).center());
    const QRect r = screen->vehicleList->visualItemRect(row);
    const QRect cell(screen->vehicleList->header()->sectionViewportPosition(3), r.top(),
                     screen->vehicleList->columnWidth(3), r.height());
    EXPECT_EQ(QRect(screen->vehicleList->viewport()->mapFrom(screen->mileageEdit->parentWidget(),
                                                             screen->mileageEdit->pos()),
                    screen->mileageEdit->size()),
              cell);
    conn().execute("update 车辆档案 set 里程=10400 where 车牌号=" + s("京A1001"));
    const QString question = QStringLiteral(
        "车牌号为[京A1001]的车辆当前里程10000比档案里程少400公里，请您核对！确定该读数无误吗？");
    fakes.messages->answer({false});
    screen->OkClick();
    EXPECT_EQ(messageTexts(), QStringList{question});
    EXPECT_TRUE(rows("select 合同号 from 车辆出租").isEmpty());
    EXPECT_EQ(statusOf("京A1001"), "待租");
    fakes.messages->clear();
    fakes.messages->answer({true});
    screen->OkClick();
    EXPECT_EQ(messageTexts(), (QStringList{question, "租车成功！"}));
    EXPECT_EQ(mileageOf("京A1001"), "10000");
}

// 读卡[F2] puts the member number from the card into the number box; without a reader: "初始化失败！".
TEST_P(LeaseCarTest, ReadsTheMemberCard) {
    screen->ReadCardClick();
    EXPECT_EQ(fakes.messages->last().text, "初始化失败！");
    QTemporaryDir dir;
    fakes.card = std::make_shared<card::CardReader>(
        std::make_shared<card::FileDevice>(dir.filePath(QStringLiteral("card.bin"))));
    makeSession();
    ASSERT_TRUE(session->card().open(1));
    ASSERT_EQ(session->card().write(QStringLiteral("M0007")), card::CardReader::Status::Ok);
    Tfrmleasecar second(*session);
    second.FormShow();
    second.memberRadio->setChecked(true);
    second.PartyKindClick();
    EXPECT_EQ(second.numberLabel->text(), "会员编号");
    EXPECT_FALSE(second.addPartyButton->isEnabled());
    second.ReadCardClick();
    EXPECT_EQ(second.numberEdit->text(), "M0007");
    EXPECT_TRUE(second.memberRadio->isChecked());
}

// The contract as a PDF reader reads it: the fixed clauses, the stored values, "无" without a driver, and
// the lessor's footer (empty without a footer row).
TEST_P(LeaseCarTest, ContractReadsBackFromPdf) {
    fill({QStringLiteral("京A1001"), QStringLiteral("京B2001")});
    screen->OkClick();
    ASSERT_EQ(screen->savedNumber(), "2024031500001");
    const QString empty = pdfText(*rental::rentalContract(*session, screen->savedNumber()));
    for (const char* text :
         {"车辆租赁合同", "合同编号：",
          "为明确双方权益和义务，经出租方与承租方协商，同意签订租车合同，具体条款如下：",
          "1、出租方根据承租方的需求，同意将车牌号为：京A1001/京B2001/的车辆租赁给承租方使用。",
          "2、双方预定租赁车辆的租赁期限自2024-03-1509:00起，到2024-03-1709:00止。",
          "3、应承租方需求，出租方为其提供司机：无",
          "4、本合同租赁车辆的租金双方商议为800元，承租方首期交纳抵押金2000元。",
          "5、其它未尽事项，由双方协商，另订附件。", "出租方：", "承租方：", "授权代表：", "签订日期：",
          "章印："})
        EXPECT_TRUE(empty.contains(QString::fromUtf8(text))) << text;
    conn().execute("insert into 租赁合同 (出租方,地址,邮编,电话,传真,授权代表) values (" + s("嘉途租车公司") +
                   "," + s("北京路1号") + "," + s("100001") + "," + s("010-8888") + "," + s("010-9999") +
                   "," + s("周总") + ")");
    const QString filled = pdfText(*rental::rentalContract(*session, screen->savedNumber()));
    for (const char* text :
         {"出租方：嘉途租车公司", "地址：北京路1号", "邮编：100001", "传真：010-9999", "授权代表：周总"})
        EXPECT_TRUE(filled.contains(QString::fromUtf8(text))) << text;
}

// Once saved, the rent-out sheet of a listed vehicle is filled in from the screen (the odometer as entered),
// and printed after the contract when the operator asks for it. Before the save there is no sheet to make.
TEST_P(LeaseCarTest, TheRentOutSheetOfAListedVehicleOnceSavedPrintsWithTheContract) {
    fill({QStringLiteral("京A1001"), QStringLiteral("京B2001")});
    screen->vehicleList->topLevelItem(1)->setText(3, QStringLiteral("10300"));
    EXPECT_FALSE(screen->handoverButton->isEnabled());
    screen->OkClick();
    ASSERT_EQ(screen->savedNumber(), "2024031500001");
    ASSERT_TRUE(screen->handoverButton->isEnabled());

    screen->vehicleList->setCurrentItem(screen->vehicleList->topLevelItem(1));
    fakes.modal->push<Tfrmhandover>([this](Tfrmhandover& sheet) {
        EXPECT_EQ(sheet.sheet().plate, QStringLiteral("京B2001"));
        EXPECT_EQ(sheet.sheet().mileage, 10300);
        sheet.fuelGauge()->setEighths(6);
        fakes.messages->answer({true});  // saved without a signature
        sheet.saveClick();
    });
    screen->HandoverClick();
    EXPECT_EQ(rows("select 合同号,车牌号,交验类型,里程,油量 from 车辆交验单"),
              QStringList{"2024031500001|京B2001|出车|10300|6"});

    screen->printSheetsCheck->setChecked(true);
    screen->PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 2u);
    EXPECT_EQ(fakes.report->jobs()[0].name, "车辆租赁合同");
    EXPECT_EQ(fakes.report->jobs()[1].name, "车辆交验单");

    screen->ResetClick();
    EXPECT_FALSE(screen->handoverButton->isEnabled());
}

// A rent-out by keyboard alone: Tab walks the form in its order past nothing that is only shown, Enter looks
// up the party and lists the plate, a digit on the vehicle row opens its mileage, Enter on 确定 saves.
TEST_P(LeaseCarTest, ARentOutIsDoneWithTheKeyboardAloneInTheOrderOfTheForm) {
    Tfrmleasecar& f = *screen;
    ASSERT_TRUE(keyboard::activate(&f));
    const QHash<QWidget*, QString> names = {{f.autoCalcRadio, "自动计算"},
                                            {f.reservationBox, "预租合同号"},
                                            {f.reservationButton, "调出"},
                                            {f.ordinaryRadio, "普通客户"},
                                            {f.numberEdit, "客户编号"},
                                            {f.readCardButton, "读卡"},
                                            {f.partyList, "客户列表"},
                                            {f.addPartyButton, "添加"},
                                            {f.choosePartyButton, "选择客户"},
                                            {f.singleRadio, "单车租赁"},
                                            {f.rateKindBox, "租赁模式"},
                                            {f.startDateBox, "起始日期"},
                                            {f.startTimeBox, "起始时间"},
                                            {f.endDateBox, "结束日期"},
                                            {f.endTimeBox, "结束时间"},
                                            {f.plateEdit, "车牌号"},
                                            {f.vehicleList, "车辆列表"},
                                            {f.chooseVehicleButton, "选择车辆"},
                                            {f.deleteVehicleButton, "删除"},
                                            {f.printSheetsCheck, "连同交验单"},
                                            {f.rentEdit, "租金总计"},
                                            {f.driverEdit, "司机"},
                                            {f.driverButton, "..."},
                                            {f.depositEdit, "押金"},
                                            {f.handlerEdit, "经手人"},
                                            {f.registeredBox, "登记日期"},
                                            {f.remarkEdit, "备注"},
                                            {f.guarantorCheck, "添加担保人"},
                                            {f.guarantorEdit, "担保人"},
                                            {f.guarantorIdKindBox, "证件"},
                                            {f.guarantorIdNumberEdit, "证件号码"},
                                            {f.guarantorPhoneEdit, "联系电话"},
                                            {f.guarantorEmployerEdit, "所属单位"},
                                            {f.okButton, "确定"},
                                            {f.resetButton, "重置"},
                                            {f.exitButton, "退出"},
                                            {f.tenderBox->method, "付款方式"},
                                            {f.tenderBox->split, "分开付款"}};
    f.autoCalcRadio->setFocus();
    EXPECT_EQ(
        keyboard::tabWalk(names, 34),
        QStringList({"自动计算", "预租合同号", "调出",     "普通客户", "客户编号", "读卡",       "客户列表",
                     "添加",     "选择客户",   "单车租赁", "租赁模式", "起始日期", "起始时间",   "结束日期",
                     "结束时间", "车牌号",     "车辆列表", "选择车辆", "删除",     "连同交验单", "租金总计",
                     "司机",     "...",        "押金",     "经手人",   "登记日期", "付款方式",   "分开付款",
                     "备注",     "添加担保人", "确定",     "重置",     "退出",     "自动计算"}));

    ASSERT_TRUE(keyboard::tabTo(f.numberEdit));
    keyboard::type(QStringLiteral("00001"));
    keyboard::press(Qt::Key_Return);
    ASSERT_EQ(f.partyList->topLevelItemCount(), 1);
    ASSERT_TRUE(keyboard::tabTo(f.rateKindBox));
    for (int i = 0; i < 4 && f.rateKindBox->currentText() != QStringLiteral("日租"); ++i)
        keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Tab);
    keyboard::type(QStringLiteral("2024-03-15"));
    keyboard::press(Qt::Key_Tab);
    keyboard::type(QStringLiteral("09:00"));
    keyboard::press(Qt::Key_Tab);
    keyboard::type(QStringLiteral("2024-03-17"));
    keyboard::press(Qt::Key_Tab);
    keyboard::type(QStringLiteral("09:00"));
    keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(keyboard::focusedInput(), f.plateEdit);
    keyboard::type(QStringLiteral("京A1001"));
    keyboard::press(Qt::Key_Return);
    ASSERT_EQ(listed(), QStringList{"京A1001"});
    EXPECT_EQ(f.rentEdit->text(), "400");

    // The mileage: a digit on the row opens its box; Enter on the last row goes on past the list.
    ASSERT_TRUE(keyboard::tabTo(f.vehicleList));
    keyboard::type(QStringLiteral("10500"));
    EXPECT_EQ(keyboard::focusedInput(), f.mileageEdit);
    keyboard::press(Qt::Key_Return);
    EXPECT_FALSE(f.mileageEdit->isVisible());
    EXPECT_EQ(keyboard::focusedInput(), f.chooseVehicleButton);
    EXPECT_EQ(f.vehicleList->topLevelItem(0)->text(3), "10500");
    // Enter opens it again with nothing typed yet, Tab leaves it as it was.
    f.vehicleList->setFocus();
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(keyboard::focusedInput(), f.mileageEdit);
    keyboard::press(Qt::Key_Tab);
    EXPECT_EQ(keyboard::focusedInput(), f.chooseVehicleButton);
    EXPECT_EQ(f.vehicleList->topLevelItem(0)->text(3), "10500");

    ASSERT_TRUE(keyboard::tabTo(f.handlerEdit));
    keyboard::type(QStringLiteral("LiSi"));
    ASSERT_TRUE(keyboard::tabTo(f.remarkEdit));
    keyboard::type(QStringLiteral("note"));
    keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(keyboard::focusedInput(), f.guarantorCheck);
    keyboard::press(Qt::Key_Space);
    for (const QString& value : {QStringLiteral("钱保"), QStringLiteral("身份证"), QStringLiteral("330101"),
                                 QStringLiteral("139"), QStringLiteral("ACME")}) {
        keyboard::press(Qt::Key_Tab);
        keyboard::type(value);
    }
    keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(keyboard::focusedInput(), f.okButton);
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(messageTexts(), QStringList{"租车成功！"});
    EXPECT_EQ(
        rows("select 车牌号,租赁模式,租车时间,还车时间,押金,租金总计,经手人,备注,担保人,证件,证件号码,"
             "联系电话,所属单位 from 车辆出租"),
        QStringList{"京A1001/|日租|2024-03-15 09:00:00|2024-03-17 09:00:00|1000|400|LiSi|note|钱保|身份证|"
                    "330101|139|ACME"});
    EXPECT_EQ(mileageOf(QStringLiteral("京A1001")), "10500");
}

KT_BOTH_ENGINES(LeaseCarTest);

}  // namespace
