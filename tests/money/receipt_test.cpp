/*
 * Checks the money helpers: whole-yuan rounding, SQL amount text, parsing typed amounts, even
 * splits and fines. It then builds the rent receipt from one or two parts, writes it to PDF and
 * reads the text back. It also checks that bad amounts are refused with a message, and that the
 * settlement screens are registered. The fixture tests run once per engine through
 * KT_BOTH_ENGINES.
 */
#include <QRegularExpression>
#include <QTemporaryDir>

#include "data/commandregistry.h"
#include "money/amounts.h"
#include "money/moneyscreens.h"
#include "money/rentreceipt.h"
#include "moneytest.h"
#include "support/readback.h"

using db::Money;

namespace {

// Parses the text into a Money and records a failure naming the text if parsing fails; on failure
// the default Money is returned.
Money money(const char* text) {
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromUtf8(text), &m)) << text;
    return m;
}

// The number format "0" of the amount boxes and the amounts written into statements.
TEST(MoneyRules, WholeYuanRoundsHalfAwayFromZero) {
    // Halves go away from zero on both signs: 2.5 becomes 3 and -2.5 becomes -3, while 2.4999
    // stays at 2.
    const std::pair<const char*, const char*> cases[] = {{"2.5", "3"},      {"2.4999", "2"}, {"3.5", "4"},
                                                         {"-2.5", "-3"},    {"0.5", "1"},    {"0", "0"},
                                                         {"1234.5", "1235"}};
    for (const auto& [amount, shown] : cases) EXPECT_EQ(money::wholeYuanText(money(amount)), shown) << amount;
    // Negative amounts come back wrapped in parentheses; positive ones stay bare.
    EXPECT_EQ(money::sqlAmount(money("-3.25")), QStringLiteral("(-3.25)"));
    EXPECT_EQ(money::sqlAmount(money("100.25")), QStringLiteral("100.25"));
}

TEST(MoneyRules, ParsesTypedAmounts) {
    Money m;
    for (const char* good : {"0", "12", " 12.5 ", "0.0001"})
        EXPECT_TRUE(money::parseAmount(good, &m)) << good;
    // Exponents, thousands separators, trailing units and a minus sign are all refused, while
    // surrounding spaces and four decimals are accepted.
    for (const char* bad : {"", "abc", "-1", "1e3", "1,000", "12.5元"})
        EXPECT_FALSE(money::parseAmount(bad, &m)) << bad;
    // The positive variant also refuses zero but accepts one fen.
    EXPECT_FALSE(money::parsePositiveAmount("0", &m));
    EXPECT_TRUE(money::parsePositiveAmount("0.01", &m));
}

