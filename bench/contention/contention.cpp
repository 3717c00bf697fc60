// kartovia-contention: several workstations (processes) saving rentals on one database at once.
//
//   kartovia-contention [--engine sqlite|pg] [--workers N] [--seconds S] [--pause-ms P] [--deferred]
//                       [--restart-at T --restart-command C]
//
// The parent makes a fresh database (an SQLite file in a temporary folder, or a PostgreSQL database on the
// server named by KARTOVIA_TEST_PG_SERVER), starts N copies of itself as workstations and sums up what
// they report. Each workstation, until S seconds have passed: waits P milliseconds (half to one and a half
// times, at random), then saves a rent-out in one transaction (reads the vehicle, draws the day's next
// contract number, stores the rental, marks the vehicle rented) or the return of its last rental (settles
// it, frees the vehicle, counts the ranking), and reloads its rental list as a counter does after saving.
// Reported: transactions, errors (with their texts), the worst and the 99th-percentile time of a
// transaction from its start to its commit, contract numbers drawn again, and the throughput.
// --deferred starts transactions as the first version did ("begin", and a failed commit left open), for
// comparison.
// --restart-at T runs the shell command C (for example one that stops the server and starts it again, see
// scripts/contention-restart.sh) T seconds into the run. The workstations go on as counters would: every
// failed save is counted, and the summary splits transactions and errors into before, during and after
// the command, and counts the workstations that saved again after it.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>

#include "data/bast.h"
#include "data/numberdraw.h"
#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/services.h"
#include "schema/schema.h"

namespace {

// Each workstation rents only plates built from its own index, so no two workstations rent the
// same vehicle. They meet on the shared tables and on the contract number draw.
constexpr int kVehiclesPerWorkstation = 20;

// child -1 marks the parent. A workstation receives its index and the connection string through
// --child and --connection. restartAt -1 means no restart command.
struct Options {
    QString engine = QStringLiteral("sqlite");
    int workers = 10;
    int seconds = 60;
    int pauseMs = 3000;
    bool deferred = false;
    int child = -1;
    QString connection;
    int restartAt = -1;
    QString restartCommand;
};

// Wall-clock epoch milliseconds, so commit and error times from every process compare with the
// parent's restart window.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Messages go to stderr, which the parent forwards, so they never mix with the result lines the
// parent parses from stdout. Confirmations are answered with false.
class QuietMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind, const QString&, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool confirm(const QString&, const QString&) override { return false; }
};

