/*
 * A table model over a db::Dataset. It shows all fields, or the visible configured columns,
 * formatted by column kind, and it can colour rows whose mark field is true. A whole result is
 * handed to the view in batches of kBatch through canFetchMore and fetchMore, while a windowed
 * dataset shows all its known rows at once. Dataset signals reset the model or append counted
 * rows. A guard flag keeps the current row in step both ways between the dataset and a selection
 * model. formatNumber applies masks such as "#,##0.00".
 */
#include "datasetmodel.h"

#include <QItemSelectionModel>
#include <algorithm>

namespace ui {

namespace {

bool isMaskChar(QChar c) {
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

// A comma goes before each digit that has a multiple of three digits from it to the end. For
// example, "1234567" becomes "1,234,567", with commas before indexes 1 and 4.
QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

// An explicit kind wins. Auto follows the field type, and anything other than money, date or memo
// is shown as text.
ColumnKind resolvedKind(const GridColumn& column, db::FieldType type) {
    if (column.kind != ColumnKind::Auto) return column.kind;
    switch (type) {
        case db::FieldType::Money:
            return ColumnKind::Currency;
        case db::FieldType::Date:
            return ColumnKind::Date;
        case db::FieldType::Memo:
            return ColumnKind::Memo;
        default:
            return ColumnKind::Text;
    }
}

}  // namespace

QString formatNumber(const QString& mask, db::Money value) {
    if (mask.contains(u';')) {
        // "positive;negative[;zero]": the negative section shows the amount without its sign.
        const QStringList sections = mask.split(u';');
        // A zero section is used only when the mask has three or more sections. A negative value
        // is formatted from its absolute value, so a sign appears only if the negative section
        // writes one.
        if (value.isZero() && sections.size() > 2) return formatNumber(sections[2], value);
        if (value.isNegative()) return formatNumber(sections[1], -value);
        return formatNumber(sections[0], value);
    }
    qsizetype start = -1, end = -1;
    // This finds the first run of mask characters that contains a '0'. Runs made only of '#', ','
    // or '.' are left as literal text.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (!isMaskChar(mask[i])) continue;
        qsizetype j = i;
        while (j < mask.size() && isMaskChar(mask[j])) ++j;
        if (mask.mid(i, j - i).contains(u'0')) {
            start = i;
            end = j;
            break;
        }
        i = j;
    }
    // A mask with no such run is returned as it stands; an empty mask gives the plain value.
    if (start < 0) return mask.isEmpty() ? value.toString() : mask;
    const QString run = mask.mid(start, end - start);
    const qsizetype point = run.indexOf(u'.');
    // The decimals are the zeros after the point, capped at 4. For example, in "#,##0.00" the run
    // has 3 zeros, 1 of them before the point, so it gives 2 decimals.
    const int decimals =
        point < 0 ? 0
                  : static_cast<int>(std::min<qsizetype>(4, run.count(u'0') - run.left(point).count(u'0')));
    QString number = value.toString(decimals);
    // For example, "$#,##0.00" with 1234.5 gives "1234.50", then "1,234.50", then "$1,234.50". The
    // sign is taken off before grouping and put back after.
    if (run.contains(u',')) {
        const bool negative = number.startsWith(u'-');
        if (negative) number.remove(0, 1);
        const qsizetype dot = number.indexOf(u'.');
        const QString whole = dot < 0 ? number : number.left(dot);
        number = (negative ? QStringLiteral("-") : QString()) + grouped(whole) +
                 (dot < 0 ? QString() : number.mid(dot));
    }
    return mask.left(start) + number + mask.mid(end);
}

QString formatNumber(const QString& mask, double value) {
    return formatNumber(mask, db::Money::fromDouble(value));
}

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel() {
    for (const auto& link : links_) disconnect(link);
}

// The dataset is not owned. The old dataset's connections are dropped first, so a replaced dataset
// no longer resets this model.
void DatasetModel::setDataset(db::Dataset* dataset) {
    for (const auto& link : links_) disconnect(link);
    links_.clear();
    dataset_ = dataset;
    if (dataset) {
        links_.push_back(connect(dataset, &db::Dataset::rowsChanged, this, &DatasetModel::reset));
        // Only a switch to Inactive resets the model here; other state changes are ignored.
        links_.push_back(connect(dataset, &db::Dataset::stateChanged, this, [this](db::Dataset::State state) {
            if (state == db::Dataset::State::Inactive) reset();
        }));
        links_.push_back(
            connect(dataset, &db::Dataset::currentRowChanged, this, &DatasetModel::datasetRowChanged));
        links_.push_back(connect(dataset, &db::Dataset::rowsCounted, this, &DatasetModel::rowsCounted));
    }
    reset();
}

void DatasetModel::setColumns(std::vector<GridColumn> columns) {
    columns_ = std::move(columns);
    reset();
}

// This is zero with no dataset or a closed one. Every row bound in the model is capped by this
// value.
int DatasetModel::available() const {
    return dataset_ && dataset_->isOpen() ? dataset_->rowsKnown() : 0;
}

bool DatasetModel::countPending() const {
    return dataset_ && dataset_->isOpen() && dataset_->countPending();
}

void DatasetModel::completeCount() {
    if (countPending()) dataset_->recordCount();
}

// Rows are appended only when the model held exactly the rows known before the count and the total
// has grown; anything else resets. For example, with before and fetched_ both 100 and a total of
// 250, rows 100 to 249 are inserted.
void DatasetModel::rowsCounted(int before) {
    // The rows after the first window of a windowed list join the scroll bar where it is.
    const int total = available();
    if (fetched_ != before || total <= before) return reset();
    beginInsertRows(QModelIndex(), before, total - 1);
    fetched_ = total;
    endInsertRows();
}

void DatasetModel::setRowMark(RowMark mark) {
    mark_ = std::move(mark);
    reset();
}

bool DatasetModel::rowMarked(int row) const {
    // A row with no mark field, out of range, or with a null mark is unmarked.
    if (markField_ < 0 || row < 0 || row >= available() || dataset_->isNull(row, markField_)) return false;
    return dataset_->value(row, markField_).toBool();
}

// With no configured columns, each dataset field is shown in field order under a default column.
// Otherwise only visible columns are shown, and their field index is -1 while the dataset is
// closed.
void DatasetModel::rebuildShown() {
    shown_.clear();
    fieldIndex_.clear();
    const bool open = dataset_ && dataset_->isOpen();
    markField_ = open && !mark_.field.isEmpty() ? dataset_->fieldIndex(mark_.field) : -1;
    if (columns_.empty()) {
        if (!open) return;
        for (int f = 0; f < dataset_->fieldCount(); ++f) {
            GridColumn c;
            c.field = dataset_->fieldDef(f).name;
            shown_.push_back(c);
            fieldIndex_.push_back(f);
        }
        return;
    }
    for (const GridColumn& c : columns_) {
        if (!c.visible) continue;
        shown_.push_back(c);
        fieldIndex_.push_back(open ? dataset_->fieldIndex(c.field) : -1);
    }
}

void DatasetModel::reset() {
    beginResetModel();
    rebuildShown();
    const int current = dataset_ && dataset_->isOpen() ? dataset_->recNo() : -1;
    // A windowed list shows every row at once (the scroll bar spans the whole list); the dataset reads the
    // rows the view asks for. A whole result is handed over in batches.
    const bool windowed = dataset_ && dataset_->isWindowed();
    // For a whole result, at least kBatch rows are handed over, and more if needed so that the
    // dataset's current row is among them. For example, a current row of kBatch+10 gives kBatch+11
    // rows.
    fetched_ = windowed ? available() : std::min(available(), std::max(kBatch, current + 1));
    endResetModel();
    Q_EMIT contentChanged();
    // After the reset, the view's current row is set back to the dataset's current row.
    if (current >= 0) datasetRowChanged(current);
}

int DatasetModel::columnOf(const QString& field) const {
    for (int c = 0; c < static_cast<int>(shown_.size()); ++c)
        if (shown_[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // The count is capped by the known rows, so it never goes past what the dataset can return.
    return parent.isValid() ? 0 : std::min(fetched_, available());
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    // This stays true while a count is pending, so the view calls fetchMore even when every known
    // row is already shown.
    return !parent.isValid() && (fetched_ < available() || countPending());
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // Once every known row is handed over, the dataset is asked to count. The total is then read
    // again, since the count may have raised it.
    if (fetched_ >= available()) completeCount();
    const int total = available();
    if (fetched_ >= total) return;
    const int more = std::min(kBatch, total - fetched_);
    beginInsertRows(QModelIndex(), fetched_, fetched_ + more - 1);
    fetched_ += more;
    endInsertRows();
}

void DatasetModel::ensureFetched(int row) {
    const int total = available();
    if (row < fetched_ || row >= total) return;
    // The fetch is rounded up to the next batch boundary. For example, were kBatch 100, row 250
    // would fetch up to 300, or up to the total if that is smaller.
    const int upTo = std::min(total, (row / kBatch + 1) * kBatch);
    beginInsertRows(QModelIndex(), fetched_, upTo - 1);
    fetched_ = upTo;
    endInsertRows();
}

QString DatasetModel::displayText(int row, int modelColumn) const {
    if (!dataset_ || !dataset_->isOpen() || row < 0 || row >= available()) return QString();
    const int f = fieldOf(modelColumn);
    // An unmapped column or a null value shows nothing.
    if (f < 0 || dataset_->isNull(row, f)) return QString();
    const GridColumn& column = shown_.at(modelColumn);
    const db::FieldType type = dataset_->fieldDef(f).type;
    switch (resolvedKind(column, type)) {
        case ColumnKind::Currency: {
            db::Money money;
            // Text that does not parse as money is shown as it stands. The default mask shows two
            // decimals.
            if (!db::Money::parse(dataset_->text(row, f), &money)) return dataset_->text(row, f);
            return formatNumber(column.format.isEmpty() ? QStringLiteral("0.00") : column.format, money);
        }
        case ColumnKind::Date:
        case ColumnKind::DateTime: {
            const QDateTime dt = dataset_->value(row, f).toDateTime();
            // A value that does not convert to a valid date and time is shown as its raw text.
            if (!dt.isValid()) return dataset_->text(row, f);
            QString format = column.format;
            if (format.isEmpty())
                format = resolvedKind(column, type) == ColumnKind::Date
                             ? QStringLiteral("yyyy-MM-dd")
                             : QStringLiteral("yyyy-MM-dd hh:mm:ss");
            return dt.toString(format);
        }
        case ColumnKind::Memo: {
            QString text = dataset_->text(row, f);
            // "\r\n" is replaced first, so a Windows line break becomes one space, not two.
            text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            text.replace(u'\n', u' ');
            return text;
        }
        case ColumnKind::Text:
        case ColumnKind::Auto:
            // A format string applies to text columns only when the field is numeric.
            if (!column.format.isEmpty() && db::isNumeric(type))
                return formatNumber(column.format, dataset_->value(row, f).toDouble());
            return dataset_->text(row, f);
    }
    return QString();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    // The tooltip repeats the cell text, so a cut-off value can be read whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return displayText(index.row(), index.column());
    if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && rowMarked(index.row()))
        return role == Qt::ForegroundRole ? mark_.foreground : mark_.background;
    if (role == Qt::TextAlignmentRole) {
        const int f = fieldOf(index.column());
        // Numeric fields are right-aligned and everything else left-aligned, both centred
        // vertically.
        if (f >= 0 && db::isNumeric(dataset_->fieldDef(f).type))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers number rows from 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(shown_.size())) return QVariant();
    const GridColumn& c = shown_[section];
    // Without a caption, the header shows the field name.
    return c.caption.isEmpty() ? c.field : c.caption;
}

void DatasetModel::sort(int column, Qt::SortOrder order) {
    if (!dataset_ || !dataset_->isOpen() || column < 0 || column >= static_cast<int>(shown_.size())) return;
    const int f = fieldOf(column);
    // The model does not reorder rows itself; it asks the dataset to sort by the column's field.
    if (f >= 0) dataset_->sortBy(f, order == Qt::AscendingOrder);
}

void DatasetModel::followCurrent(QItemSelectionModel* selection) {
    selection_ = selection;
    if (!selection) return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { viewRowChanged(current); });
    // The view is moved to the dataset's current row at once, so the two agree before the first
    // change.
    if (dataset_ && dataset_->isOpen() && dataset_->recNo() >= 0) datasetRowChanged(dataset_->recNo());
}

void DatasetModel::datasetRowChanged(int row) {
    // syncing_ blocks the echo. Setting the view's current row emits currentRowChanged, whose
    // viewRowChanged call then returns at once, and moveTo's echo back into datasetRowChanged is
    // stopped the same way.
    if (syncing_ || !selection_ || row < 0) return;
    syncing_ = true;
    // The row must be handed to the view before index(row) can point at it.
    ensureFetched(row);
    const QModelIndex current = selection_->currentIndex();
    // The current column is kept, so moving rows does not move the user's column.
    if (!current.isValid() || current.row() != row)
        selection_->setCurrentIndex(index(row, current.isValid() ? current.column() : 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

void DatasetModel::viewRowChanged(const QModelIndex& current) {
    if (syncing_ || !dataset_ || !dataset_->isOpen() || !current.isValid()) return;
    if (current.row() == dataset_->recNo()) return;
    syncing_ = true;
    dataset_->moveTo(current.row());
    syncing_ = false;
}

}  // namespace ui
