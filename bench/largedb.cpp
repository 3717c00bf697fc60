#include "largedb.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlitefunctions.h"
#include "schema/schema.h"

namespace {

// The server database; KARTOVIA_BENCH_PG_DATABASE names another (so that separate checkouts do not
// regenerate each other's data while they measure).
QString serverDatabase() {
    const QString name = qEnvironmentVariable("KARTOVIA_BENCH_PG_DATABASE");
    return name.isEmpty() ? QStringLiteral("kt_bench_large") : name;
}

QString benchDirectory() {
    QString dir = qEnvironmentVariable("KARTOVIA_BENCH_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/kartovia-bench");
    QDir().mkpath(dir);
    return dir;
}

QString sqliteFile() {
    return benchDirectory() + QStringLiteral("/large.mdb");
}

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

const QStringList kVehicleColumns = {"车牌号",   "车型",       "车名",     "颜色",     "里程",     "下次验车",
                                     "登记日期", "租车押金",   "时租价格", "日租价格", "月租价格", "年租价格",
                                     "日限里程", "超里程罚金", "状态",     "备注"};
const QStringList kPartyColumns = {"编号", "登记日期", "姓名",     "性别",
                                   "证件", "证件号码", "联系电话", "联系地址"};
const QStringList kRentalColumns = {"合同号",   "客户编号", "客户类型", "车牌号",       "租赁类型",
                                    "租赁模式", "租车时间", "还车时间", "实际还车时间", "司机",
                                    "押金",     "租金总计", "实收金额", "分期结算",     "状态",
                                    "经手人",   "操作员",   "登记日期", "备注"};

QString plate(int i) {
    return QStringLiteral("京A%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString number(int i) {
    return QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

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
        write({number(i), stamp(base.addDays(i % 1500)), QStringLiteral("客户%1").arg(i),
               i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("身份证"),
               QStringLiteral("1101011980%1").arg(i, 8, 10, QLatin1Char('0')),
               QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
               QStringLiteral("北京市朝阳区")});
    }
}

void rentals(int count, int vehicleCount, int partyCount, const RowWriter& write) {
    static const QStringList states = {"已结算", "已结算", "已结算", "已结算", "挂帐", "部分结算", "未结算"};
    const QDateTime base(QDate(2005, 1, 1), QTime(8, 0));
    for (int i = 1; i <= count; ++i) {
        // About 180 rentals a day, numbered per day as the counter does.
        const int day = (i - 1) / 180;
        const QDateTime out = base.addDays(day).addSecs((i % 180) * 240);
        const QDateTime due = out.addDays(1 + i % 7);
        const QString state = states[i % states.size()];
        write({out.toString(QStringLiteral("yyyyMMdd")) + number((i - 1) % 180 + 1),
               number(1 + i % partyCount), i % 3 ? QStringLiteral("普通") : QStringLiteral("会员"),
               plate(1 + i % vehicleCount) + QLatin1Char('/'), QStringLiteral("单车租赁"),
               QStringLiteral("日租"), stamp(out), stamp(due),
               state == QStringLiteral("未结算") ? QString() : stamp(due.addSecs(3600)),
               QStringLiteral("张师傅/"), QStringLiteral("3000"), QString::number(200 * (1 + i % 7)),
               QString::number(150 * (1 + i % 7)),
               state == QStringLiteral("部分结算") ? QStringLiteral("1") : QStringLiteral("0"), state,
               QStringLiteral("经手人"), QStringLiteral("超级管理员"),
               stamp(QDateTime(out.date(), QTime(0, 0))), QString()});
    }
}

// The fleet's registers: 1,000,000 rows in all over the six tables, each naming a vehicle of the fleet.
struct RegisterRows {
    const char* table;
    QStringList columns;
    int count;
    std::function<QStringList(int i, const QString& plate, const QString& day)> row;
};

const std::vector<RegisterRows>& registerRows() {
    static const std::vector<RegisterRows> tables = {
        {"加油登记",
         {"车牌号", "登记日期", "加油日期", "燃油类型", "油料单价", "加油量", "总费用", "负责人", "操作员"},
         300000,
         [](int i, const QString& plate, const QString& day) {
             const int litres = 20 + i % 40;
             return QStringList{plate,
                                day,
                                day,
                                QStringLiteral("93#"),
                                QStringLiteral("7.35"),
                                QString::number(litres),
                                QString::number(litres * 7.35, 'f', 2),
                                QStringLiteral("负责人%1").arg(i % 30),
                                QStringLiteral("超级管理员")};
         }},
        {"车辆保养",
         {"车牌号", "登记日期", "保养日期", "保养地点", "保养项目", "更换部件", "费用", "负责人", "操作员",
          "备注"},
         150000,
         [](int i, const QString& plate, const QString& day) {
             return QStringList{plate,
                                day,
                                day,
                                QStringLiteral("4S店"),
                                QStringLiteral("常规保养"),
                                QStringLiteral("机油/机滤"),
                                QString::number(300 + i % 500),
                                QStringLiteral("负责人%1").arg(i % 30),
                                QStringLiteral("超级管理员"),
                                QString()};
         }},
        {"维修登记",
         {"车牌号", "登记日期", "维修日期", "维修厂", "维修内容", "材料费", "修理费", "其他费用", "总费用",
          "负责人", "操作员"},
         150000,
         [](int i, const QString& plate, const QString& day) {
             const int material = 100 + i % 900, labour = 50 + i % 300, other = i % 50;
             return QStringList{plate,
                                day,
                                day,
                                QStringLiteral("城东修理厂"),
                                QStringLiteral("更换刹车片"),
                                QString::number(material),
                                QString::number(labour),
                                QString::number(other),
                                QString::number(material + labour + other),
                                QStringLiteral("负责人%1").arg(i % 30),
                                QStringLiteral("超级管理员")};
         }},
        {"车辆保险",
         {"上保车辆", "保单号", "保险类型", "投保金额", "交纳保金", "投保日期", "停保日期", "备注"},
         100000,
         [](int i, const QString& plate, const QString& day) {
             return QStringList{plate,
                                QStringLiteral("PDZA%1").arg(i, 8, 10, QLatin1Char('0')),
                                i % 2 ? QStringLiteral("交强险") : QStringLiteral("商业险"),
                                QStringLiteral("200000"),
                                QString::number(950 + i % 3000),
                                day,
                                day,
                                QString()};
         }},
        {"违章登记",
         {"车牌号", "登记日期", "违章日期", "违章时间", "违章地点", "原因", "责任人", "罚款金额", "处理结果",
          "备注"},
         200000,
         [](int i, const QString& plate, const QString& day) {
             return QStringList{plate,
                                day,
                                day,
                                QStringLiteral("%1:%2")
                                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0')),
                                QStringLiteral("三环路"),
                                QStringLiteral("超速"),
                                QStringLiteral("张师傅"),
                                QString::number(100 + i % 4 * 50),
                                QStringLiteral("已处理"),
                                QString()};
         }},
        {"事故登记",
         {"车牌号", "登记日期", "事发日期", "事发时间", "事发地点", "肇事人", "事故描述", "处理结果",
          "车损费", "赔偿金", "罚款金额", "其他费用", "损失总额", "保险赔偿", "保外差额", "备注"},
         100000,
         [](int i, const QString& plate, const QString& day) {
             const int damage = 500 + i % 5000, paid = 200 + i % 800, fine = 200, other = i % 100;
             const int loss = damage + paid + fine + other, insured = loss / 2;
             return QStringList{plate,
                                day,
                                day,
                                QStringLiteral("08:30"),
                                QStringLiteral("二环路"),
                                QStringLiteral("张师傅"),
                                QStringLiteral("追尾"),
                                QStringLiteral("已结案"),
                                QString::number(damage),
                                QString::number(paid),
                                QString::number(fine),
                                QString::number(other),
                                QString::number(loss),
                                QString::number(insured),
                                QString::number(loss - insured),
                                QString()};
         }},
    };
    return tables;
}

void registerRowsOf(const RegisterRows& table, int vehicleCount, const RowWriter& write) {
    const QDateTime base(QDate(2005, 1, 1), QTime(0, 0));
    for (int i = 1; i <= table.count; ++i)
        write(table.row(i, plate(1 + (i * 7919) % vehicleCount), stamp(base.addDays(i % 5500))));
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
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(file));
    {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(partial.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_close(handle);
        db::Connection c;
        c.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
               db::quoteConnectionValue(partial));
        schema::createSchema(c);
        schema::insertInitialData(c);
    }
    sqlite3* handle = nullptr;
    sqlite3_open_v2(partial.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    db::installSqliteFunctions(handle);  // the schema's value guards call them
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
    const QString kServerDatabase = serverDatabase();
    std::fprintf(stderr, "generating server database %s ...\n", qPrintable(kServerDatabase));
    db::Connection admin;
    admin.open(serverConnectionString(QStringLiteral("pubs")));
    admin.executeNative(QStringLiteral("drop database if exists ") + kServerDatabase);
    admin.executeNative(QStringLiteral("create database ") + kServerDatabase +
                        QStringLiteral(" template template0 encoding 'UTF8'"));
    {
        db::Connection c;
        c.open(serverConnectionString(kServerDatabase));
        schema::createSchema(c);
        schema::insertInitialData(c);
    }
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
    }
    return connection;
}

