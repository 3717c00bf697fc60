/*
 * A line edit for a clock time: a validator accepts only partial hh:mm input, the width fits
 * "00:00" or the placeholder, and the text is read and written as a QTime.
 */
#include "timebox.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace ui {

TimeBox::TimeBox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([01]?[0-9]|2[0-3])?(:[0-5]?[0-9]?)?")), this));
    setPlaceholderText(QStringLiteral("hh:mm"));
    // A fixed horizontal policy makes layouts use the narrow sizeHint width.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

QSize TimeBox::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    const QMargins margins = textMargins() + contentsMargins();
    const int text = std::max(fontMetrics().horizontalAdvance(QStringLiteral("00:00")),
                              fontMetrics().horizontalAdvance(placeholderText()));
    // The frame and the line edit's own inner margin on each side.
    size.setWidth(text + margins.left() + margins.right() +
                  2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 12);
    return size;
}

QTime TimeBox::value() const {
    const QString t = text().trimmed();
    // "H:m" is tried second so a single minute digit parses: "7:5" gives 07:05. Text without a
    // colon fails both and gives an invalid time.
    QTime time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("H:m"));
    return time;
}

void TimeBox::setValue(const QTime& time) {
    // An invalid time empties the box.
    setText(time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString());
}

QString TimeBox::valueText() const {
    const QTime time = value();
    // Normalises the text: "7:5" becomes "07:05", and unparseable text becomes empty.
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

}  // namespace ui
