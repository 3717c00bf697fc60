/*
 * Shows the distinct non-empty values of one column, narrowed by the filter box, and lets the
 * operator pick one. setSource stores the connection, tables, column, join and delimiters before
 * the dialog is shown. Each programmatic show and each filter change reruns valueSql through
 * FormShow, and fillGrid copies the dataset into the grid. The select button or a double-click
 * stores the current row's first value in chosen_.
 */
#include "data/valuelistdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/searchesdlg.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/services.h"

Tfrmvaluelist::Tfrmvaluelist(ui::MessageService& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), query_(std::make_unique<db::Dataset>()) {
    resize(320, 400);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤:"), this));
    Edit1 = new QLineEdit(this);
    filterRow->addWidget(Edit1);

    DBGrid1 = new QTableWidget(this);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);

    BitBtn1 = new QPushButton(QStringLiteral("选择"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    connect(Edit1, &QLineEdit::textChanged, this, &Tfrmvaluelist::Edit1Change);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrmvaluelist::DBGrid1TitleClick);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &Tfrmvaluelist::DBGrid1DblClick);
    // Keeps the dataset's current record on the grid's current row; the range check skips the -1
    // passed while the grid is cleared or emptied.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < query_->recordCount()) query_->moveTo(row);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmvaluelist::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmvaluelist::BitBtn2Click);
}

Tfrmvaluelist::~Tfrmvaluelist() = default;

void Tfrmvaluelist::setSource(db::Connection* connection, const QString& tables, const QString& column,
                              const QString& join, const QString& strDelim, const QString& dateDelim,
                              const QString& title) {
    query_->setConnection(connection);
    tables_ = tables;
    column_ = column.trimmed();
    join_ = join;
    strDelim_ = strDelim;
    dateDelim_ = dateDelim;
    // Without a title the header shows the column's display name, so "t.name as 名称" is headed 名称.
    title_ = title.isEmpty() ? queryfields::displayName(column_) : title;
}

void Tfrmvaluelist::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows the window system sends on its own, such as a restore, do not rerun the query.
    if (!event->spontaneous()) FormShow();
}

QString Tfrmvaluelist::nullSafeColumn() const {
    const QString empty = strDelim_ + strDelim_;
    // The date delimiter "#" selects the iif(isnull(c),...) form; any other uses isnull(c,...).
    // With column t.a and string delimiter ' the second gives isnull(t.a,'').
    if (dateDelim_ == QLatin1String("#")) return "iif(isnull(" + column_ + ")," + empty + "," + column_ + ")";
    return "isnull(" + column_ + "," + empty + ")";
}

QString Tfrmvaluelist::valueSql() const {
    const QString c = nullSafeColumn();
    const QString j = join_.isEmpty() ? QString() : join_ + " and ";
    const QString filter = Edit1->text().trimmed();
    const QString head = "select distinct " + c + " from " + tables_ + " where " + j + c;
    if (!filter.isEmpty()) return head + " like " + sqlContains(strDelim_, filter);
    // Example: table t, no join and no filter give select distinct isnull(t.a,'') from t where
    // isnull(t.a,'')<>'', so null and empty values never appear; a filter replaces <>'' with a
    // like on the typed text.
    return head + "<>" + strDelim_ + strDelim_;
}

void Tfrmvaluelist::FormShow() {
    const QString sql = valueSql();
    // The fresh result is unsorted, so the header arrow is cleared.
    sortColumn_ = -1;
    try {
        query_->close();
        query_->open(sql);
    } catch (const db::DbError& e) {
        messages_.error(e.fullText());
    }
    // fillGrid runs after a failure too; while the dataset is not open it shows no columns and no
    // rows.
    fillGrid();
}

void Tfrmvaluelist::Edit1Change() {
    FormShow();
}

void Tfrmvaluelist::fillGrid() {
    const db::Dataset& q = *query_;
    const int columns = q.isOpen() ? q.fieldCount() : 0;
    const int rows = q.isOpen() ? q.recordCount() : 0;
    DBGrid1->clear();
    DBGrid1->setColumnCount(columns);
    DBGrid1->setRowCount(rows);
    QStringList titles;
    for (int c = 0; c < columns; ++c) {
        QString title = title_;
        if (c == sortColumn_) title += sortAscending_ ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        titles << title;
    }
    DBGrid1->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) DBGrid1->setItem(r, c, new QTableWidgetItem(q.text(r, c)));
    if (rows > 0) {
        const int current = q.recNo() >= 0 ? q.recNo() : 0;
        DBGrid1->setCurrentCell(current, 0);
    }
}

void Tfrmvaluelist::DBGrid1TitleClick(int column) {
    if (!query_->isOpen() || column < 0 || column >= query_->fieldCount()) return;
    // Clicking the sorted column again flips the direction; another column starts ascending.
    const bool ascending = column == sortColumn_ ? !sortAscending_ : true;
    try {
        query_->sortBy(column, ascending);
    } catch (const db::DbError&) {
        return;  // a sort that cannot be applied leaves the list as it is
    }
    // Recorded only after sortBy succeeded, so a failed sort keeps the arrow where it was.
    sortColumn_ = column;
    sortAscending_ = ascending;
    fillGrid();
}

void Tfrmvaluelist::DBGrid1DblClick() {
    BitBtn1Click();
}

void Tfrmvaluelist::BitBtn1Click() {
    if (query_->isOpen() && !query_->isEmpty()) {
        int row = DBGrid1->currentRow();
        // Without a valid grid row the dataset's current record, or else the first row, is taken.
        if (row < 0 || row >= query_->recordCount()) row = query_->recNo() >= 0 ? query_->recNo() : 0;
        chosen_ = query_->text(row, 0);
        accept();
        return;
    }
    // An unopened or empty list closes as cancelled and leaves chosen_ as it was.
    reject();
}

void Tfrmvaluelist::BitBtn2Click() {
    reject();
}
