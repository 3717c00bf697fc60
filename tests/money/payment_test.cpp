#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include "money/paymentdlg.h"
#include "money/rentalpanels.h"
#include "moneytest.h"
#include "platform/ui/counterlook.h"
#include "platform/ui/datebox.h"
#include "platform/ui/sheetwidgets.h"
#include "rental/handover.h"
#include "rental/handoverdlg.h"
#include "rental/tenderbox.h"
#include "rental/vehicledrawing.h"
#include "support/keyboard.h"

namespace {

const QString kDone = QStringLiteral("操作完成！");

class PaymentTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
    }
    // The screen shown (offscreen) with a contract loaded.
    std::unique_ptr<Tfrmpayment> open(const QString& contract = QStringLiteral("2024031000001")) {
        auto f = std::make_unique<Tfrmpayment>(*session);
        f->show();
        f->ComboBox1->setEditText(contract);
        f->SpeedButton1Click();
        return f;
    }
    // Types an odometer reading into the box over a vehicle's row, key by key.
    static void read(Tfrmpayment& f, int row, const QString& reading) {
        QTreeWidgetItem* item = f.ListView1->topLevelItem(row);
        ASSERT_TRUE(item);
        QTest::mouseClick(f.ListView1->viewport(), Qt::LeftButton, {},
                          f.ListView1->visualItemRect(item).center());
        ASSERT_TRUE(f.Edit1->isVisible());
        QTest::keyClicks(f.Edit1, reading);
    }
    // A click where the operator sees a row's 当前里程 cell: whatever widget is on top there gets it.
    static void clickCell(Tfrmpayment& f, int row) {
        const QRect cell = cellRect(f, row);
        const QPoint inWindow = f.ListView1->viewport()->mapTo(&f, cell.center());
        QWidget* target = f.childAt(inWindow);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&f, inWindow));
    }
    // The 当前里程 cell of a row, in the viewport's coordinates.
    static QRect cellRect(Tfrmpayment& f, int row) {
        const QRect r = f.ListView1->visualItemRect(f.ListView1->topLevelItem(row));
        return QRect(f.ListView1->header()->sectionViewportPosition(Tfrmpayment::kCurrent), r.top(),
                     f.ListView1->columnWidth(Tfrmpayment::kCurrent), r.height());
    }
    // The odometer box's rectangle in the viewport's coordinates.
    static QRect editorRect(Tfrmpayment& f) {
        return QRect(f.ListView1->viewport()->mapFrom(f.Edit1->parentWidget(), f.Edit1->geometry().topLeft()),
                     f.Edit1->size());
    }
    static QString cell(Tfrmpayment& f, int row, int column) {
        return f.ListView1->topLevelItem(row)->text(column);
    }
    QString stateOf(const QString& contract = QStringLiteral("2024031000001")) {
        return one("select 状态 from 车辆出租 where 合同号=" + s(contract));
    }
};

