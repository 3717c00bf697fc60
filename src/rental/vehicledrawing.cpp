/*
 * Draws a vehicle as three stacked views (left side, top, right side) in fixed design units of
 * 1000 × 780, scaled evenly to fit any rectangle. It also maps between screen points and positions
 * inside a view (0..1), which is where damage marks are stored. VehicleDrawing is a value computed
 * from a target area. The widget builds a fresh one from its own rect on every paint and every
 * click, so painting and hit-testing always use the same geometry. Marks are numbered circles
 * drawn in list order. The widget adds a selection ring and turns clicks into markClicked or, when
 * not read-only, pointClicked.
 */
#include "rental/vehicledrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace rental {

namespace {

// The drawing in its own units: three views of 900 × 220, one above the other, with room for their titles.
constexpr double kWidth = 1000;
constexpr double kHeight = 780;
constexpr double kViewLeft = 70;
constexpr double kViewWidth = 900;
constexpr double kViewHeight = 220;
// Each view is 220 units tall, so these tops leave 40-unit gaps: the first view ends at 240 and
// the next starts at 280. The last view ends at 760, inside the 780 height.
constexpr double kViewTops[] = {20, 280, 540};  // left side, top, right side
constexpr double kMarkRadius = 13;

// Gives the view's index into kViewTops. Any value outside the listed cases falls back to the top
// slot.
int viewSlot(VehicleView view) {
    switch (view) {
        case VehicleView::Left:
            return 0;
        case VehicleView::Top:
            return 1;
        case VehicleView::Right:
            return 2;
    }
    return 1;
}
// Slot order, walked by both pointAt and paint.
constexpr VehicleView kSlotViews[] = {VehicleView::Left, VehicleView::Top, VehicleView::Right};

// A point of a view in units of its rectangle (0..1); mirrored for the right side, whose front is on the
// right.
QPointF at(const QRectF& r, double x, double y, bool mirrored = false) {
    // Example with a view at left 70 and width 900: x = 0.1 gives 160, and mirrored gives 70 + 0.9
    // × 900 = 880.
    return {r.left() + (mirrored ? 1 - x : x) * r.width(), r.top() + y * r.height()};
}

// The first point starts the path, each later point adds a straight edge, and the path is closed
// back to the start.
QPainterPath polygon(const QRectF& r, std::initializer_list<std::pair<double, double>> points,
                     bool mirrored) {
    QPainterPath path;
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            path.moveTo(at(r, x, y, mirrored));
        else
            path.lineTo(at(r, x, y, mirrored));
        first = false;
    }
    path.closeSubpath();
    return path;
}

// Both side views use this one outline. Since every coordinate is a fraction of r, the right side
// is the left side flipped horizontally.
void paintSide(QPainter& p, const QRectF& r, bool mirrored) {
    const QColor body(0xf4, 0xf6, 0xf8), line(0x37, 0x47, 0x4f), glass(0xcf, 0xe3, 0xf1);
    QPainterPath shell;
    shell.moveTo(at(r, 0.02, 0.76, mirrored));
    shell.lineTo(at(r, 0.02, 0.52, mirrored));
    shell.quadTo(at(r, 0.03, 0.43, mirrored), at(r, 0.14, 0.41, mirrored));
    shell.lineTo(at(r, 0.31, 0.37, mirrored));
    shell.lineTo(at(r, 0.42, 0.12, mirrored));
    shell.lineTo(at(r, 0.71, 0.10, mirrored));
    shell.lineTo(at(r, 0.83, 0.35, mirrored));
    shell.lineTo(at(r, 0.96, 0.39, mirrored));
    shell.quadTo(at(r, 0.99, 0.44, mirrored), at(r, 0.98, 0.56, mirrored));
    shell.lineTo(at(r, 0.98, 0.76, mirrored));
    shell.closeSubpath();
    p.setPen(QPen(line, 2));
    p.setBrush(body);
    p.drawPath(shell);
    p.setBrush(glass);
    p.drawPath(polygon(r, {{0.34, 0.37}, {0.43, 0.16}, {0.555, 0.15}, {0.555, 0.37}}, mirrored));
    p.drawPath(polygon(r, {{0.575, 0.37}, {0.575, 0.15}, {0.70, 0.145}, {0.79, 0.36}}, mirrored));
    p.setBrush(Qt::NoBrush);
    p.drawLine(at(r, 0.565, 0.38, mirrored), at(r, 0.565, 0.74, mirrored));
    p.drawLine(at(r, 0.33, 0.38, mirrored), at(r, 0.33, 0.72, mirrored));
    p.drawLine(at(r, 0.80, 0.38, mirrored), at(r, 0.80, 0.70, mirrored));
    p.drawLine(at(r, 0.47, 0.47, mirrored), at(r, 0.51, 0.47, mirrored));
    p.drawLine(at(r, 0.70, 0.47, mirrored), at(r, 0.74, 0.47, mirrored));
    // Wheel radius follows the view's height on both axes, so wheels stay round whatever the
    // width. A 220-high view gives a radius of 37.4.
    const double wheel = r.height() * 0.17;
    p.setBrush(QColor(0x45, 0x4f, 0x56));
    for (double x : {0.19, 0.82}) p.drawEllipse(at(r, x, 0.77, mirrored), wheel, wheel);
    p.setBrush(QColor(0xb0, 0xbe, 0xc5));
    for (double x : {0.19, 0.82}) p.drawEllipse(at(r, x, 0.77, mirrored), wheel * 0.45, wheel * 0.45);
}

