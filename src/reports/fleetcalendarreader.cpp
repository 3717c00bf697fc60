#include "reports/fleetcalendarreader.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <utility>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "rental/rentalrecords.h"

namespace {

const QString kOpenStates[] = {QStringLiteral("未结算"), QStringLiteral("部分结算")};

bool isOut(const CalendarContract& c) {
    if (c.reservation || c.returned.isValid()) return false;
    return std::find(std::begin(kOpenStates), std::end(kOpenStates), c.state) != std::end(kOpenStates);
}

QDateTime dateTimeAt(const db::Dataset& data, int row, int column) {
    QDate day;
    int seconds = 0;
    if (!data.dateParts(row, column, &day, &seconds)) return QDateTime();
    return calendarTime(day, QTime(0, 0).addSecs(seconds));
}

// The party's name from the table its kind names (rental::partyKindOf: "会员" a member, "普通" a walk-in
// customer, anything else no party); "" when there is none.
QString partyName(const QString& table, const Session& session) {
    auto name = [&](rental::PartyKind kind) {
        return QStringLiteral("(select Top 1 姓名 from ") + rental::partyTable(kind) +
               QStringLiteral(" where ") + rental::partyKeyColumn(kind) + QStringLiteral("=") + table +
               QStringLiteral(".客户编号)");
    };
    auto is = [&](rental::PartyKind kind) {
        return QStringLiteral("客户类型=") + sqlString(session, rental::partyTypeText(kind));
    };
    return QStringLiteral("iif(") + is(rental::PartyKind::Member) + u',' + name(rental::PartyKind::Member) +
           QStringLiteral(",iif(") + is(rental::PartyKind::Customer) + u',' +
           name(rental::PartyKind::Customer) + u',' + sqlString(session, QString()) + QStringLiteral("))");
}

}  // namespace

QDateTime calendarTime(const QDate& day, const QTime& time) {
    return QDateTime(day, time, Qt::UTC);
}

bool CalendarBar::covers(const QDate& day) const {
    const QDateTime from = calendarTime(day);
    const QDateTime to = calendarTime(day.addDays(1));
    if (start == end) return start >= from && start < to;
    return start < to && end > from;
}

std::vector<const CalendarBar*> CalendarVehicle::barsOn(const QDate& day) const {
    std::vector<const CalendarBar*> out;
    for (const CalendarBar& bar : bars)
        if (bar.covers(day)) out.push_back(&bar);
    return out;
}

std::vector<CalendarBar> barsOfContract(const CalendarContract& c, const QDateTime& clock) {
    CalendarBar bar;
    bar.kind = c.reservation ? CalendarBar::Kind::Reservation : CalendarBar::Kind::Rental;
    bar.contract = c.contract;
    bar.state = c.reservation ? QString() : c.state;
    bar.partyName = c.partyName;
    bar.start = calendarTime(c.start);
    const QDateTime end = calendarTime(c.returned.isValid() ? c.returned : c.due);
    bar.end = end.isValid() && end > bar.start ? end : bar.start;
    const QDateTime now = calendarTime(clock);
    bar.periodStart = bar.start;
    bar.periodEnd = bar.end;
    std::vector<CalendarBar> out{bar};
    if (isOut(c) && now > bar.end) {
        CalendarBar overdue = bar;
        overdue.kind = CalendarBar::Kind::Overdue;
        overdue.start = bar.end;
        overdue.end = now;
        out.push_back(overdue);
    }
    return out;
}

