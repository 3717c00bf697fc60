/*
 * Exercises ui::BarChart end to end: filling it with labelled values, reading back the title,
 * labels and values, and checking the single bar series that backs it. The value of each bar is
 * drawn by the view above the bar, so the first test grabs the rendered picture and looks for dark
 * pixels there. The other tests cover how the axes adapt: label rotation for many labels,
 * whole-number ticks when every value is whole, and one axis place for each bar even when labels
 * repeat.
 */
#include <gtest/gtest.h>

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "platform/ui/barchart.h"

namespace {

TEST(BarChart, OneBarPerLabelWithTitleAndColours) {
    ui::BarChart chart;
    // The pixel probe below reads the grabbed picture, so the chart needs a real size before it is
    // shown.
    chart.resize(800, 500);
    chart.setTitle(QStringLiteral("账目总汇"));
    chart.setBars({{QStringLiteral("租金总计"), 1200.5},
                   {QStringLiteral("租车押金"), 3000},
                   {QStringLiteral("利润总计"), -80}});
    chart.show();

    EXPECT_EQ(chart.title(), QStringLiteral("账目总汇"));
    EXPECT_EQ(chart.barCount(), 3);
    EXPECT_EQ(chart.labels(), QStringList({"租金总计", "租车押金", "利润总计"}));
    EXPECT_EQ(chart.values(), std::vector<double>({1200.5, 3000, -80}));
    ASSERT_EQ(chart.chart()->series().size(), 1);
    // The series holds one bar set per bar, which is what lets neighbouring bars carry different
    // colours.
    const auto sets = static_cast<QAbstractBarSeries*>(chart.chart()->series().first())->barSets();
    EXPECT_NE(sets[0]->color(), sets[1]->color());
    // The values are drawn by the view above the bars, not inside them where a narrow bar clips them.
    EXPECT_FALSE(static_cast<QAbstractBarSeries*>(chart.chart()->series().first())->isLabelsVisible());
    // mapToPosition gives the top of the second bar (category 1, value 3000). The loops scan a
    // band 51 pixels wide and 13 high, from 16 to 4 pixels above that point, and count pixels with
    // a gray level below 110. More than 10 such pixels counts as drawn text.
    const QImage picture = chart.view()->grab().toImage();
    const QPoint top =
        chart.chart()->mapToPosition(QPointF(1, 3000), chart.chart()->series().first()).toPoint();
    int ink = 0;
    for (int x = top.x() - 25; x <= top.x() + 25; ++x)
        for (int y = top.y() - 16; y <= top.y() - 4; ++y)
            if (qGray(picture.pixel(x, y)) < 110) ++ink;
    EXPECT_GT(ink, 10) << "no value drawn above the bar";
    // valueText keeps two decimals for a fractional value and none for a whole one, so 3000 shows
    // as "3000" and not "3000.00".
    EXPECT_EQ(ui::BarChart::valueText(1200.5), QStringLiteral("1200.50"));
    EXPECT_EQ(ui::BarChart::valueText(3000), QStringLiteral("3000"));

    // Refilling replaces the bars; the picture is drawn without complaint.
    chart.setBars({{QStringLiteral("收入总计"), 10}});
    EXPECT_EQ(chart.labels(), QStringList({"收入总计"}));
    // After refilling there are still exactly two axes, so a refill replaces the old axes instead
    // of adding to them.
    EXPECT_EQ(chart.chart()->axes().size(), 2);
    EXPECT_FALSE(chart.view()->grab().isNull());
    chart.clear();
    EXPECT_EQ(chart.barCount(), 0);
}

// Eighteen labels turn to be read whole; counts are told in whole steps, amounts as they come.
TEST(BarChart, ManyLabelsTurnAndCountsHaveWholeTicks) {
    ui::BarChart chart;
    chart.resize(1366, 500);
    std::vector<ui::BarChart::Bar> bars;
    for (int i = 0; i < 18; ++i)
        bars.push_back({QStringLiteral("科目%1总计").arg(i), static_cast<double>(i % 4)});
    chart.setBars(bars);
    QBarCategoryAxis* categories = nullptr;
    QValueAxis* values = nullptr;
    for (QAbstractAxis* a : chart.chart()->axes()) {
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) categories = c;
        if (auto* v = qobject_cast<QValueAxis*>(a)) values = v;
    }
    ASSERT_NE(categories, nullptr);
    ASSERT_NE(values, nullptr);
    // Eighteen labels across 1366 pixels are expected to be drawn at an angle.
    EXPECT_NE(categories->labelsAngle(), 0);
    EXPECT_EQ(values->labelFormat(), QStringLiteral("%d"));
    EXPECT_EQ(values->tickType(), QValueAxis::TicksDynamic);
    // The tick interval must be at least 1 and a whole number, so no tick falls between two
    // counts.
    EXPECT_GE(values->tickInterval(), 1.0);
    EXPECT_EQ(values->tickInterval(), std::round(values->tickInterval()));

    // Two labels with fractional values: the labels go back to flat and the format is no longer
    // "%d", so both settings are recomputed on every fill.
    chart.setBars({{QStringLiteral("租金"), 0.5}, {QStringLiteral("押金"), 2.25}});
    for (QAbstractAxis* a : chart.chart()->axes()) {
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) {
            EXPECT_EQ(c->labelsAngle(), 0);
        }
        if (auto* v = qobject_cast<QValueAxis*>(a)) {
            EXPECT_NE(v->labelFormat(), QStringLiteral("%d"));
        }
    }
}

// Two bars of the same label (two members of one name) keep their own places on the axis.
TEST(BarChart, RepeatedLabelsKeepTheirBars) {
    ui::BarChart chart;
    chart.setBars({{QStringLiteral("张三"), 5}, {QStringLiteral("李四"), 4}, {QStringLiteral("张三"), 3}});
    EXPECT_EQ(chart.labels(), QStringList({"张三", "李四", "张三"}));
    QBarCategoryAxis* axis = nullptr;
    for (QAbstractAxis* a : chart.chart()->axes())
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) axis = c;
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->count(), 3);
    // The axis keeps three categories although two labels are equal. startsWith leaves room for
    // the axis to tell the repeated labels apart in its text.
    EXPECT_TRUE(axis->categories()[2].startsWith(QStringLiteral("张三")));
}

}  // namespace