// Worker index in two digits, vehicle in three, e.g. worker 3 and vehicle 7 give "京C03007".
QString plateOf(int worker, int n) {
    return QStringLiteral("京C%1%2").arg(worker, 2, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0'));
}

// Doubles each single quote and wraps the text in quotes, e.g. O'Neil becomes 'O''Neil'.
QString quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The program's statements in the server's dialect work on both engines for these simple forms.
void prepareDatabase(db::Connection& c, int workers) {
    // The schema is created first. Then workers × 20 vehicles are inserted in one transaction,
    // e.g. 10 workers give 200 rows.
    schema::createSchema(c);
    db::Transaction transaction(c);
    for (int w = 0; w < workers; ++w)
        for (int n = 0; n < kVehiclesPerWorkstation; ++n)
            c.execute(QStringLiteral("insert into 车辆档案 (车牌号,状态,日租价格,租车押金) values (") +
                      quoted(plateOf(w, n)) + QStringLiteral(",'待租',150,3000)"));
    transaction.commit();
}

// One workstation's results. The parent also sums all workstations into one Tally. ms and doneAt
// get one entry per committed transaction, while errors counts failed saves and failed list
// reloads alike.
struct Tally {
    int transactions = 0;
    int errors = 0;
    int redrawn = 0;
    std::vector<double> ms;
    QStringList errorTexts;
    std::vector<qint64> doneAt;   // when each transaction was committed (ms since the epoch)
    std::vector<qint64> errorAt;  // when each error happened
};

// Runs in a child process until the time is up, then prints its Tally to stdout in the line format
// runParent parses.
int runWorkstation(const Options& o) {
    if (!qEnvironmentVariableIsEmpty("KARTOVIA_CONTENTION_LOG"))
        logging::setFile(qEnvironmentVariable("KARTOVIA_CONTENTION_LOG"));
    db::Connection c;
    c.open(o.connection);
    ui::SystemClock clock;
    QuietMessages messages;
    TBast bast(&clock, &messages);
    bast.SetAdoConnection(&c);
    // The same dialect choice as the benchmark sessions: SQLite gets pAccess, any other engine
    // gets pMSSQL.
    bast.SetDBObject(c.engine() == db::EngineKind::SQLite ? pAccess : pMSSQL);
    const QString sd = bast.StrDelimiter();
    // s doubles any string delimiter inside the value before wrapping it. d wraps a date without
    // escaping anything.
    const auto s = [&](const QString& v) { return sd + QString(v).replace(sd, sd + sd) + sd; };
    const auto d = [&](const QString& v) { return bast.DateDelimiter() + v + bast.DateDelimiter(); };
    const NumberDraw contracts =
        NumberDraw::nextDateSerial(bast, QStringLiteral("车辆出租"), QStringLiteral("合同号"), 5);

    Tally tally;
    QElapsedTimer running;
    running.start();
    // Empty means the next save is a rent-out. Otherwise the next save returns this contract, so
    // each workstation alternates renting and returning the same vehicle.
    QString open;  // the contract of the rental not yet returned
    int vehicle = 0;
    auto* random = QRandomGenerator::global();
    // The time limit is checked only before each pause. The last save can therefore end up to a
    // pause and a transaction after S seconds.
    while (running.elapsed() < o.seconds * 1000LL) {
        if (o.pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(o.pauseMs / 2 + random->bounded(o.pauseMs + 1)));
        const QString plate = plateOf(o.child, vehicle);
        QElapsedTimer took;
        took.start();
        QString rentedOut;
        bool returned = false;
        try {
            if (o.deferred) {
                c.executeNative(QStringLiteral("begin"));
            } else {
                c.beginTransaction();
            }
            if (open.isEmpty()) {
                db::Dataset car(&c);
                car.open(QStringLiteral("select 状态 from 车辆档案 where 车牌号=") + s(plate));
                // first is the number NextDateSerial proposes. A number returned by store that
                // differs from first counts as drawn again.
                const QString first =
                    bast.NextDateSerial(QStringLiteral("车辆出租"), QStringLiteral("合同号"), 5);
                const QString stored = contracts.store(
                    [&](const QString& number) {
                        c.execute(
                            QStringLiteral(
                                "insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,租赁类型,租车时间,"
                                "还车时间,押金,租金总计,状态,经手人,操作员) values (") +
                            s(number) + QStringLiteral(",") + s(QStringLiteral("00001")) +
                            QStringLiteral(",") + s(QStringLiteral("普通")) + QStringLiteral(",") +
                            s(plate + QLatin1Char('/')) + QStringLiteral(",") + s(QStringLiteral("日租")) +
                            QStringLiteral(",") + d(QStringLiteral("2024-03-15 10:00:00")) +
                            QStringLiteral(",") + d(QStringLiteral("2024-03-16 10:00:00")) +
                            QStringLiteral(",3000,150,") + s(QStringLiteral("未结算")) + QStringLiteral(",") +
                            s(QStringLiteral("甲")) + QStringLiteral(",") + s(QStringLiteral("甲")) +
                            QStringLiteral(")"));
                    },
                    first);
                if (stored != first) ++tally.redrawn;
                // The vehicle is marked rented only while it is still '待租'. The number of rows
                // changed is not checked.
                c.execute(QStringLiteral("update 车辆档案 set 状态=") + s(QStringLiteral("租出")) +
                          QStringLiteral(" where 车牌号=") + s(plate) + QStringLiteral(" and 状态=") +
                          s(QStringLiteral("待租")));
                rentedOut = stored;
            } else {
                // The return settles the contract, frees the vehicle and adds a ranking row, all
                // inside the same transaction.
                c.execute(QStringLiteral("update 车辆出租 set 状态=") + s(QStringLiteral("已结算")) +
                          QStringLiteral(",实收金额=150 where 合同号=") + s(open));
                c.execute(QStringLiteral("update 车辆档案 set 状态=") + s(QStringLiteral("待租")) +
                          QStringLiteral(" where 车牌号=") + s(plate));
                c.execute(QStringLiteral("insert into 租赁排名 (车牌号,出租次数,时长,租金) values (") +
                          s(plate) + QStringLiteral(",1,24,150)"));
                returned = true;
            }
            if (o.deferred) {
                c.executeNative(QStringLiteral("commit"));
            } else {
                c.commit();
            }
            // Only what was stored changes the counter's state.
            if (returned) {
                // Only after a committed return does the workstation move to its next vehicle,
                // wrapping 19 back to 0.
                open.clear();
                vehicle = (vehicle + 1) % kVehiclesPerWorkstation;
            } else {
                // Set only after a commit, so a failed rent-out is tried again as a rent-out of
                // the same vehicle.
                open = rentedOut;
            }
            ++tally.transactions;
            // Measured from just before the transaction begins to its commit, in milliseconds. The
            // pause and the list reload are excluded.
            tally.ms.push_back(static_cast<double>(took.nsecsElapsed()) / 1e6);
            tally.doneAt.push_back(nowMs());
        } catch (const db::DbError& e) {
            ++tally.errors;
            tally.errorAt.push_back(nowMs());
            tally.errorTexts << e.message().left(120);
            // Rolls back only in the default mode and only while a transaction is open. The
            // deferred mode issues no rollback.
            if (!o.deferred && c.inTransaction()) c.rollback();
        }
        // The counter's list is reloaded after each save.
        try {
            // Not timed, but a failure counts as an error and its text gets the prefix "list: ".
            db::Dataset list(&c);
            list.open(QStringLiteral("select * from 车辆出租 order by ID"));
        } catch (const db::DbError& e) {
            ++tally.errors;
            tally.errorAt.push_back(nowMs());
            tally.errorTexts << QStringLiteral("list: ") + e.message().left(120);
        }
    }
    // The lines read: RESULT with the three counts and then every duration, DONEAT with commit
    // times, ERRORAT with error times, and one ERROR line per text. runParent matches these
    // prefixes, so both sides must change together.
    std::printf("RESULT %d %d %d", tally.transactions, tally.errors, tally.redrawn);
    for (double ms : tally.ms) std::printf(" %.2f", ms);
    std::printf("\nDONEAT");
    for (qint64 at : tally.doneAt) std::printf(" %lld", static_cast<long long>(at));
    std::printf("\nERRORAT");
    for (qint64 at : tally.errorAt) std::printf(" %lld", static_cast<long long>(at));
    std::printf("\n");
    for (const QString& text : tally.errorTexts) std::printf("ERROR %s\n", qPrintable(text));
    return 0;
}

int runParent(const Options& o) {
    QTemporaryDir dir;
    QString connection;
    QString serverDatabase;
    db::Connection admin;
    // Only "pg" selects the server. Any other engine value uses a file.
    if (o.engine == QLatin1String("pg")) {
        const QString server = qEnvironmentVariable("KARTOVIA_TEST_PG_SERVER");
        if (server.isEmpty()) {
            std::fprintf(stderr, "KARTOVIA_TEST_PG_SERVER is not set\n");
            return 2;
        }
        // A connection string to the server without a catalog. The admin connection opens the
        // "pubs" catalog and stays open to drop the test database at the end.
        const QString base = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=") +
                             server + QStringLiteral(";Initial Catalog=");
        admin.open(base + QStringLiteral("pubs"));
        // The name carries the parent's process id, so runs started at the same time on one server
        // don't share a database.
        serverDatabase = QStringLiteral("kt_contention_%1").arg(QCoreApplication::applicationPid());
        admin.executeNative(QStringLiteral("drop database if exists ") + serverDatabase);
        admin.executeNative(QStringLiteral("create database ") + serverDatabase +
                            QStringLiteral(" template template0 encoding 'UTF8'"));
        connection = base + serverDatabase;
    } else {
        // An empty file inside the temporary folder. The folder is removed when dir goes out of
        // scope at return.
        const QString file = dir.filePath(QStringLiteral("kartovia.mdb"));
        QFile create(file);
        create.open(QIODevice::WriteOnly);
        create.close();
        connection =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db::quoteConnectionValue(file);
    }
    {
        // Scoped so this connection is destroyed before any workstation starts.
        db::Connection c;
        c.open(connection);
        prepareDatabase(c, o.workers);
    }

    std::vector<std::unique_ptr<QProcess>> children;
    for (int w = 0; w < o.workers; ++w) {
        auto p = std::make_unique<QProcess>();
        // stderr passes through to the terminal. stdout is captured for parsing.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--child"),      QString::number(w),
                         QStringLiteral("--connection"), connection,
                         QStringLiteral("--seconds"),    QString::number(o.seconds),
                         QStringLiteral("--pause-ms"),   QString::number(o.pauseMs)};
        if (o.deferred) args << QStringLiteral("--deferred");
        // The children start one after another without waiting for each other.
        p->start(QCoreApplication::applicationFilePath(), args);
        children.push_back(std::move(p));
    }
    qint64 restartBegin = 0, restartEnd = 0;
    // The parent sleeps T seconds after starting the children, then runs the command through the
    // shell. The children keep working, and the window from begin to end is recorded in epoch
    // milliseconds.
    if (o.restartAt >= 0) {
        QThread::msleep(static_cast<unsigned long>(o.restartAt) * 1000);
        restartBegin = nowMs();
        const int rc = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), o.restartCommand});
        restartEnd = nowMs();
        std::printf("restart command ran from %.1f s to %.1f s (exit code %d)\n", o.restartAt + 0.0,
                    o.restartAt + (restartEnd - restartBegin) / 1000.0, rc);
    }
    Tally total;
    QStringList errorKinds;
    // Per workstation: transactions after the restart command.
    std::vector<int> savedAfter;
    for (auto& p : children) {
        // Waits for each child in turn with no time limit. Its whole output is read after it
        // exits.
        p->waitForFinished(-1);
        int after = 0;
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("RESULT "))) {
                // parts[0] is "RESULT", parts 1 to 3 are the counts, and each later part is one
                // transaction time.
                const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                total.transactions += parts.value(1).toInt();
                total.errors += parts.value(2).toInt();
                total.redrawn += parts.value(3).toInt();
                for (int i = 4; i < parts.size(); ++i) total.ms.push_back(parts[i].toDouble());
            } else if (line.startsWith(QLatin1String("DONEAT"))) {
                for (const QString& at : line.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    total.doneAt.push_back(at.toLongLong());
                    // Counts commits strictly after the command ended. Without a restart,
                    // restartEnd is 0 and savedAfter is not read.
                    if (at.toLongLong() > restartEnd) ++after;
                }
            } else if (line.startsWith(QLatin1String("ERRORAT"))) {
                for (const QString& at : line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    total.errorAt.push_back(at.toLongLong());
            } else if (line.startsWith(QLatin1String("ERROR "))) {
                errorKinds << line.mid(6);
            }
        }
        savedAfter.push_back(after);
    }
    std::sort(total.ms.begin(), total.ms.end());
    // Takes index floor(q·n), capped at n − 1, of the sorted times. For example, 250 samples give
    // index 247 for q = 0.99 and 125 for q = 0.5. No samples give 0.
    const auto percentile = [&](double q) {
        if (total.ms.empty()) return 0.0;
        return total
            .ms[std::min(total.ms.size() - 1, static_cast<size_t>(q * static_cast<double>(total.ms.size())))];
    };
    double sum = 0;
    for (double ms : total.ms) sum += ms;
    std::printf("engine %s, %d workstations, %d s, pause %d ms%s\n", qPrintable(o.engine), o.workers,
                o.seconds, o.pauseMs, o.deferred ? ", deferred transactions" : "");
    std::printf("transactions %d, errors %d, contract numbers drawn again %d\n", total.transactions,
                total.errors, total.redrawn);
    std::printf("transaction time ms: mean %.1f, median %.1f, p99 %.1f, worst %.1f\n",
                total.ms.empty() ? 0.0 : sum / static_cast<double>(total.ms.size()), percentile(0.5),
                percentile(0.99), total.ms.empty() ? 0.0 : total.ms.back());
    // Divided by the configured seconds, not by the time the children actually ran.
    std::printf("throughput %.1f transactions/s\n", total.transactions / static_cast<double>(o.seconds));
    bool carriedOn = true;  // with a restart: no error after it, and every workstation saved again
    if (o.restartAt >= 0) {
        // Before, during and after the restart command.
        const auto split = [&](const std::vector<qint64>& times) {
            std::array<int, 3> n{0, 0, 0};
            // Before begin counts as 0, from begin to end inclusive as 1, and after end as 2.
            for (qint64 at : times) ++n[at < restartBegin ? 0 : at <= restartEnd ? 1 : 2];
            return n;
        };
        const auto done = split(total.doneAt);
        const auto failed = split(total.errorAt);
        std::printf("transactions before/during/after the restart: %d / %d / %d\n", done[0], done[1],
                    done[2]);
        std::printf("errors before/during/after the restart: %d / %d / %d\n", failed[0], failed[1],
                    failed[2]);
        const auto savedAgain =
            std::count_if(savedAfter.begin(), savedAfter.end(), [](int n) { return n > 0; });
        std::printf("workstations that saved again after the restart: %d of %d\n",
                    static_cast<int>(savedAgain), o.workers);
        // The run carried on only if no error came after the command and every workstation
        // committed after it.
        carriedOn = failed[2] == 0 && savedAgain == o.workers;
    }
    // Identical texts are printed once, and at most ten are printed.
    errorKinds.removeDuplicates();
    for (const QString& e : errorKinds.mid(0, 10)) std::printf("  error: %s\n", qPrintable(e));

    // Every rental has its own number.
    {
        db::Connection c;
        c.open(connection);
        db::Dataset check(&c);
        // Equal counts mean no contract number was stored twice across all workstations.
        check.open(QStringLiteral("select count(*), count(distinct 合同号) from 车辆出租"));
        std::printf("rentals %lld, distinct contract numbers %lld\n", check.field(0).asInteger(),
                    check.field(1).asInteger());
    }
    if (!serverDatabase.isEmpty())
        admin.executeNative(QStringLiteral("drop database if exists ") + serverDatabase +
                            QStringLiteral(" with (force)"));
    // With a restart, the exit code depends on carriedOn alone. Otherwise any error at all gives
    // 1.
    if (o.restartAt >= 0) return carriedOn ? 0 : 1;
    return total.errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option at the end of the arguments reads an empty value, e.g. a trailing --workers
        // gives 0 workstations.
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--engine")) {
            o.engine = next, ++i;
        } else if (a == QLatin1String("--workers")) {
            o.workers = next.toInt(), ++i;
        } else if (a == QLatin1String("--seconds")) {
            o.seconds = next.toInt(), ++i;
        } else if (a == QLatin1String("--pause-ms")) {
            o.pauseMs = next.toInt(), ++i;
        } else if (a == QLatin1String("--child")) {
            o.child = next.toInt(), ++i;
        } else if (a == QLatin1String("--connection")) {
            o.connection = next, ++i;
        } else if (a == QLatin1String("--deferred")) {
            o.deferred = true;
        } else if (a == QLatin1String("--restart-at")) {
            o.restartAt = next.toInt(), ++i;
        } else if (a == QLatin1String("--restart-command")) {
            o.restartCommand = next, ++i;
        } else {
            std::fprintf(
                stderr,
                "usage: kartovia-contention [--engine sqlite|pg] [--workers N] [--seconds S] [--pause-ms P] "
                "[--deferred] [--restart-at T --restart-command C]\n");
            return 2;
        }
    }
    // Both options must be given or neither. --restart-at without a command, or a command with
    // restartAt still -1, ends with code 2.
    if ((o.restartAt >= 0) == o.restartCommand.isEmpty()) {
        std::fprintf(stderr, "--restart-at and --restart-command go together\n");
        return 2;
    }
    try {
        // A child index selects workstation mode. A DbError escaping either mode is printed and
        // ends with code 1.
        return o.child >= 0 ? runWorkstation(o) : runParent(o);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "kartovia-contention: %s\n", qPrintable(e.fullText()));
        return 1;
    }
}
