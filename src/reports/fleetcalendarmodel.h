#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <vector>

#include "reports/fleetcalendarreader.h"

class Session;

// The fleet calendar as a table: one row per vehicle (plate, type, name, status), then one column per day of
// the week or month shown. Only the rows asked for are read: a window of rows around them, with one query for
// the vehicles and one range query for their rentals and reservations; the row count comes from one count
// query. The day cells hold no text: the delegate paints their bars, the tooltip names them.
class FleetCalendarModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class View { Week, Month };
    static constexpr int kInfoColumns = 4;  // 车牌号, 车型, 车名, 状态
    static constexpr int kMargin = 8;       // rows read beyond those asked for, on either side

    explicit FleetCalendarModel(Session& session, QObject* parent = nullptr);

    Session& session() const { return session_; }

    // Shows the week (Monday to Sunday) or the month that holds day, counting the vehicles again.
    void show(View view, const QDate& day);
    // The week or month before (-1) or after (+1) the one shown.
    void step(int direction);
    View view() const { return view_; }
    QDate firstDay() const { return reader_.firstDay(); }
    QDate lastDay() const { return reader_.lastDay(); }
    int dayCount() const { return reader_.dayCount(); }
    // The day of a column; invalid for the vehicle columns.
    QDate dayOfColumn(int column) const;
    // The column of a day; -1 when it is not shown.
    int columnOfDay(const QDate& day) const;
    // "2024年03月" for a month, "2024-03-11 至 2024-03-17" for a week.
    QString periodText() const;

    // Lists the vehicles the filter lets through (counted again).
    void setFilter(const CalendarFilter& filter);
    const CalendarFilter& filter() const { return reader_.filter(); }
    // Counts and reads again (after a screen opened from the calendar may have changed the data).
    void reload();

    // Reads rows [first, last] unless they are read already. Throws db::DbError.
    void ensureRows(int first, int last) const;
    // The vehicle of a row, reading its window when needed; an empty vehicle when it cannot be read.
    const CalendarVehicle& vehicle(int row) const;
    // Windows read so far, the rows of the last one, and its statements.
    int windowReads() const { return windowReads_; }
    int windowSize() const { return static_cast<int>(window_.size()); }
    const QStringList& lastStatements() const { return reader_.lastStatements(); }
    // The queries, set to the filter and the days shown (printing and exporting read with a copy).
    const FleetCalendarReader& reader() const { return reader_; }

    // What the tooltip of a day cell says: each rental or reservation on that day with its contract number,
    // the party's name and the period, and the inspection date when it falls on that day.
    static QString describeDay(const CalendarVehicle& vehicle, const QDate& day);
    // The texts of the vehicle columns.
    static QString vehicleText(const CalendarVehicle& vehicle, int column);
    static QStringList vehicleCaptions();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  private:
    Session& session_;
    mutable FleetCalendarReader reader_;
    View view_ = View::Month;
    int rows_ = 0;
    mutable int windowFirst_ = 0;
    mutable std::vector<CalendarVehicle> window_;
    mutable bool windowRead_ = false;
    mutable int windowReads_ = 0;
    CalendarVehicle empty_;
};
