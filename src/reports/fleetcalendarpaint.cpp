/*
 * Holds the drawing shared by the screen and the printout: a colour per bar kind and rental state,
 * a legend built from those same colours, a bar's rectangle within a day cell, hit testing against
 * that rectangle, and painting of one day cell. The delegate paints grid cells with paintDay, and
 * the dialog's double click uses barAt, so what can be clicked is what is drawn.
 * FleetCalendarDocument lays out A4 landscape pages in millimetres, reads its vehicles page by
 * page through its reader, and paints day cells with the same paintDay.
 */
#include "reports/fleetcalendarpaint.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "data/session.h"
#include "reports/fleetcalendarmodel.h"

namespace calendarpaint {

namespace {

// Cell backgrounds: weekend days are light grey and today is pale yellow.
const QColor kWeekend(0xF3, 0xF3, 0xF3);
const QColor kToday(0xFF, 0xF4, 0xC8);

// The part of the day a moment lies at: 0 at its start, 1 at its end.
double fractionOfDay(const QDate& day, const QDateTime& t) {
    // Seconds counted from calendarTime(day), clamped to the day. A bar starting before the day
    // gives 0, one ending after it gives 1, and 18:00 gives 0.75.
    const qint64 seconds = calendarTime(day).secsTo(t);
    return std::clamp(static_cast<double>(seconds) / 86400.0, 0.0, 1.0);
}

}  // namespace

// Overdue and reservation bars have fixed colours. A rental is coloured by its state string, and
// an unknown state is grey.
QColor colourOf(const CalendarBar& bar) {
    switch (bar.kind) {
        case CalendarBar::Kind::Overdue:
            return QColor(0xD6, 0x28, 0x28);
        case CalendarBar::Kind::Reservation:
            return QColor(0xE8, 0xB0, 0x20);
        case CalendarBar::Kind::Rental:
            break;
    }
    if (bar.state == QStringLiteral("未结算")) return QColor(0x2F, 0x6F, 0xD0);
    if (bar.state == QStringLiteral("部分结算")) return QColor(0x1A, 0xA3, 0xA3);
    if (bar.state == QStringLiteral("挂帐")) return QColor(0x8E, 0x4F, 0xC2);
    if (bar.state == QStringLiteral("已结算")) return QColor(0x4C, 0xAF, 0x50);
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor inspectionColour() {
    return QColor(0x10, 0x2A, 0x70);
}

QColor overlapColour() {
    return QColor(0x80, 0x00, 0x00);
}

std::vector<std::pair<QString, QColor>> legend() {
    // Each entry is built through colourOf, so the legend always matches the colours that are
    // painted.
    auto rental = [](const char* state) {
        CalendarBar bar;
        bar.state = QString::fromUtf8(state);
        return std::pair<QString, QColor>(bar.state, colourOf(bar));
    };
    CalendarBar overdue, reservation;
    overdue.kind = CalendarBar::Kind::Overdue;
    reservation.kind = CalendarBar::Kind::Reservation;
    return {rental("未结算"),
            rental("部分结算"),
            rental("挂帐"),
            rental("已结算"),
            {QStringLiteral("超期未还"), colourOf(overdue)},
            {QStringLiteral("预租"), colourOf(reservation)},
            {QStringLiteral("时间重叠"), overlapColour()},
            {QStringLiteral("验车"), inspectionColour()}};
}

QRectF barRect(const QRectF& cell, const QDate& day, const CalendarBar& bar, int lanes) {
    // At least one lane, so the band height never divides by zero.
    lanes = std::max(1, lanes);
    const double pad = cell.height() * 0.12;
    // For a 26 px cell, pad is 3.12 px and one lane gets a 19.76 px band. Two lanes get 9.88 px
    // each with a gap of min(1, 0.988) = 0.988 px.
    const double band = (cell.height() - 2 * pad) / lanes;
    const double gap = lanes > 1 ? std::min(1.0, band * 0.1) : 0.0;
    const double top = cell.top() + pad + band * bar.lane;
    double left = cell.left() + cell.width() * fractionOfDay(day, bar.start);
    double right = cell.left() + cell.width() * fractionOfDay(day, bar.end);
    // A short rental stays a bar the mouse can hit.
    const double least = std::min(cell.width(), std::max(6.0, cell.height() * 0.3));
    if (right - left < least) {
        right = std::min(cell.right(), left + least);
        left = right - least;
    }
    // Each lane sits one band lower than the one before; the gap separates lanes when there are
    // several.
    return QRectF(left, top, right - left, band - gap);
}

const CalendarBar* barAt(const QRectF& cell, const QDate& day, const CalendarVehicle& vehicle,
                         const QPointF& point) {
    // Bars are tested in the order barsOn lists them, and the first rectangle containing the point
    // wins.
    for (const CalendarBar* bar : vehicle.barsOn(day))
        if (barRect(cell, day, *bar, vehicle.lanes).contains(point)) return bar;
    return nullptr;
}

void paintDay(QPainter& painter, const QRectF& cell, const QDate& day, const CalendarVehicle& vehicle,
              bool today) {
    // Today's background takes precedence over the weekend's.
    if (today)
        painter.fillRect(cell, kToday);
    else if (day.dayOfWeek() >= 6)
        painter.fillRect(cell, kWeekend);
    for (const CalendarBar* bar : vehicle.barsOn(day)) {
        const QRectF r = barRect(cell, day, *bar, vehicle.lanes);
        painter.fillRect(r, colourOf(*bar));
        // An overlapping bar is hatched over its colour and framed in the overlap colour; the
        // bar's lane keeps it beside the others.
        if (bar->overlaps) {
            painter.fillRect(r, QBrush(QColor(0, 0, 0, 110), Qt::BDiagPattern));
            QPen frame(overlapColour());
            frame.setCosmetic(true);
            frame.setWidthF(1.5);
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
    }
    // The inspection mark is a triangle in the top right corner, at least 4 px on a side.
    if (vehicle.nextInspection.isValid() && vehicle.nextInspection == day) {
        const double size = std::max(4.0, cell.height() * 0.4);
        QPainterPath mark;
        mark.moveTo(cell.topRight());
        mark.lineTo(cell.right() - size, cell.top());
        mark.lineTo(cell.right(), cell.top() + size);
        mark.closeSubpath();
        painter.fillPath(mark, inspectionColour());
    }
}

}  // namespace calendarpaint

// ---- the view's delegate ----

FleetCalendarDelegate::FleetCalendarDelegate(const FleetCalendarModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Vehicle columns get the default painting. A day cell is painted with paintDay, then framed when
// selected.
void FleetCalendarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QDate day = model_.dayOfColumn(index.column());
    if (!day.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // paintDay changes pen and brush, so the painter's state is saved and restored around it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    calendarpaint::paintDay(*painter, option.rect, day, model_.vehicle(index.row()),
                            day == model_.session().clock().today());
    if (option.state & QStyle::State_Selected) {
        QPen pen(option.palette.highlight().color());
        pen.setWidth(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Inset by 1 px so the 2 px selection frame stays inside the cell.
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

// ---- the printed calendar ----

namespace {

// Millimetres of the page parts.
constexpr double kTitle = 9;
// Heights of the page parts in millimetres. The rows get what the title, info line, header, legend
// and footer leave.
constexpr double kInfo = 6;
constexpr double kHeader = 9;
constexpr double kRow = 6;
constexpr double kLegend = 7;
constexpr double kFooter = 5;
// Vehicle column widths in millimetres, 70 mm in all, in the order of vehicleCaptions.
constexpr double kVehicleWidths[FleetCalendarModel::kInfoColumns] = {24, 16, 18, 12};
const QString kWeekdays = QStringLiteral("一二三四五六日");

// Both rowsPerPage and the document's page layout use this layout.
QPageLayout landscape() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

}  // namespace

struct FleetCalendarDocument::Geometry {
    double mm = 1;    // pixels per millimetre
    QRectF area;      // inside the margins
    double dayWidth;  // pixels
    int rows;         // vehicles per page
    // Sums the vehicle widths, then adds day widths. Column 4 starts 70 mm in, and column 6 starts
    // 70 mm plus two day widths.
    double x(int column) const {
        double at = area.left();
        for (int c = 0; c < column && c < FleetCalendarModel::kInfoColumns; ++c) at += kVehicleWidths[c] * mm;
        if (column > FleetCalendarModel::kInfoColumns)
            at += dayWidth * (column - FleetCalendarModel::kInfoColumns);
        return at;
    }
    double width(int column) const {
        return column < FleetCalendarModel::kInfoColumns ? kVehicleWidths[column] * mm : dayWidth;
    }
};

FleetCalendarDocument::FleetCalendarDocument(Session& session, const FleetCalendarReader& reader,
                                             int vehicleCount, const QString& period)
    : session_(session), reader_(reader), vehicles_(vehicleCount), period_(period) {
    setPageLayout(landscape());
}

FleetCalendarDocument::Geometry FleetCalendarDocument::geometry(const Page& page) const {
    Geometry g;
    g.mm = page.pxPerMm;
    g.area = page.area;
    double vehicleWidth = 0;
    for (double w : kVehicleWidths) vehicleWidth += w;
    // The width left after the vehicle columns is shared among the days. On a 277 mm wide area, a
    // 31-day month gets (277 − 70) / 31 ≈ 6.7 mm per day.
    g.dayWidth = (page.area.width() - vehicleWidth * g.mm) / reader_.dayCount();
    // Works in millimetres: the page height converted, minus the fixed parts.
    const double body = page.area.height() / g.mm - kTitle - kInfo - kHeader - kLegend - kFooter;
    g.rows = std::max(1, static_cast<int>(std::floor(body / kRow)));
    return g;
}

int FleetCalendarDocument::rowsPerPage() const {
    // Computed from the page layout alone, so the page count can be given before any printer page
    // exists; paginate uses the actual page.
    const QRectF paper = landscape().paintRect(QPageLayout::Millimeter);
    const double body = paper.height() - kTitle - kInfo - kHeader - kLegend - kFooter;
    return std::max(1, static_cast<int>(std::floor(body / kRow)));
}

int FleetCalendarDocument::paginate(QPainter&, const Page& page) const {
    const int rows = geometry(page).rows;
    // At least one page, so an empty list still prints its header and legend.
    return std::max(1, (vehicles_ + rows - 1) / rows);
}

void FleetCalendarDocument::paintPage(QPainter& painter, const Page& page, int index, int count) const {
    const Geometry g = geometry(page);
    const int columns = FleetCalendarModel::kInfoColumns + reader_.dayCount();
    const QRectF& a = g.area;
    QPen thin(Qt::black);
    thin.setCosmetic(true);
    thin.setWidthF(0.5);
    painter.setPen(Qt::black);

    // y moves down through the title, the info line, the header and the rows, in that order.
    double y = a.top();
    painter.setFont(report::documentFont(14, true));
    painter.drawText(QRectF(a.left(), y, a.width(), kTitle * g.mm), Qt::AlignCenter, name());
    y += kTitle * g.mm;
    painter.setFont(report::documentFont(9));
    painter.drawText(QRectF(a.left(), y, a.width(), kInfo * g.mm), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("日期范围：") + period_);
    painter.drawText(
        QRectF(a.left(), y, a.width(), kInfo * g.mm), Qt::AlignRight | Qt::AlignVCenter,
        QStringLiteral("打印日期：") + session_.clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    y += kInfo * g.mm;

    // Header: the vehicle captions, then each day's number over its weekday.
    painter.setFont(report::documentFont(7.5, true));
    const QStringList captions = FleetCalendarModel::vehicleCaptions();
    for (int c = 0; c < columns; ++c) {
        const QRectF cell(g.x(c), y, g.width(c), kHeader * g.mm);
        QString text;
        if (c < FleetCalendarModel::kInfoColumns) {
            text = captions.value(c);
        } else {
            const QDate day = reader_.firstDay().addDays(c - FleetCalendarModel::kInfoColumns);
            text = QString::number(day.day()) + u'\n' + kWeekdays.at(day.dayOfWeek() - 1);
            // Weekend day headers are shaded.
            if (day.dayOfWeek() >= 6) painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
        }
        painter.setPen(thin);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        painter.drawText(cell, Qt::AlignCenter, text);
    }
    y += kHeader * g.mm;

    // The vehicles of this page.
    std::vector<CalendarVehicle> vehicles;
    QString failure;
    try {
        // Page index 1 with 25 rows reads vehicles 25 to 49. A failed read is printed where the
        // rows would be, and the rest of the page is still drawn.
        vehicles = reader_.readVehicles(index * g.rows, g.rows);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    const QDate today = session_.clock().today();
    painter.setFont(report::documentFont(8));
    for (const CalendarVehicle& v : vehicles) {
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(g.x(c), y, g.width(c), kRow * g.mm);
            if (c < FleetCalendarModel::kInfoColumns) {
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(g.mm, 0, -g.mm, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 FleetCalendarModel::vehicleText(v, c));
            } else {
                const QDate day = reader_.firstDay().addDays(c - FleetCalendarModel::kInfoColumns);
                // Printed day cells use the same painting as the screen, including today's
                // background.
                calendarpaint::paintDay(painter, cell, day, v, day == today);
            }
            painter.setPen(thin);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell);
        }
        y += kRow * g.mm;
    }
    if (!failure.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(a.left(), y, a.width(), kRow * g.mm), Qt::AlignLeft | Qt::AlignVCenter,
                         failure);
    }

    // The legend and the page number at the foot of the page.
    double x = a.left();
    // The legend sits just above the footer, whatever the number of rows.
    const double legendTop = a.bottom() - (kFooter + kLegend) * g.mm;
    painter.setFont(report::documentFont(8));
    for (const auto& [caption, colour] : calendarpaint::legend()) {
        const QRectF swatch(x, legendTop + 2 * g.mm, 6 * g.mm, 3 * g.mm);
        painter.fillRect(swatch, colour);
        const double textWidth = painter.fontMetrics().horizontalAdvance(caption) + 2 * g.mm;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(swatch.right() + g.mm, legendTop, textWidth, kLegend * g.mm),
                         Qt::AlignLeft | Qt::AlignVCenter, caption);
        // The next entry starts after the swatch, a 1 mm gap, the caption and 3 mm of space.
        x = swatch.right() + g.mm + textWidth + 3 * g.mm;
    }
    // Page numbers count from 1, out of the count the print run supplies.
    painter.drawText(QRectF(a.left(), a.bottom() - kFooter * g.mm, a.width(), kFooter * g.mm),
                     Qt::AlignCenter, QStringLiteral("第%1页，共%2页").arg(index + 1).arg(count));
}
