/*
 * Shows the rows of query_ in a maximized dialog with a ui::Grid and a toolbar of buttons, all
 * configured through ListScreenConfig. Each non-spontaneous show re-applies permissions and opens
 * showSql. Button actions check rights in permits() and run inside guarded(), whose result decides
 * whether follow-up steps such as reopening the list or calling listOpened happen. Adding,
 * modifying and deleting go through addRecord, modifyRecord, canDelete and deleteRecord. Export
 * hands the query to the session's TExcelIo, and printing builds a report::ListReport from the
 * config or the grid's columns.
 */
#include "listscreen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "data/excelio.h"
#include "data/searchesdlg.h"
#include "data/session.h"

namespace {

// An explicit column kind picks the format directly. For Auto, the field's type in the open
// dataset decides, with Money and Date as the only non-text results. A closed dataset or an
// unknown field gives Text, and DateTime comes only from an explicit kind.
report::Format reportFormat(const ui::GridColumn& column, const db::Dataset& data) {
    ui::ColumnKind kind = column.kind;
    if (kind == ui::ColumnKind::Auto) {
        const int f = data.isOpen() ? data.fieldIndex(column.field) : -1;
        if (f < 0) return report::Format::Text;
        switch (data.fieldDef(f).type) {
            case db::FieldType::Money:
                return report::Format::Money;
            case db::FieldType::Date:
                return report::Format::Date;
            default:
                return report::Format::Text;
        }
    }
    switch (kind) {
        case ui::ColumnKind::Currency:
            return report::Format::Money;
        case ui::ColumnKind::Date:
            return report::Format::Date;
        case ui::ColumnKind::DateTime:
            return report::Format::DateTime;
        default:
            return report::Format::Text;
    }
}

}  // namespace

ListScreen::ListScreen(Session& session, ListScreenConfig config, QWidget* parent)
    : QDialog(parent),
      session_(session),
      config_(std::move(config)),
      query_(std::make_unique<db::Dataset>(&session.connection())),
      grid_(new ui::Grid(this)),
      toolbar_(new QHBoxLayout) {
    query_->setWindowed(true);  // a list of years of history reads what it shows
    setWindowTitle(config_.caption);
    // Every list opens the same way: over the whole screen, as much of the list as it can show.
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar_);
    layout->addWidget(grid_, 1);

    // Turning off autoDefault stops Enter in the dialog from clicking a toolbar button. Buttons
    // appear in the order they are created, and insertButton places new ones before findButton by
    // default.
    auto button = [this](const QString& caption, void (ListScreen::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        toolbar_->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton = button(config_.addCaption, &ListScreen::AddClick);
    modifyButton = button(QStringLiteral("修改"), &ListScreen::ModifyClick);
    deleteButton = button(QStringLiteral("删除"), &ListScreen::DeleteClick);
    findButton = button(QStringLiteral("查找"), &ListScreen::FindClick);
    showAllButton = button(config_.showAllCaption, &ListScreen::ShowAllClick);
    excelButton = button(QStringLiteral("EXCEL"), &ListScreen::ExcelClick);
    printButton = button(QStringLiteral("打印"), &ListScreen::PrintClick);
    exitButton = button(QStringLiteral("退出"), &ListScreen::ExitClick);
    toolbar_->addStretch(1);
    // Has to run after the buttons exist, because it shows or hides them.
    setReadOnly(!config_.editing);

    grid_->setBandCaption(config_.bandCaption);
    grid_->setColumns(config_.columns);
    grid_->setDataset(query_.get());
    grid_->setFooter(config_.footer);
    connect(grid_, &ui::Grid::rowDoubleClicked, this, &ListScreen::GridDblClick);
}

// query_ is destroyed with the members, before the base QDialog deletes its child grid. Detaching
// first keeps the grid from holding a pointer to a deleted dataset.
ListScreen::~ListScreen() {
    grid_->setDataset(nullptr);
}

void ListScreen::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    for (QPushButton* b : {addButton, modifyButton, deleteButton}) b->setVisible(!readOnly);
}

