#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace ui {

// A chart of one bar series: a title and, per bar, a label and a value. Each bar has its own colour and shows
// its value above it; many labels are turned to be read whole; counts get whole-number ticks. setBars()
// replaces all bars.
class BarChart : public QWidget {
  public:
    struct Bar {
        QString label;
        double value = 0;
    };

    explicit BarChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setBars(const std::vector<Bar>& bars);
    void clear() { setBars({}); }

    // What is drawn, for checks: the labels and values in bar order.
    QStringList labels() const;
    std::vector<double> values() const;
    int barCount() const;

    QChart* chart() const { return chart_; }
    QChartView* view() const { return view_; }

    // Up to this many bars the labels stand upright; more turn by 45 degrees.
    static constexpr int kUprightLabels = 8;
    // A value as drawn above its bar: whole numbers without decimals, others to two places.
    static QString valueText(double value);

  private:
    std::vector<Bar> bars_;
    QChart* chart_;
    QChartView* view_;
};

}  // namespace ui
