#include "datebox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

// The smallest date of the editor stands for "no date"; it is shown as a blank.
QDate DateBox::emptyMarker() {
    return QDate(1752, 9, 14);
}

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(emptyMarker());
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMarker());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) { Q_EMIT valueChanged(value()); });
}

bool DateBox::isEmpty() const {
    return date() == emptyMarker();
}

QDate DateBox::value() const {
    return isEmpty() ? QDate() : date();
}

void DateBox::setValue(const QDate& date) {
    setDate(date.isValid() && date > emptyMarker() ? date : emptyMarker());
}

void DateBox::clear() {
    setDate(emptyMarker());
}

QString DateBox::valueText() const {
    return isEmpty() ? QString() : date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const bool wipe = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (wipe && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        event->accept();
        return;
    }
    // Typing into an empty box starts from today rather than from the marker.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    // The calendar of an empty box opens on today.
    if (isEmpty()) setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(event);
}

}  // namespace ui
