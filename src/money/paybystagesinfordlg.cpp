/*
 * Configures the installment list screen and supplies its record actions. config() fills a
 * ListScreenConfig with the join of rentals and installments, newest settlement date first, plus
 * grid columns, a summed footer and the report layout. The constructor passes it to ListScreen and
 * replaces the print button's click with a two-entry menu. addRecord opens the settlement dialog,
 * modifyRecord opens the editor unless the rental is settled, and deleteRecord removes through
 * Installments. Each action works on the current row of query().
 */
#include "money/paybystagesinfordlg.h"

#include <QMenu>
#include <QPushButton>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/editstagesdlg.h"
#include "money/installments.h"
#include "money/paybystagesdlg.h"
#include "money/rentalpanels.h"
#include "money/rentreceipt.h"
#include "platform/db/dataset.h"
#include "rental/rentalstate.h"

namespace {

// The installment id is qualified and aliased as idkey because both joined tables have an id
// column. The editor, deletion and the first grid column read idkey.
const QString kFields =
    QStringLiteral("分期结算.id as idkey,合同号,登记日期,客户类型,客户编号,车牌号,结算日期,结算金额");

}  // namespace

// Both the normal and the show-all list use this one statement.
const QString Tfrmpaybystagesinfor::kListSql =
    QStringLiteral("select ") + kFields +
    QStringLiteral(" from 车辆出租,分期结算 where 车辆出租.合同号=分期结算.关联合同 order by 结算日期 desc");

ListScreenConfig Tfrmpaybystagesinfor::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("分期付款管理");
    c.showSql = kListSql;
    c.showAllSql = kListSql;
    c.queryTables = QStringLiteral("车辆出租,分期结算");
    c.queryFields = kFields;
    c.queryMode = 1;
    c.queryJoin = QStringLiteral("车辆出租.合同号=分期结算.关联合同");
    c.exportTitle = QStringLiteral("分期结算数据");
    c.testEmptyBeforeExport = true;
    c.modifyEmptyText = QStringLiteral("数据为空，没有可以修改的数据！");
    c.modifyEmptyIsWarning = true;
    c.deleteEmptyText = QStringLiteral("数据为空，没有可以删除的数据！");
    c.bandCaption = QStringLiteral("分期结算数据");
    using money::gridColumn;
    c.columns = {gridColumn("idkey", ui::ColumnKind::Text, false),
                 gridColumn("合同号"),
                 gridColumn("登记日期", ui::ColumnKind::Date),
                 gridColumn("客户类型"),
                 gridColumn("客户编号"),
                 gridColumn("车牌号"),
                 gridColumn("结算日期", ui::ColumnKind::Date),
                 gridColumn("结算金额", ui::ColumnKind::Currency)};
    // The footer sums 结算金额 over the rows shown.
    c.footer = {{QStringLiteral("结算金额"), ui::FooterItem::Kind::Sum, QStringLiteral(" 0.00")}};
    c.reportTitle = QStringLiteral("分期结算数据");
    using report::Format;
    // Each entry names a query field first. 登记日期 and 车牌号 are the two whose second text differs
    // from the field name.
    c.reportColumns = {
        {QStringLiteral("合同号"), QStringLiteral("合同号"), 32},
        {QStringLiteral("结算日期"), QStringLiteral("结算日期"), 24, report::Align::Left, Format::Date},
        {QStringLiteral("客户编号"), QStringLiteral("客户编号"), 20},
        {QStringLiteral("登记日期"), QStringLiteral("合同日期"), 24, report::Align::Left, Format::Date},
        {QStringLiteral("客户类型"), QStringLiteral("客户类型"), 18},
        {QStringLiteral("车牌号"), QStringLiteral("车辆"), 34},
        {QStringLiteral("结算金额"), QStringLiteral("结算金额"), 24, report::Align::Right, Format::Money}};
    return c;
}

Tfrmpaybystagesinfor::Tfrmpaybystagesinfor(Session& session, QWidget* parent)
    : ListScreen(session, config(), parent) {
    // "打印" offers the list report and the receipt of the current installment.
    disconnect(printButton, &QPushButton::clicked, this, nullptr);
    printMenu = new QMenu(printButton);
    printReportAction = printMenu->addAction(QStringLiteral("打印报表"));
    printReceiptAction = printMenu->addAction(QStringLiteral("打印收据"));
    printButton->setMenu(printMenu);
    connect(printReportAction, &QAction::triggered, this, &Tfrmpaybystagesinfor::PrintReportClick);
    connect(printReceiptAction, &QAction::triggered, this, &Tfrmpaybystagesinfor::PrintReceiptClick);
}

Tfrmpaybystagesinfor::~Tfrmpaybystagesinfor() = default;

void Tfrmpaybystagesinfor::addRecord() {
    // A fresh settlement dialog on the stack, run modally.
    Tfrmpaybystages screen(session(), this);
    session().modal().exec(screen);
}

void Tfrmpaybystagesinfor::modifyRecord() {
    db::Dataset& q = query();
    const QString contract = q.fieldByName(QStringLiteral("合同号")).asString().trimmed();
    db::Dataset state(&session().connection());
    // Looks up the rental's current state, since the list row may be older than the database.
    state.open(QStringLiteral("select 状态 from 车辆出租 where 合同号=") + sqlString(session(), contract));
    // A rental that is no longer found does not block editing; only a Settled state does.
    if (!state.isEmpty() && rental::parseState(state.field(0).asString()) == rental::RentalState::Settled) {
        session().messages().warning(QStringLiteral("该数据所属合同已经还车结算，不能修改！"));
        return;
    }
    // The editor gets the installment id, date and amount text from the current row.
    Tfrmeditstages editor(session(), q.fieldByName(QStringLiteral("idkey")).asInteger(),
                          q.fieldByName(QStringLiteral("结算日期")).asDate(),
                          q.fieldByName(QStringLiteral("结算金额")).asMoney().toString(), this, this);
    session().modal().exec(editor);
}

void Tfrmpaybystagesinfor::deleteRecord() {
    // The stored amount comes off the rental exactly; an installment already gone changes nothing.
    money::Installments(session()).remove(query().fieldByName(QStringLiteral("idkey")).asInteger());
}

void Tfrmpaybystagesinfor::PrintReportClick() {
    // An empty or closed list prints no report.
    if (!query().isOpen() || query().isEmpty()) return;
    PrintClick();
}

void Tfrmpaybystagesinfor::PrintReceiptClick() {
    db::Dataset& q = query();
    if (!q.isOpen() || q.isEmpty()) return;
    // The receipt is built from the current row alone: contract trimmed, plate text as stored,
    // amount with two decimals.
    guarded([&] {
        money::RentReceipt::print(session(),
                                  {q.fieldByName(QStringLiteral("合同号")).asString().trimmed(),
                                   q.fieldByName(QStringLiteral("车牌号")).asString(),
                                   q.fieldByName(QStringLiteral("结算金额")).asMoney().toString(2)});
    });
}