// Empty preset fields keep the configured values. A preset SQL replaces showSql, and it replaces
// showAllSql only when none is configured. Hidden groups are matched against every descendant
// widget by object name or by its "title" property.
void ListScreen::applyPreset(const ScreenPreset& preset) {
    if (!preset.caption.isEmpty()) {
        config_.caption = preset.caption;
        setWindowTitle(preset.caption);
    }
    if (preset.period) period_ = *preset.period;
    if (!preset.sql.isEmpty()) {
        config_.showSql = preset.sql;
        if (config_.showAllSql.isEmpty()) config_.showAllSql = preset.sql;
    }
    for (const QString& caption : preset.hiddenButtons)
        if (QPushButton* b = toolbarButton(caption)) b->hide();
    for (const QString& group : preset.hiddenGroups)
        for (QWidget* w : findChildren<QWidget*>())
            if (w->objectName() == group || w->property("title").toString() == group) w->hide();
    // With all three edit buttons hidden, the screen becomes read-only, so a double-click no
    // longer opens a record for modifying.
    if (addButton->isHidden() && modifyButton->isHidden() && deleteButton->isHidden()) readOnly_ = true;
    presetApplied(preset);
}

QPushButton* ListScreen::toolbarButton(const QString& caption) const {
    for (int i = 0; i < toolbar_->count(); ++i) {
        // Layout items with no widget, such as the stretch, give a null widget, and the cast turns
        // that into null, so they are skipped.
        auto* b = qobject_cast<QPushButton*>(toolbar_->itemAt(i)->widget());
        if (b && b->text().trimmed() == caption.trimmed()) return b;
    }
    return nullptr;
}

// The new button is not connected to anything; the caller wires it up. If before is not in the
// toolbar, indexOf gives -1 and the button is appended.
QPushButton* ListScreen::insertButton(const QString& caption, QPushButton* before) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    toolbar_->insertWidget(toolbar_->indexOf(before ? before : findButton), b);
    return b;
}

void ListScreen::applyPermissions() {
    const bool allowed = session_.AllowModifyDelete;
    // A button is disabled only when the config gates it and the session does not allow modifying
    // and deleting.
    modifyButton->setEnabled(!config_.gateModify || allowed);
    deleteButton->setEnabled(!config_.gateDelete || allowed);
}

bool ListScreen::guarded(const std::function<void()>& action) {
    return runReportingFailures(session_, action);
}

// listOpened runs only when the new query opened without failure.
bool ListScreen::reopen(const QString& sql) {
    const bool ok = guarded([&] {
        query_->close();
        query_->open(sql);
    });
    if (ok) listOpened();
    return ok;
}

void ListScreen::refreshList() {
    // Without a show-all SQL, the current query runs again, so a search result stays filtered but
    // is refreshed.
    reopen(config_.showAllSql.isEmpty() ? query_->sql() : config_.showAllSql);
}

void ListScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, so only a show started by the program re-runs FormShow.
    if (!event->spontaneous()) FormShow();
}

void ListScreen::FormShow() {
    // Re-checked on every show, because the session's permission flag may have changed while the
    // dialog was hidden.
    applyPermissions();
    reopen(config_.showSql);
}

bool ListScreen::permits(rights::Action action) {
    // A configured right takes precedence; otherwise one is derived from the query tables. Modify
    // and delete count as gated only when the config gates them.
    const QString right = config_.right.isEmpty() ? rights::forTable(config_.queryTables) : config_.right;
    const bool gated = (action == rights::Action::Modify && config_.gateModify) ||
                       (action == rights::Action::Delete && config_.gateDelete);
    return rights::require(session_, right, action, gated);
}

void ListScreen::AddClick() {
    if (!permits(rights::Action::Add)) return;
    guarded([this] { addRecord(); });
}

void ListScreen::ModifyClick() {
    if (!permits(rights::Action::Modify)) return;
    if (!query_->isOpen() || query_->isEmpty()) {
        if (config_.modifyEmptyIsWarning)
            session_.messages().warning(config_.modifyEmptyText);
        else
            session_.messages().error(config_.modifyEmptyText);
        return;
    }
    guarded([this] { modifyRecord(); });
}

