/*
 * Tests the rental list (Tfrmleasecarfind) and the reservation and cancelled reservation lists.
 * Deleting a rental must take back the 租赁排名 counters its return added, remove its installments and
 * free its vehicles; refused or failing deletions leave everything in place. The details panels
 * must follow the current record, and receipts, printed lists, commands and toolbar buttons must
 * depend on the record's state, the list's mode and the permission. The fixture builds on
 * MoneyTest with three parties, plus helpers that write ranking rows, deposits and reservations
 * straight into the tables and read the counters back. Screens are either created and shown
 * directly or run modally through the command registry; the dialogs they open are driven by
 * scripts pushed onto fakes.modal beforehand, and confirmations by answers queued on
 * fakes.messages.
 */
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/commandmap.h"
#include "data/commandregistry.h"
#include "money/moneytest.h"
#include "money/paymentdlg.h"
#include "money/rentalpanels.h"
#include "money/rentreceipt.h"
#include "platform/db/dataset.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"
#include "rental/carreletdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/leasecardlg.h"
#include "reports/bleasecancelfinddlg.h"
#include "reports/bleasefinddlg.h"
#include "reports/leasecarfinddlg.h"
#include "reports/reportsscreens.h"

namespace {

// The contract most tests create and then select or delete.
const QString kContract = QStringLiteral("2008050100001");

class RentalQueriesTest : public MoneyTest {
  protected:
    // Two customers and one member exist in every test; H0001 is the party the details test reads
    // back as a member.
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
        customer("00002", "李四");
        customer("H0001", "王会员", true);
    }

