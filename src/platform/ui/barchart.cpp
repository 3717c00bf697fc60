#include "barchart.h"

#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace ui {

namespace {

// One colour per bar, repeated after the last.
const QColor kColours[] = {QColor(0x4e79a7), QColor(0xf28e2b), QColor(0xe15759), QColor(0x76b7b2),
                           QColor(0x59a14f), QColor(0xedc948), QColor(0xb07aa1), QColor(0xff9da7),
                           QColor(0x9c755f), QColor(0xbab0ac)};

}  // namespace

// The bars are one series to the operator. Qt Charts colours per set, so each bar is a set of its own holding
// a value only in its category, stacked so that the bars stay centred on their labels.
BarChart::BarChart(QWidget* parent)
    : QWidget(parent), chart_(new QChart), view_(new QChartView(chart_, this)) {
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
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    chart_->addSeries(series);

    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart_->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setRange(low, high > low ? high * 1.1 : low + 1);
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
