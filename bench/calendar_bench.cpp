// The fleet calendar on 100,000 vehicles and 1,000,000 rentals: opening the month view (the vehicles
// counted, the first page of vehicles read with one range query for their rentals and reservations, the page
// of cells painted) and painting a page at a new scroll position (its window read and painted), against the
// engine running the same statements through its own C API in the same run.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "reports/fleetcalendarmodel.h"
#include "reports/fleetcalendarpaint.h"

namespace {

constexpr int kPageRows = 30;  // rows of a maximised calendar
constexpr int kRowHeight = 26;
constexpr int kDayWidth = 34;
constexpr int kVehicleWidth = 300;
constexpr int kPositions = 64;  // scroll positions the page measure cycles through

// The month the large database's counter history ends in, seen on one of its days.
const QDateTime kNow(QDate(2020, 3, 10), QTime(10, 30));

class FixedClock : public ui::Clock {
  public:
    QDateTime now() const override { return kNow; }
};

std::unique_ptr<Session> openSession(db::EngineKind engine) {
    Services services = Services::real();
    services.clock = std::make_shared<FixedClock>();
    // The database with the whole books: reservations too, and the schema's indexes.
    return openBenchSession(engine, largeStatisticsDatabase(engine), services);
}

// The rows' positions a page measure visits: spread over the whole list.
int position(int i, int rows) {
    return static_cast<int>((static_cast<long long>(i) * 7919 * kPageRows) % std::max(1, rows - kPageRows));
}

// Paints the page of rows from top as the view does: the vehicle columns as text, the day cells through
// the delegate.
void paintPage(const FleetCalendarModel& model, FleetCalendarDelegate& delegate, QImage& image, int top) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    QStyleOptionViewItem option;
    const int end = std::min(model.rowCount(), top + kPageRows);
    for (int row = top; row < end; ++row) {
        const int y = (row - top) * kRowHeight;
        int x = 0;
        for (int c = 0; c < FleetCalendarModel::kInfoColumns; ++c, x += kVehicleWidth / 4)
            painter.drawText(QRect(x, y, kVehicleWidth / 4, kRowHeight), Qt::AlignVCenter,
                             model.data(model.index(row, c)).toString());
        for (int c = FleetCalendarModel::kInfoColumns; c < model.columnCount(); ++c, x += kDayWidth) {
            option.rect = QRect(x, y, kDayWidth, kRowHeight);
            delegate.paint(&painter, option, model.index(row, c));
        }
    }
}

QImage pageImage() {
    return QImage(kVehicleWidth + 31 * kDayWidth, kPageRows * kRowHeight, QImage::Format_RGB32);
}

void openMonth(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    QImage image = pageImage();
    int bars = 0;
    for (auto _ : state) {
        FleetCalendarModel model(*session);
        model.show(FleetCalendarModel::View::Month, kNow.date());
        model.ensureRows(0, kPageRows - 1);
        FleetCalendarDelegate delegate(model);
        paintPage(model, delegate, image, 0);
        bars = 0;
        for (int row = 0; row < kPageRows; ++row) bars += static_cast<int>(model.vehicle(row).bars.size());
    }
    state.counters["bars"] = bars;
}

// The statements opening the month runs: the count, the first window's vehicles and its range query.
QStringList openStatements(db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Month, kNow.date());
    model.ensureRows(0, kPageRows - 1);
    return QStringList{model.reader().countSql()} + model.lastStatements();
}

// A page at each of the scroll positions in turn: its window read (and painted).
void scrollPages(benchmark::State& state, db::EngineKind engine, bool paint) {
    const std::unique_ptr<Session> session = openSession(engine);
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Month, kNow.date());
    FleetCalendarDelegate delegate(model);
    QImage image = pageImage();
    int i = 0;
    for (auto _ : state) {
        const int top = position(i++ % kPositions, model.rowCount());
        model.ensureRows(top, top + kPageRows - 1);
        if (paint) paintPage(model, delegate, image, top);
    }
    state.counters["rows"] = model.rowCount();
}

// Painting alone: the page of a window read before.
void paintOnly(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Month, kNow.date());
    FleetCalendarDelegate delegate(model);
    QImage image = pageImage();
    model.ensureRows(0, kPageRows - 1);
    for (auto _ : state) paintPage(model, delegate, image, 0);
}

// The statements of the windows the page measure reads, in its order.
std::vector<QStringList> pageStatements(db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    FleetCalendarModel model(*session);
    model.show(FleetCalendarModel::View::Month, kNow.date());
    std::vector<QStringList> rounds;
    for (int i = 0; i < kPositions; ++i) {
        const int top = position(i, model.rowCount());
        model.ensureRows(top, top + kPageRows - 1);
        rounds.push_back(model.lastStatements());
    }
    return rounds;
}

void BM_CalendarOpenMonth_SQLite_Layer(benchmark::State& state) {
    openMonth(state, db::EngineKind::SQLite);
}
void BM_CalendarOpenMonth_PostgreSQL_Layer(benchmark::State& state) {
    openMonth(state, db::EngineKind::PostgreSQL);
}
void BM_CalendarOpenMonth_SQLite_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::SQLite, {openStatements(db::EngineKind::SQLite)});
}
void BM_CalendarOpenMonth_PostgreSQL_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::PostgreSQL, {openStatements(db::EngineKind::PostgreSQL)});
}
void BM_CalendarPage_SQLite_Layer(benchmark::State& state) {
    scrollPages(state, db::EngineKind::SQLite, true);
}
void BM_CalendarPage_PostgreSQL_Layer(benchmark::State& state) {
    scrollPages(state, db::EngineKind::PostgreSQL, true);
}
void BM_CalendarPage_SQLite_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::SQLite, pageStatements(db::EngineKind::SQLite));
}
void BM_CalendarPage_PostgreSQL_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::PostgreSQL, pageStatements(db::EngineKind::PostgreSQL));
}
// The same windows read without painting, against the same engine rounds.
void BM_CalendarPageRead_SQLite_Layer(benchmark::State& state) {
    scrollPages(state, db::EngineKind::SQLite, false);
}
void BM_CalendarPageRead_PostgreSQL_Layer(benchmark::State& state) {
    scrollPages(state, db::EngineKind::PostgreSQL, false);
}
void BM_CalendarPageRead_SQLite_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::SQLite, pageStatements(db::EngineKind::SQLite));
}
void BM_CalendarPageRead_PostgreSQL_Engine(benchmark::State& state) {
    runEngineRounds(state, db::EngineKind::PostgreSQL, pageStatements(db::EngineKind::PostgreSQL));
}
void BM_CalendarPaintPage(benchmark::State& state) {
    paintOnly(state, db::EngineKind::SQLite);
}

}  // namespace

BENCHMARK(BM_CalendarOpenMonth_SQLite_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarOpenMonth_SQLite_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarOpenMonth_PostgreSQL_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarOpenMonth_PostgreSQL_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPage_SQLite_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPage_SQLite_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPage_PostgreSQL_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPage_PostgreSQL_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPageRead_SQLite_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPageRead_SQLite_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPageRead_PostgreSQL_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPageRead_PostgreSQL_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarPaintPage)->Unit(benchmark::kMillisecond);
