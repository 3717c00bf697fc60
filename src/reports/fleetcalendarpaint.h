#pragma once

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>
#include <memory>
#include <utility>
#include <vector>

#include "platform/report/report.h"
#include "reports/fleetcalendarreader.h"

class FleetCalendarModel;
class QPainter;
class Session;

// How the fleet calendar draws a vehicle's day, on screen and on paper alike.
namespace calendarpaint {

// The colour of a bar: one per rental state, red for the overdue part, its own for reservations; grey for
// a state the calendar does not know.
QColor colourOf(const CalendarBar& bar);
// The legend: each colour with its caption, the overlap and inspection marks last.
std::vector<std::pair<QString, QColor>> legend();
// The colour of the inspection mark and of the frame around overlapping bars.
QColor inspectionColour();
QColor overlapColour();

// Where a bar lies in the cell of a day: its lane's band of the cell's height, from its start to its end
// within the day (the whole width where it runs on), at least a few pixels wide.
QRectF barRect(const QRectF& cell, const QDate& day, const CalendarBar& bar, int lanes);
// The bar under a point of the cell of a day; nullptr on a free spot.
const CalendarBar* barAt(const QRectF& cell, const QDate& day, const CalendarVehicle& vehicle,
                         const QPointF& point);
// Paints the cell of a day: the background (weekends and today tinted), the bars, overlapping bars hatched
// and framed, and the inspection mark in the top right corner.
void paintDay(QPainter& painter, const QRectF& cell, const QDate& day, const CalendarVehicle& vehicle,
              bool today);

}  // namespace calendarpaint

// Paints the day cells of the calendar view; the vehicle columns are painted as text.
class FleetCalendarDelegate : public QStyledItemDelegate {
  public:
    FleetCalendarDelegate(const FleetCalendarModel& model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    const FleetCalendarModel& model_;
};

// The calendar on paper: landscape pages with the title, the period and the print date, the vehicle columns
// and one column per day, the legend, and the page number. Pages are read a page of vehicles at a time when
// they are drawn, with the filter and days of the reader given.
class FleetCalendarDocument : public report::Document {
  public:
    FleetCalendarDocument(Session& session, const FleetCalendarReader& reader, int vehicleCount,
                          const QString& period);

    Kind kind() const override { return Kind::List; }
    QString name() const override { return QStringLiteral("车辆日程表"); }
    int vehicleCount() const { return vehicles_; }
    // Vehicles on each page (A4 landscape).
    int rowsPerPage() const;

  protected:
    int paginate(QPainter& painter, const Page& page) const override;
    void paintPage(QPainter& painter, const Page& page, int index, int count) const override;

  private:
    struct Geometry;
    Geometry geometry(const Page& page) const;

    Session& session_;
    mutable FleetCalendarReader reader_;
    int vehicles_;
    QString period_;
};
