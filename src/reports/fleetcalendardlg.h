#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "data/commandregistry.h"
#include "reports/fleetcalendarmodel.h"

class FleetCalendarDocument;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Session;

// "车辆日程表": the fleet over time. One row per vehicle, one column per day of the week or month shown; each
// rental is a bar in the colour of its state, a rental still out after its agreed return runs on in red up to
// now, reservations have their own colour, the next inspection is a mark, and overlapping bars are hatched
// side by side. A double click on a bar opens that rental ("出租管理") or reservation ("预租管理") with its
// contract number chosen; on a free day of an available vehicle, from today on, it opens rent-out
// ("车辆出租") with the vehicle listed and that day, at the present time of day, as the start. Screens are
// opened through the commands (none: double clicks open nothing).
class Tfrmfleetcalendar : public QDialog {
    Q_OBJECT
  public:
    Tfrmfleetcalendar(Session& session, CommandRegistry* commands, QWidget* parent = nullptr);
    ~Tfrmfleetcalendar() override;

    FleetCalendarModel& model() { return *model_; }
    QTableView* view() const { return CalendarGrid; }
    // The narrowest a day is drawn, in the month and in the week.
    static constexpr int kLeastMonthDayWidth = 26;
    static constexpr int kLeastWeekDayWidth = 120;

    // The printed calendar of the vehicles listed and the days shown.
    std::unique_ptr<FleetCalendarDocument> buildDocument() const;

    QPushButton* WeekButton;
    QPushButton* MonthButton;
    QPushButton* PriorButton;
    QPushButton* TodayButton;
    QPushButton* NextButton;
    QLabel* PeriodLabel;
    QComboBox* TypeBox;
    QComboBox* NameBox;
    QComboBox* ColourBox;
    QComboBox* StatusBox;
    QLineEdit* PlateEdit;
    QPushButton* FindButton;
    QPushButton* PrintButton;
    QPushButton* ExcelButton;
    QPushButton* ExitButton;
    QLabel* CountLabel;
    QTableView* CalendarGrid;

  public slots:
    // On show: the filter lists filled, the month of today shown.
    void FormShow();
    void WeekClick();
    void MonthClick();
    void PriorClick();
    void TodayClick();
    void NextClick();
    // The filter boxes and the plate search box ("查找", or Enter in the box).
    void FilterChange();
    void PrintClick();
    void ExcelClick();
    // A double click at a point of the grid's viewport; true when a screen was opened.
    bool CalendarDblClick(const QPoint& point);
    // Reads the rows on screen (one window) unless they are read.
    void readVisibleRows();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool guarded(const std::function<void()>& action);
    void showDays(FleetCalendarModel::View view, const QDate& day);
    void afterReset();
    // The day columns fill the width left by the vehicle columns, none narrower than its least width.
    void fitDays();
    bool open(const QString& command, const ScreenChoice& choice);

    Session& session_;
    CommandRegistry* commands_;
    FleetCalendarModel* model_;
};
