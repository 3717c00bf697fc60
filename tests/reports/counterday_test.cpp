// A day at the counter through the screens' own handlers: two clerks hand the drawer over, a rental is
// deleted after its money was taken, a violation deposit is partly kept, a payment is split between two
// methods. The test keeps its own ledger of every amount that changed hands; the handover sheets and the
// day report must equal it to the fen, their printouts must read back with those figures, and the day
// report must explain every difference to the account statistics of the day.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <map>

#include "data/sqltext.h"
#include "money/dealpfdlg.h"
#include "money/moneytest.h"
#include "money/othermoneydlg.h"
#include "money/paymentdlg.h"
#include "money/rentaldeletion.h"
#include "money/shiftdlg.h"
#include "money/shifts.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"
#include "rental/leasecardlg.h"
#include "rental/tenderbox.h"
#include "reports/dayreport.h"
#include "reports/dayreportdlg.h"

using db::Money;

namespace {

Money yuan(int y) {
    return Money::fromYuan(y);
}
QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, 15), QTime(hour, minute));
}

// What the test saw change hands: per shift, the amounts by kind and by method.
struct Ledger {
    struct Shift {
        Money cashFloat;
        std::map<QString, Money> byKind, byMethod;
        Money expectedCash() const {
            const auto cash = byMethod.find(QStringLiteral("现金"));
            return cashFloat + (cash == byMethod.end() ? Money() : cash->second);
        }
    };
    std::vector<Shift> shifts;
    void add(const QString& kind, const QString& method, Money amount) {
        shifts.back().byKind[kind] += amount;
        shifts.back().byMethod[method] += amount;
    }
};

class CounterDayTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        if (HasFatalFailure()) return;
        setDepositSetting(true, QStringLiteral("500"));
        session->AllowModifyDelete = true;
        for (const char* plate : {"京A1001", "京A1002", "京A1003"})
            vehicle(QString::fromUtf8(plate), "10000", "200", "1.5", "待租");
        customer("00001", "王五");
    }
    void clock(const QDateTime& now) { fakes.clock->set(now); }
    QStringList takeMessages() {
        const QStringList texts = fakes.messages->texts();
        fakes.messages->clear();
        return texts;
    }

    // 开班 with the float shown (the one proposed) or typed.
    void openShift(const QDateTime& now, const QString& expectedProposal, const QString& typed = QString()) {
        clock(now);
        Tfrmshift f(*session);
        EXPECT_EQ(f.floatEdit->text(), expectedProposal);
        if (!typed.isEmpty()) f.floatEdit->setText(typed);
        f.OpenClick();
        EXPECT_EQ(takeMessages(), QStringList{"开班成功！"});
        ledger.shifts.push_back({Money::fromYuan(f.floatEdit->text().toInt()), {}, {}});
    }
    // 交班 with the cash counted; returns the sheet's printout as read back.
    QString closeShift(const QDateTime& now, Money counted) {
        clock(now);
        Tfrmshift f(*session);
        f.countedEdit->setText(counted.toString());
        fakes.messages->answer({true});
        f.CloseClick();
        takeMessages();
        return pdfText(pdf->lastPdf());
    }
    void fillBooking(BookingScreen& s, const QString& plate, int deposit, int rent) {
        s.numberEdit->setText(QStringLiteral("00001"));
        s.NumberEditReturn();
        s.rateKindBox->setCurrentIndex(s.rateKindBox->findText(QStringLiteral("日租")));
        s.startDateBox->setValue(QDate(2024, 3, 15));
        s.startTimeBox->setValue(QTime(9, 0));
        s.endDateBox->setValue(QDate(2024, 3, 16));
        s.endTimeBox->setValue(QTime(9, 0));
        s.plateEdit->setText(plate);
        s.PlateEditReturn();
        s.manualCalcRadio->click();
        s.rentEdit->setText(QString::number(rent));
        s.depositEdit->setText(QString::number(deposit));
        s.handlerEdit->setText(QStringLiteral("李四"));
    }
    static void split(TenderBox* box, const QString& first, const QString& second, int secondAmount) {
        box->method->setCurrentText(first);
        box->split->setChecked(true);
        box->secondMethod->setCurrentText(second);
        box->secondAmount->setText(QString::number(secondAmount));
    }
    QString rentOut(const QString& plate, int deposit, const std::function<void(TenderBox*)>& tender = {}) {
        Tfrmleasecar s(*session);
        s.FormShow();
        fillBooking(s, plate, deposit, 200);
        if (tender) tender(s.tenderBox);
        s.OkClick();
        EXPECT_EQ(takeMessages().last(), QStringLiteral("租车成功！"));
        return s.savedNumber();
    }
    QString reserve(const QString& plate, int deposit) {
        Tfrmblease s(*session);
        s.FormShow();
        fillBooking(s, plate, deposit, 200);
        s.OkClick();
        takeMessages();
        return s.savedNumber();
    }
    // 还车结算 at the clock's time: the amount received, with a violation deposit when one is given.
    void giveBack(const QString& contract, int received, std::optional<int> violationDeposit,
                  const std::function<void(TenderBox*)>& tender = {}) {
        Tfrmpayment f(*session);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        if (violationDeposit)
            f.depositEdit->setText(QString::number(*violationDeposit));
        else
            f.CheckBox2->click();
        f.receivedEdit->setText(QString::number(received));
        if (tender) tender(f.tenderBox);
        f.BitBtn1Click();
        EXPECT_EQ(takeMessages().last(), QStringLiteral("操作完成！"));
    }

    Ledger ledger;
};

