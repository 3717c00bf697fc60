#pragma once

#include <QString>
#include <array>
#include <memory>

#include "reports/accountfigures.h"
#include "reports/statisticsscreen.h"

class QLabel;
class QLineEdit;

namespace report {
class FixedForm;
}
namespace ui {
class BarChart;
}

// Account statistics (caption "账目统计", or the period word the main window names: "今日账目", "本周账目",
// "本月账目", "历史账目"): the eighteen figures of a period, their bar chart and a one-page report.
class Tfrmaccount : public StatisticsScreen {
    Q_OBJECT
  public:
    explicit Tfrmaccount(Session& session, QWidget* parent = nullptr);

    QLabel* Label1;  // "统计日期："
    // The figure boxes in figure order (Edit1 "租金总计" ... Edit18 "利润总计").
    std::array<QLineEdit*, reports::AccountFigures::kCount> Edit{};
    ui::BarChart* Chart1;  // "账目总汇"

    // The box of a figure by its label ("租金总计").
    QLineEdit* figureBox(const QString& label) const;
    // The period text of the report.
    QString periodText() const;
    // The report as "打印报表" fills it.
    std::unique_ptr<report::FixedForm> buildReport() const;

  public Q_SLOTS:
    void Button1Click() override;
    void Button2Click() override;

  private:
    void showFigures(const reports::AccountFigures& figures);
    void clearFigures();
};