// The whole settlement of a rental not paid in stages: what the screen proposes, what it stores and what the
// receipt prints.
TEST_P(PaymentTest, SettlesWithAWriteOffFreesTheVehiclesAndPrintsWhatWasStored) {
    vehicle("京A1001");
    rental({});
    Rental other;
    other.contract = "2024031000002";
    other.plates = "京A1002/";
    vehicle("京A1002");
    rental(other);
    auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("还车结算"));
    EXPECT_EQ(f->ComboBox1->count(), 2);
    EXPECT_EQ(f->loadedContract(), QStringLiteral("2024031000001"));
    EXPECT_EQ(f->customerBox->nameEdit->text(), QStringLiteral("张三"));
    EXPECT_EQ(f->customerBox->typeEdit->text(), QStringLiteral("普通"));
    EXPECT_EQ(f->leaseBox->startEdit->text(), QStringLiteral("2024-03-10 09:00"));
    EXPECT_EQ(f->leaseBox->endEdit->text(), QStringLiteral("2024-03-14 09:00"));
    EXPECT_EQ(f->leaseBox->depositEdit->text(), QStringLiteral("1000"));
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kInitial), QStringLiteral("10000"));
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kDailyLimit), QStringLiteral("200"));
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("500"));
    EXPECT_EQ(f->receivedEdit->text(), QStringLiteral("500"));
    EXPECT_EQ(f->writeOffEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->BitBtn1->isEnabled());
    EXPECT_FALSE(f->BitBtn3->isEnabled());

    f->receivedEdit->setText("450");
    EXPECT_EQ(f->writeOffEdit->text(), QStringLiteral("50"));
    f->remarkEdit->setPlainText("车身有划痕");
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    // Unticked 实际还车时间: the vehicles came back now.
    EXPECT_EQ(
        rows("select 租金总计,抹零金额,实收金额,状态,超里程罚金,实际还车时间,备注,分期结算 from 车辆出租 "
             "where 合同号=" +
             s("2024031000001")),
        QStringList{"500|50|450|已结算|0|2024-03-15 10:30:00|车身有划痕|False"});
    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|待租|10000", "京A1002|租出|10000"}));
    // 2024-03-10 09:00 to 2024-03-15 10:30 is 121.5 hours.
    EXPECT_EQ(rows("select 车牌号,记录日期,出租次数,时长,租金 from 租赁排名"),
              QStringList{"京A1001|2024-03-15|1|121.5|450"});
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    EXPECT_TRUE(rows("select * from 违章押金").isEmpty());
    EXPECT_EQ(stateOf("2024031000002"), QStringLiteral("未结算"));
    EXPECT_FALSE(f->BitBtn1->isEnabled());
    EXPECT_FALSE(f->BitBtn2->isEnabled());
    EXPECT_TRUE(f->BitBtn3->isEnabled());
    EXPECT_EQ(f->ComboBox1->count(), 1);
    EXPECT_EQ(f->printMode(), Tfrmpayment::PrintMode::Receipt);

    // Editing the box after the save changes nothing printed.
    f->receivedEdit->setText("999");
    f->BitBtn3Click();
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, QStringLiteral("租金收据"));
    EXPECT_EQ(job.fields.value("编号"), QStringLiteral("2024031000001"));
    EXPECT_EQ(job.fields.value("交来"), QStringLiteral("京A1001/租金"));
    EXPECT_EQ(job.fields.value("金额"), QStringLiteral("￥450元"));
    EXPECT_EQ(job.fields.value("大写"), QStringLiteral("肆佰伍拾圆整"));
    EXPECT_EQ(job.fields.value("小写"), QStringLiteral("450"));
    EXPECT_EQ(job.fields.value("收款人"), QStringLiteral("张会计"));
    EXPECT_EQ(job.fields.value("年") + job.fields.value("月") + job.fields.value("日"),
              QStringLiteral("20240315"));
    EXPECT_EQ(job.hiddenGroups, QStringList{"违章押金"});
}

// A return by keyboard alone: Enter in the contract box loads it and goes to the odometer of the first
// vehicle, a digit opens the box over it, Enter ends the reading; Tab walks the form in its order past every
// value that is only shown and through the remark; Enter on 还车结算 settles.
TEST_P(PaymentTest, AReturnIsDoneWithTheKeyboardAloneInTheOrderOfTheForm) {
    vehicle("京A1001");
    rental({});
    Tfrmpayment f(*session);
    ASSERT_TRUE(keyboard::activate(&f));
    ASSERT_EQ(keyboard::focusedInput(), f.ComboBox1);
    keyboard::type(QStringLiteral("2024031000001"));
    keyboard::press(Qt::Key_Return);
    ASSERT_EQ(f.loadedContract(), QStringLiteral("2024031000001"));
    EXPECT_EQ(keyboard::focusedInput(), f.ListView1);

    const QHash<QWidget*, QString> names = {
        {f.ComboBox1, "合同号"},          {f.SpeedButton1, "..."},      {f.CheckBox1, "实际还车时间"},
        {f.ListView1, "车辆信息"},        {f.handoverButton, "交验单"}, {f.receivedEdit, "实收金额"},
        {f.remarkEdit, "备注"},           {f.BitBtn1, "还车结算"},      {f.tenderBox->method, "付款方式"},
        {f.tenderBox->split, "分开付款"}, {f.BitBtn2, "还车挂帐"},      {f.BitBtn4, "退出"}};
    EXPECT_EQ(keyboard::tabWalk(names, 13),
              QStringList({"车辆信息", "交验单", "实收金额", "付款方式", "分开付款", "备注", "还车结算",
                           "还车挂帐", "退出", "合同号", "...", "实际还车时间", "车辆信息"}));
    EXPECT_TRUE(ui::showsValue(f.dueEdit));
    EXPECT_TRUE(ui::showsValue(f.customerBox->nameEdit));
    EXPECT_FALSE(ui::showsValue(f.receivedEdit));

    // F2 opens the odometer box. A reading below the rent-out one is asked about; declined, its box stays
    // open for the correction.
    ASSERT_TRUE(keyboard::tabTo(f.ListView1));
    keyboard::press(Qt::Key_F2);
    EXPECT_EQ(keyboard::focusedInput(), f.Edit1);
    keyboard::type(QStringLiteral("9000"));
    fakes.messages->answer({false});
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(keyboard::focusedInput(), f.Edit1);
    fakes.messages->clear();
    keyboard::type(QStringLiteral("10300"));
    keyboard::press(Qt::Key_Return);
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(cell(f, 0, Tfrmpayment::kCurrent), QStringLiteral("10300"));
    EXPECT_EQ(keyboard::focusedInput(), f.handoverButton);

    keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(keyboard::focusedInput(), f.receivedEdit);
    keyboard::type(QStringLiteral("450"));
    EXPECT_EQ(f.writeOffEdit->text(), QStringLiteral("50"));
    ASSERT_TRUE(keyboard::tabTo(f.remarkEdit));
    keyboard::type(QStringLiteral("scratch"));
    keyboard::press(Qt::Key_Tab);
    ASSERT_EQ(keyboard::focusedInput(), f.BitBtn1);
    keyboard::press(Qt::Key_Return);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 抹零金额,实收金额,状态,备注 from 车辆出租"), QStringList{"50|450|已结算|scratch"});
    EXPECT_EQ(rows("select 车牌号,状态,里程 from 车辆档案"), QStringList{"京A1001|待租|10300"});
}

