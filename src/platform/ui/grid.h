#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/ui/datasetmodel.h"

class QLabel;
class QTableView;

namespace ui {

// A summary shown under a column.
struct FooterItem {
    enum class Kind { Count, Sum, Text };
    QString field;
    Kind kind = Kind::Count;
    // Number mask with the text around it (see formatNumber): "总计:0人", "总计: 0.00元"; for Text the text
    // itself ("合计:").
    QString format;
};

// A read-only grid over a dataset with an optional band caption above and a footer of counts and sums below,
// each footer text under its column. Sums are exact (money in fixed point) and follow the dataset's rows.
class Grid : public QWidget {
    Q_OBJECT
  public:
    explicit Grid(QWidget* parent = nullptr);

    void setDataset(db::Dataset* dataset);
    db::Dataset* dataset() const { return model_->dataset(); }
    void setColumns(std::vector<GridColumn> columns);
    void setBandCaption(const QString& caption);
    QString bandCaption() const;
    void setFooter(std::vector<FooterItem> items);
    // Draws the rows whose boolean field is true in the mark's colours, without changing the columns.
    void setRowMark(RowMark mark) { model_->setRowMark(std::move(mark)); }

    // The text of the footer under a field; empty when it has none.
    QString footerText(const QString& field) const;
    // Recomputes the footer over the dataset's rows (every row of a windowed list, by the engine). A windowed
    // list's count and sums are found after the first screenful is drawn (at the next turn of the event
    // loop), or at once by completeList() and footerText().
    void updateFooter();
    void completeList();

    QTableView* view() const { return view_; }
    DatasetModel* model() const { return model_; }

  signals:
    // A row was double-clicked.
    void rowDoubleClicked(int row);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Rows measured for a column's width, and the widest a column is made.
    static constexpr int kMeasuredRows = 200;
    static constexpr int kWidestColumn = 420;
    // The width a column needs: its caption, its format, the rows measured and its footer; at least the
    // configured width.
    int columnWidthFor(int column) const;
    void sizeColumns();
    void placeFooter();
    void computeFooter();

    QLabel* band_;
    QTableView* view_;
    DatasetModel* model_;
    QWidget* footerBar_;
    std::vector<FooterItem> footer_;
    std::vector<QLabel*> footerLabels_;
    bool footerStale_ = false;
    bool completionQueued_ = false;
};

}  // namespace ui