// The sheet of a shift equals the ledger's shift, by kind, by method and in cash.
void expectSheet(const money::ShiftSheet& sheet, const Ledger::Shift& l) {
    std::map<QString, Money> kinds, methods;
    for (const auto& [k, a] : sheet.totals.byKind) kinds[k] = a;
    for (const auto& [m, a] : sheet.totals.byMethod) methods[m] = a;
    auto nonZero = [](std::map<QString, Money> m) {
        std::erase_if(m, [](const auto& e) { return e.second.isZero(); });
        return m;
    };
    EXPECT_EQ(nonZero(kinds), nonZero(l.byKind));
    EXPECT_EQ(nonZero(methods), nonZero(l.byMethod));
    EXPECT_EQ(sheet.cashFloat, l.cashFloat);
    EXPECT_EQ(sheet.expectedCash, l.expectedCash());
}

TEST_P(CounterDayTest, HandoverSheetsAndTheDayReportEqualTheLedger) {
    // 张会计 opens the drawer with 500.
    openShift(at(8), "0", "500");
    clock(at(9));
    const QString r1 = rentOut("京A1001", 1000, [](TenderBox* b) { split(b, "现金", "刷卡", 400); });
    ledger.add("租车押金", "现金", yuan(600));
    ledger.add("租车押金", "刷卡", yuan(400));
    clock(at(9, 30));
    const QString r2 = rentOut("京A1002", 1000);
    ledger.add("租车押金", "现金", yuan(1000));
    clock(at(10));
    const QString b1 = reserve("京A1003", 300);
    ledger.add("预租押金", "现金", yuan(300));
    clock(at(11));
    giveBack(r2, 60, 500);
    ledger.add("租金", "现金", yuan(60));
    ledger.add("退租车押金", "现金", -yuan(1000));
    ledger.add("违章押金", "现金", yuan(500));
    // 200 of the violation deposit is kept, 300 goes back.
    clock(at(11, 30));
    {
        Tfrm_dealPF f(*session);
        f.setContract(r2);
        f.show();
        f.RadioButton2->click();
        f.amountEdit->setText(QStringLiteral("200"));
        f.ComboBox2->setEditText(QStringLiteral("违停"));
        fakes.messages->answer({true, false});
        f.BitBtn1Click();
        takeMessages();
    }
    ledger.add("退违章押金", "现金", -yuan(300));
    clock(at(12));
    {
        Tfrmothermoney f(*session);
        f.show();
        f.RadioButton1->setChecked(true);
        f.Edit1->setText(QStringLiteral("40"));
        f.ComboBox1->setEditText(QStringLiteral("停车费"));
        fakes.messages->answer({false});
        f.BitBtn1Click();
        takeMessages();
    }
    ledger.add("额外支出", "现金", -yuan(40));

    // 张会计 counts 5 less than expected and hands over.
    const Money firstExpected = ledger.shifts[0].expectedCash();
    EXPECT_EQ(firstExpected, yuan(1620));
    const QString firstPrint = closeShift(at(12, 30), firstExpected - yuan(5));
    money::Shifts shifts(*session);
    const std::vector<qint64> ids = shifts.shiftsOn(QDate(2024, 3, 15));
    ASSERT_EQ(ids.size(), 1u);
    const money::ShiftSheet first = *shifts.sheet(ids[0]);
    expectSheet(first, ledger.shifts[0]);
    EXPECT_EQ(first.counted, yuan(1615));
    EXPECT_EQ(first.difference(), -yuan(5));
    for (const char* text : {"交班单", "租车押金", "2000.00", "刷卡", "400.00", "应有现金：1620.00",
                             "实点现金：1615.00", "差额：-5.00", "交班人签字", "接班人签字"})
        EXPECT_TRUE(firstPrint.contains(QString::fromUtf8(text))) << text << "\n" << firstPrint.toStdString();
    // The closed shift cannot be changed.
    EXPECT_THROW(conn().execute(QStringLiteral("update 班次 set 实点现金=1620 where ID=%1").arg(ids[0])),
                 db::DbError);

    // 李出纳 takes over from the cash counted.
    session->setOperator(QStringLiteral("李出纳"));
    openShift(at(13), "1615");
    clock(at(14));
    {
        Tfrmbleasecancel f(*session);
        f.show();
        f.numberBox->setEditText(b1);
        f.LoadClick();
        fakes.messages->answer({true, false});
        f.OkClick();
        takeMessages();
    }
    ledger.add("退预租押金", "现金", -yuan(300));
    // The second rental is deleted after its money was taken: the money goes back, the rows stay.
    clock(at(15));
    money::deleteRental(*session, r2);
    ledger.add("租车押金", "现金", -yuan(1000));
    ledger.add("租金", "现金", -yuan(60));
    ledger.add("退租车押金", "现金", yuan(1000));
    clock(at(16));
    giveBack(r1, 200, std::nullopt, [](TenderBox* b) { split(b, "现金", "微信", 50); });
    ledger.add("租金", "现金", yuan(150));
    ledger.add("租金", "微信", yuan(50));
    ledger.add("退租车押金", "现金", -yuan(600));
    ledger.add("退租车押金", "刷卡", -yuan(400));
    const QString secondPrint = closeShift(at(17, 30), ledger.shifts[1].expectedCash());
    const std::vector<qint64> both = shifts.shiftsOn(QDate(2024, 3, 15));
    ASSERT_EQ(both.size(), 2u);
    expectSheet(*shifts.sheet(both[1]), ledger.shifts[1]);
    EXPECT_EQ(ledger.shifts[1].expectedCash(), yuan(1615 - 300 - 1000 - 60 + 1000 + 150 - 600));
    EXPECT_TRUE(
        secondPrint.contains(QStringLiteral("应有现金：") + ledger.shifts[1].expectedCash().toString(2)))
        << secondPrint.toStdString();
    EXPECT_TRUE(secondPrint.contains(QStringLiteral("差额：0.00")));

    // The day report: the journal by kind and method equals the two shifts together; set against the
    // statistics of the day, each line's difference is explained row by row.
    Tfrmdayreport report(*session);
    report.DateBox1->setValue(QDate(2024, 3, 15));
    session->Rights.insert(QStringLiteral("账目统计"));
    report.BitBtn1Click();
    ASSERT_TRUE(report.shown());
    const reports::DayReport& day = *report.shown();
    Ledger::Shift whole;
    for (const Ledger::Shift& s : ledger.shifts) {
        for (const auto& [k, a] : s.byKind) whole.byKind[k] += a;
        for (const auto& [m, a] : s.byMethod) whole.byMethod[m] += a;
    }
    money::ShiftSheet daySheet;
    daySheet.totals = day.totals;
    daySheet.expectedCash = day.totals.cash;
    expectSheet(daySheet, whole);
    ASSERT_EQ(day.shifts.size(), 2u);
    std::map<QString, std::pair<Money, Money>> lines;
    for (const reports::DayLine& l : day.lines) {
        lines[l.label] = {l.journal, l.statistics};
        EXPECT_TRUE(day.unexplained(l.label).isZero()) << l.label.toStdString();
    }
    EXPECT_EQ(lines["租金总计"], std::make_pair(yuan(200), yuan(200)));
    EXPECT_EQ(lines["租车押金"], std::make_pair(yuan(1000), yuan(1000)));
    EXPECT_EQ(lines["预租押金"], std::make_pair(yuan(300), Money()));
    EXPECT_EQ(lines["扣除押金"], std::make_pair(Money(), yuan(200)));
    EXPECT_EQ(lines["返还押金"], std::make_pair(yuan(1300), yuan(1300)));
    EXPECT_EQ(lines["额外支出"], std::make_pair(yuan(40), yuan(40)));
    QStringList named;
    for (const reports::DayExplanation& e : day.explanations) named << e.text;
    const QString all = named.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("已冲销：租金 合同") + r2)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("扣除违章押金：合同") + r2)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("预租撤消：合同") + b1)) << all.toStdString();

    report.BitBtn2Click();
    const QString printed = pdfText(pdf->lastPdf());
    for (const QString& text :
         {QStringLiteral("营业日报"), QStringLiteral("2024-03-15"), QStringLiteral("扣除违章押金"),
          whole.byMethod["现金"].toString(2), QStringLiteral("1300.00")})
        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
}

KT_BOTH_ENGINES(CounterDayTest);

}  // namespace