// Installments already paid are never charged twice: the due amount is the rent total plus the fines less
// what was received, on load and after a reading; the last payment becomes one more installment.
TEST_P(PaymentTest, ChargesWhatInstallmentsHaveNotPaidAndRecordsTheLastPayment) {
    vehicle("京A1001");
    Rental r;
    r.received = "200";
    r.installments = true;
    r.state = "部分结算";
    rental(r);
    installment(r.contract, "2024-03-12", "200");
    auto f = open();
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(f->receivedEdit->text(), QStringLiteral("300"));
    // Four days agreed and overrun: 800 km allowed; 1000 driven gives 200 km over at 1.5.
    read(*f, 0, "11000");
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kCurrent), QStringLiteral("11000"));
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kFine), QStringLiteral("300"));
    EXPECT_EQ(f->fineTotalEdit->text(), QStringLiteral("300"));
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("600"));
    EXPECT_EQ(f->receivedEdit->text(), QStringLiteral("600"));
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 租金总计,超里程罚金,抹零金额,实收金额,状态 from 车辆出租"),
              QStringList{"800|300|0|800|已结算"});
    EXPECT_EQ(rows("select 结算日期,结算金额 from 分期结算 order by 结算日期"),
              QStringList({"2024-03-12|200", "2024-03-15|600"}));
    EXPECT_EQ(rows("select 状态,里程 from 车辆档案"), QStringList{"待租|11000"});
    EXPECT_EQ(rows("select 租金 from 租赁排名"), QStringList{"800"});
    f->BitBtn3Click();
    EXPECT_EQ(fakes.report->last().fields.value("金额"), QStringLiteral("￥600元"));
}

// The over-mileage fine of each vehicle, whole yuan rounded half away from zero, and the due amount that
// follows the fines of all rows.
TEST_P(PaymentTest, OdometerReadingsGiveTheFinesOfTheRows) {
    fakes.clock->set(QDateTime(QDate(2008, 5, 15), QTime(12, 0)));
    vehicle("京A1001", "10000", "200", "1.5");
    vehicle("京A1002", "10000", "200", "0.5");
    vehicle("京A1003", "", "200", "1.5");    // no mileage at the rent-out
    vehicle("京A1004", "10000", "200", "");  // no fine per kilometre
    Rental r;
    r.plates = "京A1001/京A1002/京A1003/京A1004/";
    r.start = "2008-05-12 09:00:00";
    r.end = "2008-05-14 09:00:00";  // overrun: the allowance counts the two agreed days
    rental(r);
    auto f = open();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 4);
    const struct {
        int row;
        const char* reading;
        const char* current;
        const char* fine;
    } cases[] = {
        {0, "10550", "10550", "225"},                         // 150 km over the 400 allowed
        {0, "10300", "10300", "0"},   {0, "9000", "0", "0"},  // not above the mileage at the rent-out
        {0, "10401", "10401", "2"},                           // 1.5 rounds up
        {0, "10403", "10403", "5"},                           // 4.5 rounds up
        {1, "10405", "10405", "3"},                           // 2.5 rounds up
        {2, "20000", "20000", "0"},   {3, "20000", "20000", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        read(*f, c.row, c.reading);
        EXPECT_EQ(cell(*f, c.row, Tfrmpayment::kCurrent), QString::fromUtf8(c.current));
        EXPECT_EQ(cell(*f, c.row, Tfrmpayment::kFine), QString::fromUtf8(c.fine));
    }
    EXPECT_EQ(f->fineTotalEdit->text(), QStringLiteral("8"));
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("508"));

    // Returned early, on the first day: the allowance is one day. Leaving 京A1004's 10000 km in the half
    // day it was out asks first.
    fakes.clock->set(QDateTime(QDate(2008, 5, 12), QTime(20, 0)));
    fakes.messages->answer({true});
    read(*f, 0, "10250");
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"车牌号为[京A1004]的车辆当前里程20000，行驶了10000公里，超过了这段时间内可能行驶的"
                          "1500公里，请您核对！确定该读数无误吗？"});
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kFine), QStringLiteral("75"));
    // A press beside the rows closes the box.
    QTest::mouseClick(f->ListView1->viewport(), Qt::LeftButton, {},
                      QPoint(5, f->ListView1->viewport()->height() - 2));
    EXPECT_FALSE(f->Edit1->isVisible());
}

