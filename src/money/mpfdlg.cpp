/*
 * Configures the list of violation deposits from 违章押金 and adds processing through the Tfrm_dealPF
 * dialog. config() supplies the query, grid columns, footer totals and report columns to
 * ListScreen. The constructor hides adding and modifying and adds the processing button next to
 * deletion. Both that button and a double click open the processing dialog modally, and the list
 * is re-read after it closes. Deletion asks for confirmation only when the deposit is still
 * unprocessed, then removes it by key through ViolationDeposits.
 */
#include "money/mpfdlg.h"

#include <QPushButton>

#include "data/session.h"
#include "money/dealpfdlg.h"
#include "money/rentalpanels.h"
#include "money/violationdeposits.h"

const QString Tfrm_MPF::kListSql = QStringLiteral("select * from 违章押金 order by 合同编号 desc");

ListScreenConfig Tfrm_MPF::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("违章押金管理");
    c.showSql = kListSql;
    // "刷新" reopens the list as it stands: a filter from "查找" stays until the screen is shown again.
    c.showAllCaption = QStringLiteral("刷新");
    c.queryTables = QStringLiteral("违章押金");
    c.queryFields = QStringLiteral("id");
    c.exportTitle = QStringLiteral("违章押金明细");
    c.bandCaption = QStringLiteral("违章押金收取明细");
    using money::gridColumn;
    // The id column must stay in the query because deleteRecord takes the deposit's key from it.
    c.columns = {gridColumn("id", ui::ColumnKind::Text, false),
                 gridColumn("合同编号"),
                 gridColumn("交纳日期", ui::ColumnKind::Date),
                 gridColumn("处理日期", ui::ColumnKind::Date),
                 gridColumn("交纳金额", ui::ColumnKind::Currency),
                 gridColumn("扣除金额", ui::ColumnKind::Currency),
                 gridColumn("已处理"),
                 gridColumn("扣除原因"),
                 gridColumn("经办人")};
    using Kind = ui::FooterItem::Kind;
    // Footer: a record count under 合同编号 and sums of the paid and deducted amounts, each with its
    // zero text.
    c.footer = {{QStringLiteral("合同编号"), Kind::Count, QStringLiteral("记录数: 0")},
                {QStringLiteral("交纳金额"), Kind::Sum, QStringLiteral("押金总计: 0")},
                {QStringLiteral("扣除金额"), Kind::Sum, QStringLiteral("扣除总计: 0")}};
    c.reportTitle = QStringLiteral("违章押金明细");
    using report::Align;
    using report::Format;
    c.reportColumns = {
        {QStringLiteral("交纳日期"), QStringLiteral("交纳日期"), 22, Align::Left, Format::Date},
        {QStringLiteral("处理日期"), QStringLiteral("处理日期"), 22, Align::Left, Format::Date},
        {QStringLiteral("合同编号"), QStringLiteral("合同编号"), 30},
        {QStringLiteral("交纳金额"), QStringLiteral("交纳金额"), 22, Align::Right, Format::Money},
        {QStringLiteral("扣除金额"), QStringLiteral("扣除金额"), 22, Align::Right, Format::Money},
        {QStringLiteral("经办人"), QStringLiteral("经办人"), 18},
        {QStringLiteral("已处理"), QStringLiteral("已处理"), 14, Align::Center, Format::YesNo},
        {QStringLiteral("扣除原因"), QStringLiteral("扣除原因"), 40}};
    return c;
}

Tfrm_MPF::Tfrm_MPF(Session& session, QWidget* parent) : ListScreen(session, config(), parent) {
    // Deposits are taken by the return; here they are processed and deleted only.
    addButton->hide();
    modifyButton->hide();
    dealButton = insertButton(QStringLiteral("押金处理"), deleteButton);
    connect(dealButton, &QPushButton::clicked, this, &Tfrm_MPF::DealClick);
    connect(grid(), &ui::Grid::rowDoubleClicked, this, &Tfrm_MPF::ListDblClick);
}

Tfrm_MPF::~Tfrm_MPF() = default;

void Tfrm_MPF::openDeal(const QString& contract) {
    Tfrm_dealPF deal(session(), this);
    // The dialog gets this list to work with; the list is refreshed here after exec regardless of
    // how the dialog closed.
    deal.setDepositList(this);
    // An empty contract, the DealClick path, leaves the contract for the dialog to choose.
    if (!contract.isEmpty()) deal.setContract(contract);
    session().modal().exec(deal);
    // Refreshed after any close, accepted or not, so a processed deposit shows its new 已处理 and
    // amounts.
    refreshList();
}

void Tfrm_MPF::DealClick() {
    openDeal(QString());
}

void Tfrm_MPF::ListDblClick() {
    // No open or non-empty list, or the read-only variant where 押金处理 is hidden: the double click
    // does nothing.
    if (!query().isOpen() || query().isEmpty() || dealButton->isHidden()) return;
    if (query().fieldByName(QStringLiteral("已处理")).asBoolean()) {
        session().messages().information(QStringLiteral("当前违章押金记录已处理!"));
        return;
    }
    // The contract is trimmed before it is handed to the dialog.
    openDeal(query().fieldByName(QStringLiteral("合同编号")).asString().trimmed());
}

bool Tfrm_MPF::canDelete() {
    // A processed deposit is deleted without asking. An unprocessed one is deleted only after the
    // operator confirms, since its return has not been handled.
    if (!query().fieldByName(QStringLiteral("已处理")).asBoolean() &&
        !session().messages().confirm(QStringLiteral("当前违章押金记录尚未进行退还处理,是否确定要删除!")))
        return false;
    return true;
}

void Tfrm_MPF::deleteRecord() {
    money::ViolationDeposits(session()).remove(query().fieldByName(QStringLiteral("id")).asInteger());
}