void paintTop(QPainter& p, const QRectF& r) {
    const QColor body(0xf4, 0xf6, 0xf8), line(0x37, 0x47, 0x4f), glass(0xcf, 0xe3, 0xf1);
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(0x45, 0x4f, 0x56));
    // The four wheels are drawn before the body, so the body covers their inner halves.
    for (double x : {0.15, 0.78})
        for (double y : {0.02, 0.86}) p.drawRoundedRect(QRectF(at(r, x, y), at(r, x + 0.09, y + 0.12)), 4, 4);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(at(r, 0.02, 0.08), at(r, 0.98, 0.92)), r.height() * 0.18, r.height() * 0.18);
    p.setBrush(glass);
    p.drawPath(polygon(r, {{0.30, 0.18}, {0.40, 0.24}, {0.40, 0.76}, {0.30, 0.82}}, false));
    p.drawPath(polygon(r, {{0.80, 0.20}, {0.74, 0.26}, {0.74, 0.74}, {0.80, 0.80}}, false));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(at(r, 0.41, 0.22), at(r, 0.73, 0.78)), 6, 6);
    p.drawLine(at(r, 0.12, 0.2), at(r, 0.12, 0.8));
    p.setBrush(body);
    // These two small rectangles are drawn after the body, so they sit on top of its outline.
    for (double y : {0.01, 0.91}) p.drawRect(QRectF(at(r, 0.33, y), at(r, 0.36, y + 0.08)));
}

}  // namespace