// The odometer box covers exactly the 当前里程 cell of the row pressed, so a press on the next row's cell
// reaches that row: 10700 typed into the first row and 5300 into the second stay two readings.
TEST_P(PaymentTest, TheOdometerBoxSitsOnItsCellAndTypingFollowsTheClickedRow) {
    vehicle("京A1001", "10000");
    vehicle("京A1002", "5000");
    Rental r;
    r.plates = "京A1001/京A1002/";
    rental(r);
    auto f = open();
    f->resize(760, 640);
    QApplication::processEvents();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        clickCell(*f, row);
        ASSERT_TRUE(f->Edit1->isVisible());
        EXPECT_EQ(editorRect(*f), cellRect(*f, row));
    }
    clickCell(*f, 0);
    QTest::keyClicks(f->Edit1, "10700");
    clickCell(*f, 1);
    QTest::keyClicks(f->Edit1, "5300");
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kCurrent), QStringLiteral("10700"));
    EXPECT_EQ(cell(*f, 1, Tfrmpayment::kCurrent), QStringLiteral("5300"));
    // Five days out, 1000 km allowed each: no fine.
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("500"));
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 车牌号,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|10700", "京A1002|5300"}));
    EXPECT_EQ(rows("select 租金总计,超里程罚金 from 车辆出租"), QStringList{"500|0"});
}

// A reading below the mileage at the rent-out, or more kilometres than the days out allow (1500 a day,
// SYS/DAYKM), is asked about when its row is left and again before an action; it gives no fine and nothing
// is stored until the operator confirmed it.
TEST_P(PaymentTest, AsksAboutImplausibleReadingsBeforeAnyFineOrStore) {
    vehicle("京A1001", "10000");
    vehicle("京A1002", "5000");
    Rental r;
    r.plates = "京A1001/京A1002/";
    rental(r);
    const QString tooFar = QStringLiteral(
        "车牌号为[京A1001]的车辆当前里程107005300，行驶了106995300公里，超过了这段时间内可能行驶的7594公里，"
        "请您核对！确定该读数无误吗？");
    auto f = open();
    read(*f, 0, "107005300");
    // No fine from an unconfirmed reading.
    EXPECT_EQ(cell(*f, 0, Tfrmpayment::kFine), QStringLiteral("0"));
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("500"));
    // Leaving the row: "no" keeps the box on it for a correction.
    fakes.messages->answer({false});
    read(*f, 1, "");
    EXPECT_EQ(fakes.messages->texts(), QStringList{tooFar});
    EXPECT_EQ(f->ListView1->currentItem(), f->ListView1->topLevelItem(0));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("107005300"));
    // Either action asks again; "no" stores nothing.
    for (bool settle : {true, false}) {
        fakes.messages->clear();
        fakes.messages->answer({false});
        settle ? f->BitBtn1Click() : f->BitBtn2Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{tooFar});
        EXPECT_EQ(one("select 状态 from 车辆出租"), QStringLiteral("未结算"));
    }
    // Confirmed at the action: the fine counts now, and the operator sees the new amounts first.
    fakes.messages->clear();
    fakes.messages->answer({true});
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{tooFar});
    EXPECT_EQ(one("select 状态 from 车辆出租"), QStringLiteral("未结算"));
    EXPECT_NE(f->dueEdit->text(), QStringLiteral("500"));
    // Corrected instead: a plausible reading needs no question and is stored.
    read(*f, 0, "10700");
    fakes.messages->clear();
    // Below the mileage at the rent-out: asked, and once confirmed taken as no reading.
    read(*f, 1, "4000");
    fakes.messages->answer({true});
    read(*f, 0, "10700");
    EXPECT_EQ(
        fakes.messages->texts(),
        QStringList{"车牌号为[京A1002]的车辆当前里程4000比出车里程少1000公里，请您核对！确定该读数无误吗？"});
    EXPECT_EQ(cell(*f, 1, Tfrmpayment::kCurrent), QStringLiteral("0"));
    fakes.messages->clear();
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 车牌号,里程 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|10700", "京A1002|5000"}));
}