    // Writes one 租赁排名 row directly. The rent is put in unquoted, so it must be a numeric literal.
    void ranking(const QString& plate, const QString& day, int count, double hours, const QString& rent) {
        conn().execute("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (" + s(plate) + "," +
                       d(day) + "," + QString::number(count) + "," + QString::number(hours) + "," + rent +
                       ")");
    }
    // The -1 defaults are what counters returns when no row exists for the plate and day.
    struct Counters {
        qint64 count = -1;
        double hours = -1;
        QString rent;
    };
    // Reads the row of one plate and day; if several match, the first one read is taken.
    Counters counters(const QString& plate, const QString& day) {
        db::Dataset q(&conn());
        q.open("select * from 租赁排名 where 车牌号=" + s(plate) + " and 记录日期=" + d(day));
        if (q.isEmpty()) return {};
        q.first();
        return {q.fieldByName("出租次数").asInteger(), q.fieldByName("时长").asFloat(),
                q.fieldByName("租金").asMoney().toString()};
    }
    // Every deposit is dated 2008-05-03 with nothing deducted; only the contract, the amount and
    // whether it was processed vary.
    void deposit(const QString& contract, const QString& amount, bool processed) {
        conn().execute("insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (" +
                       s(contract) + "," + d("2008-05-03") + "," + amount + ",0," +
                       (processed ? trueLiteral() : falseLiteral()) + "," + s("张会计") + ")");
    }
    // A reservation (车辆预租) or a cancelled one (预租撤消, dated by 撤消日期).
    void reservation(const QString& table, const QString& contract, const QString& party,
                     const QString& plates) {
        // Both tables take the same columns except the day: a cancelled reservation is dated by
        // 撤消日期, a live one by 登记日期, both 2008-05-20.
        const bool cancelled = table == "预租撤消";
        conn().execute(
            "insert into " + table +
            " (合同号,客户编号,客户类型,车牌号,租赁类型,租赁模式,租车时间,还车时间,司机,押金,经手人," +
            (cancelled ? "撤消日期" : "登记日期") + ",操作员) values (" + s(contract) + "," + s(party) + "," +
            s("普通") + "," + s(plates) + "," + s("单车租赁") + "," + s("日租") + "," +
            d("2008-06-01 09:00:00") + "," + d("2008-06-03 09:00:00") + "," + s("老周/") + ",800," +
            s("小王") + "," + d("2008-05-20") + "," + s("张会计") + ")");
    }
    template <class Screen>
    std::unique_ptr<Screen> shown() {
        auto screen = std::make_unique<Screen>(*session);
        screen->show();
        return screen;
    }
    // Makes the row of the contract current.
    static void select(ListScreen& list, const QString& contract) {
        // Searches the loaded rows by 合同号; moveTo makes the found row current, and that is the row
        // DeleteClick and the details act on.
        db::Dataset& q = list.query();
        for (int row = 0; row < q.recordCount(); ++row)
            if (q.text(row, q.fieldIndex("合同号")) == contract) return q.moveTo(row);
        // The failure is not fatal: the current row stays where it was, and the assertions that
        // follow report what went wrong.
        ADD_FAILURE() << "no row " << contract.toStdString();
    }
    // Joins all columns of each top-level item with '|'; empty cells leave consecutive bars, as in
    // "京X9999||||".
    static QStringList lines(const QTreeWidget* list) {
        QStringList out;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(r)->text(c);
            out << cells.join('|');
        }
        return out;
    }
    QString picture(const QString& name, Qt::GlobalColor color) {
        // Saves a small solid image and returns its path for 图片路径; the tests compare paths, not
        // pixels.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// A settled rental of two vehicles returned after 50 hours and 20 minutes: its deletion takes off exactly the
// count and the hours its return added, on the day of the return, also for a vehicle no longer on record,
// in one go with its installments; another rental's counts on the same day, its rent shares, its deposit and
// the vehicles' statuses stay.
TEST_P(RentalQueriesTest, DeletingARentalTakesBackWhatItsReturnAdded) {
    // A rental of two vehicles over 2008-05-01 09:00 to 2008-05-03 09:00, with 600 in rent, 200
    // received and installments, partly settled.
    vehicle("京A1001");
    vehicle("京A1002");
    Rental r;
    r.contract = kContract;
    r.plates = "京A1001/京A1002/";
    r.start = "2008-05-01 09:00:00";
    r.end = "2008-05-03 09:00:00";
    r.rentTotal = "600";
    r.received = "200";
    r.installments = true;
    r.state = "部分结算";
    rental(r);
    // One installment of this contract and one of another; only the first may go with the
    // deletion.
    installment(kContract, "2008-05-02", "200");
    installment("2008042000001", "2008-05-02", "80");
    ranking("京A1001", "2008-05-03", 1, 7.5, "100");  // another return that day
    // A row on another day of the same vehicle, which the deletion must leave alone.
    ranking("京A1001", "2008-05-01", 3, 30, "300");

    // The return, opened from the list, reloads it.
    fakes.clock->set(QDateTime(QDate(2008, 5, 3), QTime(11, 20)));
    auto list = shown<Tfrmleasecarfind>();
    // The script types the contract into the payment dialog and clicks SpeedButton1 and then
    // BitBtn1; afterwards the rental shows as 已结算.
    fakes.modal->push<Tfrmpayment>([](Tfrmpayment& f) {
        f.ComboBox1->setEditText(kContract);
        f.SpeedButton1Click();
        f.BitBtn1Click();
    });
    list->PaymentClick();
    // After the return the list has been reloaded, ordered by ID.
    EXPECT_EQ(list->query().sql(), QStringLiteral("select * from [车辆出租] order by [ID]"));
    EXPECT_EQ(list->currentText("状态"), QStringLiteral("已结算"));
    // Returned at 11:20 after 09:00 two days before, the rental adds 50 h 20 min, i.e. 50 + 1/3
    // hours, to the 7.5 hours already there, and one to the count, giving 2.
    const Counters returned = counters("京A1001", "2008-05-03");
    EXPECT_EQ(returned.count, 2);
    EXPECT_NEAR(returned.hours, 7.5 + 50 + 1.0 / 3, 1e-9);
    // A deposit taken after the return, which the deletion must keep.
    deposit(kContract, "300", false);
    // Removing 京A1002's vehicle record checks that its counters are corrected anyway.
    conn().execute("delete from 车辆档案 where 车牌号=" + s("京A1002"));
    // A status set since the return, which the deletion must not overwrite.
    conn().execute("update 车辆档案 set 状态=" + s("预租") + " where 车牌号=" + s("京A1001"));

    select(*list, kContract);
    fakes.messages->clear();
    fakes.messages->answer({true});
    list->DeleteClick();
    ASSERT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    // The count and hours fall back to 1 and 7.5: exactly what the return added is taken off
    // again.
    const Counters first = counters("京A1001", "2008-05-03");
    EXPECT_EQ(first.count, 1);
    EXPECT_NEAR(first.hours, 7.5, 1e-9);
    EXPECT_EQ(first.rent, QStringLiteral("400"));  // 100 and the half of the 600 received in all
    // The row the return created for 京A1002 keeps its 300 of rent, but its count and hours go to
    // zero.
    const Counters second = counters("京A1002", "2008-05-03");
    EXPECT_EQ(second.count, 0);
    EXPECT_NEAR(second.hours, 0, 1e-9);
    EXPECT_EQ(second.rent, QStringLiteral("300"));
    EXPECT_EQ(counters("京A1001", "2008-05-01").count, 3);
    EXPECT_TRUE(rows("select * from 车辆出租").isEmpty());
    // Only the other contract's installment is left.
    EXPECT_EQ(rows("select 关联合同 from 分期结算"), QStringList{"2008042000001"});
    EXPECT_EQ(rows("select 交纳金额 from 违章押金 where 合同编号=" + s(kContract)), QStringList{"300"});
    EXPECT_EQ(one("select 状态 from 车辆档案 where 车牌号=" + s("京A1001")), QStringLiteral("预租"));
    // After the deletion the list reloads ordered by 合同号.
    EXPECT_EQ(list->query().sql(), QStringLiteral("select * from [车辆出租] order by [合同号]"));
}

// Counters never fall below zero: a row the rankings already lowered keeps 0.
TEST_P(RentalQueriesTest, DeletionLeavesNoCounterBelowZero) {
    vehicle("京A1001", "10000", "200", "1.5", "待租");
    Rental r;
    r.contract = kContract;
    r.start = "2008-05-01 09:00:00";
    // Returned 50 hours after the start, the rental would take 1 and 50 off a row holding 0 and
    // 20; both end at 0 instead of -1 and -30.
    r.actualReturn = "2008-05-03 11:00:00";
    r.state = "已结算";
    rental(r);
    ranking("京A1001", "2008-05-03", 0, 20, "100");
    auto list = shown<Tfrmleasecarfind>();
    fakes.messages->answer({true});
    list->DeleteClick();
    const Counters c = counters("京A1001", "2008-05-03");
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.hours, 0.0);
    EXPECT_TRUE(rows("select * from 车辆出租").isEmpty());
}

