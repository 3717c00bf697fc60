/*
 * Sets up the look for the whole application: a proxy style over Fusion with fixed layout metrics,
 * button sizes and bold group headings, a fixed palette, and an event filter on the application.
 * The filter presses focused buttons on Enter, fits dialogs onto their screen when shown, and
 * turns read-only boxes into values whenever they are polished or change read-only state. A box's
 * value state lives in a dynamic property that showAsValue sets and clears and showsValue reads.
 * CellEditKeys filters the keys of one list and its overlay editor, and it calls the screen's open
 * and leave callbacks around each cell edit.
 */
#include "counterlook.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace ui {

namespace {

// Set on a box while the look draws it as a value: its own focus policy, to give back when it becomes
// editable again.
constexpr const char* kEditableFocus = "kt_editableFocus";

// The sizes of the look, in the screens' own pixels (they grow with the screen's scale).
constexpr int kMargin = 10;
constexpr int kVerticalMargin = 8;
constexpr int kHorizontalSpacing = 8;
constexpr int kVerticalSpacing = 6;
// sizeFromContents uses the two button minimums for every push button, except that a "..." picker
// keeps its own width.
constexpr int kButtonMinWidth = 80;
constexpr int kButtonMinHeight = 28;

class CounterStyle : public QProxyStyle {
  public:
    // QProxyStyle owns the Fusion style it is given, so the style is freed together with this
    // proxy.
    CounterStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Only layout margins and spacings are overridden. A layout that sets no margins or
        // spacing of its own takes these values, and every other metric comes from Fusion.
        switch (metric) {
            case PM_LayoutLeftMargin:
            case PM_LayoutRightMargin:
                return kMargin;
            case PM_LayoutTopMargin:
            case PM_LayoutBottomMargin:
                return kVerticalMargin;
            case PM_LayoutHorizontalSpacing:
                return kHorizontalSpacing;
            case PM_LayoutVerticalSpacing:
                return kVerticalSpacing;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // For example, a caption that Fusion sizes at 60×24 becomes 80×28, and one sized at 120×30
        // stays at 120×30.
        if (type == CT_PushButton) {
            // The same width and height for every command button; a caption wider than that widens it.
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            // A picker button stays as narrow as its "..." text but still gets the minimum height,
            // so it lines up with the box next to it.
            const bool small = button && button->text == QStringLiteral("...");  // the picker buttons
            if (!small) size.setWidth(std::max(size.width(), kButtonMinWidth));
            size.setHeight(std::max(size.height(), kButtonMinHeight));
        }
        return size;
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // styleHint returns an int, so the heading colour is passed as its RGB value.
        if (hint == SH_GroupBox_TextLabelColor) return static_cast<int>(CounterColours::heading().rgb());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Group headings bold: the label's rectangle is widened for the bold text, which is drawn in it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel) {
            const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            if (box && !box->text.isEmpty()) {
                QFont bold = widget ? widget->font() : QApplication::font();
                bold.setBold(true);
                // For example, if "Customer" is 6 pixels wider in bold, the label rectangle grows
                // by 6 pixels, so the bold text drawn by drawComplexControl is not clipped.
                const int extra = QFontMetrics(bold).horizontalAdvance(box->text) -
                                  option->fontMetrics.horizontalAdvance(box->text);
                if (extra > 0) rect.setWidth(rect.width() + extra);
            }
        }
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            box && control == CC_GroupBox) {
            // The change goes into a copy, so the caller's option is left untouched. A disabled
            // box keeps the palette's disabled text colour for its heading.
            QStyleOptionGroupBox heading(*box);
            if (heading.state & State_Enabled)
                heading.palette.setColor(QPalette::WindowText, CounterColours::heading());
            // The painter is saved and restored so that the bold font does not carry over to
            // whatever the same painter draws next.
            painter->save();
            QFont bold = painter->font();
            bold.setBold(true);
            painter->setFont(bold);
            QProxyStyle::drawComplexControl(control, &heading, painter, widget);
            painter->restore();
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    void polish(QPalette& palette) override {
        QProxyStyle::polish(palette);
        // Whatever palette the base style proposes is replaced, so each polish pass of the style
        // ends on the look's palette.
        palette = counterPalette();
    }

    // This is static so that applyCounterLook can set the same palette on the application
    // directly. Only the text, base and highlight roles get separate Disabled colours; every other
    // role uses one colour for all groups.
    static QPalette counterPalette() {
        QPalette p;
        const QColor text(0x1f, 0x29, 0x33);
        p.setColor(QPalette::Window, CounterColours::window());
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xf6, 0xf8, 0xfb));
        p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x94, 0xa3));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0xfb, 0xfc, 0xfd));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(0xe4, 0xe8, 0xee));
        p.setColor(QPalette::Mid, QColor(0xc3, 0xcb, 0xd6));
        p.setColor(QPalette::Dark, QColor(0x9a, 0xa5, 0xb4));
        p.setColor(QPalette::Shadow, QColor(0x5c, 0x66, 0x73));
        p.setColor(QPalette::Highlight, CounterColours::highlight());
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, CounterColours::highlight());
        const QColor disabledText(0x9a, 0xa3, 0xaf);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Base, CounterColours::window());
        p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xb8, 0xc4, 0xd6));
        return p;
    }
};