// The plates the return lists, frees and counts are the same, however the plate list was typed.
TEST_P(PaymentTest, FreesAndCountsTheVehiclesItLists) {
    vehicle("京A1001");
    vehicle("京A1002");
    Rental r;
    r.plates = "京A1001/ 京A1002";
    rental(r);
    auto f = open();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(cell(*f, 1, Tfrmpayment::kPlate), QStringLiteral("京A1002"));
    f->BitBtn1Click();
    EXPECT_EQ(rows("select 车牌号,状态 from 车辆档案 order by 车牌号"),
              QStringList({"京A1001|待租", "京A1002|待租"}));
    EXPECT_EQ(rows("select 车牌号,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|250", "京A1002|250"}));
}

// Only a rental whose vehicles are still out can be loaded; a refused contract leaves nothing to act on.
TEST_P(PaymentTest, RefusesContractsThatCannotBeReturned) {
    vehicle("京A1001");
    Rental loadable;
    loadable.contract = "2024031000009";
    rental(loadable);
    const struct {
        const char* state;
        const char* actualReturn;
        ui::MessageKind kind;
        const char* message;
    } cases[] = {
        {"已结算", "", ui::MessageKind::Information, "该合同号所属的租赁合同已经结算，无需再次结算！"},
        {"挂帐", "2024-03-14 10:00:00", ui::MessageKind::Information,
         "该合同号所属的租赁合同已经还车挂帐，请通过挂帐结算办理结算！"},
        {"未结算", "2024-03-14 10:00:00", ui::MessageKind::Information,
         "该合同号所属的租赁合同车辆已经归还，不能再次还车！"},
        {nullptr, "", ui::MessageKind::Error, "没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        conn().execute("delete from 车辆出租 where 合同号=" + s("2024031000001"));
        if (c.state) {
            Rental r;
            r.state = c.state;
            r.actualReturn = c.actualReturn;
            rental(r);
        }
        auto f = open(QStringLiteral("2024031000009"));
        ASSERT_TRUE(f->BitBtn1->isEnabled());
        fakes.messages->clear();
        f->ComboBox1->setEditText("2024031000001");
        f->SpeedButton1Click();
        ASSERT_FALSE(fakes.messages->empty());
        EXPECT_EQ(fakes.messages->last().kind, c.kind);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(f->loadedContract(), QStringLiteral("NO"));
        EXPECT_FALSE(f->BitBtn1->isEnabled());
        EXPECT_FALSE(f->BitBtn2->isEnabled());
        EXPECT_FALSE(f->BitBtn3->isEnabled());
    }
}

TEST_P(PaymentTest, RefusesAReceivedAmountThatIsNotANumberOfAtLeastZero) {
    vehicle("京A1001");
    rental({});
    auto f = open();
    for (const char* text : {"abc", "-5", "", "1e3"}) {
        SCOPED_TRACE(text);
        fakes.messages->clear();
        f->receivedEdit->setText(QString::fromUtf8(text));
        EXPECT_EQ(f->writeOffEdit->text(), QStringLiteral("0"));
        f->BitBtn1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{Tfrmpayment::kBadReceivedText});
        EXPECT_EQ(stateOf(), QStringLiteral("未结算"));
    }
    // Nothing at all received is a write-off of everything.
    fakes.messages->clear();
    f->receivedEdit->setText("0");
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 抹零金额,实收金额,状态 from 车辆出租"), QStringList{"500|0|已结算"});
}

