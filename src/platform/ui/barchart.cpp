#include "barchart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// One colour per bar, repeated after the last.
const QColor kColours[] = {QColor(0x4e79a7), QColor(0xf28e2b), QColor(0xe15759), QColor(0x76b7b2),
                           QColor(0x59a14f), QColor(0xedc948), QColor(0xb07aa1), QColor(0xff9da7),
                           QColor(0x9c755f), QColor(0xbab0ac)};

// Each bar's value drawn just above it (below a negative one): Qt Charts puts a stacked bar's value inside
// the bar, where a narrow bar clips it.
class ValueView : public QChartView {
  public:
    ValueView(QChart* chart, QWidget* parent, const std::vector<BarChart::Bar>* bars)
        : QChartView(chart, parent), bars_(bars) {}

  protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override {
        QChartView::drawForeground(painter, rect);
        const auto series = chart()->series();
        if (series.isEmpty()) return;
        painter->save();
        painter->setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(painter->font());
        for (size_t i = 0; i < bars_->size(); ++i) {
            const double value = (*bars_)[i].value;
            const QPointF end =
                chart()->mapToPosition(QPointF(static_cast<double>(i), value), series.first());
            const QString text = BarChart::valueText(value);
            const double width = metrics.horizontalAdvance(text);
            const double y = value >= 0 ? end.y() - 3 : end.y() + metrics.ascent() + 3;
            painter->drawText(QPointF(end.x() - width / 2, y), text);
        }
        painter->restore();
    }

  private:
    const std::vector<BarChart::Bar>* bars_;
};

// A tick step of 1, 2 or 5 times a power of ten giving about five steps over the range.
double niceStep(double range) {
    if (range <= 0) return 1;
    const double raw = range / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

}  // namespace

QString BarChart::valueText(double value) {
    return QString::number(value, 'f', value == std::round(value) ? 0 : 2);
}

// The bars are one series to the operator. Qt Charts colours per set, so each bar is a set of its own holding
// a value only in its category, stacked so that the bars stay centred on their labels.
BarChart::BarChart(QWidget* parent)
    : QWidget(parent), chart_(new QChart), view_(new ValueView(chart_, this, &bars_)) {
    chart_->legend()->hide();
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void BarChart::setTitle(const QString& title) {
    chart_->setTitle(title);
}

QString BarChart::title() const {
    return chart_->title();
}

void BarChart::setBars(const std::vector<Bar>& bars) {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    bars_ = bars;
    if (bars.empty()) return;

    auto* series = new QStackedBarSeries;
    QStringList categories;
    double low = 0, high = 0;
    const int count = static_cast<int>(bars.size());
    for (int i = 0; i < count; ++i) {
        // The category axis drops a repeated category, which would leave the bars after it without their
        // labels (two members of the same name): a repeat gets invisible zero-width spaces to keep it apart.
        QString category = bars[i].label;
        while (categories.contains(category)) category += QChar(0x200B);
        categories << category;
        auto* set = new QBarSet(bars[i].label);
        for (int j = 0; j < count; ++j) *set << (i == j ? bars[i].value : 0.0);
        set->setColor(kColours[i % std::size(kColours)]);
        series->append(set);
        low = std::min(low, bars[i].value);
        high = std::max(high, bars[i].value);
    }
    series->setLabelsVisible(false);  // drawn above the bars by the view
    chart_->addSeries(series);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    // Many bars leave each label less room than its text: the labels turn, so that they are read whole.
    if (count > kUprightLabels) axisX->setLabelsAngle(-45);
    chart_->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // Room above (and below) the bars for their values.
    const double span = high > low ? high - low : 1;
    axisY->setRange(low < 0 ? low - span * 0.1 : low, high > low ? high + span * 0.12 : low + 1);
    // Counts (every value whole) are told in whole steps.
    const bool whole =
        std::all_of(bars.begin(), bars.end(), [](const Bar& b) { return b.value == std::round(b.value); });
    if (whole) {
        axisY->setLabelFormat(QStringLiteral("%d"));
        axisY->setTickType(QValueAxis::TicksDynamic);
        axisY->setTickAnchor(0);
        axisY->setTickInterval(std::max(1.0, std::ceil(niceStep(axisY->max() - axisY->min()))));
    }
    chart_->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

int BarChart::barCount() const {
    const auto series = chart_->series();
    if (series.isEmpty()) return 0;
    return static_cast<QAbstractBarSeries*>(series.first())->count();
}

QStringList BarChart::labels() const {
    QStringList out;
    const auto series = chart_->series();
    if (series.isEmpty()) return out;
    for (QBarSet* set : static_cast<QAbstractBarSeries*>(series.first())->barSets()) out << set->label();
    return out;
}

std::vector<double> BarChart::values() const {
    std::vector<double> out;
    const auto series = chart_->series();
    if (series.isEmpty()) return out;
    const QList<QBarSet*> sets = static_cast<QAbstractBarSeries*>(series.first())->barSets();
    for (int i = 0; i < sets.size(); ++i) out.push_back(sets[i]->at(i));
    return out;
}

}  // namespace ui
