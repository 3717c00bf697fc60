/*
 * Tests the on-account settlement screen Tfrmgj against rows built with the MoneyTest helpers.
 * Each test builds one customer, one vehicle and a rental in state 挂帐 with rent total 1250 and
 * deposit 500. It loads that rental by typing the contract into ComboBox1 and pressing the search
 * button. It then drives BitBtn1 to settle and BitBtn2 to print the receipt, and reads back the
 * fake messages, the stored rental row and the report fields. The receipt button is enabled only
 * after a successful settlement.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "money/gjdlg.h"
#include "money/rentalpanels.h"
#include "moneytest.h"

namespace {

class OnAccountTest : public MoneyTest {
  protected:
    // The actual return time marks the vehicles as back. State 挂帐 is what lets this rental into
    // the combo box, which lists only rentals on account.
    void SetUp() override {
        MoneyTest::SetUp();
        customer("00001", "张三");
        vehicle("京A1001", "10000", "200", "1.5", "待租");
        Rental r;
        r.rentTotal = "1250";
        r.deposit = "500";
        r.state = "挂帐";
        r.actualReturn = "2024-03-14 10:00:00";
        rental(r);
    }
    // Each call builds a fresh form, so a later call sees rows changed since the previous one. The
    // default contract is the one rental(r) stores when no contract is set.
    std::unique_ptr<Tfrmgj> load(const QString& contract = QStringLiteral("2024031000001")) {
        auto f = std::make_unique<Tfrmgj>(*session);
        f->show();
        f->ComboBox1->setEditText(contract);
        f->SpeedButton1Click();
        return f;
    }
};

TEST_P(OnAccountTest, LoadsTheAmountsOfARentalOnAccount) {
    Rental open;
    open.contract = "2024031000002";
    // The second rental keeps the default open state, so the combo box still lists one contract.
    rental(open);
    auto f = load();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("挂帐结算"));
    EXPECT_EQ(f->ComboBox1->count(), 1);
    EXPECT_EQ(f->loadedContract(), QStringLiteral("2024031000001"));
    EXPECT_EQ(f->contractLabel->text(), QStringLiteral("2024031000001"));
    EXPECT_EQ(f->rentTotalEdit->text(), QStringLiteral("1250"));
    // The rent still owed: the deposit went back with the vehicles and is not set off.
    EXPECT_EQ(f->payEdit->text(), QStringLiteral("1250"));
    EXPECT_EQ(f->writeOffEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(f->receivedEdit->text(), QStringLiteral("1250"));
    EXPECT_EQ(f->leaseBox->depositEdit->text(), QStringLiteral("500"));
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    QStringList vehicle;
    // The columns read are plate, type, model, colour and the vehicle's state.
    for (int c = 0; c < 5; ++c) vehicle << f->ListView1->topLevelItem(0)->text(c);
    EXPECT_EQ(vehicle, (QStringList{"京A1001", "轿车", "捷达", "白色", "待租"}));
    EXPECT_TRUE(f->BitBtn1->isEnabled());
    EXPECT_FALSE(f->BitBtn2->isEnabled());

    // Not on account: not found.
    f->ComboBox1->setEditText(open.contract);
    f->SpeedButton1Click();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("没有查询到拥有该编号的挂帐租车合同，请您核对合同号是否输入正确！"));
    // A failed search also clears the shown contract to "NO" and disables settling, so nothing
    // stale can be settled.
    EXPECT_EQ(f->contractLabel->text(), QStringLiteral("NO"));
    EXPECT_FALSE(f->BitBtn1->isEnabled());

    // No deposit: the same debt; no rent total: nothing proposed.
    conn().execute("update 车辆出租 set 押金=null where 合同号=" + s("2024031000001"));
    EXPECT_EQ(load()->payEdit->text(), QStringLiteral("1250"));
    conn().execute("update 车辆出租 set 租金总计=null where 合同号=" + s("2024031000001"));
    EXPECT_EQ(load()->payEdit->text(), QStringLiteral("0"));
}

// The amounts, the state and the remark in one transaction; the deposit stays as stored.
TEST_P(OnAccountTest, SettlesWithTheTypedAmountsAndTheRemark) {
    auto f = load();
    // Write-off 50 plus received 1200 equals the rent total 1250, which is stored as 续交金额.
    f->writeOffEdit->setText("50");
    f->receivedEdit->setText("1200");
    f->remarkEdit->setPlainText(QStringLiteral(" 客户说\"月底\"再补'零头' "));
    f->leaseBox->depositEdit->setText("9999");  // a display: never written back
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"挂帐结算成功!"});
    // The remark is stored without its outer spaces, and its quotes reach the row intact.
    EXPECT_EQ(rows("select 状态,续交金额,抹零金额,实收金额,押金,备注 from 车辆出租"),
              QStringList{"已结算|1250|50|1200|500|客户说\"月底\"再补'零头'"});
    EXPECT_TRUE(rows("select * from 分期结算").isEmpty());
    // The settled rental drops out of the combo box.
    EXPECT_EQ(f->ComboBox1->count(), 0);
    EXPECT_FALSE(f->BitBtn1->isEnabled());
    EXPECT_TRUE(f->BitBtn2->isEnabled());
    // The receipt reads the stored 1200, not the edited box.
    f->receivedEdit->setText("1");
    f->BitBtn2Click();
    EXPECT_EQ(fakes.report->last().fields.value("金额"), QStringLiteral("￥1200元"));
    EXPECT_EQ(fakes.report->last().fields.value("交来"), QStringLiteral("京A1001/租金"));
}

TEST_P(OnAccountTest, RefusesAmountsThatAreNotNumbersAndARentalNoLongerOnAccount) {
    auto f = load();
    // Each box gets a non-number in turn and is restored afterwards, so only one bad amount is
    // tested at a time.
    for (QLineEdit* box : {f->payEdit, f->writeOffEdit, f->receivedEdit}) {
        const QString kept = box->text();
        box->setText("12元");
        fakes.messages->clear();
        f->BitBtn1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{Tfrmgj::kBadAmountsText});
        box->setText(kept);
    }
    EXPECT_EQ(one("select 状态 from 车辆出租"), QStringLiteral("挂帐"));

    // The state is changed after loading, so the refusal shows that the state is checked again
    // when settling.
    conn().execute("update 车辆出租 set 状态=" + s("已结算") + ",实收金额=1250");
    fakes.messages->clear();
    f->BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"合同号为[2024031000001]的租车记录当前状态为[已结算]，不能进行此操作！"});
    EXPECT_EQ(rows("select 抹零金额,实收金额 from 车辆出租"), QStringList{"|1250"});
    EXPECT_FALSE(f->BitBtn2->isEnabled());
}

// A rental paid in stages: what installments paid stays counted there, the money received now is one more
// installment, and the receipt is for that money.
TEST_P(OnAccountTest, RecordsTheMoneyReceivedNowAsAnInstallmentOfARentalPaidInStages) {
    // One 200 installment is already paid, so the proposal is 1250 - 200 = 1050.
    conn().execute("update 车辆出租 set 实收金额=200,分期结算=" + trueLiteral());
    installment("2024031000001", "2024-03-12", "200");
    auto f = load();
    EXPECT_EQ(f->payEdit->text(), QStringLiteral("1050"));
    f->receivedEdit->setText("150");
    f->BitBtn1Click();
    // A total received below what installments already paid (150 < 200) is refused and the rental
    // stays on account.
    EXPECT_EQ(lastMessage(), Tfrmgj::kLessThanPaidText.arg("200"));
    EXPECT_EQ(one("select 状态 from 车辆出租"), QStringLiteral("挂帐"));
    // Receiving 1250 in all stores a new installment of 1250 - 200 = 1050, dated 2024-03-15.
    f->receivedEdit->setText("1250");
    f->BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("挂帐结算成功!"));
    EXPECT_EQ(rows("select 结算日期,结算金额 from 分期结算 order by 结算日期"),
              QStringList({"2024-03-12|200", "2024-03-15|1050"}));
    EXPECT_EQ(rows("select 状态,实收金额 from 车辆出租"), QStringList{"已结算|1250"});
    f->BitBtn2Click();
    EXPECT_EQ(fakes.report->last().fields.value("金额"), QStringLiteral("￥1050元"));
}

KT_BOTH_ENGINES(OnAccountTest);

}  // namespace
