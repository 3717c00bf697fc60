/*
 * Wraps a read-only QTableView over a DatasetModel, with an optional caption label above it and a
 * bar of footer labels below it. footerLabels_ runs parallel to footer_ by index. Changes in the
 * model's content reach updateFooter. For an open windowed dataset, updateFooter marks the footer
 * stale and queues completeList for the next turn of the event loop; otherwise it computes the
 * footer at once. Column widths come from sizeColumns after a model reset or a new footer.
 * placeFooter moves each label under its column whenever sections resize or move, the view scrolls
 * sideways, or the widget resizes.
 */
#include "grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/dberror.h"
#include "platform/log/log.h"

namespace ui {

// Every child is parented to this widget, so Qt deletes them with it.
Grid::Grid(QWidget* parent)
    : QWidget(parent),
      band_(new QLabel(this)),
      view_(new QTableView(this)),
      model_(new DatasetModel(this)),
      footerBar_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    band_->setAlignment(Qt::AlignCenter);
    band_->hide();
    layout->addWidget(band_);
    layout->addWidget(view_, 1);
    // The footer bar is one row high: the same font height plus 6 that the rows get below.
    footerBar_->setFixedHeight(view_->fontMetrics().height() + 6);
    footerBar_->hide();
    layout->addWidget(footerBar_);

    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    model_->followCurrent(view_->selectionModel());

    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on the empty area below the rows gives an invalid index and emits
        // nothing.
        if (index.isValid()) Q_EMIT rowDoubleClicked(index.row());
    });
    connect(model_, &DatasetModel::contentChanged, this, &Grid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Widths are set before the footer is placed, because placeFooter reads each column's
        // width and position.
        sizeColumns();
        placeFooter();
    });
    // Each of these moves the columns on screen and so the footer labels under them.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::placeFooter);
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, &Grid::placeFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Grid::placeFooter);
}

void Grid::setDataset(db::Dataset* dataset) {
    model_->setDataset(dataset);
}

void Grid::setColumns(std::vector<GridColumn> columns) {
    model_->setColumns(std::move(columns));
}

void Grid::setBandCaption(const QString& caption) {
    band_->setText(caption);
    band_->setVisible(!caption.isEmpty());
}

QString Grid::bandCaption() const {
    return band_->text();
}

void Grid::setFooter(std::vector<FooterItem> items) {
    // Old labels are deleted and one label is made per item, keeping footerLabels_[i] paired with
    // footer_[i] for every later loop over i.
    for (QLabel* label : footerLabels_) delete label;
    footerLabels_.clear();
    footer_ = std::move(items);
    for (size_t i = 0; i < footer_.size(); ++i) footerLabels_.push_back(new QLabel(footerBar_));
    footerBar_->setVisible(!footer_.empty());
    updateFooter();
    // Runs after updateFooter so the footer texts count towards widths; a windowed list's labels
    // are still empty here, and computeFooter widens their columns later.
    sizeColumns();
}

void Grid::updateFooter() {
    db::Dataset* ds = model_->dataset();
    // With no dataset, a closed one or a non-windowed one, the footer is computed at once, with
    // zero counts and sums when not open.
    if (ds && ds->isOpen() && ds->isWindowed() && (model_->countPending() || !footer_.empty())) {
        // A windowed list shows its first screenful first: the count of its rows and the footer's sums,
        // which the engine finds over every row, come once the screen is drawn (or when read, footerText()).
        footerStale_ = true;
        for (QLabel* label : footerLabels_) label->clear();
        // Several changes in one turn of the event loop queue only one completion.
        if (!completionQueued_) {
            completionQueued_ = true;
            // With this as the context object, the call is dropped if the grid is destroyed before
            // the timer fires.
            QTimer::singleShot(0, this, [this] {
                completionQueued_ = false;
                completeList();
            });
        }
        return;
    }
    computeFooter();
}

void Grid::completeList() {
    try {
        model_->completeCount();
        // Skipped when footerText already completed the list before the queued call ran, so the
        // sums are not computed twice.
        if (footerStale_) computeFooter();
    } catch (const db::DbError& e) {
        // Counted and summed again at the next change; the rows shown stay.
        logging::error(e.fullText());
    }
}

