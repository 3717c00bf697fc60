#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <functional>

class QAbstractItemView;
class QApplication;
class QLineEdit;
class QStyle;
class QWidget;

namespace ui {

// The program's one look and the keyboard rules every screen shares, applied to the whole application in
// one call at start-up (the program and the test programs alike):
// - one style (Fusion underneath) with a calm light palette, the same spacing, margins and button sizes on
//   every screen, and group headings drawn bold in the heading colour;
// - a box that only shows a value (a read-only one-line, multi-line or spin box) is drawn flat in the
//   value colour, not as a white input, and Tab passes over it (a click still selects its text to copy);
// - Enter or Return on a focused push or tool button presses it, as Space does;
// - a multi-line box passes Tab on to the next input instead of taking it as text.
void applyCounterLook(QApplication& app);

// The colours of the look.
struct CounterColours {
    static QColor window() { return QColor(0xf3, 0xf5, 0xf8); }
    static QColor value() { return QColor(0xe8, 0xec, 0xf2); }  // the ground of a shown value
    static QColor heading() { return QColor(0x1d, 0x4f, 0x91); }
    static QColor highlight() { return QColor(0x2d, 0x6c, 0xdf); }
};

// True when the box only shows a value under the look (read-only and drawn as a value).
bool showsValue(const QWidget* box);

// An icon of style's standard set, drawn at size for every device pixel ratio a screen may have (1, 1.25,
// 1.5, 2), so that it stays sharp at high DPI. A picture the style only has smaller is scaled up smoothly and
// centred.
QIcon standardIcon(const QStyle* style, int standardPixmap, const QSize& size);

// Keys on a list whose cells are edited through a box laid over the current row (the odometer column of the
// rent-out and the return): Enter, F2 or Space on the list opens the box over the current row (the first
// when none is current) with its text selected; a digit opens it with that digit typed. In the box, Enter
// ends the entry and goes to the next row, or on from the list after the last one; Tab and Backtab end it
// and go on from the list. `open(row)` opens the box over the row (false when it did not); `leave(row)`
// closes it and returns false to keep it open instead (a reading to correct).
class CellEditKeys;
// F2 opens the box only with f2Opens (a screen whose F2 does something else keeps it).
CellEditKeys* editCellsByKeys(QAbstractItemView* list, QLineEdit* editor, std::function<bool(int row)> open,
                              std::function<bool(int row)> leave, bool f2Opens = true);

}  // namespace ui