// Shares add up to the total exactly; over-mileage fines multiply kilometres by the rate without float error.
TEST(MoneyRules, SharesAndFines) {
    // 100 / 3 leaves one ten-thousandth over, and the first share takes it: 33.3334 + 33.3333 +
    // 33.3333 = 100.
    const auto shares = money::splitEvenly(money("100"), 3);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].toString(), QStringLiteral("33.3334"));
    EXPECT_EQ(shares[2].toString(), QStringLiteral("33.3333"));
    EXPECT_EQ((shares[0] + shares[1] + shares[2]).toString(), QStringLiteral("100"));
    // For a negative total the first share carries the larger magnitude.
    EXPECT_EQ(money::splitEvenly(money("-1"), 3)[0].toString(), QStringLiteral("-0.3334"));
    // Zero shares yield an empty list rather than a division by zero.
    EXPECT_TRUE(money::splitEvenly(money("5"), 0).empty());
    EXPECT_EQ(money::times(150, money("1.5")).toString(), QStringLiteral("225"));
    // In double arithmetic 0.1 * 3 is 0.30000000000000004; here the result must be exactly 0.3.
    EXPECT_EQ(money::times(0.1, money("3")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(money::times(3, money("0.15")).toString(), QStringLiteral("0.45"));
}

class ReceiptTest : public MoneyTest {};

// The filled receipt: fixed texts and fields, one half or two, read back from the PDF.
TEST_P(ReceiptTest, PrintsTheFixedTextsAndTheFieldsOfBothHalves) {
    // The fixed clock supplies the month and day fields, 05 and 02.
    fakes.clock->set(QDateTime(QDate(2008, 5, 2), QTime(9, 0)));
    const money::ReceiptPart rent{"2008050200003", "京A1001/京B2002/", "100"};
    const money::ReceiptPart deposit{"2008050200003", "京A1001/京B2002/", "1203.45", "违章押金"};
    auto form = money::RentReceipt::build(*session, rent, deposit);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name(), QStringLiteral("租金收据"));
    EXPECT_EQ(form->field("大写"), QStringLiteral("壹佰圆整"));
    // 1203.45 reads as 壹仟贰佰零叁圆肆角伍分, with the empty tens digit written as 零; whole amounts such as
    // 100 end in 整.
    EXPECT_EQ(form->field("大写2"), QStringLiteral("壹仟贰佰零叁圆肆角伍分"));
    EXPECT_EQ(form->field("金额"), QStringLiteral("￥100元"));
    EXPECT_EQ(form->field("月"), QStringLiteral("05"));
    EXPECT_EQ(form->field("日"), QStringLiteral("02"));
    EXPECT_TRUE(form->groupVisible(money::RentReceipt::kDepositGroup));
    // Every field the sheet draws is filled (the 交款人 and 今收到 lines have none; 明细 only names handover
    // charges, and these receipts have none).
    for (const QString& name : form->layout().fieldNames())
        EXPECT_EQ(form->field(name).isEmpty(), name.startsWith(QStringLiteral("明细"))) << name.toStdString();

    QTemporaryDir pdfDir;
    const QString path = pdfDir.filePath("receipt.pdf");
    ASSERT_TRUE(report::writePdf(*form, path));
    // The compact text is used for counting and searching words, while pdfText below keeps the
    // line breaks and spacing the regex needs.
    const QString text = pdfTextCompact(path);
    for (const char* fixed :
         {"今收到", "交来", "人民币", "（大写）", "收款单位", "公章", "年", "月", "日", "字"})
        EXPECT_EQ(text.count(QString::fromUtf8(fixed)), 2) << fixed;
    for (const char* filled : {"2008050200003", "京A1001/京B2002/租金", "京A1001/京B2002/违章押金", "￥100元",
                               "￥1203.45元", "壹佰圆整", "壹仟贰佰零叁圆肆角伍分", "张会计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(filled))) << filled << "\n" << text.toStdString();
    // The signature labels run downwards, one character to a line.
    const QString layout = pdfText(path);
    // The signature labels are drawn one character per line, so 收款人 never appears as a run; the
    // regex finds the 收/交 column pair once per half.
    EXPECT_FALSE(layout.contains(QStringLiteral("收款人")));
    EXPECT_EQ(
        layout.count(QRegularExpression(QStringLiteral("收 +交\\n[^\\n]*\\n +款 +款\\n[^\\n]*\\n +人 +人"))),
        2);

    // Without a deposit the second half is not printed.
    auto single = money::RentReceipt::build(*session, rent);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->groupVisible(money::RentReceipt::kDepositGroup));
    const QString singlePath = pdfDir.filePath("single.pdf");
    ASSERT_TRUE(report::writePdf(*single, singlePath));
    // Only one half is printed, so 今收到 appears once.
    EXPECT_EQ(pdfTextCompact(singlePath).count(QStringLiteral("今收到")), 1);
}

TEST_P(ReceiptTest, RefusesAnAmountThatIsNotAPlainNumber) {
    for (const char* amount : {"", "abc", "-5", "1e3", "5元"}) {
        // Cleared on each pass so every bad amount must produce exactly one message.
        fakes.messages->clear();
        EXPECT_FALSE(
            money::RentReceipt::print(*session, {"2008050200003", "京A1/", QString::fromUtf8(amount)}))
            << amount;
        EXPECT_EQ(fakes.messages->texts(), QStringList{money::RentReceipt::kBadAmountText});
        // A bad deposit amount refuses the whole sheet.
        EXPECT_FALSE(money::RentReceipt::print(
            *session, {"2008050200003", "京A1/", "5"},
            money::ReceiptPart{"2008050200003", "京A1/", QString::fromUtf8(amount), "违章押金"}));
    }
    // None of the refused calls reached the report output.
    EXPECT_TRUE(fakes.report->empty());
    // Zero is a plain number and is accepted here, printing as 零圆整.
    EXPECT_TRUE(money::RentReceipt::print(*session, {"2008050200003", "京A1/", "0"}));
    EXPECT_EQ(fakes.report->last().fields.value("大写"), QStringLiteral("零圆整"));
}

// The settlement screens are available from the main window's commands.
TEST_P(ReceiptTest, RegistersTheMoneyScreens) {
    // The registry is built with a null parent, since only the screen names are queried.
    CommandRegistry registry(*session, nullptr);
    registerMoneyScreens(registry);
    for (const char* screen :
         {"Tfrmpayment", "Tfrmpaybystages", "Tfrmpaybystagesinfor", "Tfrmgj", "TfrmSet_PF", "Tfrm_MPF",
          "Tfrm_dealPF", "Tfrmothermoney", "Tfrmothermoneylist"})
        EXPECT_TRUE(registry.hasScreen(QString::fromUtf8(screen))) << screen;
}

// Instantiates each TEST_P above once per engine.
KT_BOTH_ENGINES(ReceiptTest);

}  // namespace