QString largeFleetDatabase(db::EngineKind engine, const LargeDbSize& size) {
    const QString connection = largeDatabase(engine, size);
    db::Connection c;
    c.open(connection);
    for (const RegisterRows& table : registerRows()) {
        const QString name = QString::fromUtf8(table.table);
        db::Dataset count(&c);
        count.open(QStringLiteral("select count(*) as n from ") + name);
        if (count.fieldByName(QStringLiteral("n")).asInteger() == table.count) continue;
        std::fprintf(stderr, "filling %s ...\n", table.table);
        c.execute(QStringLiteral("delete from ") + name);
        const auto produce = [&](const RowWriter& w) { registerRowsOf(table, size.vehicles, w); };
        if (engine == db::EngineKind::SQLite) {
            sqlite3* handle = nullptr;
            sqlite3_open_v2(sqliteFile().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(handle, 60000);
            sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr);
            sqliteBulk(handle, name, table.columns, produce);
            sqlite3_exec(handle, "commit; analyze", nullptr, nullptr, nullptr);
            sqlite3_close(handle);
        } else {
            PGconn* conn = PQconnectdb(largeDatabaseNativeTarget(engine).toUtf8().constData());
            if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
            pgBulk(conn, name, table.columns, produce);
            PQclear(PQexec(conn, (QStringLiteral("analyze ") + name).toUtf8().constData()));
            PQfinish(conn);
        }
    }
    return connection;
}