// SYS/PFLAG and SYS/PFM: the deposit proposed per vehicle, refused when nothing, stored with the settlement
// and printed as the receipt's second half.
TEST_P(PaymentTest, TakesTheViolationDepositWithTheSettlement) {
    setDepositSetting(true, "500");
    vehicle("京A1001");
    vehicle("京A1002");
    Rental r;
    r.plates = "京A1001/京A1002/";
    rental(r);
    auto f = open();
    EXPECT_TRUE(f->CheckBox2->isEnabled());
    EXPECT_TRUE(f->CheckBox2->isChecked());
    EXPECT_EQ(f->depositEdit->text(), QStringLiteral("1000"));
    for (const char* amount : {"0", "", "abc"}) {
        fakes.messages->clear();
        f->depositEdit->setText(QString::fromUtf8(amount));
        f->BitBtn1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"当前系统启用了违章押金功能,押金不能为0或空值!"});
        EXPECT_EQ(f->depositEdit->text(), QStringLiteral("1000"));
        EXPECT_EQ(stateOf(), QStringLiteral("未结算"));
    }
    f->depositEdit->setText("800.5");
    fakes.messages->clear();
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人 from 违章押金"),
              QStringList{"2024031000001|2024-03-15|800.5|0|False|张会计"});
    // The rent is shared by the two vehicles.
    EXPECT_EQ(rows("select 车牌号,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|250", "京A1002|250"}));
    f->BitBtn3Click();
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_TRUE(job.hiddenGroups.isEmpty());
    EXPECT_EQ(job.fields.value("交来2"), QStringLiteral("京A1001/京A1002/违章押金"));
    EXPECT_EQ(job.fields.value("金额2"), QStringLiteral("￥800.5元"));
    EXPECT_EQ(job.fields.value("大写2"), QStringLiteral("捌佰圆伍角"));

    // Unticked: no deposit row, a one-part receipt.
    Rental second;
    second.contract = "2024031000002";
    rental(second);
    f->ComboBox1->setEditText(second.contract);
    f->SpeedButton1Click();
    EXPECT_EQ(f->depositEdit->text(), QStringLiteral("500"));
    f->CheckBox2->click();
    EXPECT_EQ(f->depositEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(f->depositEdit->isEnabled());
    f->BitBtn1Click();
    EXPECT_EQ(rows("select count(*) from 违章押金"), QStringList{"1"});
    f->BitBtn3Click();
    EXPECT_EQ(fakes.report->last().hiddenGroups, QStringList{"违章押金"});
    // Ticked again: the amount is proposed anew.
    f->CheckBox2->click();
    EXPECT_TRUE(f->depositEdit->isEnabled());

    // Switched off: no deposit at all.
    setDepositSetting(false, "500");
    Tfrmpayment off(*session);
    off.show();
    EXPECT_FALSE(off.CheckBox2->isEnabled());
    EXPECT_FALSE(off.CheckBox2->isChecked());
    EXPECT_FALSE(off.depositEdit->isEnabled());
}

// Another workstation acts on the rental between loading and saving: the return is refused and nothing is
// stored.
TEST_P(PaymentTest, RechecksTheRentalInsideTheTransaction) {
    vehicle("京A1001");
    const struct {
        const char* change;
        const char* message;
    } cases[] = {
        {"update 车辆出租 set 状态='已结算'",
         "合同号为[2024031000001]的租车记录当前状态为[已结算]，不能进行此操作！"},
        {"update 车辆出租 set 状态='挂帐'",
         "合同号为[2024031000001]的租车记录当前状态为[挂帐]，不能进行此操作！"},
        {"update 车辆出租 set 状态='部分结算',实收金额=200,分期结算=1",
         "该租赁合同在调出后已被其他操作修改，请您重新调出合同后再结算！"},
        {"update 车辆出租 set 实际还车时间='2024-03-15 09:00:00'",
         "该租赁合同在调出后已被其他操作修改，请您重新调出合同后再结算！"},
        {"delete from 车辆出租", "结算失败！重新输入合同号！"},
    };
    for (const bool settle : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.change) + (settle ? " settle" : " on account"));
            conn().execute("delete from 车辆出租");
            rental({});
            auto f = open();
            conn().executeNative(QString::fromUtf8(c.change));
            fakes.messages->clear();
            settle ? f->BitBtn1Click() : f->BitBtn2Click();
            EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
            EXPECT_EQ(rows("select 状态 from 车辆档案"), QStringList{"租出"});
            EXPECT_TRUE(rows("select * from 租赁排名").isEmpty());
            EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
            EXPECT_FALSE(f->BitBtn3->isEnabled());
        }
    }
}

// A failure part of the way rolls everything back: the rental, its installment and the vehicles.
TEST_P(PaymentTest, AFailingRankingStoresNothing) {
    vehicle("京A1001");
    Rental r;
    r.installments = true;
    r.received = "100";
    r.state = "部分结算";
    rental(r);
    auto f = open();
    conn().executeNative("drop table 租赁排名");
    f->BitBtn1Click();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("车辆租赁排名记录失败！")))
        << lastMessage().toStdString();
    EXPECT_EQ(rows("select 状态,实收金额 from 车辆出租"), QStringList{"部分结算|100"});
    EXPECT_EQ(rows("select 状态 from 车辆档案"), QStringList{"租出"});
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    EXPECT_FALSE(f->BitBtn3->isEnabled());
}

