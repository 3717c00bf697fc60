#include <gtest/gtest.h>

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "platform/ui/barchart.h"

namespace {

TEST(BarChart, OneBarPerLabelWithTitleAndColours) {
    ui::BarChart chart;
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
    const auto sets = static_cast<QAbstractBarSeries*>(chart.chart()->series().first())->barSets();
    EXPECT_NE(sets[0]->color(), sets[1]->color());
    EXPECT_TRUE(static_cast<QAbstractBarSeries*>(chart.chart()->series().first())->isLabelsVisible());

    // Refilling replaces the bars; the picture is drawn without complaint.
    chart.setBars({{QStringLiteral("收入总计"), 10}});
    EXPECT_EQ(chart.labels(), QStringList({"收入总计"}));
    EXPECT_EQ(chart.chart()->axes().size(), 2);
    EXPECT_FALSE(chart.view()->grab().isNull());
    chart.clear();
    EXPECT_EQ(chart.barCount(), 0);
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
    EXPECT_TRUE(axis->categories()[2].startsWith(QStringLiteral("张三")));
}

}  // namespace
