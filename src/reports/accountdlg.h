#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "data/commandregistry.h"
#include "reports/accountfigures.h"
#include "reports/period.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

namespace report {
class FixedForm;
}
namespace ui {
class BarChart;
}

// Account statistics (caption "账目统计", or the period word the main window names: "今日账目", "本周账目",
// "本月账目", "历史账目"): the eighteen figures of a period, their bar chart and a one-page report.
class Tfrmaccount : public QDialog, public PresetScreen {
    Q_OBJECT
  public:
    explicit Tfrmaccount(Session& session, QWidget* parent = nullptr);

    // The period word; also the caption.
    void applyPreset(const ScreenPreset& preset) override;
    const std::optional<QString>& periodWord() const { return periodWord_; }

    QLabel* Label1;  // "统计日期："
    std::unique_ptr<reports::PeriodControls> period;
    // The figure boxes in figure order (Edit1 "租金总计" ... Edit18 "利润总计").
    std::array<QLineEdit*, reports::AccountFigures::kCount> Edit{};
    ui::BarChart* Chart1;  // "账目总汇"
    QPushButton* Button1;  // "开始统计"
    QPushButton* Button2;  // "打印报表"
    QPushButton* Button3;  // "关闭退出"

    // The box of a figure by its label ("租金总计").
    QLineEdit* figureBox(const QString& label) const;
    // The period text of the report.
    QString periodText() const;
    // The report as "打印报表" fills it.
    std::unique_ptr<report::FixedForm> buildReport() const;

  public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showFigures(const reports::AccountFigures& figures);
    void clearFigures();

    Session& session_;
    std::optional<QString> periodWord_;
};