// On account: the vehicles come back, installments already paid stay received, the rest is owed; the
// ranking counts the return and its hours, for a new and an existing row alike, and no rent yet.
TEST_P(PaymentTest, ReturnsOnAccountKeepingWhatInstallmentsPaid) {
    setDepositSetting(true, "500");
    vehicle("京A1001");
    vehicle("京A1002");
    Rental r;
    r.plates = "京A1001/京A1002/";
    r.received = "200";
    r.installments = true;
    r.state = "部分结算";
    r.deposit = "100";
    rental(r);
    installment(r.contract, "2024-03-12", "200");
    conn().execute("insert into 租赁排名 (车牌号,记录日期,出租次数,时长,租金) values (" + s("京A1002") + "," +
                   d("2024-03-15") + ",1,10,100)");
    auto f = open();
    read(*f, 0, "11000");  // a fine of 300
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("600"));
    f->BitBtn2Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kDone});
    EXPECT_EQ(rows("select 状态,租金总计,超里程罚金,抹零金额,实收金额,续交金额,实际还车时间 from 车辆出租"),
              QStringList{"挂帐|800|300|0|200|0|2024-03-15 10:30:00"});
    // Freed, but the mileage is not taken on account.
    EXPECT_EQ(rows("select 状态,里程 from 车辆档案 order by 车牌号"),
              QStringList({"待租|10000", "待租|10000"}));
    EXPECT_EQ(rows("select 结算金额 from 分期结算"), QStringList{"200"});
    EXPECT_TRUE(rows("select * from 违章押金").isEmpty());
    // The return and its hours count now; the rent once the rental is settled.
    EXPECT_EQ(rows("select 车牌号,出租次数,时长,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|1|121.5|0", "京A1002|2|131.5|100"}));
    EXPECT_EQ(f->printMode(), Tfrmpayment::PrintMode::Voucher);
    EXPECT_EQ(f->ComboBox1->count(), 0);

    f->BitBtn3Click();
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.name, QStringLiteral("挂帐凭证"));
    EXPECT_EQ(job.fields.value("合同号"), QStringLiteral("2024031000001"));
    EXPECT_EQ(job.fields.value("预租车辆"), QStringLiteral("京A1001/京A1002/"));
    EXPECT_EQ(job.fields.value("租车时间"), QStringLiteral("2024-03-10 09:00"));
    EXPECT_EQ(job.fields.value("已交押金"), QStringLiteral("100"));
    EXPECT_EQ(job.fields.value("租金总计"), QStringLiteral("800"));
    EXPECT_EQ(job.fields.value("姓名"), QStringLiteral("张三"));
    EXPECT_EQ(job.fields.value("联系电话"), QStringLiteral("13900000000"));
    // Owed: 800 less the 200 paid; the deposit went back with the vehicles.
    EXPECT_EQ(job.fields.value("拖欠租金"), QStringLiteral("600.0"));

    // It cannot be returned a second time.
    fakes.messages->clear();
    f->ComboBox1->setEditText(r.contract);
    f->SpeedButton1Click();
    EXPECT_EQ(f->loadedContract(), QStringLiteral("NO"));
}

// The ranking row is the one of the day the vehicles came back, and the hours run to that moment.
TEST_P(PaymentTest, CountsRankingsOnTheDayOfTheActualReturn) {
    vehicle("京A1001");
    for (const char* contract : {"2024031000001", "2024031000002", "2024031000003"}) {
        Rental r;
        r.contract = contract;
        rental(r);
    }
    // Ticked and left at now, twice: one row.
    for (const char* contract : {"2024031000001", "2024031000002"}) {
        auto f = open(contract);
        f->CheckBox1->click();
        EXPECT_EQ(f->DateBox1->value(), QDate(2024, 3, 15));
        EXPECT_EQ(f->TimeEdit1->time(), QTime(10, 30));
        f->BitBtn1Click();
    }
    // Ticked and set back to the evening before.
    auto f = open("2024031000003");
    f->CheckBox1->click();
    f->DateBox1->setValue(QDate(2024, 3, 14));
    f->TimeEdit1->setTime(QTime(18, 0));
    f->BitBtn1Click();
    EXPECT_EQ(one("select 实际还车时间 from 车辆出租 where 合同号=" + s("2024031000003")),
              QStringLiteral("2024-03-14 18:00:00"));
    EXPECT_EQ(rows("select 记录日期,出租次数,时长,租金 from 租赁排名 order by 记录日期"),
              QStringList({"2024-03-14|1|105|500", "2024-03-15|2|243|1000"}));
    // Unticked the box is empty and disabled.
    f->CheckBox1->click();
    EXPECT_TRUE(f->DateBox1->isEmpty());
    EXPECT_FALSE(f->DateBox1->isEnabled());
}