// A rental paid in part whose vehicles are still out: deleting it frees those that no other open rental holds
// and touches no ranking row.
TEST_P(RentalQueriesTest, DeletingARentalStillOutFreesItsVehicles) {
    // The four vehicles cover each case of freeing a vehicle: held only by this rental, also held
    // by another open one, reserved meanwhile, and held by a settled rental that was returned.
    vehicle("京A1001");                                 // only this rental's
    vehicle("京A1002");                                 // also another open rental's
    vehicle("京A1003", "10000", "200", "1.5", "预租");  // reserved meanwhile
    vehicle("京A1004");                                 // another rental's, returned and settled
    Rental r;
    r.contract = kContract;
    r.plates = "京A1001/京A1002/京A1003/京A1004/";
    r.state = "部分结算";
    r.received = "100";
    r.installments = true;
    rental(r);
    installment(kContract, "2024-03-11", "100");
    Rental other;
    other.contract = "2008050100002";
    other.plates = "京A1002/";
    // Another open rental holding 京A1002 keeps that vehicle 租出.
    rental(other);
    Rental settled;
    settled.contract = "2008050100003";
    settled.plates = "京A1004/";
    settled.state = "已结算";
    // A settled rental returned before, so 京A1004 is free again after the deletion.
    settled.actualReturn = "2024-03-12 10:00:00";
    rental(settled);
    // Nothing of the deleted rental was returned, so this counter row keeps its count of 1.
    ranking("京A1001", "2024-03-15", 1, 10, "50");

    auto list = shown<Tfrmleasecarfind>();
    select(*list, kContract);
    fakes.messages->answer({true});
    list->DeleteClick();
    EXPECT_EQ(rows("select 车牌号,状态 from 车辆档案 order by 车牌号"),
              (QStringList{"京A1001|待租", "京A1002|租出", "京A1003|预租", "京A1004|待租"}));
    EXPECT_EQ(counters("京A1001", "2024-03-15").count, 1);
    // The deleted rental's installment goes with it.
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    EXPECT_EQ(rows("select 合同号 from 车辆出租 order by 合同号"),
              (QStringList{"2008050100002", "2008050100003"}));
}

