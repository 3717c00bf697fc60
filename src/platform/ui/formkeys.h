#pragma once

#include <QList>

class QKeyEvent;
class QWidget;

namespace ui {

// The inputs and buttons under root that take the focus with Tab, in screen order: the order of the
// layouts, grid layouts row by row, box layouts item by item, nested layouts and group boxes in place. A
// widget that takes the focus itself (a pick list, a date box) counts as one; its parts are not visited.
QList<QWidget*> focusOrder(QWidget* root);

// Makes Tab walk the inputs of a form in screen order, and makes its multi-line boxes pass Tab on instead
// of taking it as text.
void arrangeTabOrder(QWidget* root);

// Enter in a one-line input of the form (a line edit, a pick list, a date box or another spin box) moves
// the focus on to the next input, as Tab does. True when the event was used; call it from the form's
// keyPressEvent, which receives the Enter the input did not take.
bool enterMovesOn(QWidget* form, QKeyEvent* event);

}  // namespace ui
