#include "grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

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
        if (index.isValid()) Q_EMIT rowDoubleClicked(index.row());
    });
    connect(model_, &DatasetModel::contentChanged, this, &Grid::updateFooter);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (model_->column(c).width > 0) view_->setColumnWidth(c, model_->column(c).width);
        placeFooter();
    });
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
    for (QLabel* label : footerLabels_) delete label;
    footerLabels_.clear();
    footer_ = std::move(items);
    for (size_t i = 0; i < footer_.size(); ++i) footerLabels_.push_back(new QLabel(footerBar_));
    footerBar_->setVisible(!footer_.empty());
    updateFooter();
}

QString Grid::computeFooter(const FooterItem& item) const {
    db::Dataset* ds = model_->dataset();
    const bool open = ds && ds->isOpen();
    if (item.kind == FooterItem::Kind::Text) return item.format;
    if (item.kind == FooterItem::Kind::Count)
        return formatNumber(item.format.isEmpty() ? QStringLiteral("0") : item.format,
                            db::Money::fromYuan(open ? ds->recordCount() : 0));
    db::Money sum;
    const int f = open ? ds->fieldIndex(item.field) : -1;
    if (f >= 0) {
        const bool money = ds->fieldDef(f).type == db::FieldType::Money;
        for (int row = 0; row < ds->recordCount(); ++row) {
            if (ds->isNull(row, f)) continue;
            db::Money v;
            if (money ? db::Money::parse(ds->text(row, f), &v) : true) {
                if (!money) v = db::Money::fromDouble(ds->value(row, f).toDouble());
                sum += v;
            }
        }
    }
    return formatNumber(item.format.isEmpty() ? QStringLiteral("0.00") : item.format, sum);
}

void Grid::updateFooter() {
    for (size_t i = 0; i < footer_.size(); ++i) footerLabels_[i]->setText(computeFooter(footer_[i]));
    placeFooter();
}

QString Grid::footerText(const QString& field) const {
    for (size_t i = 0; i < footer_.size(); ++i)
        if (footer_[i].field.compare(field, Qt::CaseInsensitive) == 0) return footerLabels_[i]->text();
    return QString();
}

void Grid::placeFooter() {
    if (footer_.empty()) return;
    const int offset = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    const int frame = view_->frameWidth();
    for (size_t i = 0; i < footer_.size(); ++i) {
        QLabel* label = footerLabels_[i];
        const int c = model_->columnOf(footer_[i].field);
        if (c < 0) {
            label->hide();
            continue;
        }
        const int x = frame + offset + view_->columnViewportPosition(c);
        const int width = std::max(view_->columnWidth(c), label->sizeHint().width());
        label->setGeometry(x, 0, width, footerBar_->height());
        label->show();
    }
}

void Grid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFooter();
}

}  // namespace ui
