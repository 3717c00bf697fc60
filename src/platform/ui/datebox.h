#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

namespace ui {

class Clock;

// A date editor that can also be empty (a date the record does not have yet). Shown "yyyy-MM-dd" with a
// calendar pop-up; Delete or Backspace over the whole text empties it. An empty box reads as a null date and
// an empty text.
//
// A date is typed as a whole, with or without separators ("2022-05-01", "2022/5/1", "2022.5.1",
// "20220501"): the box shows what is typed and takes the date when it is complete (eight digits, or a
// two-digit day after two separators) or when the operator moves on (Enter, Tab, an arrow key, a click,
// the focus leaving). A text that is not a date from firstDate() on gives the box back its previous value.
// An empty box that is stepped (Up, Down, Page Up, Page Down, the wheel) shows today, and its calendar opens
// on today without taking a date unless one is chosen. The box never holds a date before firstDate(). Tab
// moves on to the next input, as in any other box.
class DateBox : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);

    bool isEmpty() const;
    // The date, or a null QDate when empty.
    QDate value() const;
    // A null or invalid date, or one before firstDate(), empties the box.
    void setValue(const QDate& date);
    void clear() override;
    // "yyyy-MM-dd", or "" when empty.
    QString valueText() const;

    // Where "today" comes from; the system date when no clock is set.
    void setClock(const Clock* clock) { clock_ = clock; }
    // The earliest date a box holds: 1900-01-01.
    static QDate firstDate() { return QDate(1900, 1, 1); }
    // A typed date: four-digit year, month and day separated by "-", "/", "." (or their full-width forms,
    // or 年 and 月, with an optional closing 日), or eight digits "yyyyMMdd". Null when it is not a date.
    static QDate parseTyped(const QString& text);
    // True while a typed text is shown that has not been taken yet.
    bool typing() const { return typing_; }

    void stepBy(int steps) override;
    // Never narrower than the date it shows with its calendar button.
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void valueChanged(const QDate& date);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Tab leaves the box at once instead of walking its year, month and day.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The marker below firstDate() that stands for "no date"; it is shown as a blank.
    static QDate emptyMarker() { return firstDate().addDays(-1); }
    QDate today() const;
    // Adds typed characters (digits and separators); false when text holds anything else.
    bool type(const QString& text);
    void commitTyped();
    void showText(const QString& text);

    const Clock* clock_ = nullptr;
    bool typing_ = false;
    QString typed_;
    QDate beforeTyping_;
};

}  // namespace ui
