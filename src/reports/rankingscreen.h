#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "data/commandregistry.h"
#include "platform/report/report.h"
#include "reports/period.h"

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class Session;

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
// ten rows), the buttons "开始统计", "打印报表", "关闭退出", and the printed list.
class RankingScreen : public QDialog, public PresetScreen {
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

    // The period word; also the caption.
    void applyPreset(const ScreenPreset& preset) override;
    const std::optional<QString>& periodWord() const { return periodWord_; }

    QGroupBox* GroupBox1;  // "选择统计日期"
    std::unique_ptr<reports::PeriodControls> period;
    QTabWidget* PageControl1;  // "列表统计", "视图统计"
    ui::Grid* DBGrid1;
    ui::BarChart* Chart1;
    QPushButton* Button1;  // "开始统计"
    QPushButton* Button2;  // "打印报表"
    QPushButton* Button3;  // "关闭退出"

    db::Dataset& query() { return *query_; }
    // The period text of the report: "所有历史记录" when the ranking shown counted all records, otherwise the
    // labels of a weekly or monthly period or the boxes' dates ("from 至 to").
    QString periodText() const;
    std::unique_ptr<report::ListReport> buildReport();

  public Q_SLOTS:
    virtual void FormShow();
    virtual void Button1Click() = 0;
    void Button2Click();
    void Button3Click();

  protected:
    void showEvent(QShowEvent* event) override;
    // A line under the period for the screen's own choices.
    QHBoxLayout* choiceLine() const { return choiceLine_; }
    Session& session() const { return session_; }

    // Opens the ranking statement, remembers the period it counted and draws the chart. A failure is
    // reported; false then.
    bool openRanking(const QString& sql);
    // One bar per row for the first ten rows.
    void drawChart(const QString& labelField, const QString& valueField);

  private:
    QString currentPeriodText() const;

    Session& session_;
    Config config_;
    std::unique_ptr<db::Dataset> query_;
    std::optional<QString> periodWord_;
    std::optional<QString> countedPeriod_;  // the period text of the ranking shown
    QHBoxLayout* choiceLine_;
};
