#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QWidget>

namespace ui {

// Widgets of a sheet filled in at the counter.

// A pad on which a signature is written with the mouse or a pen tablet. The strokes are kept as vector
// paths and handed out as a PNG picture.
class SignaturePad : public QWidget {
    Q_OBJECT
  public:
    explicit SignaturePad(QWidget* parent = nullptr);

    bool isEmpty() const { return strokes_.isEmpty() && picture_.isNull(); }
    void clear();
    // The signature as a PNG picture of the pad's size on white; empty when nothing was written.
    QByteArray png() const;
    // Shows a stored signature; the pad is then read-only until cleared.
    void setPng(const QByteArray& png);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    QSize sizeHint() const override { return {320, 110}; }

  signals:
    void changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

  private:
    void strokeTo(const QPointF& p, bool start);
    void paintStrokes(QPainter& painter) const;

    QPainterPath strokes_;
    QImage picture_;
    bool readOnly_ = false;
};

// A fuel gauge in eighths of a tank (0 empty, 8 full). A click on the dial or the arrow keys set it.
class FuelGauge : public QWidget {
    Q_OBJECT
  public:
    explicit FuelGauge(QWidget* parent = nullptr);

    int eighths() const { return eighths_; }
    void setEighths(int eighths);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    QSize sizeHint() const override { return {180, 110}; }
    // Draws a gauge showing `eighths` in rect (the screen and the printed sheet share it).
    static void paintGauge(QPainter& painter, const QRectF& rect, int eighths, const QColor& needle);

  signals:
    void changed(int eighths);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int eighths_ = 8;
    bool readOnly_ = false;
};

}  // namespace ui