void Grid::computeFooter() {
    footerStale_ = false;
    db::Dataset* ds = model_->dataset();
    const bool open = ds && ds->isOpen();
    // Every sum of the footer in one pass (one aggregate statement for a windowed list).
    std::vector<int> fields;
    // Only sums whose field resolves are collected, in footer order; `next` below walks the
    // results in the same order. Example: [Count, Sum on an unknown field, Sum y] gives fields =
    // [index of y], and sums[0] goes to y.
    for (const FooterItem& item : footer_) {
        const int f = open && item.kind == FooterItem::Kind::Sum ? ds->fieldIndex(item.field) : -1;
        if (f >= 0) fields.push_back(f);
    }
    std::vector<db::Money> sums;
    // The dataset is asked only when at least one sum resolves, so a null dataset is never
    // touched.
    if (!fields.empty()) sums = ds->sums(fields);
    size_t next = 0;
    for (size_t i = 0; i < footer_.size(); ++i) {
        const FooterItem& item = footer_[i];
        QString text;
        switch (item.kind) {
            case FooterItem::Kind::Text:
                text = item.format;
                break;
            case FooterItem::Kind::Count:
                text = formatNumber(item.format.isEmpty() ? QStringLiteral("0") : item.format,
                                    db::Money::fromYuan(open ? ds->recordCount() : 0));
                break;
            case FooterItem::Kind::Sum: {
                // Must match the test used when collecting fields above; otherwise `next` would
                // pair sums with the wrong items.
                const bool summed = open && ds->fieldIndex(item.field) >= 0;
                text = formatNumber(item.format.isEmpty() ? QStringLiteral("0.00") : item.format,
                                    summed ? sums[next++] : db::Money());
                break;
            }
        }
        footerLabels_[i]->setText(text);
        // A sum wider than its column widens the column.
        const int c = model_->columnOf(item.field);
        // The 8 matches the label's inset of 4 on each side in placeFooter; the column is still
        // capped at kWidestColumn.
        if (c >= 0 && view_->columnWidth(c) < footerLabels_[i]->sizeHint().width() + 8)
            view_->setColumnWidth(c, std::min(footerLabels_[i]->sizeHint().width() + 8, kWidestColumn));
    }
    placeFooter();
}

QString Grid::footerText(const QString& field) const {
    // Reading a stale footer completes the count and sums now rather than at the queued turn;
    // const_cast lets this const reader do it.
    if (footerStale_) const_cast<Grid*>(this)->completeList();
    for (size_t i = 0; i < footer_.size(); ++i)
        if (footer_[i].field.compare(field, Qt::CaseInsensitive) == 0) return footerLabels_[i]->text();
    return QString();
}

void Grid::placeFooter() {
    if (footer_.empty()) return;
    // Label positions are in footerBar_ coordinates: frame, row header and the column's viewport
    // position, which goes negative when scrolled. Example: frame 1, header 30, column at 120
    // gives x = 151 and a label at 155.
    const int offset = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    const int frame = view_->frameWidth();
    for (size_t i = 0; i < footer_.size(); ++i) {
        QLabel* label = footerLabels_[i];
        const int c = model_->columnOf(footer_[i].field);
        if (c < 0) {
            label->hide();
            continue;
        }
        // Exactly under its column, numbers right-aligned as the column's are; the column is as wide as its
        // footer (sizeColumns), so that neighbouring footers never meet.
        const int x = frame + offset + view_->columnViewportPosition(c);
        // Alignment is read from the column's first row; with no rows, only sums are
        // right-aligned.
        const QVariant align =
            model_->rowCount() > 0 ? model_->data(model_->index(0, c), Qt::TextAlignmentRole) : QVariant();
        const bool right = footer_[i].kind == FooterItem::Kind::Sum ||
                           (align.isValid() && (align.value<Qt::Alignment>() & Qt::AlignRight));
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // std::max keeps the width from going negative for columns narrower than 8.
        label->setGeometry(x + 4, 0, std::max(0, view_->columnWidth(c) - 8), footerBar_->height());
        // A hidden column hides its label.
        label->setVisible(!view_->isColumnHidden(c));
    }
}

int Grid::columnWidthFor(int column) const {
    const QFontMetrics metrics = view_->fontMetrics();
    const QFontMetrics header = view_->horizontalHeader()->fontMetrics();
    // Room for the focus frame on both sides plus a fixed margin, added to every measured text.
    const int padding = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 12;
    int width = header.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) + 20;
    // What the column's format shows at its widest, even before a row is there.
    const GridColumn& c = model_->column(column);
    if (c.kind == ColumnKind::Date)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + padding);
    if (c.kind == ColumnKind::DateTime)
        width = std::max(width, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + padding);
    // The rows of the first screenfuls, as they are drawn (a contract number, a date, an amount to the fen).
    const int rows = std::min(model_->rowCount(), kMeasuredRows);
    for (int row = 0; row < rows; ++row)
        width = std::max(width, metrics.horizontalAdvance(model_->displayText(row, column)) + padding);
    // The footer under the column is not wider than it.
    for (size_t i = 0; i < footer_.size(); ++i)
        if (model_->columnOf(footer_[i].field) == column)
            width = std::max(width, footerLabels_[i]->sizeHint().width() + 8);
    // Clamped between the configured width and kWidestColumn. Example: measured 80 with configured
    // 100 gives 100; measured 600 gives 420, as does a configured 500.
    return std::min(std::max(width, c.width), kWidestColumn);
}

void Grid::sizeColumns() {
    for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnWidth(c, columnWidthFor(c));
}

void Grid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can move the columns through the view's geometry, so the labels follow.
    placeFooter();
}

}  // namespace ui