// The return handover sheet is filled in on the return screen and stored with the return: what it found
// against the rent-out sheet is shown before settling, its damage and refuel charges are fines of the return
// (their own line on the receipt), and its new damage becomes the vehicle's known damage. Nothing of the
// sheet is stored before the return is.
TEST_P(PaymentTest, AReturnSheetIsComparedChargedAsFinesAndStoredWithTheReturn) {
    vehicle("京A1001");
    vehicle("京A1002");
    Rental r;
    r.plates = "京A1001/京A1002/";
    rental(r);
    rental::HandoverSheet out =
        rental::startSheet(*session, r.contract, "京A1001", rental::HandoverKind::Out);
    rental::storeSheet(*session, out);

    auto f = open();
    EXPECT_EQ(f->differencesLabel->text(), QStringLiteral("京A1001：未填收车交验单\n京A1002：无出车交验单"));
    f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
    fakes.modal->push<Tfrmhandover>([this](Tfrmhandover& sheet) {
        EXPECT_EQ(sheet.sheet().kind, rental::HandoverKind::In);
        sheet.fuelGauge()->setEighths(5);
        sheet.addMark({rental::VehicleView::Left, 0.3, 0.5});
        sheet.damageChargeEdit()->setText("200");
        sheet.refuelChargeEdit()->setText("80");
        fakes.messages->answer({true});  // no signature: saved all the same
        sheet.saveClick();
    });
    f->handoverClick();
    EXPECT_EQ(rows("select count(*) from 车辆交验单"), QStringList{"1"});  // not before the return
    EXPECT_EQ(f->differencesLabel->text(),
              QStringLiteral("京A1001：新增损伤：左侧 划痕 小（5厘米以下）；油量不足：出车满箱，收车5/8；"
                             "损伤费 200.00元；加油费 80.00元\n京A1002：无出车交验单"));
    EXPECT_EQ(f->fineTotalEdit->text(), QStringLiteral("280"));
    EXPECT_EQ(f->dueEdit->text(), QStringLiteral("780"));

    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts().last(), kDone);
    EXPECT_EQ(rows("select 超里程罚金,租金总计,实收金额,状态 from 车辆出租"),
              QStringList{"280|780|780|已结算"});
    EXPECT_EQ(rows("select 车牌号,交验类型,油量,损伤费,加油费 from 车辆交验单 order by ID"),
              QStringList({"京A1001|出车|8|0|0", "京A1001|收车|5|200|80"}));
    const std::vector<rental::DamageMark> damage = rental::currentDamage(*session, "京A1001");
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].view, rental::VehicleView::Left);

    f->BitBtn3Click();
    EXPECT_EQ(fakes.report->last().fields.value("明细"),
              QStringLiteral("其中：车辆损伤费 200.00元，加油费 80.00元"));
    EXPECT_EQ(fakes.report->last().fields.value("小写"), QStringLiteral("780"));
}

// A return sheet another workstation stored meanwhile refuses the whole return: nothing half-stored.
TEST_P(PaymentTest, AReturnWhoseSheetCannotBeStoredStoresNothing) {
    vehicle("京A1001");
    rental({});
    money::ReturnDraft draft;
    draft.contract = "2024031000001";
    draft.plateText = "京A1001/";
    draft.rentTotal = db::Money::fromYuan(500);
    draft.received = db::Money();
    draft.returned = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
    draft.receivedNow = db::Money::fromYuan(500);
    draft.vehicles.push_back({"京A1001", {}, 0, {}, 0, false});
    rental::HandoverSheet in =
        rental::startSheet(*session, draft.contract, "京A1001", rental::HandoverKind::In);
    rental::HandoverSheet stored = in;
    rental::storeSheet(*session, stored);
    in.damageCharge = db::Money::fromYuan(100);
    draft.sheets.push_back(in);
    const money::ReturnOutcome outcome = money::storeReturn(*session, draft);
    EXPECT_FALSE(outcome.stored);
    EXPECT_TRUE(outcome.refusal.contains(QStringLiteral("交验单已经保存"))) << outcome.refusal.toStdString();
    EXPECT_EQ(stateOf(), QStringLiteral("未结算"));
    EXPECT_EQ(rows("select 状态 from 车辆档案"), QStringList{"租出"});
}

KT_BOTH_ENGINES(PaymentTest);

}  // namespace
