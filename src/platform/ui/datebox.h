#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

namespace ui {

// A date editor that can also be empty (a date the record does not have yet). Shown "yyyy-MM-dd" with a
// calendar pop-up; Delete or Backspace over the whole text empties it. An empty box reads as a null date and
// an empty text.
class DateBox : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);

    bool isEmpty() const;
    // The date, or a null QDate when empty.
    QDate value() const;
    // A null or invalid date empties the box.
    void setValue(const QDate& date);
    void clear() override;
    // "yyyy-MM-dd", or "" when empty.
    QString valueText() const;

  signals:
    void valueChanged(const QDate& date);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    static QDate emptyMarker();
};

}  // namespace ui
