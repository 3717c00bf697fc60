#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "money/paymentdlg.h"
#include "moneytest.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/leasecardlg.h"

namespace {

// The rental cycle from the counter's side: vehicles rented out, nothing paid, one rental returned with
// fines and a write-off, a vehicle rented again and returned on account. Afterwards every vehicle, mileage,
// rental, ranking and installment row is checked.
class RentalCycleTest : public MoneyTest {
  protected:
    // A rent-out at the counter ("车辆出租"), the clock at the start of the rental: party 00001, 日租, the
    // plates with the mileage read at the counter; returns the contract number stored.
    QString rentOut(const QStringList& plates, const QStringList& mileages, const QDateTime& start,
                    const QDateTime& end) {
        fakes.clock->set(start);
        Tfrmleasecar s(*session);
        s.show();
        s.numberEdit->setText("00001");
        s.NumberEditReturn();
        if (s.rateKindBox->isEditable())
            s.rateKindBox->setEditText("日租");
        else
            s.rateKindBox->setCurrentIndex(s.rateKindBox->findText("日租"));
        s.startDateBox->setValue(start.date());
        s.startTimeBox->setValue(start.time());
        s.endDateBox->setValue(end.date());
        s.endTimeBox->setValue(end.time());
        if (plates.size() > 1) s.multiRadio->setChecked(true);
        for (int i = 0; i < plates.size(); ++i) {
            s.plateEdit->setText(plates[i]);
            s.PlateEditReturn();
            QTreeWidgetItem* row = s.vehicleList->topLevelItem(i);
            s.VehicleListMouseDown(s.vehicleList->visualItemRect(row).center());
            s.mileageEdit->setText(mileages[i]);
        }
        s.handlerEdit->setText("李四");
        fakes.messages->clear();
        s.OkClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"租车成功！"});
        fakes.messages->clear();
        return s.savedNumber();
    }
    void returnWith(Tfrmpayment& f, const QString& contract, const QStringList& readings) {
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        ASSERT_EQ(f.loadedContract(), contract);
        for (int row = 0; row < readings.size(); ++row) {
            QTreeWidgetItem* item = f.ListView1->topLevelItem(row);
            QTest::mouseClick(f.ListView1->viewport(), Qt::LeftButton, {},
                              f.ListView1->visualItemRect(item).center());
            QTest::keyClicks(f.Edit1, readings[row]);
        }
    }
};

TEST_P(RentalCycleTest, RentReturnWithFinesRentAgainReturnOnAccount) {
    customer("00001", "张三");
    vehicle("京A1001", "9000", "200", "1.5", "待租");
    vehicle("京A1002", "19000", "200", "1.5", "待租");

    // Two vehicles out on one contract for four days at 125 a day each, nothing paid.
    const QString first =
        rentOut({"京A1001", "京A1002"}, {"10000", "20000"}, QDateTime(QDate(2024, 3, 10), QTime(9, 0)),
                QDateTime(QDate(2024, 3, 14), QTime(9, 0)));
    EXPECT_EQ(first, QStringLiteral("2024031000001"));
    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|租出|10000", "京A1002|租出|20000"}));
    EXPECT_EQ(rows("select 租金总计,押金,实收金额,分期结算,状态 from 车辆出租"),
              QStringList{"1000|2000|0|False|未结算"});

    // Returned a day late: four agreed days allow 800 km; 京A1001 drove 1000 (300 in fines), 京A1002 500.
    fakes.clock->set(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    Tfrmpayment f(*session);
    f.show();
    returnWith(f, first, {"11000", "20500"});
    EXPECT_EQ(f.dueEdit->text(), QStringLiteral("1300"));
    f.receivedEdit->setText("1250");
    EXPECT_EQ(f.writeOffEdit->text(), QStringLiteral("50"));
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"操作完成！"});

    // Rented again an hour later, one vehicle for two days, returned an hour late on account.
    const QString second = rentOut({"京A1001"}, {"11000"}, QDateTime(QDate(2024, 3, 15), QTime(11, 0)),
                                   QDateTime(QDate(2024, 3, 17), QTime(11, 0)));
    EXPECT_EQ(second, QStringLiteral("2024031500001"));
    EXPECT_EQ(rows("select 状态,里程 from 车辆档案 where 车牌号=" + s("京A1001")), QStringList{"租出|11000"});
    fakes.clock->set(QDateTime(QDate(2024, 3, 17), QTime(12, 0)));
    fakes.messages->clear();
    returnWith(f, second, {"11500"});
    EXPECT_EQ(f.dueEdit->text(), QStringLiteral("400"));
    f.BitBtn2Click();

    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|待租|11000", "京A1002|待租|20500"}));
    EXPECT_EQ(rows("select 合同号,状态,租金总计,超里程罚金,抹零金额,实收金额,续交金额,实际还车时间,分期结算 "
                   "from 车辆出租 "
                   "order by 合同号"),
              QStringList({"2024031000001|已结算|1300|300|50|1250||2024-03-15 10:30:00|False",
                           "2024031500001|挂帐|400|150|0|0|0|2024-03-17 12:00:00|False"}));
    EXPECT_EQ(rows("select 记录日期,车牌号,出租次数,时长,租金 from 租赁排名 order by 记录日期,车牌号"),
              // The return on account counts the vehicle and its hours; its rent once it is received.
              QStringList({"2024-03-15|京A1001|1|121.5|625", "2024-03-15|京A1002|1|121.5|625",
                           "2024-03-17|京A1001|1|49|0"}));
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    EXPECT_TRUE(rows("select * from 违章押金").isEmpty());
    // Neither rental is offered for a return any more.
    EXPECT_EQ(f.ComboBox1->count(), 0);
}

KT_BOTH_ENGINES(RentalCycleTest);

}  // namespace
