/*
 * Builds a form's Tab order from its layout tree and turns Enter into Tab. The three visit
 * functions recurse over layouts, items and widgets, appending each widget that takes Tab focus.
 * arrangeTabOrder chains that list with setTabOrder. enterMovesOn sends a synthetic Tab to the
 * focused one-line input.
 */
#include "formkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Declared ahead because visitWidget and visitLayout call each other.
void visitLayout(QLayout* layout, QList<QWidget*>& out);

void visitWidget(QWidget* widget, QList<QWidget*>& out) {
    // Separate windows parented under the form are left out of its tab chain.
    if (!widget || widget->isWindow()) return;
    // A focus-taking widget ends the descent, so a pick list's inner line edit is not listed
    // twice; a widget without Tab focus, such as a group box, is entered through its layout.
    if (widget->focusPolicy() & Qt::TabFocus) {
        out << widget;
        return;
    }
    if (widget->layout()) visitLayout(widget->layout(), out);
}

void visitItem(QLayoutItem* item, QList<QWidget*>& out) {
    if (!item) return;
    if (item->widget()) {
        visitWidget(item->widget(), out);
    } else if (item->layout()) {
        visitLayout(item->layout(), out);
    }
}

void visitLayout(QLayout* layout, QList<QWidget*>& out) {
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // Row by row, left to right, whatever order the cells were added in.
        struct Cell {
            int row;
            int column;
            QLayoutItem* item;
        };
        std::vector<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            // Spans are ignored: a cell sorts by its top-left position, so cells added as (1,0),
            // (0,1), (0,0) are visited as (0,0), (0,1), (1,0).
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.push_back({row, column, grid->itemAt(i)});
        }
        // Stable, so items sharing one cell keep the order they were added in.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Cell& cell : cells) visitItem(cell.item, out);
        return;
    }
    for (int i = 0; i < layout->count(); ++i) visitItem(layout->itemAt(i), out);
}

}  // namespace

QList<QWidget*> focusOrder(QWidget* root) {
    QList<QWidget*> out;
    if (root && root->layout()) visitLayout(root->layout(), out);
    return out;
}

void arrangeTabOrder(QWidget* root) {
    const QList<QWidget*> order = focusOrder(root);
    // Links neighbours pairwise: n widgets make n-1 links, and a list of zero or one widget sets
    // nothing.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    for (QPlainTextEdit* memo : root->findChildren<QPlainTextEdit*>()) memo->setTabChangesFocus(true);
    for (QTextEdit* memo : root->findChildren<QTextEdit*>()) memo->setTabChangesFocus(true);
}

bool enterMovesOn(QWidget* form, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // The keypad Enter carries KeypadModifier, so only that modifier is let through.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !form->isAncestorOf(focus)) return false;
    // The line edit inside a pick list or a date box stands for its owner.
    QWidget* input = focus;
    if (auto* owner = qobject_cast<QComboBox*>(focus->parentWidget())) input = owner;
    if (auto* owner = qobject_cast<QAbstractSpinBox*>(focus->parentWidget())) input = owner;
    const bool oneLine = qobject_cast<QLineEdit*>(input) || qobject_cast<QComboBox*>(input) ||
                         qobject_cast<QAbstractSpinBox*>(input);
    if (!oneLine) return false;
    // Sent to the input itself, so its own key handling runs first; a DateBox, for one, takes its
    // typed text before the focus moves.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(input, &tab);
    event->accept();
    return true;
}

}  // namespace ui
