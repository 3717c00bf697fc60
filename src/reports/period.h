#pragma once

#include <QDate>
#include <QLabel>
#include <QString>
#include <optional>

class QWidget;
class QHBoxLayout;

namespace ui {
class DateBox;
}

namespace reports {

// The period a statistics or ranking screen is opened for. The main window names it by a word that is also
// the screen's caption ("今日账目", "本周租赁排名", "本月会员租赁排名", "历史散客租赁排名"); a screen opened
// without one counts over a history the operator chooses.
enum class PeriodKind { Today, Week, Month, History };
PeriodKind periodKindOf(const std::optional<QString>& word);

// "星期一" ... "星期日" for the day's own weekday.
QString weekdayName(const QDate& day);
// The first day of the week period that ends today: today minus its weekday number (Monday 1 ... Sunday 7),
// so the Sunday before today; on a Sunday the Sunday a week earlier (eight days).
QDate weekStart(const QDate& today);
QDate monthStart(const QDate& today);

// Two days of a bounded period, both included.
struct DayRange {
    QDate from;
    QDate to;
};

// The date line of the statistics screens: two date boxes (from "至" to) for a period the operator enters,
// or two read-only labels showing a preset period. The boxes keep the preset dates while hidden.
class PeriodControls {
  public:
    PeriodControls(QWidget* parent, QHBoxLayout* line);

    ui::DateBox* fromBox;
    ui::DateBox* toBox;
    QLabel* boxesTo;  // "至" between the boxes
    QLabel* fromLabel;
    QLabel* labelsTo;  // "至" between the labels
    QLabel* toLabel;

    // The boxes, empty, and no labels.
    void showBoxes();
    // The labels with these texts (an empty to text hides "至" and the to label) and the boxes hidden,
    // holding the period's days.
    void showLabels(const QString& fromText, const QString& toText, const QDate& from, const QDate& to);
    bool labelsShown() const;
    // The period text of the labels: from text, then "至" and the to text when they are shown.
    QString labelText() const;
    // The period a statistic over these controls counts: unboundedText unless both boxes hold a date, then
    // the labels when they are shown, otherwise the boxes' dates "from 至 to".
    QString periodText(const QString& unboundedText) const;
    // Both boxes hold a date.
    bool bounded() const;
    // The days of the boxes; nothing unless both hold a date.
    std::optional<DayRange> range() const;
    void clearDates();
};

}  // namespace reports
