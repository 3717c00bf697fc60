/*
 * Builds and keeps the large benchmark databases for SQLite and PostgreSQL, plus fresh, empty
 * per-benchmark databases. largeDatabase checks the rental count and, when it is wrong,
 * regenerates. The schema is made through the program's db layer and its audit triggers are
 * dropped. Deterministic rows then go in through each engine's C API: prepared inserts in one
 * transaction on SQLite, COPY on PostgreSQL. Then the triggers are restored and the upgrade is
 * run. largeStatisticsDatabase adds the non-unique indexes and, in one pass, the remaining book
 * tables, all driven by the same per-index row generators.
 */
#include "largedb.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlitefunctions.h"
#include "schema/audit.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

namespace {

// The server database; KARTOVIA_BENCH_PG_DATABASE names another, so that checkouts with different schemas
// do not share one.
QString serverDatabase() {
    // An empty or unset variable falls back to the default name.
    const QString name = qEnvironmentVariable("KARTOVIA_BENCH_PG_DATABASE");
    return name.isEmpty() ? QStringLiteral("kt_bench_large") : name;
}

QString benchDirectory() {
    QString dir = qEnvironmentVariable("KARTOVIA_BENCH_DIR");
    // Taken from the environment, else a folder under the temp directory; mkpath creates it on
    // every call if it is missing.
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/kartovia-bench");
    QDir().mkpath(dir);
    return dir;
}

QString sqliteFile() {
    return benchDirectory() + QStringLiteral("/large.mdb");
}

// Throws when the server variable is unset, so PostgreSQL benchmarks fail at their first
// connection. The string carries the catalog and server that ConnectionSpec::parse later turns
// into database and host.
QString serverConnectionString(const QString& catalog) {
    const QString server = qEnvironmentVariable("KARTOVIA_TEST_PG_SERVER");
    if (server.isEmpty()) throw std::runtime_error("KARTOVIA_TEST_PG_SERVER is not set");
    return QStringLiteral(
               "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=") +
           catalog + QStringLiteral(";Data Source=") + server;
}

// The rows, as text per column, in the order of the column lists below. Deterministic, so that every
// machine measures the same data.
using RowWriter = std::function<void(const QStringList& values)>;

// The order must match the values that vehicles, parties and rentals write, because the bulk
// writers bind by position.
const QStringList kVehicleColumns = {"车牌号",   "车型",       "车名",     "颜色",     "里程",     "下次验车",
                                     "登记日期", "租车押金",   "时租价格", "日租价格", "月租价格", "年租价格",
                                     "日限里程", "超里程罚金", "状态",     "备注"};
// Shared by customers and members; the generators rename the first column for each table.
const QStringList kPartyColumns = {"编号", "登记日期", "姓名",     "性别",
                                   "证件", "证件号码", "联系电话", "联系地址"};
const QStringList kRentalColumns = {"合同号",   "客户编号", "客户类型", "车牌号",       "租赁类型",
                                    "租赁模式", "租车时间", "还车时间", "实际还车时间", "司机",
                                    "押金",     "租金总计", "实收金额", "分期结算",     "状态",
                                    "经手人",   "操作员",   "登记日期", "备注"};

// The index is zero-padded to five digits, so plate(42) ends in 00042; indexes above 99999 simply
// get more digits.
QString plate(int i) {
    return QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString number(int i) {
    return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Every value follows from i alone, and every tenth vehicle has the first status.
void vehicles(int count, const RowWriter& write) {
    static const QStringList types = {"轿车", "越野车", "商务车", "客车"};
    static const QStringList colours = {"白色", "黑色", "银色", "红色"};
    const QDateTime base(QDate(2005, 1, 1), QTime(0, 0));
    for (int i = 1; i <= count; ++i) {
        write({plate(i), types[i % 4], QStringLiteral("车名%1").arg(i % 50), colours[i % 4],
               QString::number(10000 + i % 90000), stamp(base.addDays(365 * 3 + i % 700)),
               stamp(base.addDays(i % 1500)), QStringLiteral("3000"), QStringLiteral("30"),
               QStringLiteral("200"), QStringLiteral("4500"), QStringLiteral("50000"), QStringLiteral("300"),
               QStringLiteral("0.5"), i % 10 == 0 ? QStringLiteral("租出") : QStringLiteral("待租"),
               QStringLiteral("基准车辆")});
    }
}

void parties(int count, const RowWriter& write) {
    const QDateTime base(QDate(2005, 1, 1), QTime(0, 0));
    for (int i = 1; i <= count; ++i) {
        // The ID number pads i to eight digits, and the phone number reuses i%10000, so phones
        // repeat every 10,000 parties.
        write({number(i), stamp(base.addDays(i % 1500)), QStringLiteral("客户%1").arg(i),
               i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("身份证"),
               QStringLiteral("1101011980%1").arg(i, 8, 10, QLatin1Char('0')),
               QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
               QStringLiteral("北京市朝阳区")});
    }
}

// One generated rental: the same for the rentals and for the money and counters that follow from it.
struct RentalFacts {
    QString contract;
    QString plate;
    QDateTime out;
    QDateTime due;
    QDateTime returned;  // invalid while the vehicle is still out
    QString state;
    // Always 150*(1+i%7), from 150 to 1,050, so half of it is always a whole number.
    int received = 0;
};

// With i=181: day 1, departure on the second day at 08:00 plus (181%180)*240 s, that is 08:04, and
// contract number (180%180)+1 = 00001. Due is 1 to 7 days later and the return an hour after that;
// of the seven states, only the last leaves no return.
RentalFacts rentalFacts(int i, int vehicleCount) {
    static const QStringList states = {"已结算", "已结算", "已结算", "已结算", "挂帐", "部分结算", "未结算"};
    static const QDateTime base(QDate(2005, 1, 1), QTime(8, 0));
    RentalFacts f;
    // About 180 rentals a day, numbered per day as the counter does.
    const int day = (i - 1) / 180;
    f.out = base.addDays(day).addSecs((i % 180) * 240);
    f.due = f.out.addDays(1 + i % 7);
    f.state = states[i % states.size()];
    if (f.state != QStringLiteral("未结算")) f.returned = f.due.addSecs(3600);
    f.contract = f.out.toString(QStringLiteral("yyyyMMdd")) + number((i - 1) % 180 + 1);
    f.plate = plate(1 + i % vehicleCount);
    f.received = 150 * (1 + i % 7);
    return f;
}

QString day(const QDate& d) {
    return stamp(QDateTime(d, QTime(0, 0)));
}

// The customer is 1+i%partyCount. The plate and driver carry a trailing '/', the stage flag is "1"
// only for the sixth state, and a rental with no return gets a null, so SQL NULL.
void rentals(int count, int vehicleCount, int partyCount, const RowWriter& write) {
    for (int i = 1; i <= count; ++i) {
        const RentalFacts f = rentalFacts(i, vehicleCount);
        write({f.contract, number(1 + i % partyCount),
               i % 3 ? QStringLiteral("普通") : QStringLiteral("会员"), f.plate + QLatin1Char('/'),
               QStringLiteral("单车租赁"), QStringLiteral("日租"), stamp(f.out), stamp(f.due),
               f.returned.isValid() ? stamp(f.returned) : QString(), QStringLiteral("张师傅/"),
               QStringLiteral("3000"), QString::number(200 * (1 + i % 7)), QString::number(f.received),
               f.state == QStringLiteral("部分结算") ? QStringLiteral("1") : QStringLiteral("0"), f.state,
               QStringLiteral("经手人"), QStringLiteral("超级管理员"), day(f.out.date()), QString()});
    }
}

// The rest of the books over the same years: installments of the rentals paid in stages, violation deposits
// of every tenth settled rental, the ranking counters of every return, and per day reservations, extra
// income and expense, fuel, servicing, repairs, insurance, violations and accidents.
struct BulkTable {
    QString table;
    QStringList columns;
    std::function<void(const RowWriter&)> produce;
};

// Register rows a day: 90 fuel, 18 servicing, 18 repairs, 32 insurance, 18 violations and 4 accidents, 180 in
// all, so that the fleet lists read from 1,000,000 register rows over the history.
constexpr int kFuelPerDay = 90;

// Rentals run 180 a day, so this rounds up: 1,000,000 rentals give 5,556 days.
int historyDays(const LargeDbSize& size) {
    return (size.rentals - 1) / 180 + 1;
}

std::vector<BulkTable> statisticsTables(const LargeDbSize& size) {
    const int days = historyDays(size);
    const QDate first(2005, 1, 1);
    // n rows a day, each written by row(day, k).
    auto daily = [=](int n, std::function<QStringList(const QDate&, int)> row) {
        return [=](const RowWriter& write) {
            for (int d = 0; d < days; ++d)
                for (int k = 0; k < n; ++k) write(row(first.addDays(d), k));
        };
    };
    // Spreads plates over the fleet by day and row; the offsets added below (k+50, k+60, and so
    // on) give each register other vehicles on the same day.
    auto vehicle = [=](const QDate& d, int k) {
        return plate(1 + (d.toJulianDay() * 37 + k * 101) % size.vehicles);
    };
    std::vector<BulkTable> t;
    t.push_back(
        {QStringLiteral("分期结算"), {"关联合同", "结算日期", "结算金额"}, [=](const RowWriter& write) {
             for (int i = 1; i <= size.rentals; ++i) {
                 const RentalFacts f = rentalFacts(i, size.vehicles);
                 if (f.state != QStringLiteral("部分结算")) continue;
                 const QString half = QString::number(f.received / 2);
                 write({f.contract, day(f.out.date()), half});
                 write({f.contract, day(f.out.date().addDays(1)), half});
             }
         }});
    // Checks every tenth rental and keeps the settled ones. Every 20th is processed ten days after
    // return, and every 40th also has 100 deducted.
    t.push_back({QStringLiteral("违章押金"),
                 {"合同编号", "交纳日期", "交纳金额", "扣除金额", "已处理", "处理日期", "经办人"},
                 [=](const RowWriter& write) {
                     for (int i = 10; i <= size.rentals; i += 10) {
                         const RentalFacts f = rentalFacts(i, size.vehicles);
                         if (f.state != QStringLiteral("已结算")) continue;
                         const bool processed = i % 20 == 0;
                         write({f.contract, day(f.returned.date()), QStringLiteral("500"),
                                processed && i % 40 == 0 ? QStringLiteral("100") : QStringLiteral("0"),
                                processed ? QStringLiteral("1") : QStringLiteral("0"),
                                processed ? day(f.returned.date().addDays(10)) : QString(),
                                QStringLiteral("超级管理员")});
                     }
                 }});
    // One row per returned rental, with hours from departure to return: due in 3 days plus the
    // extra hour gives 73.
    t.push_back({QStringLiteral("租赁排名"),
                 {"车牌号", "记录日期", "出租次数", "时长", "租金"},
                 [=](const RowWriter& write) {
                     for (int i = 1; i <= size.rentals; ++i) {
                         const RentalFacts f = rentalFacts(i, size.vehicles);
                         if (!f.returned.isValid()) continue;
                         write({f.plate, day(f.returned.date()), QStringLiteral("1"),
                                QString::number(f.out.secsTo(f.returned) / 3600.0),
                                QString::number(f.received)});
                     }
                 }});
    t.push_back({QStringLiteral("车辆预租"),
                 {"合同号", "客户编号", "客户类型", "车牌号", "押金", "登记日期"},
                 daily(5, [=](const QDate& d, int k) {
                     // The reservation number is the day plus k+1, and the member is chosen from
                     // the Julian day, wrapping at size.members.
                     return QStringList{d.toString(QStringLiteral("yyyyMMdd")) + number(k + 1),
                                        number(1 + (d.toJulianDay() + k) % size.members),
                                        QStringLiteral("会员"),
                                        vehicle(d, k) + QLatin1Char('/'),
                                        QStringLiteral("1000"),
                                        day(d)};
                 })});
    t.push_back({QStringLiteral("额外收支"),
                 {"日期", "收支类型", "金额", "经手人", "备注", "涉及车辆"},
                 daily(20, [=](const QDate& d, int k) {
                     return QStringList{day(d),
                                        k % 2 ? QStringLiteral("收入") : QStringLiteral("支出"),
                                        QString::number(50 + k * 5),
                                        QStringLiteral("经手人"),
                                        QStringLiteral("杂项"),
                                        k % 4 < 2 ? vehicle(d, k) : QString()};
                 })});
    t.push_back({QStringLiteral("加油登记"),
                 {"车牌号", "登记日期", "加油日期", "总费用"},
                 daily(kFuelPerDay, [=](const QDate& d, int k) {
                     return QStringList{vehicle(d, k), day(d), day(d), QString::number(200 + k % 50)};
                 })});
    t.push_back({QStringLiteral("车辆保养"),
                 {"车牌号", "登记日期", "保养日期", "费用"},
                 daily(18, [=](const QDate& d, int k) {
                     return QStringList{vehicle(d, k + 50), day(d), day(d), QString::number(300 + k % 10)};
                 })});
    t.push_back(
        {QStringLiteral("维修登记"),
         {"车牌号", "登记日期", "维修日期", "总费用"},
         daily(18, [=](const QDate& d, int k) {
             return QStringList{vehicle(d, k + 60), day(d), day(d), QString::number(800 + k % 10 * 10)};
         })});
    t.push_back({QStringLiteral("车辆保险"),
                 {"上保车辆", "投保日期", "交纳保金"},
                 daily(32, [=](const QDate& d, int k) {
                     return QStringList{vehicle(d, k + 70), day(d), QStringLiteral("2400")};
                 })});
    t.push_back({QStringLiteral("违章登记"),
                 {"车牌号", "登记日期", "罚款金额"},
                 daily(18, [=](const QDate& d, int k) {
                     return QStringList{vehicle(d, k + 90), day(d), QStringLiteral("200")};
                 })});
    t.push_back(
        {QStringLiteral("事故登记"), {"车牌号", "登记日期", "保外差额"}, daily(4, [=](const QDate& d, int k) {
             return QStringList{vehicle(d, k + 95), day(d), QStringLiteral("1500")};
         })});
    return t;
}

// ---- SQLite, through the engine's C API ----

void sqliteBulk(sqlite3* handle, const QString& table, const QStringList& columns,
                const std::function<void(const RowWriter&)>& produce) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QByteArray sql =
        (QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(',') +
         QStringLiteral(") values (") + marks.join(',') + QStringLiteral(")"))
            .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    produce([&](const QStringList& values) {
        for (int c = 0; c < values.size(); ++c) {
            const QByteArray v = values[c].toUtf8();
            if (values[c].isNull())
                sqlite3_bind_null(stmt, c + 1);
            else
                sqlite3_bind_text(stmt, c + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(handle));
        sqlite3_reset(stmt);
    });
    sqlite3_finalize(stmt);
}

void generateSqlite(const LargeDbSize& size) {
    const QString file = sqliteFile();
    // Generation writes to a .part file; the old file is removed and replaced by the new one only
    // after the commit and analyze.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(file));
    {
        // Creates the empty file with SQLite before the layer opens it through a connection
        // string.
        sqlite3* handle = nullptr;
        sqlite3_open_v2(partial.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_close(handle);
        // Scoped so that the layer's connection is closed before the raw handle opens the same
        // file.
        db::Connection c;
        c.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               db::quoteConnectionValue(partial));
        schema::createSchema(c);
        schema::insertInitialData(c);
        // The generated history is not counter work: it is loaded without the audit trail's recording.
        for (const QString& statement : schema::dropAuditTriggerStatements(db::EngineKind::SQLite))
            c.executeNative(statement);
    }
    sqlite3* handle = nullptr;
    sqlite3_open_v2(partial.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    db::installSqliteFunctions(handle);  // the schema's value guards call them
    // Turns off syncing and opens one transaction around all four bulk tables, which commit
    // together below.
    sqlite3_exec(handle, "pragma synchronous=off; begin", nullptr, nullptr, nullptr);
    sqliteBulk(handle, QStringLiteral("车辆档案"), kVehicleColumns,
               [&](const RowWriter& w) { vehicles(size.vehicles, w); });
    QStringList customerColumns = kPartyColumns, memberColumns = kPartyColumns;
    customerColumns[0] = QStringLiteral("客户编号");
    memberColumns[0] = QStringLiteral("会员编号");
    sqliteBulk(handle, QStringLiteral("客户档案"), customerColumns,
               [&](const RowWriter& w) { parties(size.customers, w); });
    sqliteBulk(handle, QStringLiteral("会员档案"), memberColumns,
               [&](const RowWriter& w) { parties(size.members, w); });
    sqliteBulk(handle, QStringLiteral("车辆出租"), kRentalColumns,
               [&](const RowWriter& w) { rentals(size.rentals, size.vehicles, size.customers, w); });
    if (sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    sqlite3_exec(handle, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    QFile::remove(file);
    QFile::rename(partial, file);
}

// ---- PostgreSQL, through COPY ----

QByteArray copyField(const QString& value) {
    if (value.isNull()) return QByteArrayLiteral("\\N");
    QByteArray out = value.toUtf8();
    out.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
    return out;
}

// Rows are gathered into a buffer and sent once it passes 1 MiB (1,048,576 bytes). The first
// result after PQputCopyEnd holds the outcome, and the remaining results are drained so the
// connection can take its next command.
void pgBulk(PGconn* conn, const QString& table, const QStringList& columns,
            const std::function<void(const RowWriter&)>& produce) {
    const QByteArray sql = (QStringLiteral("copy ") + table + QStringLiteral(" (") + columns.join(',') +
                            QStringLiteral(") from stdin"))
                               .toUtf8();
    PGresult* r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) throw std::runtime_error(PQerrorMessage(conn));
    PQclear(r);
    QByteArray chunk;
    produce([&](const QStringList& values) {
        for (int c = 0; c < values.size(); ++c) {
            if (c) chunk.append('\t');
            chunk.append(copyField(values[c]));
        }
        chunk.append('\n');
        if (chunk.size() > (1 << 20)) {
            PQputCopyData(conn, chunk.constData(), static_cast<int>(chunk.size()));
            chunk.clear();
        }
    });
    if (!chunk.isEmpty()) PQputCopyData(conn, chunk.constData(), static_cast<int>(chunk.size()));
    PQputCopyEnd(conn, nullptr);
    r = PQgetResult(conn);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(conn))) PQclear(r);
    if (!ok) throw std::runtime_error(PQerrorMessage(conn));
}

void generatePostgres(const LargeDbSize& size) {
    std::fprintf(stderr, "generating server database %s ...\n", qPrintable(serverDatabase()));
    db::Connection admin;
    // Drop and create go through a connection to another catalog, since PostgreSQL does not drop
    // the database a session is connected to; template0 allows the UTF8 encoding.
    admin.open(serverConnectionString(QStringLiteral("pubs")));
    admin.executeNative(QStringLiteral("drop database if exists ") + serverDatabase());
    admin.executeNative(QStringLiteral("create database ") + serverDatabase() +
                        QStringLiteral(" template template0 encoding 'UTF8'"));
    {
        db::Connection c;
        c.open(serverConnectionString(serverDatabase()));
        schema::createSchema(c);
        schema::insertInitialData(c);
        for (const QString& statement : schema::dropAuditTriggerStatements(db::EngineKind::PostgreSQL))
            c.executeNative(statement);
    }
    // Each COPY runs as its own statement, with no transaction spanning the four tables.
    PGconn* conn = PQconnectdb(largeDatabaseNativeTarget(db::EngineKind::PostgreSQL).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    pgBulk(conn, QStringLiteral("车辆档案"), kVehicleColumns,
           [&](const RowWriter& w) { vehicles(size.vehicles, w); });
    QStringList customerColumns = kPartyColumns, memberColumns = kPartyColumns;
    customerColumns[0] = QStringLiteral("客户编号");
    memberColumns[0] = QStringLiteral("会员编号");
    pgBulk(conn, QStringLiteral("客户档案"), customerColumns,
           [&](const RowWriter& w) { parties(size.customers, w); });
    pgBulk(conn, QStringLiteral("会员档案"), memberColumns,
           [&](const RowWriter& w) { parties(size.members, w); });
    pgBulk(conn, QStringLiteral("车辆出租"), kRentalColumns,
           [&](const RowWriter& w) { rentals(size.rentals, size.vehicles, size.customers, w); });
    PQclear(PQexec(conn, "analyze"));
    PQfinish(conn);
}

// Runs the generator's bulk writes with the audit trail's recording triggers dropped, and puts them back.
void withoutRecording(const QString& connectionString, const std::function<void()>& bulk) {
    db::Connection c;
    c.open(connectionString);
    for (const QString& statement : schema::dropAuditTriggerStatements(c.engine()))
        c.executeNative(statement);
    c.close();
    bulk();
    c.open(connectionString);
    for (const QString& statement : schema::auditStatements(c.engine())) c.executeNative(statement);
}

void addStatisticsSqlite(const LargeDbSize& size) {
    std::fprintf(stderr, "adding the books to %s ...\n", qPrintable(sqliteFile()));
    sqlite3* handle = nullptr;
    sqlite3_open_v2(sqliteFile().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    db::installSqliteFunctions(handle);
    sqlite3_exec(handle, "pragma synchronous=off; begin", nullptr, nullptr, nullptr);
    // Each table is emptied before it is filled, inside the single transaction, so a rerun
    // replaces the books instead of adding to them.
    for (const BulkTable& t : statisticsTables(size)) {
        sqlite3_exec(handle, ("delete from " + t.table).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqliteBulk(handle, t.table, t.columns, t.produce);
    }
    if (sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    sqlite3_exec(handle, "analyze", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
}

void addStatisticsPostgres(const LargeDbSize& size) {
    std::fprintf(stderr, "adding the books to server database %s ...\n", qPrintable(serverDatabase()));
    PGconn* conn = PQconnectdb(largeDatabaseNativeTarget(db::EngineKind::PostgreSQL).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    PQclear(PQexec(conn, "begin"));
    for (const BulkTable& t : statisticsTables(size)) {
        PQclear(PQexec(conn, ("delete from " + t.table).toUtf8().constData()));
        pgBulk(conn, t.table, t.columns, t.produce);
    }
    PGresult* r = PQexec(conn, "commit");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) throw std::runtime_error(PQerrorMessage(conn));
    PQclear(PQexec(conn, "analyze"));
    PQfinish(conn);
}

// Any failure, such as a missing table or no connection, gives -1, which the caller's <= 0 treats
// as absent.
qint64 countOf(const QString& connectionString, const QString& table) {
    try {
        db::Connection c;
        c.open(connectionString);
        db::Dataset ds(&c);
        ds.open(QStringLiteral("select count(*) as n from ") + table);
        return ds.fieldByName(QStringLiteral("n")).asInteger();
    } catch (...) {
        return -1;
    }
}

// Only the rental count is checked. Any failure counts as incomplete and leads to generation.
bool complete(const QString& connectionString, const LargeDbSize& size) {
    try {
        db::Connection c;
        c.open(connectionString);
        db::Dataset ds(&c);
        ds.open(QStringLiteral("select count(*) as n from 车辆出租"));
        return ds.fieldByName(QStringLiteral("n")).asInteger() == size.rentals;
    } catch (...) {
        return false;
    }
}

}  // namespace

// For SQLite, the file and its journal are deleted and an embedded database is created. For
// PostgreSQL, the database named after the server database and name is dropped and recreated with
// the schema and initial data. Both return the layer's connection string.
QString freshBenchDatabase(db::EngineKind engine, const QString& name) {
    if (engine == db::EngineKind::SQLite) {
        const QString file = benchDirectory() + u'/' + name + QStringLiteral(".mdb");
        for (const char* suffix : {"", "-journal"}) QFile::remove(file + QLatin1String(suffix));
        schema::createEmbeddedDatabase(file);
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               db::quoteConnectionValue(file);
    }
    const QString database = serverDatabase() + u'_' + name;
    db::Connection admin;
    admin.open(serverConnectionString(QStringLiteral("pubs")));
    admin.executeNative(QStringLiteral("drop database if exists ") + database);
    admin.executeNative(QStringLiteral("create database ") + database +
                        QStringLiteral(" template template0 encoding 'UTF8'"));
    db::Connection c;
    c.open(serverConnectionString(database));
    schema::createSchema(c);
    schema::insertInitialData(c);
    return serverConnectionString(database);
}

// The same conninfo assembly as the journal benchmark's, applied to the large server database.
QString largeDatabaseNativeTarget(db::EngineKind engine) {
    if (engine == db::EngineKind::SQLite) return sqliteFile();
    const db::ConnectionSpec spec = db::ConnectionSpec::parse(serverConnectionString(serverDatabase()));
    QString conninfo = QStringLiteral("dbname=") + spec.database;
    if (!spec.host.isEmpty()) conninfo += QStringLiteral(" host=") + spec.host;
    if (spec.port) conninfo += QStringLiteral(" port=") + QString::number(spec.port);
    return conninfo;
}

QString largeDatabase(db::EngineKind engine, const LargeDbSize& size) {
    const QString connection = engine == db::EngineKind::SQLite
                                   ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                         db::quoteConnectionValue(sqliteFile())
                                   : serverConnectionString(serverDatabase());
    if (!complete(connection, size)) {
        if (engine == db::EngineKind::SQLite)
            generateSqlite(size);
        else
            generatePostgres(size);
        withoutRecording(connection, [] {});  // the recording triggers back
    }
    // A large database made by an older checkout gets what the program's upgrade gives it (the audit trail).
    db::Connection c;
    c.open(connection);
    // Run on every call, including right after a generation, so the database gets what the
    // program's upgrade gives it.
    schema::upgradeDatabase(c);
    return connection;
}

QString largeStatisticsDatabase(db::EngineKind engine, const LargeDbSize& size) {
    const QString connection = largeDatabase(engine, size);
    // A large database made before the statistics' indexes gets them, as an upgraded database has them.
    {
        db::Connection c;
        c.open(connection);
        // Only non-unique indexes of tables that already exist are created; this runs on every
        // call.
        for (const schema::Table& table : schema::tables())
            if (c.hasTable(table.name))
                for (const schema::Index& index : table.indexes)
                    if (!index.unique) c.executeNative(schema::createIndex(table, index, true, engine));
    }
    // The books are written in one transaction, so counters present means all of them are; a database made
    // with fewer register rows a day gets them again.
    if (countOf(connection, QStringLiteral("租赁排名")) <= 0 ||
        countOf(connection, QStringLiteral("加油登记")) != qint64{historyDays(size)} * kFuelPerDay) {
        withoutRecording(connection, [&] {
            if (engine == db::EngineKind::SQLite)
                addStatisticsSqlite(size);
            else
                addStatisticsPostgres(size);
        });
    }
    return connection;
}