// Only these four kinds of box can be read-only here; any other widget counts as editable.
bool isReadOnly(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return rich->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->isReadOnly();
    return false;
}

// A null pointer is never a box. Only free-standing one-line edits, multi-line edits and spin
// boxes count.
bool isBox(const QWidget* w) {
    if (!w) return false;
    // The line edit inside a pick list or a spin box belongs to its owner.
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget()) &&
               !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// Draws a box as a value or as an input, and lets Tab pass over a value.
void showAsValue(QWidget* box) {
    // The property's presence records the value state. A read-only box without the property
    // becomes a value, and an editable box with it becomes an input again. In the other two cases
    // nothing happens, so repeated Polish or ReadOnlyChange events change nothing.
    const bool value = isReadOnly(box);
    const QVariant kept = box->property(kEditableFocus);
    if (value && !kept.isValid()) {
        // Only inputs that Tab reaches change; a box the screen keeps out of the focus stays so.
        if (!(box->focusPolicy() & Qt::TabFocus)) return;
        // The old policy is stored as an int and restored from it when the box becomes editable.
        box->setProperty(kEditableFocus, static_cast<int>(box->focusPolicy()));
        box->setFocusPolicy(Qt::ClickFocus);
        // Only the Active and Inactive grounds change; a disabled box keeps the palette's disabled
        // ground.
        QPalette p = box->palette();
        p.setColor(QPalette::Active, QPalette::Base, CounterColours::value());
        p.setColor(QPalette::Inactive, QPalette::Base, CounterColours::value());
        box->setPalette(p);
    } else if (!value && kept.isValid()) {
        box->setFocusPolicy(static_cast<Qt::FocusPolicy>(kept.toInt()));
        box->setProperty(kEditableFocus, QVariant());
        // An empty palette makes the box take its colours from its parent and the application
        // again.
        box->setPalette(QPalette());
    }
}

