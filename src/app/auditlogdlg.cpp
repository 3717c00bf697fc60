/*
 * Builds the read-only audit trail screen on top of ListScreen. config() supplies the list SQL,
 * columns, footer and export settings; the constructor adds a filter row above the grid and a
 * before/after detail table below it. 筛选 rebuilds the SQL from the filter boxes through
 * audit::listSql and reopens the list. Each opening of the list fills the operator box (once) and
 * redraws the detail, and each move of the current row redraws the detail too. The printed report
 * re-reads every loaded row and condenses its changes into one summary column.
 */
#include "app/auditlogdlg.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/ui/datebox.h"
#include "schema/audit.h"
#include "schema/schema.h"

namespace {

// Used both as the first query and as the show-all query, so "显示全部" returns to the whole trail,
// newest ID first, with no filter.
const QString kListSql = QStringLiteral("select * from [操作日志] order by [ID] desc");

ui::GridColumn column(const char* field, ui::ColumnKind kind = ui::ColumnKind::Auto, bool visible = true,
                      int width = 0) {
    ui::GridColumn c;
    c.field = QString::fromUtf8(field);
    c.kind = kind;
    c.visible = visible;
    c.width = width;
    return c;
}

}  // namespace

ListScreenConfig Tfrmauditlog::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("操作日志");
    c.showSql = kListSql;
    c.showAllSql = kListSql;
    c.editing = false;
    c.queryTables = schema::auditTable();
    c.queryFields = QStringLiteral("ID,修改前,修改后,前一哈希,哈希");
    c.exportTitle = QStringLiteral("操作日志");
    c.testEmptyBeforeExport = true;
    c.bandCaption = QStringLiteral("操作日志");
    // ID, the raw before/after texts and both hashes are loaded but hidden; the detail table shows
    // the before/after values field by field instead.
    c.columns = {column("ID", ui::ColumnKind::Text, false),
                 column("时间", ui::ColumnKind::DateTime, true, 150),
                 column("操作员"),
                 column("工作站"),
                 column("表名"),
                 column("操作"),
                 column("合同号", ui::ColumnKind::Text, true, 120),
                 column("记录键"),
                 column("修改前", ui::ColumnKind::Memo, false),
                 column("修改后", ui::ColumnKind::Memo, false),
                 column("前一哈希", ui::ColumnKind::Text, false),
                 column("哈希", ui::ColumnKind::Text, false)};
    // A count footer on the time column, with its text for an empty list.
    c.footer = {{QStringLiteral("时间"), ui::FooterItem::Kind::Count, QStringLiteral("总计: 0条")}};
    c.reportTitle = QStringLiteral("操作日志");
    return c;
}

Tfrmauditlog::Tfrmauditlog(Session& session, QWidget* parent) : ListScreen(session, config(), parent) {
    auto* filterRow = new QHBoxLayout;
    auto label = [&](const char* text) { filterRow->addWidget(new QLabel(QString::fromUtf8(text), this)); };
    label("时间从");
    fromBox = new ui::DateBox(this);
    filterRow->addWidget(fromBox);
    label("到");
    toBox = new ui::DateBox(this);
    filterRow->addWidget(toBox);
    label("操作员");
    operatorBox = new QComboBox(this);
    operatorBox->setEditable(true);
    operatorBox->setMinimumWidth(100);
    filterRow->addWidget(operatorBox);
    label("表");
    tableBox = new QComboBox(this);
    // An empty first entry lets the table box be left blank; the other entries are only the tables
    // marked audited in the schema.
    tableBox->addItem(QString());
    for (const schema::Table& t : schema::tables())
        if (t.audited) tableBox->addItem(t.name);
    filterRow->addWidget(tableBox);
    label("合同号");
    contractEdit = new QLineEdit(this);
    filterRow->addWidget(contractEdit);
    filterButton = new QPushButton(QStringLiteral("筛选"), this);
    // Not auto-default, so Enter in a box of the screen does not press it; Enter in the contract
    // edit is connected to the filter explicitly below.
    filterButton->setAutoDefault(false);
    filterRow->addWidget(filterButton);
    filterRow->addStretch(1);
    connect(filterButton, &QPushButton::clicked, this, &Tfrmauditlog::FilterClick);
    connect(contractEdit, &QLineEdit::returnPressed, this, &Tfrmauditlog::FilterClick);

    detail = new QTableWidget(0, 3, this);
    detail->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("修改前"), QStringLiteral("修改后")});
    detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detail->verticalHeader()->hide();
    detail->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    detail->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // Relies on ListScreen's layout being a QVBoxLayout. The filter row goes in at index 1, just
    // below its first item, and the detail table goes at the end with stretch 1 so it takes the
    // spare height.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertLayout(1, filterRow);
    box->addWidget(detail, 1);
    // Keeps the detail table on the record under the cursor as the dataset's current row moves.
    connect(&query(), &db::Dataset::currentRowChanged, this, [this] { showDetail(); });
}