// The refusals of "删除", each leaving everything as it was; a failing step undoes the steps before it.
TEST_P(RentalQueriesTest, DeletionRefusesAndFailsWhole) {
    auto list = shown<Tfrmleasecarfind>();
    // An empty list is refused with an error before any confirmation.
    list->DeleteClick();
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据为空，没有可以删除的数据！"));

    vehicle("京A1001");
    struct Case {
        const char* state;
        const char* warning;  // nullptr: asked, and answered no
    };
    // Unsettled and on-account rentals are refused with a warning; a settled one is asked about
    // and declined.
    const Case cases[] = {{"未结算", "该业务尚未结算,无法删除！"},
                          {"挂帐", "该业务处于挂帐状态,无法删除！"},
                          {"已结算", nullptr}};
    Rental r;
    r.contract = kContract;
    r.actualReturn = "2008-05-03 11:00:00";
    rental(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        conn().execute("update 车辆出租 set 状态=" + s(c.state));
        // ShowAllClick reloads the list so that it sees the state just written.
        list->ShowAllClick();
        fakes.messages->clear();
        if (!c.warning) fakes.messages->answer({false});
        list->DeleteClick();
        ASSERT_EQ(fakes.messages->messages().size(), 1u);
        EXPECT_EQ(fakes.messages->last().text, c.warning ? c.warning : "您确信要删除此条纪录吗？");
        if (c.warning) {
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
        }
        EXPECT_EQ(rows("select 合同号 from 车辆出租"), QStringList{kContract});
    }

    // Another workstation deleted it after the list was read.
    conn().execute("delete from 车辆出租");
    fakes.messages->clear();
    fakes.messages->answer({true});
    list->DeleteClick();
    // The row is still on screen but gone from the table; the message names the contract.
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("合同号为[2008050100001]的租车记录已不存在！"));

    // A statement failing halfway: the rental and its installments stay.
    rental(r);
    conn().execute("update 车辆出租 set 状态=" + s("已结算"));
    installment(kContract, "2008-05-02", "200");
    // Dropping 租赁排名 makes the counter step fail, so the deletion must report an error and undo the
    // steps it had already done.
    conn().execute("drop table 租赁排名");
    list->ShowAllClick();
    fakes.messages->clear();
    fakes.messages->answer({true});
    list->DeleteClick();
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_EQ(rows("select 合同号 from 车辆出租"), QStringList{kContract});
    EXPECT_EQ(rows("select 关联合同 from 分期结算"), QStringList{kContract});
}

