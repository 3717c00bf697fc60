#include "timebox.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ui {

TimeBox::TimeBox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([01]?[0-9]|2[0-3])?(:[0-5]?[0-9]?)?")), this));
    setPlaceholderText(QStringLiteral("hh:mm"));
}

QTime TimeBox::value() const {
    const QString t = text().trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("H:m"));
    return time;
}

void TimeBox::setValue(const QTime& time) {
    setText(time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString());
}

QString TimeBox::valueText() const {
    const QTime time = value();
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

}  // namespace ui
