#pragma once

#include <QLineEdit>
#include <QString>
#include <QTime>

namespace ui {

// A time-of-day input in hours and minutes ("hh:mm") that can also be empty. Only digits and one colon can
// be typed; an empty box reads as a null time and an empty text.
class TimeBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit TimeBox(QWidget* parent = nullptr);

    bool isEmpty() const { return text().trimmed().isEmpty(); }
    // The time, or a null QTime when the box is empty or does not hold a time.
    QTime value() const;
    // A null or invalid time empties the box.
    void setValue(const QTime& time);
    // "hh:mm" of the time, or "" when empty or not a time.
    QString valueText() const;

    // As wide as "hh:mm" needs, not the width of a text box.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace ui
