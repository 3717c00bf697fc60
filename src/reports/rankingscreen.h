#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/report/report.h"
#include "reports/statisticsscreen.h"

class QGroupBox;
class QHBoxLayout;
class QTabWidget;

namespace db {
class Dataset;
}
namespace ui {
class BarChart;
class Grid;
struct GridColumn;
struct FooterItem;
}  // namespace ui

// What the ranking screens share: the period ("选择统计日期", the boxes or the labels of a weekly or monthly
// ranking), the pages "列表统计" (the ranked list with its footer) and "视图统计" (a bar chart of the first
// ten rows), the buttons, and the printed list.
class RankingScreen : public StatisticsScreen {
    Q_OBJECT
  public:
    struct Config {
        QString caption;
        QString chartTitle;
        std::vector<ui::GridColumn> columns;
        std::vector<ui::FooterItem> footer;
        QString reportTitle;
        std::vector<report::Column> reportColumns;
    };
    RankingScreen(Session& session, Config config, QWidget* parent = nullptr);
    ~RankingScreen() override;

    QGroupBox* GroupBox1;      // "选择统计日期"
    QTabWidget* PageControl1;  // "列表统计", "视图统计"
    ui::Grid* DBGrid1;
    ui::BarChart* Chart1;

    db::Dataset& query() { return *query_; }
    // The period text of the report: "所有历史记录" when the ranking shown counted all records, otherwise the
    // labels of a weekly or monthly period or the boxes' dates ("from 至 to").
    QString periodText() const;
    std::unique_ptr<report::ListReport> buildReport();

  public Q_SLOTS:
    void Button2Click() override;

  protected:
    // A line under the period for the screen's own choices.
    QHBoxLayout* choiceLine() const { return choiceLine_; }

    // Opens the ranking statement, remembers the period it counted and draws the chart. A failure is
    // reported; false then.
    bool openRanking(const QString& sql);
    // One bar per row for the first ten rows.
    void drawChart(const QString& labelField, const QString& valueField);

  private:
    QString currentPeriodText() const;

    Config config_;
    std::unique_ptr<db::Dataset> query_;
    std::optional<QString> countedPeriod_;  // the period text of the ranking shown
    QHBoxLayout* choiceLine_;
};
