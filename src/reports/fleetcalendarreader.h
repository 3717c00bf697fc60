#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class Session;

// The calendar reckons with times as they are stored, without a time zone: every time of a bar is made by
// this function (a time with the UTC spec, never converted), so that comparing and subtracting them is plain
// arithmetic instead of a time-zone lookup per comparison.
QDateTime calendarTime(const QDate& day, const QTime& time = QTime(0, 0));
inline QDateTime calendarTime(const QDateTime& t) {
    return t.isValid() ? calendarTime(t.date(), t.time()) : QDateTime();
}

// One bar of the fleet calendar on a vehicle's row.
struct CalendarBar {
    enum class Kind {
        Rental,  // a rental from 租车时间 to 实际还车时间, or to 还车时间 while the vehicles are out
        Overdue,      // a rental still out after its 还车时间: from 还车时间 up to now
        Reservation,  // a reservation from 租车时间 to 还车时间
    };
    Kind kind = Kind::Rental;
    QString contract;  // 合同号
    QString state;     // rentals: 状态; empty for reservations
    QString partyName;
    QDateTime start;  // what the bar covers (calendar times)
    QDateTime end;
    // The contract's period as the tooltip names it: 租车时间 to 实际还车时间, or to 还车时间 while out.
    QDateTime periodStart;
    QDateTime periodEnd;
    int lane = 0;           // the rental's overdue part shares its lane
    bool overlaps = false;  // another rental or reservation of the vehicle overlaps this one

    bool isRental() const { return kind != Kind::Reservation; }
    // True when the bar covers part of the day (a bar of no length: when it lies in the day).
    bool covers(const QDate& day) const;
};

// One row of the calendar: a vehicle with its bars in the days shown.
struct CalendarVehicle {
    QString plate;  // 车牌号
    QString type;   // 车型
    QString name;   // 车名
    QString colour;
    QString status;                 // 状态: "待租", "预租" or "租出"
    QDate nextInspection;           // 下次验车; invalid when empty
    std::vector<CalendarBar> bars;  // by lane, then by start
    int lanes = 1;                  // the lanes the row is divided into (overlapping bars side by side)

    // The bars covering the day, by lane.
    std::vector<const CalendarBar*> barsOn(const QDate& day) const;
};

// Which vehicles the calendar lists; empty members do not restrict.
struct CalendarFilter {
    QString type;    // 车型, exactly
    QString name;    // 车名, exactly
    QString colour;  // 颜色, exactly
    QString status;  // 状态, exactly
    QString plate;   // part of the 车牌号
};

// A rental or reservation row as read for the calendar.
struct CalendarContract {
    bool reservation = false;
    QString contract;
    QString plates;  // the plate list "A/B/"
    QString state;
    QString partyName;
    QDateTime start;     // 租车时间
    QDateTime due;       // 还车时间
    QDateTime returned;  // 实际还车时间; invalid while the vehicles are out (and for reservations)
};

// The bars one rental or reservation gives, before they are cut to the days shown: a returned rental up to
// its return; a rental still out ("未结算", "部分结算" without a return time) up to 还车时间 and, once that
// has passed, an overdue bar from 还车时间 up to now; a reservation from 租车时间 to 还车时间. An end before
// the start is taken as the start.
std::vector<CalendarBar> barsOfContract(const CalendarContract& contract, const QDateTime& now);

// Puts each vehicle's bars in the days [first, last]: drops the bars outside them, orders the rest and
// gives each rental or reservation a lane of its own where it overlaps another (a double booking, or a
// reservation over a rental), marking both as overlapping.
void arrangeBars(CalendarVehicle& vehicle, const QDate& first, const QDate& last);

// The queries of the fleet calendar. Vehicles are read a window of rows at a time, ordered by plate; the
// rentals and reservations of a window come from one range query over the window's plates and the days
// shown, which the indexes on (车牌号, 实际还车时间) and (租赁类型, 实际还车时间) of the rentals and on
// (车牌号, 还车时间) and (租赁类型, 还车时间) of the reservations serve: a one-vehicle rental by its plate
// list, a several-vehicle rental ("多车租赁") by its kind, each only when it ended on the first day shown or
// later, or is still out.
class FleetCalendarReader {
  public:
    explicit FleetCalendarReader(Session& session) : session_(session) {}

    void setDays(const QDate& first, int count);
    const QDate& firstDay() const { return first_; }
    int dayCount() const { return days_; }
    QDate lastDay() const { return first_.addDays(days_ - 1); }
    void setFilter(const CalendarFilter& filter) { filter_ = filter; }
    const CalendarFilter& filter() const { return filter_; }

    // The number of vehicles the filter lets through (one query).
    int countVehicles();
    QString countSql() const;
    // The vehicles of rows [first, first + count) with their bars: one query for the vehicles, one for their
    // rentals and reservations. Throws db::DbError.
    std::vector<CalendarVehicle> readVehicles(int first, int count);

    // The statements readVehicles ran last (the vehicles, then the range query when there were vehicles).
    const QStringList& lastStatements() const { return lastStatements_; }

  private:
    QString s(const QString& value) const;
    QString where() const;
    QString vehiclesSql(int first, int count) const;
    QString contractsSql(const QStringList& plates) const;

    Session& session_;
    QDate first_;
    int days_ = 1;
    CalendarFilter filter_;
    QStringList lastStatements_;
};