// The details follow the current record: its party (member or customer, empty when gone), its vehicles with
// the first one's photo (hidden when it does not load; a click on a line shows that vehicle's), its drivers.
TEST_P(RentalQueriesTest, DetailsFollowTheCurrentRecord) {
    vehicle("京A1001");
    vehicle("京A1002");
    // Each vehicle gets its own picture so the tests can tell which path the photo shows.
    conn().execute("update 车辆档案 set 图片路径=" + s(picture("a.png", Qt::red)) +
                   " where 车牌号=" + s("京A1001"));
    conn().execute("update 车辆档案 set 图片路径=" + s(picture("b.png", Qt::blue)) +
                   " where 车牌号=" + s("京A1002"));
    conn().execute("update 会员档案 set 电子信箱=" + s("wang@example.com"));
    Rental older;
    older.contract = "2008050100001";
    // 京X9999 has no vehicle record, so its line keeps empty cells.
    older.plates = "京A1001/京A1002/京X9999/";
    older.customerType = "会员";
    older.customerNumber = "H0001";
    rental(older);
    // Drivers are stored slash-separated with a trailing slash; the list shows one line per name.
    conn().execute("update 车辆出租 set 司机=" + s("老周/小李/"));
    Rental newer;
    newer.contract = "2008050200001";
    newer.plates = "京A1002/";
    // A customer number with no record leaves the name empty while the type still shows.
    newer.customerNumber = "09999";  // no such customer
    rental(newer);
    // 京A1002 now points to a file that does not exist, so its photo cannot load.
    conn().execute("update 车辆档案 set 图片路径=" + s(dir.filePath("missing.png")) +
                   " where 车牌号=" + s("京A1002"));

    auto list = shown<Tfrmleasecarfind>();
    EXPECT_EQ(list->currentText("合同号"), QStringLiteral("2008050200001"));  // newest first
    EXPECT_EQ(list->customerBox->typeEdit->text(), QStringLiteral("普通"));
    EXPECT_TRUE(list->customerBox->nameEdit->text().isEmpty());
    EXPECT_EQ(lines(list->vehicleList), QStringList{"京A1002|轿车|捷达|白色|租出"});
    // The newer rental's first vehicle is 京A1002, whose picture is missing, so the photo is
    // hidden.
    EXPECT_TRUE(list->photo->isHidden());
    EXPECT_TRUE(lines(list->driverList).isEmpty());

    // The older rental belongs to the member H0001, whose details fill the whole box.
    list->query().moveTo(1);
    const money::CustomerInfoBox& c = *list->customerBox;
    EXPECT_EQ((QStringList{c.nameEdit->text(), c.sexEdit->text(), c.phoneEdit->text(), c.typeEdit->text(),
                           c.mailEdit->text(), c.idKindEdit->text(), c.idNumberEdit->text()}),
              (QStringList{"王会员", "男", "13900000000", "会员", "wang@example.com", "身份证",
                           "110101199001010011"}));
    EXPECT_EQ(lines(list->vehicleList),
              (QStringList{"京A1001|轿车|捷达|白色|租出", "京A1002|轿车|捷达|白色|租出", "京X9999||||"}));
    EXPECT_EQ(list->photoPath(), dir.filePath("a.png"));
    EXPECT_FALSE(list->photo->isHidden());
    EXPECT_EQ(lines(list->driverList), (QStringList{"老周", "小李"}));

    // A click on 京A1002's line tries its missing picture and hides the photo; a click on 京A1001's
    // shows that one again.
    list->VehicleListClick(list->vehicleList->topLevelItem(1));
    EXPECT_TRUE(list->photo->isHidden());
    list->VehicleListClick(list->vehicleList->topLevelItem(0));
    EXPECT_EQ(list->photoPath(), dir.filePath("a.png"));

    // A filter that leaves nothing empties the details.
    list->query().close();
    // Reopening with a filter that matches nothing has to empty the vehicles, the photo and the
    // party.
    list->reopen("select * from [车辆出租] where [合同号]=" + s("none"));
    EXPECT_TRUE(list->vehicleList->topLevelItemCount() == 0 && list->photo->isHidden());
    EXPECT_TRUE(list->customerBox->typeEdit->text().isEmpty());
}

