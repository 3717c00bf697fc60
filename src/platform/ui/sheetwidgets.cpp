/*
 * SignaturePad keeps the written strokes as one QPainterPath, beside an optional loaded picture.
 * Mouse and tablet input extend the path through strokeTo, and paintEvent and png() both draw
 * through paintStrokes, so the saved picture matches the screen except for the guide line.
 * FuelGauge holds a value from 0 to 8 that clicks and keys set through setEighths, which clamps it
 * and signals only on change. Its static paintGauge draws from a rectangle alone, so any painter
 * can use it.
 */
#include "platform/ui/sheetwidgets.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 80);
    // The strokes do not depend on the widget's size, so Qt need not repaint the old area when the
    // widget grows.
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::clear() {
    strokes_ = QPainterPath();
    picture_ = QImage();
    // Clearing also lifts read-only, so a stored signature can be replaced.
    readOnly_ = false;
    update();
    emit changed();
}

void SignaturePad::paintStrokes(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x10, 0x20, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(strokes_);
}

QByteArray SignaturePad::png() const {
    // An untouched pad gives an empty array rather than a blank picture.
    if (isEmpty()) return {};
    // The picture has the widget's current size, and a loaded picture is scaled into it as on
    // screen.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!picture_.isNull()) painter.drawImage(image.rect(), picture_);
    paintStrokes(painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SignaturePad::setPng(const QByteArray& png) {
    strokes_ = QPainterPath();
    picture_ = QImage::fromData(png);
    // Data that does not decode leaves a null picture and an editable pad; unlike clear and
    // drawing, this emits no changed().
    readOnly_ = !picture_.isNull();
    update();
}

void SignaturePad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xb0, 0xbe, 0xc5));
    // The guide line sits 18 pixels above the bottom and is drawn only on screen, not into png().
    const int base = height() - 18;
    painter.drawLine(12, base, width() - 12, base);
    if (!picture_.isNull()) painter.drawImage(rect(), picture_);
    paintStrokes(painter);
}

void SignaturePad::strokeTo(const QPointF& p, bool start) {
    if (readOnly_) return;
    // Starting with moveTo opens a new subpath, so separate strokes are not joined by a line.
    if (start)
        strokes_.moveTo(p);
    else
        strokes_.lineTo(p);
    update();
    emit changed();
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) strokeTo(event->position(), true);
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
    // buttons() gives the buttons held during the move, so the stroke continues only while the
    // left button stays down.
    if (event->buttons() & Qt::LeftButton) strokeTo(event->position(), false);
}

void SignaturePad::tabletEvent(QTabletEvent* event) {
    // Moves with zero pressure are skipped so a hovering pen draws nothing; accepting the event
    // keeps Qt from also sending a synthesized mouse event.
    if (event->type() == QEvent::TabletPress)
        strokeTo(event->position(), true);
    else if (event->type() == QEvent::TabletMove && event->pressure() > 0)
        strokeTo(event->position(), false);
    event->accept();
}

FuelGauge::FuelGauge(QWidget* parent) : QWidget(parent) {
    setMinimumSize(140, 86);
    setFocusPolicy(Qt::StrongFocus);
}

void FuelGauge::setEighths(int eighths) {
    // Values outside 0 to 8 are clamped, and an unchanged value neither repaints nor signals.
    eighths = std::clamp(eighths, 0, 8);
    if (eighths == eighths_) return;
    eighths_ = eighths;
    update();
    emit changed(eighths_);
}

void FuelGauge::paintGauge(QPainter& painter, const QRectF& rect, int eighths, const QColor& needle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A half dial: E on the left, F on the right, a tick per eighth.
    const double radius = std::min(rect.width() / 2, rect.height() * 0.85) - 4;
    const QPointF centre(rect.center().x(), rect.top() + radius + 4);
    const double line = std::max(1.0, radius / 40);
    painter.setPen(QPen(QColor(0x37, 0x47, 0x4f), line * 1.5));
    painter.setBrush(Qt::NoBrush);
    // The centre sits radius + 4 below the top, so the upper half-circle (0 to 180 degrees, in
    // sixteenths) ends 4 pixels below the top.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0, 180 * 16);
    for (int i = 0; i <= 8; ++i) {
        // Angles run from pi at 0 eighths (E, left) to 0 at 8 (F, right); y is subtracted because
        // screen y grows downward. Ticks at 0, 4 and 8 are longer.
        const double a = std::numbers::pi * (1 - i / 8.0);
        const double inner = radius * (i % 4 == 0 ? 0.78 : 0.87);
        painter.drawLine(QPointF(centre.x() + inner * std::cos(a), centre.y() - inner * std::sin(a)),
                         QPointF(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)));
    }
    QFont font = painter.font();
    font.setPixelSize(std::max(7, static_cast<int>(radius / 4.5)));
    font.setBold(true);
    painter.setFont(font);
    const double labelY = centre.y() - font.pixelSize();
    painter.drawText(QRectF(centre.x() - radius * 0.95, labelY, radius * 0.4, font.pixelSize() * 1.2),
                     Qt::AlignLeft, QStringLiteral("E"));
    painter.drawText(QRectF(centre.x() + radius * 0.55, labelY, radius * 0.4, font.pixelSize() * 1.2),
                     Qt::AlignRight, QStringLiteral("F"));
    // Clamped again because this static method can be called with any value.
    const double a = std::numbers::pi * (1 - std::clamp(eighths, 0, 8) / 8.0);
    painter.setPen(QPen(needle, line * 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(
        centre, QPointF(centre.x() + radius * 0.72 * std::cos(a), centre.y() - radius * 0.72 * std::sin(a)));
    painter.setBrush(needle);
    painter.drawEllipse(centre, line * 3, line * 3);
    painter.restore();
}

void FuelGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGauge(painter, QRectF(rect()), eighths_,
               hasFocus() ? QColor(0xd3, 0x2f, 0x2f) : QColor(0xc6, 0x28, 0x28));
}

void FuelGauge::mousePressEvent(QMouseEvent* event) {
    if (readOnly_) return;
    const QRectF r(rect());
    // Repeats paintGauge's geometry so a click maps onto the drawn dial. Example: a click straight
    // above the centre gives angle pi/2, so lround(8 * 0.5) = 4.
    const double radius = std::min(r.width() / 2, r.height() * 0.85) - 4;
    const QPointF centre(r.center().x(), r.top() + radius + 4);
    const QPointF d = event->position() - centre;
    double angle = std::atan2(-d.y(), d.x());  // pi at E, 0 at F
    // Clicks below the centre line give angles outside 0 to pi, and these are clamped onto the
    // dial.
    angle = std::clamp(angle, 0.0, std::numbers::pi);
    setEighths(static_cast<int>(std::lround(8 * (1 - angle / std::numbers::pi))));
}

void FuelGauge::keyPressEvent(QKeyEvent* event) {
    // When read-only, keys go to QWidget, so they reach the parent.
    if (readOnly_) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
        case Qt::Key_Minus:
            setEighths(eighths_ - 1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Plus:
            setEighths(eighths_ + 1);
            return;
        default:
            // Qt's key codes for 0 to 8 are consecutive, so the digit typed becomes the value.
            if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_8) {
                setEighths(event->key() - Qt::Key_0);
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ui
