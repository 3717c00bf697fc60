/*
 * Drives widgets by sending simulated keys to whichever widget holds the application focus, so
 * tests go through the real focus order and key handling. focusedInput() maps an inner editor back
 * to its combo box or spin box. tabTo() and tabWalk() compare against that mapped widget, so their
 * targets and names refer to the outer inputs.
 */
#include "keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace keyboard {

QWidget* focusedInput() {
    QWidget* focus = QApplication::focusWidget();
    // A focused child of a QComboBox or QAbstractSpinBox, such as its line edit, counts as the
    // outer widget.
    if (focus && (qobject_cast<QComboBox*>(focus->parentWidget()) ||
                  qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
        return focus->parentWidget();
    return focus;
}

bool activate(QWidget* screen) {
    screen->show();
    screen->activateWindow();
    return QTest::qWaitForWindowActive(screen);
}

void type(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        // Focus is read again for each character because a key may move it; with no focus, the
        // rest of the text is dropped.
        if (!focus) return;
        // Below 0x80 toLatin1 keeps the character, so keyClick can send it; anything else is
        // committed as an input method string.
        if (c.unicode() < 0x80) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(focus, &commit);
        }
    }
}

void press(int key) {
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, static_cast<Qt::Key>(key));
}

bool tabTo(QWidget* input) {
    // At most 80 presses; if the input is never reached, false is returned.
    for (int i = 0; i < 80 && focusedInput() != input; ++i) press(Qt::Key_Tab);
    return focusedInput() == input;
}

QStringList tabWalk(const QHash<QWidget*, QString>& names, int count) {
    QStringList walked;
    for (int i = 0; i < count; ++i) {
        QWidget* input = focusedInput();
        walked << (names.contains(input)
                       ? names.value(input)
                       : QString::fromLatin1(input ? input->metaObject()->className() : "none"));
        press(Qt::Key_Tab);
    }
    return walked;
}

}  // namespace keyboard
