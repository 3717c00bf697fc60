#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "money/paymentdlg.h"
#include "moneytest.h"

namespace {

// The rental cycle from the counter's side: vehicles rented out, nothing paid, one rental returned with
// fines and a write-off, a vehicle rented again and returned on account. Afterwards every vehicle, mileage,
// rental, ranking and installment row is checked.
class RentalCycleTest : public MoneyTest {
  protected:
    // A rent-out as the rent-out screen stores it: the rental row in "未结算" with nothing received, the
    // vehicles "租出" with the mileage read at the counter.
    void rentOut(const QString& contract, const QStringList& plates, const QStringList& mileages,
                 const QString& start, const QString& end, const QString& rent, const QString& deposit) {
        Rental r;
        r.contract = contract;
        r.plates = plates.join('/') + '/';
        r.start = start;
        r.end = end;
        r.rentTotal = rent;
        r.deposit = deposit;
        rental(r);
        for (int i = 0; i < plates.size(); ++i)
            conn().execute("update 车辆档案 set 状态=" + s("租出") + ",里程=" + mileages[i] +
                           " where 车牌号=" + s(plates[i]));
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

    // Two vehicles out on one contract, nothing paid.
    rentOut("2024031000001", {"京A1001", "京A1002"}, {"10000", "20000"}, "2024-03-10 09:00:00",
            "2024-03-14 09:00:00", "1000", "2000");
    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|租出|10000", "京A1002|租出|20000"}));
    EXPECT_EQ(rows("select 实收金额,分期结算,状态 from 车辆出租"), QStringList{"0|False|未结算"});

    // Returned a day late: four agreed days allow 800 km; 京A1001 drove 1000 (300 in fines), 京A1002 500.
    Tfrmpayment f(*session);
    f.show();
    returnWith(f, "2024031000001", {"11000", "20500"});
    EXPECT_EQ(f.dueEdit->text(), QStringLiteral("1300"));
    f.receivedEdit->setText("1250");
    EXPECT_EQ(f.writeOffEdit->text(), QStringLiteral("50"));
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"操作完成！"});

    // Rented again in the afternoon, one vehicle, returned two days later on account.
    rentOut("2024031500001", {"京A1001"}, {"11000"}, "2024-03-15 11:00:00", "2024-03-17 11:00:00", "400",
            "1000");
    fakes.clock->set(QDateTime(QDate(2024, 3, 17), QTime(12, 0)));
    returnWith(f, "2024031500001", {"11500"});
    EXPECT_EQ(f.dueEdit->text(), QStringLiteral("550"));
    f.BitBtn2Click();

    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|待租|11000", "京A1002|待租|20500"}));
    EXPECT_EQ(rows("select 合同号,状态,租金总计,超里程罚金,抹零金额,实收金额,续交金额,实际还车时间,分期结算 "
                   "from 车辆出租 "
                   "order by 合同号"),
              QStringList({"2024031000001|已结算|1300|300|50|1250||2024-03-15 10:30:00|False",
                           "2024031500001|挂帐|550|150|0|0|0|2024-03-17 12:00:00|False"}));
    EXPECT_EQ(rows("select 记录日期,车牌号,出租次数,时长,租金 from 租赁排名 order by 记录日期,车牌号"),
              QStringList({"2024-03-15|京A1001|1|121.5|625", "2024-03-15|京A1002|1|121.5|625",
                           "2024-03-17|京A1001|1|49|550"}));
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    EXPECT_TRUE(rows("select * from 违章押金").isEmpty());
    // Neither rental is offered for a return any more.
    EXPECT_EQ(f.ComboBox1->count(), 0);
}

KT_BOTH_ENGINES(RentalCycleTest);

}  // namespace