// "打印收据": the voucher of a rental on account (owing the rent total less the deposit), the rent receipt
// with the deposit still held on its second half, or alone; refused for an empty list and an unsettled
// rental.
TEST_P(RentalQueriesTest, ReceiptFollowsTheState) {
    vehicle("京A1001");
    Rental r;
    r.contract = kContract;
    r.rentTotal = "1500";
    r.deposit = "1000";
    r.actualReturn = "2008-05-03 11:00:00";
    rental(r);
    auto list = shown<Tfrmleasecarfind>();
    // Sets the state, reloads the list, clears the fakes and triggers the receipt action, so each
    // check sees only this print.
    auto printed = [&](const char* state) {
        conn().execute("update 车辆出租 set 状态=" + s(state));
        list->ShowAllClick();
        fakes.report->clear();
        fakes.messages->clear();
        list->printReceiptAction->trigger();
    };

    // On account the voucher form is printed instead of the receipt.
    printed("挂帐");
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("挂帐凭证"));
    EXPECT_EQ(fakes.report->last().fields.value("合同号"), kContract);
    EXPECT_EQ(fakes.report->last().fields.value("姓名"), QStringLiteral("张三"));
    // The unpaid rent: the deposit went back with the vehicles.
    EXPECT_EQ(fakes.report->last().fields.value("拖欠租金"), QStringLiteral("1500.0"));

    // The received amount appears on the receipt as ￥1450.50元.
    conn().execute("update 车辆出租 set 实收金额=1450.5");

    // With only a processed deposit, the receipt prints alone and the deposit group is hidden.
    deposit(kContract, "300", true);
    printed("已结算");
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    const FakeReportOutput::Job& alone = fakes.report->last();
    EXPECT_EQ(alone.name, money::RentReceipt::kFormName);
    EXPECT_EQ(alone.fields.value("编号"), kContract);
    EXPECT_EQ(alone.fields.value("交来"), QStringLiteral("京A1001/租金"));
    EXPECT_EQ(alone.fields.value("金额"), QStringLiteral("￥1450.50元"));
    EXPECT_EQ(alone.fields.value("收款人"), QStringLiteral("张会计"));
    EXPECT_EQ(alone.hiddenGroups, QStringList{money::RentReceipt::kDepositGroup});

    // An unprocessed deposit of 200 fills the second half, and no group is hidden.
    deposit(kContract, "200", false);
    printed("部分结算");
    const FakeReportOutput::Job& both = fakes.report->last();
    EXPECT_TRUE(both.hiddenGroups.isEmpty());
    EXPECT_EQ(both.fields.value("交来2"), QStringLiteral("京A1001/违章押金"));
    EXPECT_EQ(both.fields.value("小写2"), QStringLiteral("200.00"));

    // An unsettled rental is refused with a message, and nothing is printed.
    printed("未结算");
    EXPECT_TRUE(fakes.report->empty());
    EXPECT_EQ(fakes.messages->texts(), QStringList{"当前记录尚未结算,无法打印收据!"});
    conn().execute("delete from 车辆出租");
    // With the list empty the message changes to say there is nothing to print.
    printed("未结算");
    EXPECT_EQ(fakes.messages->texts(), QStringList{"没有可以打印的项目!"});
    EXPECT_TRUE(fakes.report->empty());
}

// The printed lists give every record with its own party.
TEST_P(RentalQueriesTest, ReportsPrintEachRecordWithItsOwnParty) {
    vehicle("京A1001");
    Rental a;
    a.contract = "2008050100001";
    rental(a);
    Rental b;
    b.contract = "2008050100002";
    b.customerNumber = "00002";
    rental(b);
    // The guarantor and the note must appear only on the second rental's printed row.
    conn().execute("update 车辆出租 set 担保人=" + s("赵保") + ",备注=" + s("夜间还车") +
                   " where 合同号=" + s(b.contract));
    auto list = shown<Tfrmleasecarfind>();
    list->printReportAction->trigger();
    ASSERT_FALSE(fakes.report->empty());
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, QStringLiteral("车辆出租明细"));
    EXPECT_EQ(job.printDate, QStringLiteral("打印日期：2024-03-15"));
    // Two rows, the newer contract first, each with its own party: 李四 must not show up on 张三's
    // row.
    ASSERT_EQ(job.rows.size(), 2u);
    EXPECT_TRUE(job.rows[0].contains("2008050100002") && job.rows[0].contains("李四") &&
                job.rows[0].contains("赵保") && job.rows[0].contains("夜间还车") &&
                job.rows[0].contains("2024-03-10 09:00") && job.rows[0].contains("1000.00"));
    EXPECT_TRUE(job.rows[1].contains("2008050100001") && job.rows[1].contains("张三"));
    EXPECT_FALSE(job.rows[1].contains("李四"));

    // Two reservations and one cancelled reservation, printed by their own list screens in that
    // order.
    reservation("车辆预租", "2008052000001", "00001", "京A1001/");
    reservation("车辆预租", "2008052000002", "00002", "京A1001/");
    reservation("预租撤消", "2008051900001", "00002", "京A1001/");
    fakes.report->clear();
    shown<Tfrmbleasefind>()->PrintClick();
    shown<Tfrmbleasecancelfind>()->PrintClick();
    ASSERT_EQ(fakes.report->jobs().size(), 2u);
    const auto& reservations = fakes.report->jobs()[0];
    EXPECT_EQ(reservations.name, QStringLiteral("车辆预租报表"));
    ASSERT_EQ(reservations.rows.size(), 2u);
    // The later reservation, 李四's, is printed first.
    EXPECT_TRUE(reservations.rows[0].contains("李四") && reservations.rows[1].contains("张三"));
    const auto& cancelled = fakes.report->jobs()[1];
    EXPECT_EQ(cancelled.name, QStringLiteral("预租撤消明细"));
    ASSERT_EQ(cancelled.rows.size(), 1u);
    // The cancelled row carries its 撤消日期.
    EXPECT_TRUE(cancelled.rows[0].contains("2008-05-20") && cancelled.rows[0].contains("李四"));
}

