#pragma once

#include <QRectF>
#include <QWidget>
#include <optional>
#include <vector>

#include "rental/handover.h"

class QPainter;

// The drawing of a vehicle on the handover sheet: the left side, the top and the right side, one above the
// other, drawn as vector shapes so that they scale cleanly on the screen and on paper. Damage marks are
// numbered circles at their place in their view: known damage in blue, damage found on the sheet in red.
namespace rental {

// Where a point of the drawing lies: the view and the position inside it (0..1).
struct DrawingPoint {
    VehicleView view = VehicleView::Top;
    double x = 0;
    double y = 0;
};

class VehicleDrawing {
  public:
    // The drawing keeps its proportions and is centred in area.
    explicit VehicleDrawing(const QRectF& area);

    QRectF viewRect(VehicleView view) const;
    // The point of a view under p; nothing outside the views.
    std::optional<DrawingPoint> pointAt(const QPointF& p) const;
    QPointF position(const DamageMark& mark) const;
    // The index of the mark drawn under p; -1 when none.
    int markAt(const std::vector<DamageMark>& marks, const QPointF& p) const;
    double markRadius() const;

    // Draws the three views and the marks, numbered from 1 in list order.
    void paint(QPainter& painter, const std::vector<DamageMark>& marks) const;

    static const QColor& existingColor();
    static const QColor& newColor();

  private:
    QRectF area_;
    double scale_ = 1;
};

// The drawing on a screen: a click on a view asks for a new mark there, a click on a mark selects it.
class VehicleDrawingWidget : public QWidget {
    Q_OBJECT
  public:
    explicit VehicleDrawingWidget(QWidget* parent = nullptr);

    void setMarks(const std::vector<DamageMark>& marks);
    const std::vector<DamageMark>& marks() const { return marks_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setSelected(int index);
    int selected() const { return selected_; }
    QSize sizeHint() const override { return {520, 400}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  signals:
    void pointClicked(const rental::DrawingPoint& point);
    void markClicked(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::vector<DamageMark> marks_;
    bool readOnly_ = false;
    int selected_ = -1;
};

}  // namespace rental
