/*
 * Lays out and fills the on-account voucher. layout() places the title, the print date, a barcode
 * of the contract number and two columns of label and field pairs. build() reads the rental row by
 * contract and fills the rental fields, the debt and the party fields, leaving the signature field
 * blank. Both walk the same field tables, so the order of kRentalFields and kPartyFields decides
 * the printed order and the names the form is filled by.
 */
#include "money/onaccountvoucher.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "money/settlement.h"
#include "platform/db/dataset.h"
#include "rental/rentalrecords.h"

namespace money {

const QString OnAccountVoucher::kFormName = QStringLiteral("挂帐凭证");

namespace {

// Label and field of the voucher, in print order: the rental, then the party.
const char* const kRentalFields[][2] = {
    {"合同号", "合同号"},     {"客户编号", "客户编号"}, {"客户类型", "客户类型"}, {"预租车辆", "车牌号"},
    {"租赁类型", "租赁类型"}, {"租赁模式", "租赁模式"}, {"登记日期", "登记日期"}, {"租车时间", "租车时间"},
    {"还车时间", "还车时间"}, {"已交押金", "押金"},     {"租金总计", "租金总计"}, {"操作员", "操作员"},
    {"经手人", "经手人"}};
const char* const kPartyFields[] = {"姓名", "性别", "证件", "证件号码", "联系电话", "电子信箱"};

}  // namespace

report::FormLayout OnAccountVoucher::layout() {
    using report::Align;
    report::FormLayout l(kFormName);
    report::FormItem& title = l.text({0, 0, 190, 12}, kFormName, 18, Align::Center);
    title.bold = true;
    l.text({120, 14, 24, 7}, QStringLiteral("打印日期："));
    l.field({144, 14, 46, 7}, QStringLiteral("打印日期"));
    l.barcode({120, 22, 70, 18}, QStringLiteral("合同号"));
    double y = 44;
    int i = 0;
    auto labelled = [&](const QString& label, const QString& field) {
        // Items alternate between a left column at x 0 and a right column at x 95, and y advances
        // by 10 after each right-hand item. Example: the third item (i 2) sits at x 0 on the
        // second row, y 54.
        const double x = (i % 2) * 95;
        l.text({x, y, 26, 8}, label + QStringLiteral("："));
        l.field({x + 26, y, 68, 8}, field);
        if (++i % 2 == 0) y += 10;
    };
    // Label and field name are both the first entry, so build() must set each field by that name,
    // not by the column name.
    for (const auto& f : kRentalFields) labelled(QString::fromUtf8(f[0]), QString::fromUtf8(f[0]));
    for (const char* f : kPartyFields) labelled(QString::fromUtf8(f), QString::fromUtf8(f));
    // With 13 rental and 6 party items, 拖欠租金 is the twentieth and lands in the right column of the
    // tenth row (y 134). y then stands at 144, so after the 16 added below the signature row sits
    // at 160.
    labelled(QStringLiteral("拖欠租金"), QStringLiteral("拖欠租金"));
    y += 16;
    l.text({95, y, 30, 8}, QStringLiteral("客户签字："));
    l.field({125, y, 65, 8}, QStringLiteral("客户签字"));
    l.line({125, y + 8}, {190, y + 8});
    return l;
}

std::unique_ptr<report::FixedForm> OnAccountVoucher::build(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    // The contract goes into the statement through sqlString.
    row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sqlString(session, contract));
    // No such rental: nullptr, and no form is built.
    if (row.isEmpty()) return nullptr;
    row.first();
    auto form = std::make_unique<report::FixedForm>(layout());
    form->setField(QStringLiteral("打印日期"),
                   session.clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    for (const auto& f : kRentalFields) {
        const db::Field field = row.fieldByName(QString::fromUtf8(f[1]));
        const QString name = QString::fromUtf8(f[0]);
        // The two times are printed through rental::minuteText; every other rental field is
        // printed as its stored text.
        if (name == QStringLiteral("租车时间") || name == QStringLiteral("还车时间"))
            form->setField(name, rental::minuteText(field.asDateTime()));
        else
            form->setField(name, field.asString());
    }
    // Owed: the unpaid rent and fines; the deposit went back with the vehicles.
    const db::Money owed = onAccountDebt(row.fieldByName(QStringLiteral("租金总计")).asMoney(),
                                         row.fieldByName(QStringLiteral("实收金额")).asMoney());
    // The debt is written through toString(1), e.g. "0.0".
    form->setField(QStringLiteral("拖欠租金"), owed.toString(1));
    form->setField(QStringLiteral("客户签字"), QString());

    const std::optional<rental::PartyRecord> party = rental::readParty(session, rental::rentalRecordOf(row));
    const rental::PartyRecord none;
    // A rental whose party cannot be read still prints, with the party fields taken from a
    // default-constructed record.
    const rental::PartyRecord& p = party ? *party : none;
    // Values follow kPartyFields' order; the two arrays are matched by index in the loop below.
    const QString partyValues[] = {p.name, p.sex, p.idKind, p.idNumber, p.phone, p.mail};
    for (size_t i = 0; i < std::size(kPartyFields); ++i)
        form->setField(QString::fromUtf8(kPartyFields[i]), partyValues[i]);
    return form;
}

}  // namespace money
