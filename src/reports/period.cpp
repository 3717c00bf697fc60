/*
 * Maps the caption word to a period kind, names weekdays and computes where week and month periods
 * start. PeriodControls puts six widgets on one line and switches between editable date boxes and
 * read-only labels. showLabels also writes the preset days into the hidden boxes, so bounded,
 * range and periodText read the boxes in both modes, while showBoxes empties them.
 */
#include "reports/period.h"

#include <QHBoxLayout>

#include "platform/ui/datebox.h"

namespace reports {

PeriodKind periodKindOf(const std::optional<QString>& word) {
    // Both a missing word and a word without any of the three prefixes give History; for example
    // 历史散客租赁排名 falls through to the final return.
    if (!word) return PeriodKind::History;
    if (word->startsWith(QStringLiteral("今日"))) return PeriodKind::Today;
    if (word->startsWith(QStringLiteral("本周"))) return PeriodKind::Week;
    if (word->startsWith(QStringLiteral("本月"))) return PeriodKind::Month;
    return PeriodKind::History;
}

QString weekdayName(const QDate& day) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const int n = day.dayOfWeek();
    // QDate::dayOfWeek gives 1 to 7 for a valid date and 0 for an invalid one, which yields an
    // empty name.
    return n >= 1 && n <= 7 ? QString::fromUtf8(names[n - 1]) : QString();
}

QDate weekStart(const QDate& today) {
    // For a Wednesday (dayOfWeek 3) this goes back three days to the Sunday before it.
    return today.addDays(-today.dayOfWeek());
}

QDate monthStart(const QDate& today) {
    return QDate(today.year(), today.month(), 1);
}

// The widgets are added in on-screen order, with boxes and labels sharing the same line, and the
// screen starts in box mode with both boxes empty.
PeriodControls::PeriodControls(QWidget* parent, QHBoxLayout* line) {
    fromBox = new ui::DateBox(parent);
    boxesTo = new QLabel(QStringLiteral("至"), parent);
    toBox = new ui::DateBox(parent);
    fromLabel = new QLabel(parent);
    labelsTo = new QLabel(QStringLiteral("至"), parent);
    toLabel = new QLabel(parent);
    for (QWidget* w : std::initializer_list<QWidget*>{fromBox, boxesTo, toBox, fromLabel, labelsTo, toLabel})
        line->addWidget(w);
    fromBox->clear();
    toBox->clear();
    showBoxes();
}

// Switching back to the boxes empties them, so any preset period is dropped and the period becomes
// unbounded.
void PeriodControls::showBoxes() {
    for (QWidget* w : std::initializer_list<QWidget*>{fromLabel, labelsTo, toLabel}) w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{fromBox, boxesTo, toBox}) w->show();
    clearDates();
}

void PeriodControls::showLabels(const QString& fromText, const QString& toText, const QDate& from,
                                const QDate& to) {
    for (QWidget* w : std::initializer_list<QWidget*>{fromBox, boxesTo, toBox}) w->hide();
    fromLabel->setText(fromText);
    toLabel->setText(toText);
    fromLabel->show();
    // An empty to text hides the second 至 and the to label, leaving a single-label period such as
    // a day.
    labelsTo->setVisible(!toText.isEmpty());
    toLabel->setVisible(!toText.isEmpty());
    fromBox->setValue(from);
    toBox->setValue(to);
}

// isHidden is used rather than isVisible so the answer is already correct before the window is
// shown; showLabels always shows fromLabel and showBoxes always hides it.
bool PeriodControls::labelsShown() const {
    return !fromLabel->isHidden();
}

QString PeriodControls::labelText() const {
    QString text = fromLabel->text();
    if (!toLabel->isHidden()) text += QStringLiteral("至") + toLabel->text();
    return text;
}

// The boxes decide boundedness even in label mode. For example, boxes holding two dates with
// labels hidden give "from 至 to" from the boxes' own texts.
QString PeriodControls::periodText(const QString& unboundedText) const {
    if (!bounded()) return unboundedText;
    if (labelsShown()) return labelText();
    return fromBox->valueText() + QStringLiteral(" 至 ") + toBox->valueText();
}

// One empty box is enough to make the period unbounded, and range() then returns nothing.
bool PeriodControls::bounded() const {
    return !fromBox->isEmpty() && !toBox->isEmpty();
}

std::optional<DayRange> PeriodControls::range() const {
    if (!bounded()) return std::nullopt;
    return DayRange{fromBox->value(), toBox->value()};
}

void PeriodControls::clearDates() {
    fromBox->clear();
    toBox->clear();
}

}  // namespace reports