// A screen opened larger than the screen it is on is made to fit it, and moved onto it: at the counter's
// smallest screens (1366×768, or 1920×1080 at 150%) nothing of a window is out of reach.
void fitOnScreen(QDialog* dialog) {
    // Maximised and full-screen windows are already sized by the window system.
    if (dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QScreen* screen = dialog->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    // Room is the available area minus the frame around the client area. For example, with
    // 1366×728 available and a frame adding 16×39, the room is 1350×689. A 1400×700 dialog then
    // becomes 1350×689, because its minimum size hint is also capped at the room.
    const QSize decoration = frame.size() - dialog->size();
    const QSize room = available.size() - decoration;
    if (dialog->width() <= room.width() && dialog->height() <= room.height()) return;
    dialog->resize(dialog->size().boundedTo(room).expandedTo(dialog->minimumSizeHint().boundedTo(room)));
    QRect placed = dialog->frameGeometry();
    placed.moveCenter(available.center());
    // If the frame is still larger than the screen, centring would push the title bar or left edge
    // off it, so the top and left are held at the screen's edges.
    if (placed.top() < available.top()) placed.moveTop(available.top());
    if (placed.left() < available.left()) placed.moveLeft(available.left());
    dialog->move(placed.topLeft());
}

bool isEnter(const QKeyEvent* key) {
    // Return and keypad Enter both count, and the only modifier allowed is the keypad flag;
    // Shift+Return, for example, is not Enter.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// The keyboard rules of the look, on every widget of the application.
class CounterKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* button = qobject_cast<QAbstractButton*>(watched);
                // Only a push or tool button that has the focus takes Enter. The key is consumed
                // even when the button is disabled, so it does not reach the dialog or any other
                // handler.
                if (button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) &&
                    isEnter(static_cast<QKeyEvent*>(event)) && button->hasFocus()) {
                    if (button->isEnabled()) button->click();
                    return true;
                }
                break;
            }
            case QEvent::Show:
                // Only top-level dialogs are fitted, and they are fitted on every show, not just
                // the first.
                if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                    fitOnScreen(dialog);
                break;
            // Polish comes once, before the first show, and ReadOnlyChange comes on each
            // setReadOnly that changes the state. Together they keep the look right for both the
            // initial state and later changes.
            case QEvent::Polish:
            case QEvent::ReadOnlyChange:
                if (auto* w = qobject_cast<QWidget*>(watched); w && isBox(w)) {
                    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->setTabChangesFocus(true);
                    if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->setTabChangesFocus(true);
                    showAsValue(w);
                }
                break;
            default:
                break;
        }
        // The filter only reacts to events; except for the Enter case above, every event goes on
        // to its target.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void applyCounterLook(QApplication& app) {
    auto* style = new CounterStyle;
    // QApplication takes ownership of the style. The palette is set explicitly as well, so it
    // applies even when the style's palette polish is not run.
    QApplication::setStyle(style);
    QApplication::setPalette(CounterStyle::counterPalette());
    // The filter is parented to the application, so it lives as long as the application does.
    app.installEventFilter(new CounterKeys(&app));
}

bool showsValue(const QWidget* box) {
    // This is true only for a box that showAsValue changed, so a read-only box outside Tab focus
    // reports false.
    return box && box->property(kEditableFocus).isValid();
}

QIcon standardIcon(const QStyle* style, int standardPixmap, const QSize& size) {
    const QIcon standard = style->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap));
    QIcon icon;
    // One pixmap is made per device pixel ratio. For example, a 16×16 size at 1.25 gives a 20×20
    // pixmap.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));
        // The largest picture the style offers, up to 256×256, is taken, so scaling usually goes
        // down. A null picture leaves that ratio out, and if the style has no picture at all the
        // icon stays empty.
        QPixmap picture = standard.pixmap(standard.actualSize(QSize(256, 256)));
        if (picture.isNull()) continue;
        // The ratio is reset to 1 so that scaled() works on real pixels, not device-independent
        // ones.
        picture.setDevicePixelRatio(1.0);
        const QPixmap scaled = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap square(pixels);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture whose shape differs from the target is centred on a transparent square of the
        // exact size.
        painter.drawPixmap((pixels.width() - scaled.width()) / 2, (pixels.height() - scaled.height()) / 2,
                           scaled);
        painter.end();
        // The ratio marks which screen scale this pixmap is for, so QIcon picks it there.
        square.setDevicePixelRatio(ratio);
        icon.addPixmap(square);
    }
    return icon;
}

// ---------------------------------------------------------------------------------------------------------
// Cells edited by keys

