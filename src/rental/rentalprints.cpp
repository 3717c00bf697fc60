/*
 * Builds the three printed forms from stored rows. Each function opens its row by 合同号 (openStored
 * throws db::DbError when there is none). It then lays out a report::FormLayout in millimetres
 * across a 190 mm width, wraps it in a report::FixedForm and sets the named fields. The two
 * vouchers share voucherLayout for their title, barcoded number, party block and closing lines.
 * They also share fillParty, which reads the party through readParty according to the row's 客户类型.
 * The column helpers turn a missing column or an empty result into empty text, or "0" for amounts,
 * instead of failing.
 */
#include "rental/rentalprints.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/rentalrecords.h"

namespace rental {

namespace {

constexpr double kWidth = 190;  // printable width of A4 in millimetres

// Returns empty text for a dataset without rows or without the column, so a missing column prints
// blank.
QString columnText(db::Dataset& row, const char* column) {
    if (row.isEmpty()) return QString();
    const int index = row.fieldIndex(QString::fromUtf8(column));
    return index < 0 ? QString() : row.field(index).asString();
}

QString minuteColumn(db::Dataset& row, const char* column) {
    const int index = row.fieldIndex(QString::fromUtf8(column));
    // The column is looked up before the emptiness test. If either fails the result is empty text;
    // otherwise minuteText formats the date-time.
    return index < 0 || row.isEmpty() ? QString() : minuteText(row.field(index).asDateTime());
}

QString amountColumn(db::Dataset& row, const char* column) {
    const int index = row.fieldIndex(QString::fromUtf8(column));
    // A missing column, no row or a NULL amount all print as "0". The result is text, so callers
    // append the unit themselves.
    if (index < 0 || row.isEmpty() || row.field(index).isNull()) return QStringLiteral("0");
    return row.field(index).asMoney().toString();
}

// Opens the one row of table whose 合同号 is number; throws when there is none.
void openStored(Session& session, db::Dataset& row, const QString& table, const QString& number) {
    // Both tables are matched on 合同号, including 车辆预租, whose reservation number is stored there
    // too.
    row.open(QStringLiteral("select * from [") + table + QStringLiteral("] where [合同号]=") +
             sqlString(session, number));
    if (row.isEmpty())
        throw db::DbError(QStringLiteral("没有编号为[") + number + QStringLiteral("]的记录！"));
    // Leaves the first matching row current for the column helpers.
    row.first();
}

// A label and its field on one line of a voucher.
void labelled(report::FormLayout& layout, double x, double y, const QString& label, const QString& field,
              double width = 80) {
    // The label takes 24 mm and the field the rest. The default width 80 leaves 56 mm for the
    // field, and the number line's 110 leaves 86.
    layout.text(QRectF(x, y, 24, 7), label);
    layout.field(QRectF(x + 24, y, width - 24, 7), field);
}

// The lines a voucher shares: title, number with its barcode, party, and the closing 经手人 and 日期.
report::FormLayout voucherLayout(const QString& name, const QString& numberLabel,
                                 const QString& numberField) {
    report::FormLayout layout(name);
    report::FormItem& title = layout.text(QRectF(0, 0, kWidth, 12), name, 18);
    title.bold = true;
    title.align = report::Align::Center;
    // The barcode prints the same field as the number line and ends at 190 mm, the right edge of
    // kWidth.
    layout.barcode(QRectF(125, 14, 65, 16), numberField);
    labelled(layout, 0, 20, numberLabel, numberField, 110);
    labelled(layout, 0, 34, QStringLiteral("客户编号："), QStringLiteral("客户编号"));
    labelled(layout, 100, 34, QStringLiteral("客户姓名："), QStringLiteral("客户姓名"));
    labelled(layout, 0, 44, QStringLiteral("证    件："), QStringLiteral("证件"));
    labelled(layout, 100, 44, QStringLiteral("证件号码："), QStringLiteral("证件号码"), 90);
    // The closing lines sit at 104 mm, below the lines each voucher adds between 54 and 74 mm.
    labelled(layout, 0, 104, QStringLiteral("经 手 人："), QStringLiteral("经手人"));
    labelled(layout, 100, 104, QStringLiteral("日    期："), QStringLiteral("日期"));
    return layout;
}

void fillParty(Session& session, report::FixedForm& form, db::Dataset& row) {
    // An unknown 客户类型, or a party no longer on file, leaves name and identity blank, but the
    // stored 客户编号 still prints.
    const std::optional<PartyRecord> party =
        readParty(session, columnText(row, "客户类型"), columnText(row, "客户编号"));
    form.setField(QStringLiteral("客户编号"), columnText(row, "客户编号"));
    form.setField(QStringLiteral("客户姓名"), party ? party->name : QString());
    form.setField(QStringLiteral("证件"), party ? party->idKind : QString());
    form.setField(QStringLiteral("证件号码"), party ? party->idNumber : QString());
    // 经手人 and 日期 are the current operator and today's date from the session clock, not values of
    // the stored row.
    form.setField(QStringLiteral("经手人"), session.OperatorName);
    form.setField(QStringLiteral("日期"), session.clock().today().toString(QStringLiteral("yyyy-MM-dd")));
}

QString orNone(const QString& text) {
    // Blank or whitespace-only text prints as 无; anything else prints trimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("无") : text.trimmed();
}

}  // namespace

std::unique_ptr<report::FixedForm> rentalContract(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    openStored(session, row, QStringLiteral("车辆出租"), contract);
    db::Dataset lessor(&session.connection());
    // Only the first row of 租赁合同 is used, and a db::DbError while reading it does not stop the
    // contract.
    try {
        lessor.open(QStringLiteral("select * from [租赁合同]"));
        lessor.first();
    } catch (const db::DbError&) {
        lessor.close();  // the lessor's fields print empty
    }
    // Guards the closed case, since columnText by itself only checks for rows.
    auto lessorText = [&lessor](const char* column) {
        return lessor.isOpen() ? columnText(lessor, column) : QString();
    };

    report::FormLayout layout(QStringLiteral("车辆租赁合同"));
    report::FormItem& title = layout.text(QRectF(0, 0, kWidth, 12), QStringLiteral("车辆租赁合同"), 20);
    title.bold = true;
    title.align = report::Align::Center;
    layout.text(QRectF(105, 16, 22, 7), QStringLiteral("合同编号："));
    layout.barcode(QRectF(127, 13, 63, 16), QStringLiteral("合同编号"));
    // Places a full-width wrapped item. With isField true, text is the name of a field filled
    // below; with false, text prints as it stands.
    auto paragraph = [&layout](double y, double height, const QString& text, bool isField) {
        report::FormItem& item = isField ? layout.field(QRectF(0, y, kWidth, height), text)
                                         : layout.text(QRectF(0, y, kWidth, height), text);
        item.wrap = true;
    };
    paragraph(34, 12,
              QStringLiteral("为明确双方权益和义务，经出租方与承租方协商，同意签订租车合同，具体条款如下："),
              false);
    // 条款1 to 条款4 are field names, and their texts are composed from the stored row once the form
    // is built.
    paragraph(48, 20, QStringLiteral("条款1"), true);
    paragraph(70, 14, QStringLiteral("条款2"), true);
    paragraph(86, 8, QStringLiteral("条款3"), true);
    paragraph(96, 26, QStringLiteral("条款4"), true);
    paragraph(124, 8, QStringLiteral("5、其它未尽事项，由双方协商，另订附件。"), false);
    paragraph(134, 14,
              QStringLiteral("6、本合同从签署之日起生效，至承租方还车结算后截止。合同正本一式2份，出租方与承"
                             "租方各执一份，合同签"
                             "字盖章后生效。"),
              false);
    layout.text(QRectF(0, 154, 20, 7), QStringLiteral("出租方："));
    layout.field(QRectF(20, 154, 75, 7), QStringLiteral("出租方"));
    layout.text(QRectF(100, 154, 20, 7), QStringLiteral("承租方："));
    // The lessee's side gets labels only, without fields, so it prints with blank space beside
    // each label.
    const QStringList lessorLabels = {QStringLiteral("出 租 方："), QStringLiteral("地    址："),
                                      QStringLiteral("邮    编："), QStringLiteral("电    话："),
                                      QStringLiteral("传    真："), QStringLiteral("授权代表：")};
    const QStringList lessorFields = {QStringLiteral("出租方"), QStringLiteral("地址"),
                                      QStringLiteral("邮编"),   QStringLiteral("电话"),
                                      QStringLiteral("传真"),   QStringLiteral("授权代表")};
    const QStringList lesseeLabels = {QStringLiteral("承 租 方："), QStringLiteral("地    址："),
                                      QStringLiteral("邮    编："), QStringLiteral("电    话："),
                                      QStringLiteral("传    真："), QStringLiteral("授权代表：")};
    // Six rows 9 mm apart starting at 168 mm. After the loop y is 222, where the signing-date
    // lines start, and the seal lines follow at 231.
    double y = 168;
    for (int i = 0; i < lessorLabels.size(); ++i, y += 9) {
        layout.text(QRectF(0, y, 22, 7), lessorLabels.at(i));
        report::FormItem& field = layout.field(QRectF(22, y, 73, 8), lessorFields.at(i));
        field.wrap = true;
        layout.text(QRectF(100, y, 22, 7), lesseeLabels.at(i));
    }
    for (const double x : {0.0, 100.0}) {
        layout.text(QRectF(x, y, 22, 7), QStringLiteral("签订日期："));
        layout.text(QRectF(x + 22, y, 60, 7), QStringLiteral("        年    月    日"));
        layout.text(QRectF(x, y + 9, 22, 7), QStringLiteral("章    印："));
    }

    auto form = std::make_unique<report::FixedForm>(layout);
    // plateList joins the split plates with a '/' after each one, so two plates A and B print as
    // A/B/.
    const QString plates = plateList(platesOf(columnText(row, "车牌号")));
    form->setField(QStringLiteral("合同编号"), columnText(row, "合同号"));
    form->setField(
        QStringLiteral("条款1"),
        QStringLiteral("1、出租方根据承租方的需求，同意将车牌号为：") + plates +
            QStringLiteral(
                "的车辆租赁给承租方使用。承租方按出租方提供的车辆交验单原件检查车辆，确认附件与原件记录"
                "一致，同意按本合同条款租用车辆。"));
    // Both ends of the rental period come from the stored 租车时间 and 还车时间, formatted through
    // minuteText.
    form->setField(QStringLiteral("条款2"),
                   QStringLiteral("2、双方预定租赁车辆的租赁期限自") + minuteColumn(row, "租车时间") +
                       QStringLiteral("起，到") + minuteColumn(row, "还车时间") +
                       QStringLiteral("止。承租方必须在双方约定租赁期限内交还所租车辆。"));
    form->setField(QStringLiteral("条款3"),
                   QStringLiteral("3、应承租方需求，出租方为其提供司机：") + orNone(columnText(row, "司机")));
    // Rent total and deposit go through amountColumn, so a NULL amount reads 0 in the clause.
    form->setField(QStringLiteral("条款4"),
                   QStringLiteral("4、本合同租赁车辆的租金双方商议为") + amountColumn(row, "租金总计") +
                       QStringLiteral("元，承租方首期交纳抵押金") + amountColumn(row, "押金") +
                       QStringLiteral("元。首期抵押金一次付清本合同。到期时，承租方完好将车辆交还出租方，且核"
                                      "定无拖欠租金、不需要按本合同加收租金及其他赔偿金的"
                                      "情况下，出租方将押金退还承租方；如果承租方需要继续租用车辆，需在原租赁"
                                      "合同期满前三天，将车辆开到出"
                                      "租方检查，办理续租手续。"));
    const char* columns[] = {"出租方", "地址", "邮编", "电话", "传真", "授权代表"};
    // The lessor's column names and field names are the same words, so each field takes its own
    // column from the lessor row.
    for (const char* column : columns) form->setField(QString::fromUtf8(column), lessorText(column));
    return form;
}

std::unique_ptr<report::FixedForm> reservationVoucher(Session& session, const QString& reservation) {
    db::Dataset row(&session.connection());
    openStored(session, row, QStringLiteral("车辆预租"), reservation);
    report::FormLayout layout =
        voucherLayout(QStringLiteral("预租凭据"), QStringLiteral("预租编号："), QStringLiteral("预租编号"));
    labelled(layout, 0, 54, QStringLiteral("已交押金："), QStringLiteral("已交押金"));
    labelled(layout, 100, 54, QStringLiteral("预定司机："), QStringLiteral("预定司机"), 90);
    labelled(layout, 0, 64, QStringLiteral("预租车辆："), QStringLiteral("预租车辆"), kWidth);
    labelled(layout, 0, 74, QStringLiteral("预租时间："), QStringLiteral("预租时间"));
    labelled(layout, 100, 74, QStringLiteral("还车时间："), QStringLiteral("还车时间"));

    auto form = std::make_unique<report::FixedForm>(layout);
    // The number field is named 预租编号 but is filled from the row's 合同号.
    form->setField(QStringLiteral("预租编号"), columnText(row, "合同号"));
    fillParty(session, *form, row);
    form->setField(QStringLiteral("已交押金"), amountColumn(row, "押金") + QStringLiteral("元"));
    // The reserved plates are joined with 、 and have no trailing separator, unlike the contract's
    // slash list.
    form->setField(QStringLiteral("预租车辆"),
                   platesOf(columnText(row, "车牌号")).join(QStringLiteral("、")));
    form->setField(QStringLiteral("预定司机"), orNone(columnText(row, "司机")));
    form->setField(QStringLiteral("预租时间"), minuteColumn(row, "租车时间"));
    form->setField(QStringLiteral("还车时间"), minuteColumn(row, "还车时间"));
    return form;
}

std::unique_ptr<report::FixedForm> renewalVoucher(Session& session, const Renewal& renewal) {
    db::Dataset row(&session.connection());
    // Party and start time come from the stored rental; the rent and both return times come from
    // the Renewal passed in.
    openStored(session, row, QStringLiteral("车辆出租"), renewal.contract);
    report::FormLayout layout =
        voucherLayout(QStringLiteral("续租凭据"), QStringLiteral("合 同 号："), QStringLiteral("合同号"));
    labelled(layout, 0, 54, QStringLiteral("续交租金："), QStringLiteral("续交租金"));
    labelled(layout, 0, 64, QStringLiteral("租车时间："), QStringLiteral("租车时间"));
    labelled(layout, 100, 64, QStringLiteral("还车时间："), QStringLiteral("还车时间"));
    labelled(layout, 0, 74, QStringLiteral("续租至："), QStringLiteral("续租至"));

    auto form = std::make_unique<report::FixedForm>(layout);
    form->setField(QStringLiteral("合同号"), columnText(row, "合同号"));
    fillParty(session, *form, row);
    form->setField(QStringLiteral("续交租金"), renewal.rent.toString() + QStringLiteral("元"));
    form->setField(QStringLiteral("租车时间"), minuteColumn(row, "租车时间"));
    // 还车时间 here is the agreed return the renewal started from, taken from the renewal rather than
    // the stored row.
    form->setField(QStringLiteral("还车时间"), minuteText(renewal.formerReturn));
    form->setField(QStringLiteral("续租至"), minuteText(renewal.newReturn));
    return form;
}

}  // namespace rental
