/*
 * Lays out and fills the rent receipt sheet. layout() draws two identical receipts. The second
 * sits kHalfHeight lower, its field names carry "2", and it lies in the deposit group together
 * with the line between the halves. build() fills the first receipt from the rent part and the
 * second from the deposit part, then hides the deposit group when there is no deposit; print()
 * hands the result to the report preview. Filling stops at the first amount that does not parse,
 * so the operator sees one warning and gets no partly filled sheet.
 */
#include "money/rentreceipt.h"

#include "data/lookups.h"
#include "data/session.h"
#include "money/amounts.h"

namespace money {

const QString RentReceipt::kFormName = QStringLiteral("租金收据");
const QString RentReceipt::kDepositGroup = QStringLiteral("违章押金");
const QString RentReceipt::kBadAmountText = QStringLiteral("收据金额不是有效的金额，无法打印收据！");

namespace {

constexpr double kHalfHeight = 135;  // millimetres; the second receipt starts here

// One receipt, its top at y; field names carry suffix.
void addReceipt(report::FormLayout& l, double y, const QString& suffix) {
    using report::Align;
    // Each field name is the label plus suffix, so 年 and 年2 are separate fields; fill() must be
    // given the same suffix to reach them.
    auto f = [&](const char* name) { return QString::fromUtf8(name) + suffix; };
    // The frame is 120 mm tall, so the first receipt ends before the dividing line at 128 mm and
    // the second, starting at 135 mm, ends at 255 mm.
    l.box({0, y, 190, 120});  // the receipt's printed background
    // Date and number.
    l.field({70, y + 6, 18, 7}, f("年"), 11, Align::Right);
    l.text({88, y + 6, 6, 7}, QStringLiteral("年"), 11);
    l.field({94, y + 6, 10, 7}, f("月"), 11, Align::Right);
    l.text({104, y + 6, 6, 7}, QStringLiteral("月"), 11);
    l.field({110, y + 6, 10, 7}, f("日"), 11, Align::Right);
    l.text({120, y + 6, 6, 7}, QStringLiteral("日"), 11);
    l.text({140, y + 6, 6, 7}, QStringLiteral("字"), 11);
    l.field({146, y + 6, 44, 7}, f("编号"), 11);
    // Payer, item and amount.
    l.text({8, y + 20, 24, 8}, QStringLiteral("今 收 到"), 12);
    l.line({34, y + 27}, {186, y + 27});
    l.text({8, y + 34, 24, 8}, QStringLiteral("交    来"), 12);
    l.field({34, y + 34, 110, 8}, f("交来"), 12);
    l.field({144, y + 34, 44, 8}, f("金额"), 12, Align::Right);
    l.line({34, y + 41}, {186, y + 41});
    l.field({34, y + 42, 150, 6}, f("明细"), 9);
    l.text({8, y + 48, 24, 8}, QStringLiteral("人 民 币"), 12);
    l.text({8, y + 55, 24, 8}, QStringLiteral("（大写）"), 12);
    l.field({34, y + 51, 150, 8}, f("大写"), 12);
    l.line({34, y + 59}, {186, y + 59});
    l.text({130, y + 68, 6, 8}, QStringLiteral("￥"), 12);
    l.box({136, y + 66, 50, 11});
    l.field({138, y + 68, 46, 8}, f("小写"), 12);
    // Signatures: the labels are written downwards, one character to a line.
    l.text({8, y + 86, 30, 8}, QStringLiteral("收 款 单 位"), 12);
    l.text({8, y + 100, 30, 8}, QStringLiteral("公       章"), 12);
    // text() returns the item it added, so vertical can be set on it afterwards; the tall, narrow
    // 7 by 24 box suits one character per line.
    report::FormItem& payee = l.text({70, y + 84, 7, 24}, QStringLiteral("收款人"), 12);
    payee.vertical = true;
    l.field({78, y + 92, 40, 8}, f("收款人"), 12);
    report::FormItem& payer = l.text({130, y + 84, 7, 24}, QStringLiteral("交款人"), 12);
    payer.vertical = true;
}

// The fields of one receipt; false when its amount is not a plain number of at least zero.
bool fill(Session& session, report::FixedForm& form, const ReceiptPart& part, const QString& suffix) {
    db::Money amount;
    const QString text = part.amount.trimmed();
    // A refused amount returns before any field is set, so a failed receipt leaves its fields
    // untouched.
    if (!parseAmount(text, &amount)) return false;
    // The date is taken once and split into three fields; MM and dd are zero-padded to two digits.
    const QDate today = session.clock().today();
    form.setField(QStringLiteral("年") + suffix, today.toString(QStringLiteral("yyyy")));
    form.setField(QStringLiteral("月") + suffix, today.toString(QStringLiteral("MM")));
    form.setField(QStringLiteral("日") + suffix, today.toString(QStringLiteral("dd")));
    form.setField(QStringLiteral("编号") + suffix, part.contract);
    // The plate list and the item are joined with no separator between them.
    form.setField(QStringLiteral("交来") + suffix, part.plates + part.item);
    form.setField(QStringLiteral("明细") + suffix, part.detail);
    // 金额 and 小写 show the trimmed text as typed, while 大写 is written out from the parsed value.
    form.setField(QStringLiteral("金额") + suffix, QStringLiteral("￥") + text + QStringLiteral("元"));
    form.setField(QStringLiteral("大写") + suffix, Lookups::MoneyToChinese(amount));
    form.setField(QStringLiteral("小写") + suffix, text);
    form.setField(QStringLiteral("收款人") + suffix, session.OperatorName);
    return true;
}

}  // namespace

report::FormLayout RentReceipt::layout() {
    report::FormLayout l(kFormName);
    addReceipt(l, 0, QString());
    l.beginGroup(kDepositGroup);
    // The divider is inside the deposit group, so hiding the group removes it together with the
    // second receipt.
    l.line({0, kHalfHeight - 7}, {190, kHalfHeight - 7});
    addReceipt(l, kHalfHeight, QStringLiteral("2"));
    l.endGroup();
    return l;
}

std::unique_ptr<report::FixedForm> RentReceipt::build(Session& session, const ReceiptPart& rent,
                                                      const std::optional<ReceiptPart>& deposit) {
    auto form = std::make_unique<report::FixedForm>(layout());
    // && stops at the first failure: the deposit is filled only after the rent part succeeded, and
    // with no deposit the rent part alone decides ok.
    const bool ok = fill(session, *form, rent, QString()) &&
                    (!deposit || fill(session, *form, *deposit, QStringLiteral("2")));
    if (!ok) {
        // Returning null destroys the partly filled form when the unique_ptr goes out of scope.
        session.messages().warning(kBadAmountText);
        return nullptr;
    }
    // The second half is shown only when a deposit part was given; an empty optional hides its
    // fields even though layout() always adds them.
    form->setGroupVisible(kDepositGroup, deposit.has_value());
    return form;
}

bool RentReceipt::print(Session& session, const ReceiptPart& rent,
                        const std::optional<ReceiptPart>& deposit) {
    // The form lives only for this call; preview() receives a reference and the form is destroyed
    // when print() returns.
    const std::unique_ptr<report::FixedForm> form = build(session, rent, deposit);
    if (!form) return false;
    session.report().preview(*form);
    return true;
}

}  // namespace money
