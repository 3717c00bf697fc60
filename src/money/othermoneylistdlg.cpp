/*
 * Configures the list of 额外收支 entries for ListScreen, newest date first, with its grid and report
 * columns, and opens the entry dialog for adding. showSql and showAllSql are both kListSql, so 刷新
 * reruns the unfiltered, newest-first query.
 */
#include "money/othermoneylistdlg.h"

#include <QPushButton>

#include "data/session.h"
#include "money/othermoneydlg.h"
#include "money/rentalpanels.h"

const QString Tfrmothermoneylist::kListSql = QStringLiteral("select *  from  额外收支 order by 日期 desc");

ListScreenConfig Tfrmothermoneylist::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("额外收支记录");
    c.showSql = kListSql;
    c.showAllSql = kListSql;
    c.showAllCaption = QStringLiteral(" 刷新 ");
    c.addCaption = QStringLiteral("  添加  ");
    c.queryTables = QStringLiteral("额外收支");
    c.queryFields = QStringLiteral("id");
    c.exportTitle = QStringLiteral("额外收支表");
    c.bandCaption = QStringLiteral("额外收支记录");
    using money::gridColumn;
    c.columns = {gridColumn("id", ui::ColumnKind::Text, false),
                 gridColumn("日期", ui::ColumnKind::Date),
                 gridColumn("收支类型"),
                 gridColumn("涉及车辆"),
                 gridColumn("金额", ui::ColumnKind::Currency),
                 gridColumn("经手人"),
                 gridColumn("备注", ui::ColumnKind::Memo)};
    c.reportTitle = QStringLiteral("收支报表");
    using report::Align;
    using report::Format;
    // The report prints kind, handler, date, amount and remark. The vehicle column shown in the
    // grid is not in the report.
    c.reportColumns = {{QStringLiteral("收支类型"), QStringLiteral("收支类型"), 20},
                       {QStringLiteral("经手人"), QStringLiteral("经手人"), 22},
                       {QStringLiteral("日期"), QStringLiteral("日期"), 24, Align::Left, Format::Date},
                       {QStringLiteral("金额"), QStringLiteral("金额"), 24, Align::Right, Format::Money},
                       {QStringLiteral("备注"), QStringLiteral("备注"), 90}};
    return c;
}

Tfrmothermoneylist::Tfrmothermoneylist(Session& session, QWidget* parent)
    : ListScreen(session, config(), parent) {
    modifyButton->hide();  // entries are never changed
    findButton->setText(QStringLiteral(" 查找 "));
}

Tfrmothermoneylist::~Tfrmothermoneylist() = default;

// The entry dialog is given this list so its closing refreshes it. Several entries may be stored
// in one opening, and the list is reloaded once, when the dialog closes.
void Tfrmothermoneylist::addRecord() {
    Tfrmothermoney entry(session(), this);
    entry.setList(this);
    session().modal().exec(entry);
}
