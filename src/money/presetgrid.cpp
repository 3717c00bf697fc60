/*
 * Keeps a one-column QTableWidget in step with a db::Dataset over a preset table. reload() opens
 * the table, and showRows() copies each record's column text into the grid row of the same index.
 * cellEdited() turns an operator's edit into a pending Edit, and appendRow() starts a pending
 * Insert. The pending row is written by post() when the current cell moves to another row, before
 * an append or a deletion, or by an outside call; cancelPending() and reload() drop it. Database
 * errors go to the session's messages, and the grid is redrawn from the dataset.
 */
#include "money/presetgrid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

PresetGrid::PresetGrid(Session& session, const QString& table, const QString& column, const QString& title,
                       QWidget* parent)
    : QTableWidget(parent),
      session_(session),
      table_(table),
      column_(column),
      data_(std::make_unique<db::Dataset>(&session.connection())) {
    setColumnCount(1);
    setHorizontalHeaderLabels({title});
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts editing, so typing on a selected row replaces its text without a
    // double-click.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::itemChanged, this, &PresetGrid::cellEdited);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // Moving to another row posts the row left. previousRow is -1 for the first current cell,
        // so nothing is posted then. A refused post is reported inside post(), and the move still
        // happens.
        if (row != previousRow && previousRow >= 0 && hasPending()) post();
    });
}

PresetGrid::~PresetGrid() = default;

void PresetGrid::reload() {
    try {
        // The pending record is cancelled before the close, so a half-edited record is not carried
        // into the fresh read.
        if (hasPending()) data_->cancel();
        data_->close();
        data_->open(QStringLiteral("select * from  ") + table_);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    // This also runs after a failed open: with the dataset closed, the count is 0 and the grid is
    // emptied.
    showRows();
}

void PresetGrid::showRows() {
    // setItem emits itemChanged, and filling_ makes cellEdited ignore these rows. Grid row r is
    // dataset record r, so a row index serves as a record number below.
    filling_ = true;
    const int count = data_->isOpen() ? data_->recordCount() : 0;
    const int column = data_->isOpen() ? data_->fieldIndex(column_) : -1;
    setRowCount(count);
    for (int r = 0; r < count; ++r) setItem(r, 0, new QTableWidgetItem(data_->text(r, column)));
    filling_ = false;
}

bool PresetGrid::hasPending() const {
    return data_->state() == db::Dataset::State::Edit || data_->state() == db::Dataset::State::Insert;
}

QStringList PresetGrid::values() const {
    QStringList out;
    // A row without an item gives an empty string, so the list length equals rowCount().
    for (int r = 0; r < rowCount(); ++r) out << (item(r, 0) ? item(r, 0)->text() : QString());
    return out;
}

void PresetGrid::cellEdited(QTableWidgetItem* item) {
    if (filling_ || !item || !data_->isOpen()) return;
    const int row = item->row();
    // The first edit of a row puts its record into Edit. Later edits of the same row only replace
    // the field text.
    if (!hasPending()) {
        data_->moveTo(row);
        data_->edit();
    } else if (data_->recNo() != row) {
        // An edit on another row than the pending one changes only the grid, and the next showRows
        // overwrites it.
        return;  // only the pending row is edited
    }
    data_->fieldByName(column_).setString(item->text());
}

bool PresetGrid::post() {
    if (!hasPending()) return true;
    const bool inserting = data_->state() == db::Dataset::State::Insert;
    // The text is trimmed before the test, so a row of blanks counts as empty, and any other text
    // is stored trimmed.
    const QString text = data_->fieldByName(column_).asString().trimmed();
    try {
        if (text.isEmpty()) {
            data_->cancel();
            // Example: an existing record edited to "" is cancelled and then deleted. A new record
            // left "" is only cancelled, so nothing is written.
            if (!inserting) data_->deleteCurrent();  // emptied: the preset goes
        } else {
            data_->fieldByName(column_).setString(text);
            data_->post();
        }
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        // After a refused post the change is dropped and the stored rows are shown again, so the
        // operator's text is lost.
        if (hasPending()) data_->cancel();
        showRows();
        return false;
    }
    showRows();
    return true;
}

void PresetGrid::cancelPending() {
    if (!hasPending()) return;
    data_->cancel();
    showRows();
}

void PresetGrid::appendRow() {
    if (!data_->isOpen()) return;
    if (!post()) return;
    data_->append();
    filling_ = true;
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(QString()));
    filling_ = false;
    // Signals are blocked so the currentCellChanged handler does not post (and so drop) the empty
    // Insert as the cursor reaches it.
    QSignalBlocker block(this);
    setCurrentCell(row, 0);
}

void PresetGrid::deleteCurrentRow() {
    const int row = currentRow();
    if (row < 0 || !data_->isOpen()) return;
    // A new row not stored yet is only cancelled, and nothing in the table is deleted.
    if (data_->state() == db::Dataset::State::Insert && data_->recNo() == row) {
        cancelPending();  // a new row not stored yet
        return;
    }
    // Any other pending edit is posted first. If that post is refused, nothing is deleted.
    if (!post()) return;
    try {
        // A grid row with no stored record behind it is left alone, and this return skips the
        // redraw.
        if (row >= data_->recordCount()) return;
        data_->moveTo(row);
        data_->deleteCurrent();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    showRows();
}

void PresetGrid::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState) {
        // Outside editing, Down on the last row, or in an empty grid, appends a row instead of
        // moving. Del deletes at once, with no question.
        if (event->key() == Qt::Key_Down && (rowCount() == 0 || currentRow() == rowCount() - 1)) {
            appendRow();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            deleteCurrentRow();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}
