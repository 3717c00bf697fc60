/*
 * A gtest fixture base for the money screen tests. SetUp adds an empty settings file and an
 * operator to the printing session fixture. The helpers write vehicle, customer, rental and
 * installment rows straight into the database, with SQL text built from their arguments. findWhere
 * only queues a script on the fake modal service, so it must be called before the action that
 * opens the query dialog.
 */
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

#include "data/excelio.h"
#include "data/iniio.h"
#include "data/searchesdlg.h"
#include "data/session.h"
#include "support/fakes.h"
#include "support/readback.h"
#include "support/sessiontest.h"

// A session for the settlement screens: an operator, a settings file for the violation deposit switches and
// helpers that put vehicles, parties and rentals into the database as the rental screens leave them. Every
// previewed document is also written as a PDF, so that a printout can be read back.
class MoneyTest : public PrintingSessionTest {
  protected:
    void SetUp() override {
        PrintingSessionTest::SetUp();
        // A fatal failure in the base SetUp stops here, so the settings file and operator are
        // never set on top of an unfinished session.
        if (HasFatalFailure()) return;
        // Opening for writing creates or truncates the file, so every test starts with no settings
        // at all. A failed open ends SetUp through the assertion.
        const QString settings = dir.filePath(QStringLiteral("sysini.ini"));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        session->ini().SetIniFilePath(settings);
        session->setOperator(QStringLiteral("张会计"));
    }

    // SYS/PFLAG and SYS/PFM.
    void setDepositSetting(bool on, const QString& perVehicle) {
        session->ini().WriteBool(QStringLiteral("SYS"), QStringLiteral("PFLAG"), on);
        session->ini().WriteString(QStringLiteral("SYS"), QStringLiteral("PFM"), perVehicle);
    }

    // A vehicle renting at 125 a day against a deposit of 1000; an empty mileage or rate is stored as null.
    void vehicle(const QString& plate, const QString& mileage = QStringLiteral("10000"),
                 const QString& dailyLimit = QStringLiteral("200"),
                 const QString& rate = QStringLiteral("1.5"),
                 const QString& status = QStringLiteral("租出")) {
        // Values that are not empty go in unquoted, so mileage, daily limit and rate must be
        // numeric text. The hard-coded 125 and 1000 are the daily price and the deposit.
        auto orNull = [](const QString& v) { return v.isEmpty() ? QStringLiteral("null") : v; };
        conn().execute(QStringLiteral("insert into [车辆档案] "
                                      "([车牌号],[车型],[车名],[颜色],[里程],[日限里程],[超里程罚金],[状态],"
                                      "[日租价格],[租车押金]) values (") +
                       s(plate) + "," + s("轿车") + "," + s("捷达") + "," + s("白色") + "," +
                       orNull(mileage) + "," + orNull(dailyLimit) + "," + orNull(rate) + "," + s(status) +
                       ",125,1000)");
    }

    // member picks both the table and its key column: 会员档案 with 会员编号, or 客户档案 with 客户编号. The
    // remaining fields are fixed.
    void customer(const QString& number, const QString& name, bool member = false) {
        conn().execute(QStringLiteral("insert into [") + (member ? "会员档案" : "客户档案") + "] ([" +
                       (member ? "会员编号" : "客户编号") +
                       "],[姓名],[性别],[证件],[证件号码],[联系电话]) values (" + s(number) + "," + s(name) +
                       "," + s("男") + "," + s("身份证") + "," + s("110101199001010011") + "," +
                       s("13900000000") + ")");
    }

    // Defaults: one vehicle, four agreed days from 2024-03-10 09:00, rent 500, deposit 1000,
    // nothing received, unsettled. plates is the slash-separated list as stored.
    struct Rental {
        QString contract = QStringLiteral("2024031000001");
        QString plates = QStringLiteral("京A1001/");
        QString customerType = QStringLiteral("普通");
        QString customerNumber = QStringLiteral("00001");
        QString start = QStringLiteral("2024-03-10 09:00:00");
        QString end = QStringLiteral("2024-03-14 09:00:00");
        QString deposit = QStringLiteral("1000");
        QString rentTotal = QStringLiteral("500");
        QString received = QStringLiteral("0");
        bool installments = false;
        QString state = QStringLiteral("未结算");
        QString actualReturn;  // empty: null
    };
    // The rental type comes from the slash count: 京A1001/ has one and gives 单车租赁, while
    // 京A1001/京A1002/ has two and gives 多车租赁. 登记日期 is the first ten characters of start, here
    // 2024-03-10. Deposit, rent total and received go in unquoted.
    void rental(const Rental& r) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆出租] ([合同号],[客户编号],[客户类型],[车牌号],[租赁类型],[租赁模式],"
                "[租车时间],[还车时间],[实际还车时间],[司机],[押金],[租金总计],[实收金额],[分期结算],"
                "[状态],[经手人],[登记日期],[操作员]) values (") +
            s(r.contract) + "," + s(r.customerNumber) + "," + s(r.customerType) + "," + s(r.plates) + "," +
            s(r.plates.count('/') > 1 ? "多车租赁" : "单车租赁") + "," + s("日租") + "," + d(r.start) + "," +
            d(r.end) + "," + (r.actualReturn.isEmpty() ? QStringLiteral("null") : d(r.actualReturn)) + "," +
            s("") + "," + r.deposit + "," + r.rentTotal + "," + r.received + "," +
            (r.installments ? trueLiteral() : falseLiteral()) + "," + s(r.state) + "," + s("小王") + "," +
            d(r.start.left(10)) + "," + s("张会计") + ")");
    }
    // An installment row.
    void installment(const QString& contract, const QString& day, const QString& amount) {
        conn().execute(QStringLiteral("insert into 分期结算 (关联合同,结算日期,结算金额) values (") +
                       s(contract) + "," + d(day) + "," + amount + ")");
    }

    // Scripts the query dialog of the next "查找": one condition on a column, its value typed (text) or
    // entered as a number.
    void findWhere(const QString& column, const QString& comparison, const QString& value) {
        // The script runs when the next Tfrmsearches is shown modally. The column must appear
        // exactly once in ListBox1, and a failed ASSERT only leaves the lambda. Cells (3,1) and
        // (4,1) are selected before the comparison and the value are set. valueClassOf decides
        // whether the value goes into Edit2 as a number or into Edit1 as text.
        fakes.modal->push<Tfrmsearches>([=](Tfrmsearches& dialog) {
            const auto found = dialog.ListBox1->findItems(column, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << column.toStdString();
            found.first()->setSelected(true);
            dialog.SpeedButton1Click();
            dialog.StringGrid1SelectCell(3, 1);
            dialog.ComboBox2->setCurrentText(comparison);
            dialog.StringGrid1SelectCell(4, 1);
            if (dialog.valueClassOf(column) == Tfrmsearches::ValueClass::Number)
                dialog.Edit2->setText(value);
            else
                dialog.Edit1->setText(value);
            dialog.BitBtn1Click();
        });
    }

    // QStringList::value gives an empty string when the query returns no row.
    QString one(const QString& sql) { return rows(sql).value(0); }
    const FakeMessageService& messages() const { return *fakes.messages; }
    // Empty when no message was shown.
    QString lastMessage() const { return fakes.messages->empty() ? QString() : fakes.messages->last().text; }
};
