/*
 * Implements the calendar table model. The period and the filter live in the FleetCalendarReader,
 * and every change of either ends in reload, which resets the model and counts the vehicles again.
 * Rows are read on demand: ensureRows keeps a single window of vehicles, widened by kMargin rows
 * on each side, and vehicle() serves rows from it. The view's text, the tooltips and the
 * delegate's painting all read through that one window. data returns text only for the vehicle
 * columns and tooltips for the day cells; headerData returns the day captions and marks weekends.
 */
#include "reports/fleetcalendarmodel.h"

#include <QColor>
#include <QDebug>
#include <algorithm>

#include "data/session.h"
#include "platform/db/dberror.h"

namespace {

// Indexed by dayOfWeek() − 1, Monday first.
const QString kWeekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                             QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                             QStringLiteral("日")};

QString minutes(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

}  // namespace

FleetCalendarModel::FleetCalendarModel(Session& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session), reader_(session) {
    // Starts on today's month, matching the default Month view.
    const QDate today = session.clock().today();
    reader_.setDays(QDate(today.year(), today.month(), 1), today.daysInMonth());
}

void FleetCalendarModel::show(View view, const QDate& day) {
    view_ = view;
    if (view == View::Week)
        reader_.setDays(day.addDays(1 - day.dayOfWeek()), 7);
    else
        reader_.setDays(QDate(day.year(), day.month(), 1), day.daysInMonth());
    reload();
}

void FleetCalendarModel::step(int direction) {
    const QDate first = firstDay();
    // A week steps 7 days from its Monday; a month steps from its 1st with addMonths.
    show(view_, view_ == View::Week ? first.addDays(7 * direction) : first.addMonths(direction));
}

void FleetCalendarModel::setFilter(const CalendarFilter& filter) {
    reader_.setFilter(filter);
    reload();
}

void FleetCalendarModel::reload() {
    beginResetModel();
    // The old window is dropped before counting, so rows from the previous period or filter are
    // never served.
    windowRead_ = false;
    window_.clear();
    rows_ = 0;
    // The view is told even when the count fails (no rows then).
    struct End {
        FleetCalendarModel* model;
        ~End() { model->endResetModel(); }
    } end{this};
    rows_ = reader_.countVehicles();
}

QDate FleetCalendarModel::dayOfColumn(int column) const {
    // In a 31-day month the day columns are 4 to 34; any other column gives an invalid date.
    if (column < kInfoColumns || column >= kInfoColumns + dayCount()) return QDate();
    return firstDay().addDays(column - kInfoColumns);
}

int FleetCalendarModel::columnOfDay(const QDate& day) const {
    const qint64 offset = firstDay().daysTo(day);
    // For example, the 20th of a month shown from the 1st has offset 19 and gives column 23. Days
    // before the first day or after the last give -1.
    return offset < 0 || offset >= dayCount() ? -1 : kInfoColumns + static_cast<int>(offset);
}

QString FleetCalendarModel::periodText() const {
    if (view_ == View::Month) return firstDay().toString(QStringLiteral("yyyy年MM月"));
    return firstDay().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           lastDay().toString(QStringLiteral("yyyy-MM-dd"));
}

void FleetCalendarModel::ensureRows(int first, int last) const {
    first = std::max(0, first);
    // Clamped to the rows that exist. With no rows, last becomes -1 and nothing is read.
    last = std::min(rows_ - 1, last);
    if (first > last) return;
    const int windowLast = windowFirst_ + static_cast<int>(window_.size()) - 1;
    if (windowRead_ && first >= windowFirst_ && last <= windowLast) return;
    // Asking for rows 20 to 40 of 100 reads rows 12 to 48 (37 rows), so small scrolls stay inside
    // the window.
    const int from = std::max(0, first - kMargin);
    const int to = std::min(rows_ - 1, last + kMargin);
    // The flag is cleared before the read. If readVehicles throws, the next call reads again
    // instead of trusting the old window.
    windowRead_ = false;
    window_ = reader_.readVehicles(from, to - from + 1);
    windowFirst_ = from;
    windowRead_ = true;
    ++windowReads_;
}

