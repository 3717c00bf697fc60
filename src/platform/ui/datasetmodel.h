#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/db/dataset.h"

class QItemSelectionModel;

namespace ui {

// How a grid column shows its field.
enum class ColumnKind {
    Auto,      // by the field's type: money as Currency, dates as Date, the rest as Text
    Text,      // the field's text
    Date,      // date part only, "yyyy-MM-dd" unless a format is given
    DateTime,  // "yyyy-MM-dd hh:mm:ss" unless a format is given
    Currency,  // money with two decimals ("0.00") unless a format is given
    Memo       // text shown on one line (line breaks as blanks)
};

struct GridColumn {
    QString field;    // dataset field name
    QString caption;  // header text; the field name when empty
    int width = 0;    // pixels; 0 lets the view choose
    ColumnKind kind = ColumnKind::Auto;
    // Display format: for numbers a mask such as "0.00" or "#,##0.00元" (see formatNumber), for dates and
    // date-times a QDateTime format such as "yyyy-MM-dd hh:mm". Empty: the kind's own format.
    QString format;
    bool visible = true;
};

// Rows drawn apart: those whose boolean field is true get these colours. The field need not be shown.
struct RowMark {
    QString field;  // empty: no rows are marked
    QColor foreground;
    QColor background;
};

// Formats value by a number mask: the first run of "#", "0", "," and "." holding a "0" is replaced by the
// number with as many decimals as there are "0"s after the ".", grouped by thousands when the run holds a
// ","; the text around it stays ("总计:0人" gives "总计:12人", "总计: 0.00元" gives "总计: 12.50元"). Rounds
// half away from zero. A mask of sections "positive;negative" (and ";zero") formats a negative value by its
// second section without the sign: "￥,0.00;-￥,0.00" gives "￥1,234.50" and "-￥1,234.50".
QString formatNumber(const QString& mask, double value);
QString formatNumber(const QString& mask, db::Money value);

// A table model over a db::Dataset. Rows are the dataset's rows in their shown order; cells are read on
// demand (data() reads the stored value of that one cell) and rows are handed to the view in batches as it
// scrolls, so that a list of 100,000 rows opens as fast as a short one. The model follows the dataset:
// reopened, closed, sorted or edited rows reset it. Columns are the given ones, or every field of the dataset
// when none is given.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kBatch = 1000;

    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setDataset(db::Dataset* dataset);
    db::Dataset* dataset() const { return dataset_; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // Visible model column of a field (case-insensitive), -1 when it is not shown.
    int columnOf(const QString& field) const;
    const GridColumn& column(int modelColumn) const { return shown_.at(modelColumn); }
    void setRowMark(RowMark mark);
    // True when the row's mark field is true.
    bool rowMarked(int row) const;

    // The current row follows the view's current index and the view follows the dataset's current row.
    void followCurrent(QItemSelectionModel* selection);

    // The text a cell shows.
    QString displayText(int row, int modelColumn) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A windowed list whose count is still to come (shown: its first window) and its count asked for now.
    bool countPending() const;
    void completeCount();

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

  signals:
    // The rows shown changed (reopened, closed, sorted, edited): footers recompute.
    void contentChanged();

  private:
    void reset();
    void rowsCounted(int before);
    void rebuildShown();
    void ensureFetched(int row);
    void datasetRowChanged(int row);
    void viewRowChanged(const QModelIndex& current);
    int fieldOf(int modelColumn) const { return fieldIndex_.at(modelColumn); }
    int available() const;

    QPointer<db::Dataset> dataset_;
    std::vector<GridColumn> columns_;  // as configured
    std::vector<GridColumn> shown_;    // visible columns, resolved against the dataset
    std::vector<int> fieldIndex_;      // per shown column: dataset field, -1 when missing
    RowMark mark_;
    int markField_ = -1;  // dataset field of the mark, -1 when none
    int fetched_ = 0;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false;
    std::vector<QMetaObject::Connection> links_;
};

}  // namespace ui