VehicleDrawing::VehicleDrawing(const QRectF& area) {
    // The smaller ratio is used so the whole drawing fits. Example: an area of 500 × 780 gives
    // min(0.5, 1) = 0.5, so the drawing is 500 × 390, centred with 195 spare above and 195 below.
    scale_ = std::min(area.width() / kWidth, area.height() / kHeight);
    const QSizeF size(kWidth * scale_, kHeight * scale_);
    area_ = QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Example at scale 0.5: the right view starts 35 right of the area's left and 270 below its top,
// and is 450 × 110.
QRectF VehicleDrawing::viewRect(VehicleView view) const {
    return QRectF(area_.left() + kViewLeft * scale_, area_.top() + kViewTops[viewSlot(view)] * scale_,
                  kViewWidth * scale_, kViewHeight * scale_);
}

// The views do not overlap, so at most one contains p. The returned x and y are p's offset divided
// by that view's size.
std::optional<DrawingPoint> VehicleDrawing::pointAt(const QPointF& p) const {
    for (VehicleView view : kSlotViews) {
        const QRectF r = viewRect(view);
        if (!r.contains(p)) continue;
        return DrawingPoint{view, (p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height()};
    }
    return std::nullopt;
}

// No mirroring is passed here, and pointAt does not mirror either, so a mark placed from a click
// lands back on the clicked spot even in the right view.
QPointF VehicleDrawing::position(const DamageMark& mark) const {
    return at(viewRect(mark.view), mark.x, mark.y);
}

double VehicleDrawing::markRadius() const {
    return kMarkRadius * scale_;
}

int VehicleDrawing::markAt(const std::vector<DamageMark>& marks, const QPointF& p) const {
    // The last drawn is on top.
    for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i) {
        const QPointF d = position(marks[i]) - p;
        // The test is inclusive: a point exactly one radius from the centre hits. At scale 0.5 the
        // radius is 6.5.
        if (std::hypot(d.x(), d.y()) <= markRadius()) return i;
    }
    return -1;
}

const QColor& VehicleDrawing::existingColor() {
    static const QColor c(0x1f, 0x5f, 0xa8);
    return c;
}

const QColor& VehicleDrawing::newColor() {
    static const QColor c(0xd3, 0x2f, 0x2f);
    return c;
}

void VehicleDrawing::paint(QPainter& painter, const std::vector<DamageMark>& marks) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // The title font is 16 design units, with a floor of 8 pixels: scale 0.4 gives 6, which is
    // raised to 8.
    font.setPixelSize(std::max(8, static_cast<int>(16 * scale_)));
    painter.setFont(font);
    for (VehicleView view : kSlotViews) {
        const QRectF r = viewRect(view);
        if (view == VehicleView::Top)
            paintTop(painter, r);
        else
            paintSide(painter, r, view == VehicleView::Right);
        painter.setPen(QColor(0x54, 0x6e, 0x7a));
        // Titles use the 70-unit left margin less 6 units of padding, right-aligned next to their
        // view.
        const QRectF label(area_.left(), r.top(), (kViewLeft - 6) * scale_, r.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, vehicleViewText(view));
        // The "前" tag marks the front: the right-hand corner for the right side, which is
        // mirrored, and the left-hand corner for the left and top views.
        const bool frontRight = view == VehicleView::Right;
        const QRectF front(frontRight ? r.right() - 40 * scale_ : r.left(), r.top() - 2 * scale_, 40 * scale_,
                           18 * scale_);
        painter.drawText(front, (frontRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                         QStringLiteral("前"));
    }
    font.setBold(true);
    font.setPixelSize(std::max(7, static_cast<int>(14 * scale_)));
    painter.setFont(font);
    const double radius = markRadius();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const QPointF c = position(marks[i]);
        // The white outline scales with the drawing but never goes below 1 pixel wide.
        painter.setPen(QPen(Qt::white, std::max(1.0, 2 * scale_)));
        painter.setBrush(marks[i].isNew ? newColor() : existingColor());
        painter.drawEllipse(c, radius, radius);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                         QString::number(i + 1));
    }
    painter.restore();
}

VehicleDrawingWidget::VehicleDrawingWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(300, 234);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void VehicleDrawingWidget::setMarks(const std::vector<DamageMark>& marks) {
    marks_ = marks;
    // A selection beyond the new list is dropped. One still in range is kept, even if that index
    // now names a different mark.
    if (selected_ >= static_cast<int>(marks_.size())) selected_ = -1;
    update();
}

// No range check here: -1 means none, and paintEvent ignores any index outside marks_.
void VehicleDrawingWidget::setSelected(int index) {
    selected_ = index;
    update();
}

int VehicleDrawingWidget::heightForWidth(int width) const {
    // Keeps the design ratio 780/1000; a width of 520 gives a height of 405.
    return static_cast<int>(width * kHeight / kWidth);
}

void VehicleDrawingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The 4-pixel inset matches the one in mousePressEvent, so hits line up with what was painted.
    const VehicleDrawing drawing(QRectF(rect()).adjusted(4, 4, -4, -4));
    drawing.paint(painter, marks_);
    if (selected_ >= 0 && selected_ < static_cast<int>(marks_.size())) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xff, 0xa0, 0x00), 3));
        painter.setBrush(Qt::NoBrush);
        // The orange ring is drawn 4 pixels outside the mark's circle.
        const double r = drawing.markRadius() + 4;
        painter.drawEllipse(drawing.position(marks_[selected_]), r, r);
    }
}

void VehicleDrawingWidget::mousePressEvent(QMouseEvent* event) {
    const VehicleDrawing drawing(QRectF(rect()).adjusted(4, 4, -4, -4));
    const QPointF p = event->position();
    // Marks are tested before views, so a click on a mark never becomes a new point, and marks
    // stay selectable in read-only mode.
    const int mark = drawing.markAt(marks_, p);
    if (mark >= 0) {
        setSelected(mark);
        emit markClicked(mark);
        return;
    }
    if (readOnly_) return;
    // Clicks in the gaps between views or in the margins emit nothing.
    if (const std::optional<DrawingPoint> point = drawing.pointAt(p)) emit pointClicked(*point);
}

}  // namespace rental
