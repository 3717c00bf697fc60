/*
 * The rented-out vehicles list screen. It builds its list configuration (columns, a count and five
 * money sums in the footer, the report title) and passes it, with the printed record layout, to
 * RentalQueryScreen. It then adds the rent-out, renewal and return-settlement buttons next to the
 * modify button, turns the print button into a menu, and adds a handover-sheet menu that is
 * rebuilt from the current row each time it opens. Each rental operation runs a modal screen that
 * is handed this list so it can reload it. canDelete refuses unsettled and on-account rentals, and
 * the receipt print chooses between an on-account voucher and a rent receipt.
 */
#include "reports/leasecarfinddlg.h"

#include <QMenu>
#include <QPushButton>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/onaccountvoucher.h"
#include "money/paymentdlg.h"
#include "money/rentaldeletion.h"
#include "money/rentalpanels.h"
#include "money/rentreceipt.h"
#include "platform/db/dataset.h"
#include "rental/carreletdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/handoverdlg.h"
#include "rental/leasecardlg.h"
#include "rental/rentalstate.h"

namespace {

// The one table behind the configuration, the base screen's single-contract presets and the SQL
// written in this file.
const QString kTable = QStringLiteral("车辆出租");

}  // namespace

ListScreenConfig Tfrmleasecarfind::config() {
    // baseConfig opens and shows everything ordered by 合同号 descending; the fields set after it
    // refine that configuration for this screen.
    ListScreenConfig c = baseConfig(kTable, QStringLiteral("租出车辆查询"), QStringLiteral("出租车辆列表"),
                                    QStringLiteral("租出车辆纪录明细"));
    // After a deletion the list reopens in ascending 合同号 order, not in the descending order of the
    // normal showSql.
    c.afterDeleteSql = QStringLiteral("select * from [车辆出租] order by [合同号]");
    c.testEmptyBeforeExport = true;
    c.modifyEmptyText = QStringLiteral("数据为空，没有可以修改的数据！");
    c.deleteEmptyText = QStringLiteral("数据为空，没有可以删除的数据！");
    using money::gridColumn;
    using ui::ColumnKind;
    // These are the grid's columns; the printed report does not follow them but uses the
    // PrintedRecord built in the constructor.
    c.columns = {gridColumn("合同号"),
                 gridColumn("客户编号", ColumnKind::Text, false),
                 gridColumn("状态"),
                 gridColumn("客户类型", ColumnKind::Text, false),
                 gridColumn("车牌号", ColumnKind::Text, false),
                 gridColumn("租赁类型"),
                 gridColumn("租赁模式"),
                 gridColumn("登记日期", ColumnKind::Date),
                 gridColumn("租车时间", ColumnKind::DateTime),
                 gridColumn("还车时间", ColumnKind::DateTime),
                 gridColumn("实际还车时间", ColumnKind::DateTime),
                 gridColumn("押金", ColumnKind::Currency),
                 gridColumn("操作员"),
                 gridColumn("经手人"),
                 gridColumn("司机"),
                 gridColumn("ID", ColumnKind::Text, false),
                 gridColumn("超里程罚金", ColumnKind::Currency),
                 gridColumn("租金总计", ColumnKind::Currency),
                 gridColumn("抹零金额", ColumnKind::Currency),
                 gridColumn("实收金额", ColumnKind::Currency),
                 gridColumn("备注", ColumnKind::Memo),
                 gridColumn("担保人"),
                 gridColumn("证件"),
                 gridColumn("证件号码"),
                 gridColumn("联系电话"),
                 gridColumn("所属单位")};
    // Each footer text is the one shown before any rows are counted: a record count under 合同号
    // here, then one sum per money column.
    c.footer = {{QStringLiteral("合同号"), ui::FooterItem::Kind::Count, QStringLiteral("总计: 0条")}};
    // The literals are narrow UTF-8 strings, so each is converted with fromUtf8 before it names a
    // field.
    for (const char* field : {"押金", "超里程罚金", "租金总计", "抹零金额", "实收金额"})
        c.footer.push_back(
            {QString::fromUtf8(field), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")});
    c.reportTitle = QStringLiteral("车辆出租明细");
    return c;
}

// The PrintedRecord gives the heading of the first printed block, its values and guarantor=true,
// so buildReport also prints the 担保人信息 block.
Tfrmleasecarfind::Tfrmleasecarfind(Session& session, QWidget* parent)
    : RentalQueryScreen(session, config(), kTable,
                        {QStringLiteral("租赁信息"),
                         [] {
                             // leaseValues yields thirteen values and 备注 makes fourteen, an even
                             // count, so the block needs no padding cell.
                             auto values = leaseValues(QStringLiteral("登记日期"));
                             values.push_back({QStringLiteral("备注"), QStringLiteral("备注")});
                             return values;
                         }(),
                         true},
                        parent) {
    // New rentals are started only through 出租, so the generic add button is hidden.
    addButton->hide();
    // The three buttons are inserted relative to modifyButton in this order, and each is wired to
    // its own slot below.
    leaseButton = insertButton(QStringLiteral("出租"), modifyButton);
    reletButton = insertButton(QStringLiteral("续租"), modifyButton);
    paymentButton = insertButton(QStringLiteral("还车结算"), modifyButton);
    connect(leaseButton, &QPushButton::clicked, this, &Tfrmleasecarfind::LeaseClick);
    connect(reletButton, &QPushButton::clicked, this, &Tfrmleasecarfind::ReletClick);
    connect(paymentButton, &QPushButton::clicked, this, &Tfrmleasecarfind::PaymentClick);

    // "打印" offers the list report and the receipt of the current rental.
    disconnect(printButton, &QPushButton::clicked, this, nullptr);
    printMenu = new QMenu(printButton);
    printReportAction = printMenu->addAction(QStringLiteral("打印报表"));
    printReceiptAction = printMenu->addAction(QStringLiteral("打印收据"));
    printButton->setMenu(printMenu);
    connect(printReportAction, &QAction::triggered, this, &Tfrmleasecarfind::PrintReportClick);
    connect(printReceiptAction, &QAction::triggered, this, &Tfrmleasecarfind::PrintReceiptClick);

    // The sheets menu starts empty and is filled in SheetsMenuShow on every aboutToShow, so it
    // always reflects the row that is current at that moment.
    sheetsButton = insertButton(QStringLiteral("交验单"), modifyButton);
    sheetsMenu = new QMenu(sheetsButton);
    sheetsButton->setMenu(sheetsMenu);
    connect(sheetsMenu, &QMenu::aboutToShow, this, &Tfrmleasecarfind::SheetsMenuShow);
}

Tfrmleasecarfind::~Tfrmleasecarfind() = default;

// The screen lives on the stack for the length of the modal run; setListToReload lets it refresh
// this list after it has stored.
void Tfrmleasecarfind::LeaseClick() {
    Tfrmleasecar screen(session(), this);
    screen.setListToReload(this);
    session().modal().exec(screen);
}

void Tfrmleasecarfind::ReletClick() {
    Tfrmcarrelet screen(session(), this);
    screen.setListToReload(this);
    session().modal().exec(screen);
}

// The settlement screen is handed the list through setRentalList rather than setListToReload.
void Tfrmleasecarfind::PaymentClick() {
    Tfrmpayment screen(session(), this);
    screen.setRentalList(this);
    session().modal().exec(screen);
}

// The menu is cleared and rebuilt each time. With no current contract, or when reading fails (the
// failure is reported), sheets stays empty and only the disabled notice and the trailing entry
// appear.
void Tfrmleasecarfind::SheetsMenuShow() {
    sheetsMenu->clear();
    const QString contract = currentText(QStringLiteral("合同号")).trimmed();
    std::vector<rental::HandoverSheet> sheets;
    if (!contract.isEmpty())
        runReportingFailures(session(), [&] { sheets = rental::contractSheets(session(), contract); });
    for (const rental::HandoverSheet& sheet : sheets) {
        // Plate and kind are copied so each action's lambda captures its own values by value,
        // independent of the loop variable.
        const QString plate = sheet.plate;
        const rental::HandoverKind kind = sheet.kind;
        sheetsMenu->addAction(
            plate + QStringLiteral(" ") + rental::handoverKindText(kind) + QStringLiteral("交验单"), this,
            [this, contract, plate, kind] {
                rental::openHandoverSheet(session(), this, contract, plate, kind);
            });
    }
    // The print entry is offered only when at least one sheet was found.
    if (sheets.empty())
        sheetsMenu->addAction(QStringLiteral("该合同没有交验单"))->setEnabled(false);
    else
        sheetsMenu->addAction(QStringLiteral("打印交验单"), this, &Tfrmleasecarfind::PrintSheetsClick);
    sheetsMenu->addSeparator();
    // This entry appears whatever row is current, because it lists other rentals rather than the
    // current one.
    sheetsMenu->addAction(QStringLiteral("显示无交验单的合同"), this, &Tfrmleasecarfind::WithoutSheetsClick);
}

// An empty contract and a printContractSheets result of false both lead to the same "no sheets"
// message.
void Tfrmleasecarfind::PrintSheetsClick() {
    const QString contract = currentText(QStringLiteral("合同号")).trimmed();
    if (contract.isEmpty() || !rental::printContractSheets(session(), contract))
        session().messages().information(QStringLiteral("该合同没有车辆交验单！"));
}

// reopen replaces the list with the rentals matching withoutSheetsCondition, in ascending contract
// order.
void Tfrmleasecarfind::WithoutSheetsClick() {
    reopen(QStringLiteral("select * from [车辆出租] where ") + rental::withoutSheetsCondition(session()) +
           QStringLiteral(" order by [合同号]"));
}

// The edit screen is given the trimmed contract of the current row and reloads this list after it
// stores.
void Tfrmleasecarfind::modifyRecord() {
    Tfrmedit_lc screen(session(), this);
    screen.setListToReload(this);
    screen.setContract(currentText(QStringLiteral("合同号")).trimmed());
    session().modal().exec(screen);
}

// The state is parsed from the row's 状态 text. Only Unsettled and OnAccount are refused, each with
// its own warning; every other state passes.
bool Tfrmleasecarfind::canDelete() {
    const auto state = rental::parseState(currentText(QStringLiteral("状态")));
    if (state == rental::RentalState::Unsettled) {
        session().messages().warning(QStringLiteral("该业务尚未结算,无法删除！"));
        return false;
    }
    if (state == rental::RentalState::OnAccount) {
        session().messages().warning(QStringLiteral("该业务处于挂帐状态,无法删除！"));
        return false;
    }
    return true;
}

// Only a StateConflict is caught and shown here; any other exception thrown by deleteRental leaves
// this method.
void Tfrmleasecarfind::deleteRecord() {
    try {
        money::deleteRental(session(), currentText(QStringLiteral("合同号")).trimmed());
    } catch (const rental::StateConflict& conflict) {
        // Another workstation moved the rental: nothing was deleted, and the list shows it as it is now.
        session().messages().error(conflict.message());
    }
}

// This reaches the base PrintClick, which the constructor detached from the button itself.
void Tfrmleasecarfind::PrintReportClick() {
    PrintClick();
}

// The checks run in order: no current record, then an unsettled state; only after both pass does
// the guarded block build anything.
void Tfrmleasecarfind::PrintReceiptClick() {
    if (!hasRecords()) {
        session().messages().warning(QStringLiteral("没有可以打印的项目!"));
        return;
    }
    const QString contract = currentText(QStringLiteral("合同号")).trimmed();
    const auto state = rental::parseState(currentText(QStringLiteral("状态")));
    if (state == rental::RentalState::Unsettled) {
        session().messages().warning(QStringLiteral("当前记录尚未结算,无法打印收据!"));
        return;
    }
    guarded([&] {
        // An on-account rental prints its voucher instead of a receipt. If build returns null,
        // nothing is previewed and no message is shown.
        if (state == rental::RentalState::OnAccount) {
            const std::unique_ptr<report::FixedForm> voucher =
                money::OnAccountVoucher::build(session(), contract);
            if (voucher) session().report().preview(*voucher);
            return;
        }
        // The raw 车牌号 text of the row is printed as it stands on both receipt parts.
        const QString plates = currentText(QStringLiteral("车牌号"));
        // The rent part carries the row's 实收金额, formatted with two decimals.
        const money::ReceiptPart rent{contract, plates,
                                      query().fieldByName(QStringLiteral("实收金额")).asMoney().toString(2)};
        // The violation deposit still held for the rental goes on the second half.
        std::optional<money::ReceiptPart> deposit;
        // A separate dataset on the session connection, so the list's own current row is left
        // untouched.
        db::Dataset deposits(&session().connection());
        deposits.open(QStringLiteral("select * from 违章押金 where 合同编号=") +
                      sqlString(session(), contract));
        // The loop stops at the first row whose 已处理 is false. For rows [processed, unprocessed
        // 500, unprocessed 300] the deposit is 500; when no row qualifies, the receipt prints the
        // rent part alone.
        for (int row = 0; row < deposits.recordCount() && !deposit; ++row) {
            deposits.moveTo(row);
            if (deposits.fieldByName(QStringLiteral("已处理")).asBoolean()) continue;
            deposit = money::ReceiptPart{
                contract, plates, deposits.fieldByName(QStringLiteral("交纳金额")).asMoney().toString(2),
                QStringLiteral("违章押金")};
        }
        money::RentReceipt::print(session(), rent, deposit);
    });
}