void arrangeBars(CalendarVehicle& vehicle, const QDate& first, const QDate& last) {
    const QDateTime from = calendarTime(first);
    const QDateTime to = calendarTime(last.addDays(1));
    std::vector<CalendarBar>& bars = vehicle.bars;
    std::erase_if(bars, [&](const CalendarBar& b) {
        if (b.start == b.end) return b.start < from || b.start >= to;
        return b.start >= to || b.end <= from;
    });

    // A rental with its overdue part, or a reservation, takes one lane: the first that is free when it
    // starts.
    struct Group {
        QDateTime start, end;
        int lane = 0;
    };
    std::map<std::pair<bool, QString>, Group> groups;
    for (const CalendarBar& b : bars) {
        auto [it, added] = groups.try_emplace({b.isRental(), b.contract}, Group{b.start, b.end});
        if (!added) {
            it->second.start = std::min(it->second.start, b.start);
            it->second.end = std::max(it->second.end, b.end);
        }
    }
    std::vector<std::pair<const std::pair<bool, QString>, Group>*> order;
    for (auto& g : groups) order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        if (a->second.start != b->second.start) return a->second.start < b->second.start;
        return a->first < b->first;
    });
    std::vector<QDateTime> laneEnds;
    for (auto* g : order) {
        size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > g->second.start) ++lane;
        if (lane == laneEnds.size()) laneEnds.push_back(g->second.end);
        laneEnds[lane] = g->second.end;
        g->second.lane = static_cast<int>(lane);
    }
    vehicle.lanes = std::max<int>(1, static_cast<int>(laneEnds.size()));

    for (CalendarBar& b : bars) {
        b.lane = groups.at({b.isRental(), b.contract}).lane;
        b.overlaps = false;
    }
    for (size_t i = 0; i < bars.size(); ++i)
        for (size_t j = i + 1; j < bars.size(); ++j) {
            CalendarBar& a = bars[i];
            CalendarBar& b = bars[j];
            if (a.isRental() == b.isRental() && a.contract == b.contract) continue;
            if (a.start < b.end && b.start < a.end) a.overlaps = b.overlaps = true;
        }
    std::sort(bars.begin(), bars.end(), [](const CalendarBar& a, const CalendarBar& b) {
        if (a.lane != b.lane) return a.lane < b.lane;
        return a.start < b.start;
    });
}

// ---- the queries ----

QString FleetCalendarReader::s(const QString& value) const {
    return sqlString(session_, value);
}

void FleetCalendarReader::setDays(const QDate& first, int count) {
    first_ = first;
    days_ = std::max(1, count);
}

