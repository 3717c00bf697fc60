#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

// The clerk's keyboard in a test: keys go to whatever has the focus, as they do at the counter.
namespace keyboard {

// The input that has the focus: a pick list or a date box rather than its inner line edit.
QWidget* focusedInput();
// Shows the screen and makes it the active window, so that it takes the keys.
bool activate(QWidget* screen);
// Types text into the focused input: Latin characters and digits as key clicks, other characters (Chinese)
// as the input method commits them.
void type(const QString& text);
// One key on the focused widget.
void press(int key);
// Presses Tab until input has the focus; false when it is not reached within a turn of the form.
bool tabTo(QWidget* input);
// The names of the inputs that Tab visits from the focused one, count stops in all (an input without a name
// shows as its class).
QStringList tabWalk(const QHash<QWidget*, QString>& names, int count);

}  // namespace keyboard
