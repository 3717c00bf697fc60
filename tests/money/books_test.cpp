#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "money/dealpfdlg.h"
#include "money/gjdlg.h"
#include "money/othermoneydlg.h"
#include "money/paybystagesdlg.h"
#include "money/paybystagesinfordlg.h"
#include "money/paymentdlg.h"
#include "moneytest.h"
#include "platform/ui/datebox.h"

namespace {

// Every yuan that changes hands through the money screens, added up afterwards from the tables the account
// statistics read: rent received (实收金额 of rentals not paid in stages, plus every installment), deposits
// taken, deducted and refunded, extra income and expense.
class BooksTest : public MoneyTest {
  protected:
    void pay(const QString& contract, const QString& amount, const QDate& day) {
        Tfrmpaybystages f(*session);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.DateBox1->setValue(day);
        f.amountEdit->setText(amount);
        f.BitBtn1Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("操作完成！"));
    }
    void returnRental(const QString& contract, const QString& received, bool onAccount,
                      bool deposit = false) {
        Tfrmpayment f(*session);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        if (!deposit && f.CheckBox2->isChecked()) f.CheckBox2->click();
        f.receivedEdit->setText(received);
        onAccount ? f.BitBtn2Click() : f.BitBtn1Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("操作完成！"));
    }
    void process(const QString& contract, const QString& deducted) {
        Tfrm_dealPF f(*session);
        f.setContract(contract);
        f.show();
        if (!deducted.isEmpty()) {
            f.RadioButton2->click();
            f.amountEdit->setText(deducted);
            f.ComboBox2->setEditText("违停");
            fakes.messages->answer({true});
        }
        fakes.messages->answer({false});
        f.BitBtn1Click();
    }
    void extra(const QString& kind, const QString& amount) {
        Tfrmothermoney f(*session);
        f.show();
        (kind == "收入" ? f.RadioButton2 : f.RadioButton1)->setChecked(true);
        f.Edit1->setText(amount);
        f.ComboBox1->setEditText("杂项");
        fakes.messages->answer({false});
        f.BitBtn1Click();
    }
    QString sum(const QString& sql) { return one(sql); }
};

TEST_P(BooksTest, EveryYuanIsCountedOnce) {
    customer("00001", "张三");
    for (const char* plate : {"京A1001", "京A1002", "京A1003", "京A1004"}) vehicle(plate);
    const struct {
        const char* contract;
        const char* plate;
        const char* rent;
    } rentals[] = {{"2024031000001", "京A1001/", "500"},
                   {"2024031000002", "京A1002/", "800"},
                   {"2024031000003", "京A1003/", "300"},
                   {"2024031000004", "京A1004/", "450.5"}};
    for (const auto& r : rentals) {
        Rental row;
        row.contract = r.contract;
        row.plates = r.plate;
        row.rentTotal = r.rent;
        rental(row);
    }

    // Rental 1: two installments, one deleted and entered again, then settled at the return.
    pay("2024031000001", "200", QDate(2024, 3, 11));
    pay("2024031000001", "100.25", QDate(2024, 3, 12));
    {
        Tfrmpaybystagesinfor list(*session);
        list.FormShow();
        for (int row = 0; row < list.query().recordCount(); ++row) {
            list.query().moveTo(row);
            if (list.query().fieldByName("结算金额").asMoney().toString() == "100.25") break;
        }
        fakes.messages->answer({true});
        list.DeleteClick();
    }
    EXPECT_EQ(one("select 实收金额 from 车辆出租 where 合同号=" + s("2024031000001")), QStringLiteral("200"));
    pay("2024031000001", "100.25", QDate(2024, 3, 12));
    returnRental("2024031000001", "199.75", false);

    // Rental 2: an installment, returned on account, another installment, then settled on account.
    pay("2024031000002", "300", QDate(2024, 3, 11));
    returnRental("2024031000002", "0", true);
    pay("2024031000002", "100", QDate(2024, 3, 15));
    {
        Tfrmgj f(*session);
        f.show();
        f.ComboBox1->setEditText("2024031000002");
        f.SpeedButton1Click();
        f.receivedEdit->setText("780");
        f.writeOffEdit->setText("20");
        f.BitBtn1Click();
        EXPECT_EQ(lastMessage(), QStringLiteral("挂帐结算成功!"));
    }

    // Rentals 3 and 4: settled at the return with a violation deposit each; one partly deducted, one
    // refunded.
    setDepositSetting(true, "600");
    returnRental("2024031000003", "300", false, true);
    setDepositSetting(true, "400");
    returnRental("2024031000004", "450.5", false, true);
    process("2024031000003", "250");
    process("2024031000004", "");

    extra("收入", "150");
    extra("支出", "80.5");

    // Rent: each rental's received amount, once.
    EXPECT_EQ(
        rows("select 合同号,状态,租金总计,抹零金额,实收金额,分期结算 from 车辆出租 order by 合同号"),
        QStringList({"2024031000001|已结算|500|0|500|True", "2024031000002|已结算|800|20|780|True",
                     "2024031000003|已结算|300|0|300|False", "2024031000004|已结算|450.5|0|450.5|False"}));
    EXPECT_EQ(rows("select 关联合同,结算日期,结算金额 from 分期结算 order by 关联合同,结算日期,结算金额"),
              QStringList({"2024031000001|2024-03-11|200", "2024031000001|2024-03-12|100.25",
                           "2024031000001|2024-03-15|199.75", "2024031000002|2024-03-11|300",
                           "2024031000002|2024-03-15|100", "2024031000002|2024-03-15|380"}));
    // Installments add up to what each rental paid in stages received.
    EXPECT_EQ(rows("select 关联合同,sum(结算金额) from 分期结算 group by 关联合同 order by 关联合同"),
              QStringList({"2024031000001|500", "2024031000002|780"}));
    // The statistics' rent: 实收金额 of rentals not paid in stages plus all installments.
    const QString notInStages = sum("select " + session->bast().NullSum("实收金额") +
                                    " from 车辆出租 where 分期结算=" + falseLiteral());
    const QString installments = sum("select " + session->bast().NullSum("结算金额") + " from 分期结算");
    EXPECT_EQ(notInStages, QStringLiteral("750.5"));
    EXPECT_EQ(installments, QStringLiteral("1280"));  // 500 + 780: 2030.5 of rent in all

    // Deposits: 1000 taken, 250 kept, 400 given back (and 350 of the first).
    EXPECT_EQ(rows("select 合同编号,交纳金额,扣除金额,已处理 from 违章押金 order by 合同编号"),
              QStringList({"2024031000003|600|250|True", "2024031000004|400|0|True"}));
    EXPECT_EQ(rows("select 收支类型,金额 from 额外收支 order by 收支类型"),
              QStringList({"支出|80.5", "收入|150"}));
    // No ranking share is lost: each rental's vehicle carries what the rental received in the end, the one
    // returned on account included.
    EXPECT_EQ(rows("select 车牌号,租金 from 租赁排名 order by 车牌号"),
              QStringList({"京A1001|500", "京A1002|780", "京A1003|300", "京A1004|450.5"}));
}

KT_BOTH_ENGINES(BooksTest);

}  // namespace
