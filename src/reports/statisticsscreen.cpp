/*
 * Serves as the base dialog of the statistics screens. The subclass calls makePeriod to build the
 * date line and makeButtons to build the three buttons. A preset supplies the period word, which
 * also replaces the caption when it is non-empty. Each non-spontaneous show calls FormShow, which
 * fills the date line for that word. Start and print are left to subclasses.
 */
#include "reports/statisticsscreen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>

#include "data/session.h"

StatisticsScreen::StatisticsScreen(Session& session, const QString& caption, LabelStyle style,
                                   QWidget* parent)
    : QDialog(parent), session_(session), style_(std::move(style)) {
    setWindowTitle(caption);
}

void StatisticsScreen::makePeriod(QWidget* parent, QHBoxLayout* line) {
    period = std::make_unique<reports::PeriodControls>(parent, line);
}

QHBoxLayout* StatisticsScreen::makeButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("开始统计"), this);
    Button2 = new QPushButton(QStringLiteral("打印报表"), this);
    Button3 = new QPushButton(QStringLiteral("关闭退出"), this);
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    connect(Button1, &QPushButton::clicked, this, &StatisticsScreen::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &StatisticsScreen::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &StatisticsScreen::Button3Click);
    return buttons;
}

void StatisticsScreen::applyPreset(const ScreenPreset& preset) {
    periodWord_ = preset.period;
    // An absent or empty word keeps the caption passed to the constructor.
    if (periodWord_ && !periodWord_->isEmpty()) setWindowTitle(*periodWord_);
}

void StatisticsScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, so the date line is not reset then. Because FormShow uses period and Button1,
    // makePeriod and makeButtons must run before the first show.
    if (!event->spontaneous()) FormShow();
}

void StatisticsScreen::FormShow() {
    const QDate today = session_.clock().today();
    auto withWeekday = [this](const QDate& day) {
        return style_.weekdayFormat.arg(day.toString(QStringLiteral("yyyy-MM-dd")),
                                        reports::weekdayName(day));
    };
    // For a month, with today 2024-03-13, the labels read "2024-03-01" and "2024-03-13", each
    // followed by monthSuffix, and the range runs from monthStart(today) to today. Only the month
    // case moves focus to "开始统计". A history period shows the date boxes instead of labels.
    switch (reports::periodKindOf(periodWord_)) {
        case reports::PeriodKind::Today:
            period->showLabels(withWeekday(today), QString(), today, today);
            break;
        case reports::PeriodKind::Week: {
            const QDate start = reports::weekStart(today);
            period->showLabels(withWeekday(start), withWeekday(today), start, today);
            break;
        }
        case reports::PeriodKind::Month:
            period->showLabels(today.toString(QStringLiteral("yyyy-MM-01")) + style_.monthSuffix,
                               today.toString(QStringLiteral("yyyy-MM-dd")) + style_.monthSuffix,
                               reports::monthStart(today), today);
            Button1->setFocus();
            break;
        case reports::PeriodKind::History:
            period->showBoxes();
            break;
    }
}

void StatisticsScreen::Button3Click() {
    close();
}