QString FleetCalendarReader::where() const {
    QStringList terms;
    auto equal = [&](const char* column, const QString& value) {
        if (!value.isEmpty()) terms << QString::fromUtf8(column) + u'=' + s(value);
    };
    equal("车型", filter_.type);
    equal("车名", filter_.name);
    equal("颜色", filter_.colour);
    equal("状态", filter_.status);
    const QString plate = filter_.plate.trimmed();
    if (!plate.isEmpty())
        terms << QStringLiteral("车牌号 like ") + s(QStringLiteral("%") + plate + QStringLiteral("%"));
    return terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

QString FleetCalendarReader::countSql() const {
    return QStringLiteral("select count(*) as 数量 from 车辆档案") + where();
}

int FleetCalendarReader::countVehicles() {
    db::Dataset data(&session_.connection());
    data.open(countSql());
    return data.isEmpty() ? 0 : static_cast<int>(data.fieldByName(QStringLiteral("数量")).asInteger());
}

QString FleetCalendarReader::vehiclesSql(int first, int count) const {
    // A window of the list by its position: the plate at that position is found on the plate index alone
    // (the embedded database's own paging, or the server's OFFSET ... FETCH), then the window's rows from
    // there, so that a window deep in the list does not read every vehicle before it.
    const bool access = session_.bast().DBObject() == pAccess;
    auto page = [&](int offset, int rows) {
        return access ? QStringLiteral(" limit %1 offset %2").arg(rows).arg(offset)
                      : QStringLiteral(" offset %1 rows fetch next %2 rows only").arg(offset).arg(rows);
    };
    const QString filter = where();
    const QString start = QStringLiteral("(select 车牌号 from 车辆档案") + filter +
                          QStringLiteral(" order by 车牌号") + page(first, 1) + u')';
    return QStringLiteral("select 车牌号,车型,车名,颜色,状态,下次验车 from 车辆档案") +
           (filter.isEmpty() ? QStringLiteral(" where ") : filter + QStringLiteral(" and ")) +
           QStringLiteral("车牌号>=") + start + QStringLiteral(" order by 车牌号") + page(0, count);
}

QString FleetCalendarReader::contractsSql(const QStringList& plates) const {
    // The rows that may name the window's vehicles: a one-vehicle list is the plate and "/"; a list of
    // several vehicles ("多车租赁") names them somewhere inside, so those rows are split and matched when
    // read. Each arm is one range of the indexes on (车牌号, end) and (租赁类型, end): the rentals returned
    // since the first day, the rentals still out, and the reservations ending on the first day or later;
    // each only when it started before the day after the last.
    QStringList lists;
    for (const QString& plate : plates) lists << s(plate + u'/');
    const QString plateList = lists.join(u',');
    const QString several = s(QStringLiteral("多车租赁"));
    const QString named =
        QStringLiteral(" where (车牌号 in (") + plateList + QStringLiteral(") or 租赁类型=") + several + u')';
    const QString from = sqlDate(session_, first_);
    const QString before = QStringLiteral(" and 租车时间<") + sqlDate(session_, first_.addDays(days_));
    const QString rentalRows =
        QStringLiteral("select 0 as 预租,合同号,车牌号,状态,租车时间,还车时间,实际还车时间,") +
        partyName(QStringLiteral("车辆出租"), session_) + QStringLiteral(" as 姓名 from 车辆出租");
    // The rentals still out are read in two arms, the window's one-vehicle lists and the several-vehicle
    // rentals, each a range of its own index: as one "or" the embedded engine prefers the statistics' index
    // on the return time and reads every rental still out.
    const QString stillOut = QStringLiteral(" and 实际还车时间 is null") + before;
    return rentalRows + named + QStringLiteral(" and 实际还车时间>=") + from + before +
           QStringLiteral(" union all ") + rentalRows + QStringLiteral(" where 车牌号 in (") + plateList +
           QStringLiteral(") and (租赁类型 is null or 租赁类型<>") + several + u')' + stillOut +
           QStringLiteral(" union all ") + rentalRows + QStringLiteral(" where 租赁类型=") + several +
           stillOut + QStringLiteral(" union all select 1,合同号,车牌号,") + s(QString()) +
           QStringLiteral(",租车时间,还车时间,null,") + partyName(QStringLiteral("车辆预租"), session_) +
           QStringLiteral(" from 车辆预租") + named + QStringLiteral(" and 还车时间>=") + from + before;
}

std::vector<CalendarVehicle> FleetCalendarReader::readVehicles(int first, int count) {
    lastStatements_.clear();
    std::vector<CalendarVehicle> vehicles;
    if (count <= 0) return vehicles;
    db::Dataset data(&session_.connection());
    lastStatements_ << vehiclesSql(first, count);
    data.open(lastStatements_.back());
    QHash<QString, int> rows;  // plate -> first row of it (a plate listed twice gets the bars on both)
    QStringList plates;
    for (int r = 0; r < data.recordCount(); ++r) {
        CalendarVehicle v;
        v.plate = data.text(r, 0);
        v.type = data.text(r, 1);
        v.name = data.text(r, 2);
        v.colour = data.text(r, 3);
        v.status = data.text(r, 4);
        v.nextInspection = dateTimeAt(data, r, 5).date();
        if (!rows.contains(v.plate)) {
            rows.insert(v.plate, r);
            if (!v.plate.isEmpty()) plates << v.plate;
        }
        vehicles.push_back(std::move(v));
    }
    if (!plates.isEmpty()) {
        lastStatements_ << contractsSql(plates);
        data.open(lastStatements_.back());
        const QDateTime now = session_.clock().now();
        for (int r = 0; r < data.recordCount(); ++r) {
            CalendarContract c;
            c.reservation = data.text(r, 0) == QLatin1String("1");
            c.contract = data.text(r, 1);
            c.plates = data.text(r, 2);
            c.state = data.text(r, 3);
            c.start = dateTimeAt(data, r, 4);
            c.due = dateTimeAt(data, r, 5);
            c.returned = dateTimeAt(data, r, 6);
            c.partyName = data.text(r, 7);
            if (!c.start.isValid()) continue;
            const std::vector<CalendarBar> bars = barsOfContract(c, now);
            QStringList named;
            for (const QString& plate : rental::platesOf(c.plates)) {
                if (named.contains(plate)) continue;
                named << plate;
                const int at = rows.value(plate, -1);
                if (at < 0) continue;
                for (size_t v = static_cast<size_t>(at); v < vehicles.size() && vehicles[v].plate == plate;
                     ++v)
                    vehicles[v].bars.insert(vehicles[v].bars.end(), bars.begin(), bars.end());
            }
        }
    }
    for (CalendarVehicle& v : vehicles) arrangeBars(v, first_, lastDay());
    return vehicles;
}