// The main window's commands: captions, the hidden operations of the query variants, and the permission.
TEST_P(RentalQueriesTest, CommandsOpenTheScreensInTheirModes) {
    CommandRegistry registry(*session, nullptr);
    for (CommandEntry& e : mainWindowCommands()) registry.add(e);
    registerReportsScreens(registry);
    // The permission is off for every command, which the gated check in the script relies on.
    session->AllowModifyDelete = false;
    struct Case {
        const char* command;
        const char* caption;
        QStringList visible;
        QStringList hidden;
    };
    // Per command, the caption and the toolbar buttons that must be shown or hidden.
    const Case cases[] = {
        {"出租管理",
         "车辆出租管理",
         {"出租", "续租", "还车结算", "修改", "删除", "查找", "显示全部", "EXCEL", "打印", "退出"},
         {"添加"}},
        {"租出明细查询",
         "租出车辆查询",
         {"查找", "显示全部", "EXCEL", "打印", "退出"},
         {"出租", "续租", "还车结算", "修改", "删除"}},
        {"预租管理",
         "车辆预租管理",
         {"预租", "预租撤消", "查找", "显示全部", "EXCEL", "打印", "退出"},
         {"添加", "修改", "删除"}},
        {"预租明细查询",
         "预租车辆查询",
         {"查找", "显示全部", "EXCEL", "打印", "退出"},
         {"预租", "预租撤消", "删除"}},
        {"预租撤消查询",
         "预租撤消查询",
         {"删除", "查找", "显示全部", "EXCEL", "打印", "退出"},
         {"添加", "修改"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // dynamic_cast to a reference throws std::bad_cast if the dialog shown is not a list
        // screen, so a wrong screen fails the test.
        fakes.modal->push([&](QDialog& d) {
            auto& list = dynamic_cast<ListScreen&>(d);
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption));
            for (const QString& b : c.visible)
                EXPECT_FALSE(list.toolbarButton(b)->isHidden()) << b.toStdString();
            for (const QString& b : c.hidden) {
                QPushButton* button = list.toolbarButton(b);
                // A hidden operation may also be missing from the toolbar altogether.
                EXPECT_TRUE(button == nullptr || button->isHidden()) << b.toStdString();
            }
            // Without the permission, modification and deletion are off from the start.
            for (const char* gated : {"删除", "修改"}) {
                QPushButton* b = list.toolbarButton(QString::fromUtf8(gated));
                EXPECT_TRUE(b->isHidden() || !b->isEnabled()) << gated;
            }
        });
        EXPECT_TRUE(registry.run(QString::fromUtf8(c.command)));
    }

    // The fleet calendar's choice of a contract restricts the list to it.
    vehicle("京A1001");
    for (const char* contract : {"2008050100001", "2008050100002"}) {
        Rental r;
        r.contract = contract;
        rental(r);
    }
    // A choice naming one contract is passed with the command; the list shown must hold only that
    // rental.
    ScreenChoice choice;
    choice.contract = "2008050100001";
    int shownRows = -1;
    // The script records the row count while the screen is up, since the modal run has ended
    // before the check.
    fakes.modal->push<Tfrmleasecarfind>([&](Tfrmleasecarfind& f) { shownRows = f.query().recordCount(); });
    registry.run("出租管理", choice);
    EXPECT_EQ(shownRows, 1);
}

