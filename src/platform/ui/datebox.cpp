#include "datebox.h"

#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "platform/ui/services.h"

namespace ui {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// A typed character as the box keeps it: digits as ASCII digits, every separator as "-"; a null QChar for
// anything else. A closing 日 is kept as itself.
QChar typedChar(QChar c) {
    if (c.isDigit()) return QChar(u'0' + c.digitValue());
    switch (c.unicode()) {
        case u'-':
        case u'/':
        case u'.':
        case 0xFF0D:  // －
        case 0xFF0F:  // ／
        case 0xFF0E:  // ．
        case 0x5E74:  // 年
        case 0x6708:  // 月
            return QLatin1Char('-');
        case 0x65E5:  // 日
            return c;
        default:
            return QChar();
    }
}

// A typed text that can only be one date: eight digits, or year, month and a two-digit day.
bool complete(const QString& typed) {
    static const QRegularExpression whole(QStringLiteral("^(\\d{8}|\\d{4}-\\d{1,2}-\\d{2}|.*日)$"));
    return whole.match(typed).hasMatch();
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(kFormat);
    setCalendarPopup(true);
    setMinimumDate(emptyMarker());
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMarker());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) { Q_EMIT valueChanged(value()); });
    // The calendar of an empty box opens on today; dismissing it leaves the box empty.
    calendarWidget()->window()->installEventFilter(this);
}

bool DateBox::isEmpty() const {
    return date() <= emptyMarker();
}

QDate DateBox::value() const {
    return isEmpty() ? QDate() : date();
}

void DateBox::setValue(const QDate& date) {
    typing_ = false;
    setDate(date.isValid() && date >= firstDate() ? date : emptyMarker());
    // After typing, the text shown may be the typed one although the date did not change.
    const QString shown = isEmpty() ? specialValueText() : this->date().toString(kFormat);
    if (lineEdit()->text() != shown) showText(shown);
}

void DateBox::clear() {
    setValue(QDate());
}

QString DateBox::valueText() const {
    return isEmpty() ? QString() : date().toString(kFormat);
}

QDate DateBox::today() const {
    return clock_ ? clock_->today() : QDate::currentDate();
}

QDate DateBox::parseTyped(const QString& text) {
    QString typed;
    for (const QChar c : text.trimmed()) {
        const QChar kept = typedChar(c);
        if (kept.isNull()) return QDate();
        typed += kept;
    }
    if (typed.endsWith(QChar(0x65E5))) typed.chop(1);
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    QRegularExpressionMatch match = digits.match(typed);
    if (!match.hasMatch()) match = separated.match(typed);
    if (!match.hasMatch()) return QDate();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

void DateBox::showText(const QString& text) {
    // The spin box must not interpret a half-typed text; it only shows it.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(static_cast<int>(text.size()));
}

bool DateBox::type(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        const QChar k = typedChar(c);
        if (k.isNull()) return false;
        kept += k;
    }
    if (!typing_) {
        typing_ = true;
        typed_.clear();
        beforeTyping_ = value();
    }
    typed_ = (typed_ + kept).left(11);
    showText(typed_);
    if (complete(typed_)) commitTyped();
    return true;
}

void DateBox::commitTyped() {
    if (!typing_) return;
    typing_ = false;
    if (typed_.isEmpty()) {
        setValue(QDate());
        return;
    }
    const QDate typed = parseTyped(typed_);
    setValue(typed.isValid() && typed >= firstDate() ? typed : beforeTyping_);
    lineEdit()->selectAll();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (typing_) {
        if (key == Qt::Key_Backspace) {
            typed_.chop(1);
            showText(typed_);
            event->accept();
            return;
        }
        if (key == Qt::Key_Escape) {
            typing_ = false;
            setValue(beforeTyping_);
            event->accept();
            return;
        }
    }
    const bool wipe = key == Qt::Key_Delete || key == Qt::Key_Backspace;
    if (!typing_ && wipe && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        event->accept();
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && !event->text().isEmpty() && type(event->text())) {
        event->accept();
        return;
    }
    if (!typing_ && key == Qt::Key_Backspace) {
        // Backspace inside a date starts typing it again from what is shown, less the last character.
        if (type(lineEdit()->text())) {
            typed_.chop(1);
            showText(typed_);
        }
        event->accept();
        return;
    }
    // Any other key takes what was typed first (Enter and Tab then move on as usual).
    commitTyped();
    QDateEdit::keyPressEvent(event);
}

bool DateBox::event(QEvent* event) {
    // Digits from an input method (full-width ones included) are typed like keys. The spin box hands input
    // method events to its line edit, so they are taken here.
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty() && type(input->commitString())) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool DateBox::focusNextPrevChild(bool next) {
    commitTyped();
    return QWidget::focusNextPrevChild(next);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    commitTyped();
    QDateEdit::mousePressEvent(event);
}

void DateBox::wheelEvent(QWheelEvent* event) {
    commitTyped();
    QDateEdit::wheelEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    commitTyped();
    QDateEdit::focusOutEvent(event);
}

QAbstractSpinBox::StepEnabled DateBox::stepEnabled() const {
    if (isEmpty()) return StepUpEnabled | StepDownEnabled;
    return QDateEdit::stepEnabled();
}

void DateBox::stepBy(int steps) {
    commitTyped();
    if (isEmpty()) {
        // Stepping an empty box starts from today, not from the marker.
        setValue(today());
        return;
    }
    QDateEdit::stepBy(steps);
    if (isEmpty()) setValue(firstDate());
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // Selecting a date in the calendar would take it at once: only today's month is shown.
    if (event->type() == QEvent::Show && isEmpty())
        calendarWidget()->setCurrentPage(today().year(), today().month());
    return QDateEdit::eventFilter(watched, event);
}

}  // namespace ui