void ListScreen::GridDblClick() {
    // Applies the same conditions as the visible Modify button, so a double-click cannot get
    // around a hidden or disabled button.
    if (!readOnly_ && !modifyButton->isHidden() && modifyButton->isEnabled()) ModifyClick();
}

void ListScreen::DeleteClick() {
    if (!permits(rights::Action::Delete)) return;
    if (!query_->isOpen() || query_->isEmpty()) {
        if (config_.deleteEmptyIsWarning)
            session_.messages().warning(config_.deleteEmptyText);
        else
            session_.messages().error(config_.deleteEmptyText);
        return;
    }
    // canDelete can veto the delete before the operator is asked. A failed delete skips the
    // reopen, so the list keeps showing the row.
    if (!canDelete()) return;
    if (!session_.messages().confirm(config_.deleteQuestion)) return;
    if (!guarded([this] { deleteRecord(); })) return;
    if (config_.afterDeleteSql.isEmpty())
        refreshList();
    else
        reopen(config_.afterDeleteSql);
}

void ListScreen::deleteRecord() {
    query_->deleteCurrent();
}

void ListScreen::FindClick() {
    // The dialog works on query_ itself; listOpened runs only if the query is still open
    // afterwards.
    const bool ok = guarded([this] {
        // The query dialog is part of this toolkit, above the session's core: installed on first use.
        if (!session_.bast().HasQueryDialog())
            installQueryDialog(session_.bast(), session_.messages(), session_.services().modal.get());
        session_.bast().ShowQueryDialog(config_.queryTables, config_.queryFields, config_.queryMode,
                                        query_.get(), config_.queryJoin);
    });
    if (ok && query_->isOpen()) listOpened();
}

void ListScreen::ShowAllClick() {
    refreshList();
}

void ListScreen::ExcelClick() {
    // Without testEmptyBeforeExport, an empty or closed list goes on to ExportQuery. ExportQuery
    // reruns the SQL on its own query, so the grid's position and rows are left unchanged, and its
    // errors are reported through guarded.
    if (config_.testEmptyBeforeExport && (!query_->isOpen() || query_->isEmpty())) {
        session_.messages().warning(config_.exportEmptyText);
        return;
    }
    guarded([this] {
        TExcelIo& excel = session_.excelIo();
        excel.Caption = config_.exportTitle;
        excel.ExportQuery(*query_);
    });
}

std::unique_ptr<report::ListReport> ListScreen::buildReport() {
    auto list = std::make_unique<report::ListReport>(config_.reportTitle.isEmpty() ? config_.caption
                                                                                   : config_.reportTitle);
    list->setPrintDate(session_.clock().today(), config_.reportDateLabel);
    list->setPageFooter(config_.reportFooter);
    // A record-style layout takes precedence over explicit columns, and the grid's own columns are
    // used only when neither is configured.
    if (!config_.reportRecord.empty()) {
        list->setRecordStyle(config_.reportRecord, 2, config_.reportPictureField, config_.reportPictureLabel);
    } else if (!config_.reportColumns.empty()) {
        for (const report::Column& c : config_.reportColumns) list->addColumn(c);
    } else {
        ui::DatasetModel* model = grid_->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            const ui::GridColumn& column = model->column(c);
            const int pixels = grid_->view()->columnWidth(c);
            // A configured width is scaled by 0.25 to millimetres. Otherwise the on-screen pixel
            // width is scaled the same way with a 15 mm minimum: a 100-pixel column gives 25 mm
            // and a 40-pixel column gives 15 mm.
            const double mm = column.width > 0 ? column.width * 0.25 : std::max(15.0, pixels * 0.25);
            list->addColumn(column.field, column.caption.isEmpty() ? column.field : column.caption, mm,
                            report::Align::Left, reportFormat(column, *query_));
        }
    }
    list->setDataset(query_.get());
    return list;
}

void ListScreen::PrintClick() {
    guarded([this] {
        // The report lives only while the preview runs and is destroyed when the lambda returns.
        const std::unique_ptr<report::ListReport> list = buildReport();
        session_.report().preview(*list);
    });
}

void ListScreen::ExitClick() {
    close();
}