// A cancelled reservation is deleted only with the permission: the click on the disabled button does nothing.
TEST_P(RentalQueriesTest, CancelledReservationsAreDeletedWithThePermission) {
    reservation("预租撤消", "2008051900001", "00001", "京A1001/");
    reservation("预租撤消", "2008051900002", "00002", "京A1001/");
    session->AllowModifyDelete = false;
    auto list = shown<Tfrmbleasecancelfind>();
    // QTest::mouseClick on the disabled button emits no click, so no confirmation appears and both
    // rows stay.
    QTest::mouseClick(list->deleteButton, Qt::LeftButton);
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_EQ(rows("select 合同号 from 预租撤消").size(), 2);

    session->AllowModifyDelete = true;
    // A new screen is created because the permission is read when the screen is made.
    list = shown<Tfrmbleasecancelfind>();
    // The newest cancellation is current at first and is the one deleted.
    EXPECT_EQ(list->currentText("合同号"), QStringLiteral("2008051900002"));
    fakes.messages->answer({true});
    QTest::mouseClick(list->deleteButton, Qt::LeftButton);
    EXPECT_EQ(fakes.messages->texts(), QStringList{"确信要删除次条数据？"});
    EXPECT_EQ(rows("select 合同号 from 预租撤消"), QStringList{"2008051900001"});
    // After the deletion the list reloads ordered by 合同号.
    EXPECT_EQ(list->query().sql(), QStringLiteral("select * from [预租撤消] order by [合同号]"));

    conn().execute("delete from 预租撤消");
    list->ShowAllClick();
    fakes.messages->clear();
    list->DeleteClick();
    // Here an empty list is refused with a warning, while the rental list refuses with an error.
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据为空，没有可以删除的数据！"));
}

// The operations open their screens told to reload this list; those that need a record refuse an empty list.
TEST_P(RentalQueriesTest, OperationsOpenTheirScreens) {
    auto rentals = shown<Tfrmleasecarfind>();
    // Three empty scripts answer the dialogs that open even on an empty list: renting, reletting
    // and payment.
    for (int i = 0; i < 3; ++i) fakes.modal->push([](QDialog&) {});
    rentals->LeaseClick();
    rentals->ReletClick();
    rentals->PaymentClick();
    // Modify, export and cancellation need a record, so on the empty lists each is refused with
    // its own message instead of opening a dialog.
    rentals->ModifyClick();
    rentals->ExcelClick();
    auto reservations = shown<Tfrmbleasefind>();
    reservations->CancelClick();
    EXPECT_EQ(fakes.modal->shown(), (QStringList{"Tfrmleasecar", "Tfrmcarrelet", "Tfrmpayment"}));
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"数据为空，没有可以修改的数据！", "数据为空，没有可以导出的数据！",
                           "数据为空，没有可以执行操作的数据！"}));

    vehicle("京A1001");
    Rental r;
    r.contract = kContract;
    rental(r);
    reservation("车辆预租", "2008052000001", "00001", "京A1001/");
    rentals->ShowAllClick();
    reservations->ShowAllClick();
    QString contract;
    // The edit dialog has to be loaded with the current rental's contract.
    fakes.modal->push<Tfrmedit_lc>([&](Tfrmedit_lc& f) { contract = f.loadedNumber(); });
    rentals->ModifyClick();
    EXPECT_EQ(contract, kContract);
    // Two more empty scripts answer the reservation and cancellation dialogs, which now open
    // because the list has a record.
    fakes.modal->push([](QDialog&) {});
    fakes.modal->push([](QDialog&) {});
    reservations->ReserveClick();
    reservations->CancelClick();
    EXPECT_EQ(fakes.modal->shown().mid(3), (QStringList{"Tfrmedit_lc", "Tfrmblease", "Tfrmbleasecancel"}));
}

// Instantiates the parameterised tests of RentalQueriesTest; without it TEST_P tests never run.
KT_BOTH_ENGINES(RentalQueriesTest);

}  // namespace
