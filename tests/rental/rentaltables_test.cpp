#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/rentalrecords.h"
#include "rentaltest.h"

namespace {

class RentalTablesTest : public RentalTest {};

// A rental row the rent-out writes (it leaves both columns alone) reads 实收金额 0 and 分期结算 false, so the
// installment arithmetic and the statistics that select unpaid-by-installment rentals find it.
TEST_P(RentalTablesTest, NewRentalReceivedNothingAndNoInstallments) {
    conn().execute("insert into [车辆出租] ([合同号],[车牌号],[状态]) values (" + s("2024031500001") + "," +
                   s("京A1/") + "," + s("未结算") + ")");
    EXPECT_EQ(rows("select 实收金额,分期结算 from 车辆出租"), QStringList{"0|False"});
    EXPECT_EQ(rows("select 合同号 from 车辆出租 where 分期结算=" + falseLiteral()).size(), 1);
    conn().execute("update 车辆出租 set 实收金额=实收金额+200.5");
    EXPECT_EQ(rows("select 实收金额 from 车辆出租"), QStringList{"200.5"});
}

// Contract numbers are unique in both tables; a rental and a reservation may share one.
TEST_P(RentalTablesTest, ContractNumbersAreUniquePerTable) {
    for (const char* table : {"车辆出租", "车辆预租"}) {
        const QString insert = QStringLiteral("insert into [") + QString::fromUtf8(table) +
                               "] ([合同号]) values (" + s("2024031500001") + ")";
        conn().execute(insert);
        EXPECT_THROW(conn().execute(insert), db::DbError) << table;
    }
}

// The ranking counters are kept per vehicle and day: a day written as the text yyyy-MM-dd, through a
// dataset or a statement, or with a time of day, is found again by the d(...) equality of the return screen.
TEST_P(RentalTablesTest, RankingDayIsAPureDate) {
    conn().execute("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (" + s("京A1") + "," +
                   s("2024-03-15") + ",1,5,100)");
    db::Dataset row(&conn());
    row.open(QStringLiteral("select * from [租赁排名] where 1=0"));
    row.append();
    row.fieldByName(QStringLiteral("车牌号")).setString(QStringLiteral("京B2"));
    row.fieldByName(QStringLiteral("记录日期")).setString(QStringLiteral("2024-03-15"));
    row.post();
    // A time written with the day is cut off.
    conn().execute("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (" + s("京C3") + "," +
                   d("2024-03-15 14:20:00") + ",1,5,100)");
    for (const char* plate : {"京A1", "京B2", "京C3"})
        EXPECT_EQ(rows("select 车牌号 from [租赁排名] where [记录日期]=" + d("2024-03-15") +
                       " and [车牌号]=" + s(QString::fromUtf8(plate)))
                      .size(),
                  1)
            << plate;
}

// The vehicle statuses of a booking are checked in the statements that set them.
TEST_P(RentalTablesTest, VehicleStatusesAreCheckedWhereTheyAreSet) {
    vehicle(QStringLiteral("京A1001"), QStringLiteral("预租"));
    vehicle(QStringLiteral("京A1002"), QStringLiteral("租出"));
    vehicle(QStringLiteral("京A1003"));
    rental::VehicleStatuses statuses(*session);
    statuses.rentOut({QStringLiteral("京A1001")});
    EXPECT_EQ(statusOf("京A1001"), "租出");
    try {
        statuses.reserve({QStringLiteral("京A1003"), QStringLiteral("京A1002")});
        FAIL() << "a rented vehicle was reserved";
    } catch (const rental::VehicleTaken& e) {
        EXPECT_EQ(e.plate(), "京A1002");
    }
    EXPECT_THROW(statuses.rentOut({QStringLiteral("京Z9999")}), rental::VehicleTaken);
    statuses.releaseReserved({QStringLiteral("京A1001"), QStringLiteral("京A1003")});
    EXPECT_EQ(statusOf("京A1001"), "租出");
    EXPECT_EQ(statusOf("京A1003"), "待租");
    EXPECT_TRUE(statuses.setMileage(QStringLiteral("京A1003"), QStringLiteral(" 12345 ")));
    EXPECT_TRUE(statuses.setMileage(QStringLiteral("京A1003"), QStringLiteral("")));
    EXPECT_FALSE(statuses.setMileage(QStringLiteral("京A1003"), QStringLiteral("12.5")));
    EXPECT_EQ(mileageOf("京A1003"), "12345");

    EXPECT_EQ(rental::platesOf(QStringLiteral("京A1/京B2/")), (QStringList{"京A1", "京B2"}));
    EXPECT_EQ(rental::platesOf(QStringLiteral("京A1")), QStringList{"京A1"});
    EXPECT_EQ(rental::platesOf(QStringLiteral("//京A1//")), QStringList{"京A1"});
}

KT_BOTH_ENGINES(RentalTablesTest);

}  // namespace