class CellEditKeys : public QObject {
  public:
    // The object is a child of the list, so it is deleted with the list; the editor is not owned.
    // Both widgets are watched so that keys can move between them.
    CellEditKeys(QAbstractItemView* list, QLineEdit* editor, std::function<bool(int)> open,
                 std::function<bool(int)> leave, bool f2Opens)
        : QObject(list),
          list_(list),
          editor_(editor),
          open_(std::move(open)),
          leave_(std::move(leave)),
          f2Opens_(f2Opens) {
        list->installEventFilter(this);
        editor->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key that opens the box is the list's own while it has the focus, before any shortcut.
        if (event->type() == QEvent::ShortcutOverride && watched == list_ &&
            opens(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == list_) return onList(key);
        if (watched == editor_) return onEditor(key);
        return false;
    }

  private:
    // A list without a model has no rows, so no key opens the editor.
    int rows() const { return list_->model() ? list_->model()->rowCount() : 0; }

    // A digit is a key whose text is a single digit character, typed from either the main keys or
    // the keypad.
    static bool isDigit(const QKeyEvent* key) {
        return key->text().size() == 1 && key->text().front().isDigit();
    }

    bool opens(const QKeyEvent* key) const {
        // Ctrl and Alt combinations never open the editor. With no rows, the list keeps its own
        // handling of the keys.
        if (rows() == 0 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        return isEnter(key) || (f2Opens_ && key->key() == Qt::Key_F2) || key->key() == Qt::Key_Space ||
               isDigit(key);
    }

    bool onList(QKeyEvent* key) {
        if (!opens(key)) return false;
        const bool digit = isDigit(key);
        // When the list has no current index, the first row is used and made current in column 0.
        const int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : 0;
        list_->setCurrentIndex(list_->model()->index(row, 0));
        // If open_ refused or the editor did not appear, the key is still consumed and the focus
        // stays on the list.
        if (!open_(row) || !editor_->isVisible()) return true;
        editor_->setFocus(Qt::OtherFocusReason);
        // A digit replaces the text, so typing starts a new reading. The other keys select all, so
        // the next key typed overwrites the text.
        if (digit) {
            editor_->clear();
            editor_->insert(key->text());
        } else {
            editor_->selectAll();
        }
        return true;
    }

    bool onEditor(QKeyEvent* key) {
        // Shift+Tab may arrive as Tab with Shift or as Backtab, and both forms count as Backtab.
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const bool backtab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (!isEnter(key) && !tab && !backtab) return false;
        const int row = list_->currentIndex().row();
        // When leave_ refuses, the editor keeps the focus and the key is consumed, so the reading
        // can be corrected.
        if (!leave_(row)) return true;
        list_->setFocus(Qt::OtherFocusReason);
        // Enter moves one row down except on the last row. Enter on the last row, Tab and Backtab
        // all continue below.
        if (isEnter(key) && row + 1 < rows()) {
            list_->setCurrentIndex(list_->model()->index(row + 1, 0));
            return true;
        }
        QKeyEvent move(QEvent::KeyPress, backtab ? Qt::Key_Backtab : Qt::Key_Tab,
                       backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The key is replayed on the list as Tab or Backtab. This filter sees it too, but since it
        // is not an opening key it passes to the list's own handling.
        QCoreApplication::sendEvent(list_, &move);
        return true;
    }

    QAbstractItemView* list_;
    QLineEdit* editor_;
    std::function<bool(int)> open_;
    std::function<bool(int)> leave_;
    bool f2Opens_;
};

CellEditKeys* editCellsByKeys(QAbstractItemView* list, QLineEdit* editor, std::function<bool(int row)> open,
                              std::function<bool(int row)> leave, bool f2Opens) {
    // The returned object belongs to the list; the caller may keep the pointer but must not delete
    // it.
    return new CellEditKeys(list, editor, std::move(open), std::move(leave), f2Opens);
}

}  // namespace ui
