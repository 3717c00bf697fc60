#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "data/commandregistry.h"
#include "reports/period.h"

class QHBoxLayout;
class QPushButton;
class Session;

// What the account statistics and the rankings share: the period word the main window names (also the
// caption), the date line set up from it when the screen is shown (the labels of a preset period, or the
// boxes), and the buttons "开始统计", "打印报表", "关闭退出".
class StatisticsScreen : public QDialog, public PresetScreen {
    Q_OBJECT
  public:
    // How the labels of a preset period read: a day of the week period (and of today) as "yyyy-MM-dd" and
    // the weekday name joined by weekdayJoin ("2024-03-10 星期日" or "2024-03-10 (星期日)"), the month's
    // days followed by monthSuffix.
    struct LabelStyle {
        QString weekdayFormat;  // %1 the date, %2 the weekday name
        QString monthSuffix;
    };
    StatisticsScreen(Session& session, const QString& caption, LabelStyle style, QWidget* parent = nullptr);

    // The period word; also the caption.
    void applyPreset(const ScreenPreset& preset) override;
    const std::optional<QString>& periodWord() const { return periodWord_; }

    std::unique_ptr<reports::PeriodControls> period;
    QPushButton* Button1;  // "开始统计"
    QPushButton* Button2;  // "打印报表"
    QPushButton* Button3;  // "关闭退出"

  public Q_SLOTS:
    // Sets the date line up for the period word.
    virtual void FormShow();
    virtual void Button1Click() = 0;
    virtual void Button2Click() = 0;
    void Button3Click();

  protected:
    void showEvent(QShowEvent* event) override;
    Session& session() const { return session_; }
    // The date line's controls, on the screen's line.
    void makePeriod(QWidget* parent, QHBoxLayout* line);
    // The three buttons, right-aligned on a line of their own.
    QHBoxLayout* makeButtons();

  private:
    Session& session_;
    LabelStyle style_;
    std::optional<QString> periodWord_;
};