Tfrmauditlog::~Tfrmauditlog() = default;

audit::Filter Tfrmauditlog::filter() const {
    audit::Filter f;
    f.from = fromBox->value();
    f.to = toBox->value();
    f.operatorName = operatorBox->currentText();
    f.table = tableBox->currentText();
    f.contract = contractEdit->text();
    return f;
}

// The filtered SQL replaces the list's query; the screen's current SQL stays filtered until
// show-all.
void Tfrmauditlog::FilterClick() {
    reopen(audit::listSql(session(), filter()));
}

void Tfrmauditlog::listOpened() {
    fillOperators();
    showDetail();
}

// Fills the operator list once per screen: a non-empty box is left as it is, so operators who
// first appear in the trail later show only in a new screen. The blank first item is added after
// the query succeeds, so a failed query leaves the box empty and the next opening tries again.
// Empty names are skipped.
void Tfrmauditlog::fillOperators() {
    if (operatorBox->count() > 0) return;
    guarded([this] {
        db::Dataset names(&session().connection());
        names.open(QStringLiteral("select distinct [操作员] from [操作日志] order by [操作员]"));
        operatorBox->addItem(QString());
        for (int row = 0; row < names.recordCount(); ++row)
            if (!names.text(row, 0).isEmpty()) operatorBox->addItem(names.text(row, 0));
    });
}

void Tfrmauditlog::showDetail() {
    detail->setRowCount(0);
    db::Dataset& q = query();
    // Clearing first means a closed list, an empty one or one with no current record shows an
    // empty detail table.
    if (!q.isOpen() || q.isEmpty() || q.recNo() < 0) return;
    const int row = q.recNo();
    const auto text = [&](const char* field) { return q.text(row, q.fieldIndex(QString::fromUtf8(field))); };
    // The current row's table name and raw before/after texts are split into one entry per field
    // by audit::fieldChanges.
    const std::vector<audit::FieldChange> changes =
        audit::fieldChanges(text("表名"), text("修改前"), text("修改后"));
    detail->setRowCount(static_cast<int>(changes.size()));
    for (int i = 0; i < detail->rowCount(); ++i) {
        const audit::FieldChange& c = changes[static_cast<size_t>(i)];
        const QString cells[] = {c.column, c.before, c.after};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (c.changed) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                // Changed fields are marked in all three cells, bold on a light amber background;
                // unchanged ones keep the default look.
                item->setBackground(QColor(255, 236, 179));
            }
            detail->setItem(i, col, item);
        }
    }
}

// Prints the rows loaded in the query, so the report follows the current filter; a query that is
// not open prints headers and no rows.
std::unique_ptr<report::ListReport> Tfrmauditlog::buildReport() {
    auto list = std::make_unique<report::ListReport>(config().reportTitle);
    list->setPrintDate(session().clock().today(), config().reportDateLabel);
    list->setPageFooter(config().reportFooter);
    list->addColumn(QString(), QStringLiteral("时间"), 30);
    list->addColumn(QString(), QStringLiteral("操作员"), 18);
    list->addColumn(QString(), QStringLiteral("工作站"), 20);
    list->addColumn(QString(), QStringLiteral("表名"), 16);
    list->addColumn(QString(), QStringLiteral("操作"), 10);
    list->addColumn(QString(), QStringLiteral("合同号"), 26);
    list->addColumn(QString(), QStringLiteral("改动"), 120);
    db::Dataset& q = query();
    std::vector<QStringList> rows;
    if (q.isOpen()) {
        const auto at = [&](int row, const char* field) {
            return q.text(row, q.fieldIndex(QString::fromUtf8(field)));
        };
        for (int row = 0; row < q.recordCount(); ++row) {
            QDate day;
            int seconds = 0;
            // The time is rebuilt from the date and the seconds since midnight, e.g. 3725 seconds
            // gives 01:02:05; a value that dateParts cannot split prints empty.
            const QString time = q.dateParts(row, q.fieldIndex(QStringLiteral("时间")), &day, &seconds)
                                     ? QDateTime(day, QTime(0, 0).addSecs(seconds))
                                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                     : QString();
            // The 改动 column holds audit::changeSummary of the same field changes that the detail
            // table shows for the row.
            rows.push_back({time, at(row, "操作员"), at(row, "工作站"), at(row, "表名"), at(row, "操作"),
                            at(row, "合同号"),
                            audit::changeSummary(
                                audit::fieldChanges(at(row, "表名"), at(row, "修改前"), at(row, "修改后")))});
        }
    }
    list->setRows(std::move(rows));
    return list;
}