const CalendarVehicle& FleetCalendarModel::vehicle(int row) const {
    if (row < 0 || row >= rows_) return empty_;
    try {
        // A failed read keeps painting going with the empty vehicle instead of letting the
        // exception escape data() or paint().
        ensureRows(row, row);
    } catch (const db::DbError& e) {
        // Painting goes on; the screen reports failures when it reads the rows it shows.
        qWarning() << "fleet calendar:" << e.fullText();
        return empty_;
    }
    const int at = row - windowFirst_;
    // The read may return fewer vehicles than asked for; rows beyond them get the empty vehicle.
    if (at < 0 || at >= static_cast<int>(window_.size())) return empty_;
    return window_[static_cast<size_t>(at)];
}

QStringList FleetCalendarModel::vehicleCaptions() {
    return {QStringLiteral("车牌号"), QStringLiteral("车型"), QStringLiteral("车名"), QStringLiteral("状态")};
}

QString FleetCalendarModel::vehicleText(const CalendarVehicle& vehicle, int column) {
    switch (column) {
        case 0:
            return vehicle.plate;
        case 1:
            return vehicle.type;
        case 2:
            return vehicle.name;
        case 3:
            return vehicle.status;
        default:
            return QString();
    }
}

QString FleetCalendarModel::describeDay(const CalendarVehicle& vehicle, const QDate& day) {
    QStringList parts;
    QStringList named;  // a rental with its overdue part is named once
    for (const CalendarBar* bar : vehicle.barsOn(day)) {
        // The key joins kind and contract number, so a rental and a reservation with the same
        // number are both named.
        const QString key = (bar->isRental() ? QStringLiteral("R") : QStringLiteral("B")) + bar->contract;
        if (named.contains(key)) continue;
        named << key;
        QString kind;
        if (!bar->isRental()) {
            kind = QStringLiteral("预租");
        } else {
            kind = QStringLiteral("出租，") + bar->state;
            // A rental is marked overdue when an overdue bar of the same contract exists anywhere
            // in the vehicle's bars, not only on this day.
            for (const CalendarBar& other : vehicle.bars)
                if (other.kind == CalendarBar::Kind::Overdue && other.contract == bar->contract)
                    kind += QStringLiteral("，已超期");
        }
        if (bar->overlaps) kind += QStringLiteral("，时间重叠");
        parts << QStringLiteral("合同号：") + bar->contract + QStringLiteral("（") + kind +
                     QStringLiteral("）\n") + QStringLiteral("客户：") + bar->partyName + u'\n' +
                     QStringLiteral("租期：") + minutes(bar->periodStart) + QStringLiteral(" 至 ") +
                     minutes(bar->periodEnd);
    }
    if (vehicle.nextInspection.isValid() && vehicle.nextInspection == day)
        parts << QStringLiteral("下次验车：") + day.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QStringLiteral("\n\n"));
}

int FleetCalendarModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : rows_;
}

int FleetCalendarModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kInfoColumns + dayCount();
}

QVariant FleetCalendarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int column = index.column();
    if (column < kInfoColumns) {
        // Vehicle columns return display text only. Day cells have no display text, because the
        // delegate draws them.
        if (role == Qt::DisplayRole) return vehicleText(vehicle(index.row()), column);
        return QVariant();
    }
    if (role == Qt::ToolTipRole) {
        const QString text = describeDay(vehicle(index.row()), dayOfColumn(column));
        // An empty description gives no tooltip.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return QVariant();
}

QVariant FleetCalendarModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (section < kInfoColumns) {
        if (role == Qt::DisplayRole) return vehicleCaptions().value(section);
        return QVariant();
    }
    const QDate day = dayOfColumn(section);
    if (!day.isValid()) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            // A month shows the day number and a week shows month-day; the weekday goes on a
            // second line.
            return (view_ == View::Week ? day.toString(QStringLiteral("MM-dd"))
                                        : QString::number(day.day())) +
                   u'\n' + kWeekdays[day.dayOfWeek() - 1];
        case Qt::ToolTipRole:
            return day.toString(QStringLiteral("yyyy-MM-dd"));
        case Qt::ForegroundRole:
            // Saturday and Sunday headers are drawn in dark red.
            if (day.dayOfWeek() >= 6) return QColor(0xB0, 0x30, 0x30);
            return QVariant();
        default:
            return QVariant();
    }
}
