// kartovia-soak: several workstations doing the counter's work on one database for a long time.
//
//   kartovia-soak [--engine sqlite|pg] [--workers N] [--seconds S] [--pause-ms P]
//
// The parent makes a fresh database (an SQLite file, or a PostgreSQL database on the server named by
// KARTOVIA_TEST_PG_SERVER) with vehicles for each workstation and one customer, and starts N copies of
// itself. Each workstation runs the counter's screens through their handlers, as an operator does, one
// action every P milliseconds (half to one and a half times, at random) until S seconds have passed: a
// rent-out (租车), an installment (分期结算), a renewal (续租) and the return with settlement (还车结算) of
// that rental, then the next vehicle. Every action is timed from the click to its message; any message
// other than the action's success, and any exception, is an error.
//
// At the end the parent compares the books with what the workstations did: the rentals, their deposits and
// rents (renewals included), the installments, the amounts received and the ranking counts, each as a
// count and an exact sum. Printed: the actions and errors, the 99th percentile and worst time of each
// action, and whether no money was lost or stored twice. Exit code 0 only with no error and no difference.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/paybystagesdlg.h"
#include "money/paymentdlg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/carreletdlg.h"
#include "rental/leasecardlg.h"
#include "support/fakes.h"
#include "support/sessiontest.h"
#include "support/testdb.h"

namespace {

// Each workstation cycles through this many vehicles of its own, so two workstations never rent
// the same plate. The parent inserts workers × 10 vehicles, e.g. 100 for the default 10 workers.
constexpr int kVehiclesPerWorkstation = 10;
// Indexed by the step number 0 to 3 in run(), which also indexes the timing arrays; the parent
// prints its summary in this order.
const char* const kActions[] = {"rent-out", "installment", "renewal", "return"};

struct Options {
    QString engine = QStringLiteral("sqlite");
    int workers = 10;
    int seconds = 60;
    int pauseMs = 3000;
    // -1 marks the parent. main makes a process a workstation only for --child 0 or more, and the
    // child number also picks its plates.
    int child = -1;
    // The database's connection string, passed by the parent to each child; the parent opens its
    // database itself.
    QString connection;
};

// Two-digit, zero-padded workstation and vehicle numbers: worker 3, vehicle 7 gives 京S0307. Since
// the vehicle part always has two digits, distinct pairs give distinct plates.
QString plateOf(int worker, int n) {
    return QStringLiteral("京S%1%2").arg(worker, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0'));
}

// What a workstation did, in exact amounts.
struct Books {
    // These counts and sums are added to only after an action's success message is seen, so a
    // failed action leaves the books unchanged and the parent's totals can be matched against the
    // database.
    int rentals = 0;
    db::Money deposits, rents, installments, received;
    int installmentRows = 0;
    int returns = 0;
};

class Workstation {
  public:
    // Options is held by reference and must outlive the workstation. Each workstation gets its own
    // session on the shared database and its own settings file in a private temporary directory;
    // the file is created empty before the session is pointed at it.
    Workstation(const Options& o) : o_(o) {
        session_ = std::make_unique<Session>(fakes_.services(), QDir::tempPath());
        const db::EngineKind engine =
            o.engine == QLatin1String("pg") ? db::EngineKind::PostgreSQL : db::EngineKind::SQLite;
        attachSession(*session_, o.connection, engine);
        session_->AllowModifyDelete = true;
        session_->OperatorName = QStringLiteral("张会计");
        const QString settings = dir_.filePath(QStringLiteral("sysini.ini"));
        QFile file(settings);
        file.open(QIODevice::WriteOnly);
        file.close();
        session_->ini().SetIniFilePath(settings);
        session_->ini().WriteBool(QStringLiteral("SYS"), QStringLiteral("PFLAG"), true);
        // These settings are written before any screen opens, so every screen built in run() reads
        // them.
        session_->ini().WriteString(QStringLiteral("SYS"), QStringLiteral("PFM"), QStringLiteral("500"));
    }

    int run() {
        QElapsedTimer running;
        running.start();
        auto* random = QRandomGenerator::global();
        int vehicle = 0;
        int step = 0;
        QString contract;
        // The time limit is checked only between actions, so the last action may finish after S
        // seconds.
        while (running.elapsed() < o_.seconds * 1000LL) {
            // Sleeps half the pause plus a random 0 to pause; for the default 3,000 that gives
            // 1,500 to 4,500 ms. A pause of 0 or less skips sleeping.
            if (o_.pauseMs > 0)
                QThread::msleep(static_cast<unsigned long>(o_.pauseMs / 2 + random->bounded(o_.pauseMs + 1)));
            // The fake clock is set to the wall clock before each action so the screens see the
            // current time. The message log is cleared so said() sees only this action's messages.
            fakes_.clock->set(QDateTime::currentDateTime());
            fakes_.messages->clear();
            QElapsedTimer took;
            took.start();
            bool ok = false;
            try {
                // Step 0 rents out the current vehicle and stores the new contract number; steps 1
                // to 3 work on that contract.
                switch (step) {
                    case 0:
                        ok = rentOut(plateOf(o_.child, vehicle), &contract);
                        break;
                    case 1:
                        ok = pay(contract);
                        break;
                    case 2:
                        ok = renew(contract);
                        break;
                    default:
                        ok = giveBack(contract);
                        break;
                }
            } catch (const std::exception& e) {
                // An exception leaves ok false, so the same action is reported a second time
                // below, with the messages shown before it threw.
                errors_ << QStringLiteral("%1: %2").arg(QLatin1String(kActions[step]),
                                                        QString::fromUtf8(e.what()));
            }
            // Every attempt is timed, whether it succeeds or not, and recorded in milliseconds.
            times_[step].push_back(static_cast<double>(took.nsecsElapsed()) / 1e6);
            if (!ok) {
                errors_ << QStringLiteral("%1: %2").arg(QLatin1String(kActions[step]),
                                                        fakes_.messages->texts().join(QStringLiteral(" / ")));
                // A failed later step still advances, so the cycle goes on to the next action on
                // the same contract.
                if (step == 0) continue;  // the rent-out again
            }
            step = (step + 1) % 4;
            // After a return the cycle moves to the next vehicle, wrapping from 9 back to 0 and so
            // reusing plates of earlier rentals.
            if (step == 0) vehicle = (vehicle + 1) % kVehiclesPerWorkstation;
        }
        // runParent parses this line by position: rentals, deposits, rents, installment rows,
        // installment sum, received, returns. The two must change together.
        std::printf("BOOKS %d %s %s %d %s %s %d\n", books_.rentals, qPrintable(books_.deposits.toString()),
                    qPrintable(books_.rents.toString()), books_.installmentRows,
                    qPrintable(books_.installments.toString()), qPrintable(books_.received.toString()),
                    books_.returns);
        for (int a = 0; a < 4; ++a) {
            std::printf("TIMES %d", a);
            for (double ms : times_[a]) std::printf(" %.2f", ms);
            std::printf("\n");
        }
        // simplified() folds line breaks into spaces so each error stays on one line for the
        // parent's line split; left(200) shortens it.
        for (const QString& e : errors_) std::printf("ERROR %s\n", qPrintable(e.simplified().left(200)));
        // run() always returns 0; errors reach the parent only through the ERROR lines.
        return 0;
    }

  private:
    // Only the last message counts, so a success message followed by any other message reads as
    // failure.
    bool said(const QString& text) const {
        const QStringList texts = fakes_.messages->texts();
        return !texts.isEmpty() && texts.last() == text;
    }

    // Customer 00001 is the one the parent inserts. The Return handlers are called as an
    // operator's Enter key would, and the rate kind is set through the edit text or by index,
    // depending on whether the box is editable.
    bool rentOut(const QString& plate, QString* contract) {
        const QDateTime now = QDateTime::currentDateTime();
        Tfrmleasecar s(*session_);
        s.FormShow();
        s.numberEdit->setText(QStringLiteral("00001"));
        s.NumberEditReturn();
        if (s.rateKindBox->isEditable())
            s.rateKindBox->setEditText(QStringLiteral("日租"));
        else
            s.rateKindBox->setCurrentIndex(s.rateKindBox->findText(QStringLiteral("日租")));
        s.startDateBox->setValue(now.date());
        s.startTimeBox->setValue(QTime(now.time().hour(), now.time().minute()));
        // A three-day rental starting now, with minutes kept and seconds dropped; rent and deposit
        // are typed in by hand under manual calculation.
        s.endDateBox->setValue(now.date().addDays(3));
        s.endTimeBox->setValue(QTime(now.time().hour(), now.time().minute()));
        s.plateEdit->setText(plate);
        s.PlateEditReturn();
        s.manualCalcRadio->click();
        s.rentEdit->setText(QStringLiteral("600"));
        s.depositEdit->setText(QStringLiteral("1000"));
        s.handlerEdit->setText(QStringLiteral("李四"));
        s.OkClick();
        if (!said(QStringLiteral("租车成功！"))) return false;
        *contract = s.savedNumber();
        ++books_.rentals;
        books_.deposits += db::Money::fromYuan(1000);
        books_.rents += db::Money::fromYuan(600);
        return true;
    }

    bool pay(const QString& contract) {
        Tfrmpaybystages f(*session_);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.DateBox1->setValue(QDate::currentDate());
        f.amountEdit->setText(QStringLiteral("100.5"));
        f.BitBtn1Click();
        f.hide();
        if (!said(QStringLiteral("操作完成！"))) return false;
        ++books_.installmentRows;
        // Both sums must equal the 100.5 typed above, expressed in Money's units, or the parent
        // reports installment and received differences.
        books_.installments += db::Money::fromUnits(1005000);
        books_.received += db::Money::fromUnits(1005000);
        return true;
    }

    bool renew(const QString& contract) {
        Tfrmcarrelet f(*session_);
        f.FormShow();
        f.contractBox->setEditText(contract);
        f.LoadClick();
        const QDateTime until = QDateTime::currentDateTime().addDays(5);
        f.newDateBox->setValue(until.date());
        f.newTimeBox->setValue(QTime(until.time().hour(), until.time().minute()));
        f.manualCalcRadio->click();
        f.renewalRentEdit->setText(QStringLiteral("200"));
        f.RenewClick();
        const QStringList texts = fakes_.messages->texts();
        // Success here is judged differently: any message counts, unless one of them contains the
        // failure text checked here.
        if (texts.isEmpty() || texts.join(u',').contains(QStringLiteral("失败"))) return false;
        books_.rents += db::Money::fromYuan(200);
        return true;
    }

    bool giveBack(const QString& contract) {
        Tfrmpayment f(*session_);
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        // The settlement goes on only if the screen loaded this very contract.
        if (f.loadedContract() != contract) return false;
        f.CheckBox1->click();
        f.CheckBox2->click();  // no violation deposit
        // The amount due as computed by the screen is paid in full, so the received sum grows by
        // exactly what the screen showed.
        const QString due = f.dueEdit->text();
        f.receivedEdit->setText(due);
        f.BitBtn1Click();
        f.hide();
        if (!said(QStringLiteral("操作完成！"))) return false;
        db::Money amount;
        db::Money::parse(due, &amount);
        books_.received += amount;
        // The final payment of a rental paid in stages is stored as one more installment.
        if (!amount.isZero()) {
            ++books_.installmentRows;
            books_.installments += amount;
        }
        ++books_.returns;
        return true;
    }

    const Options& o_;
    FakeServices fakes_;
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    Books books_;
    // One list per action, in the order of kActions.
    std::vector<double> times_[4];
    QStringList errors_;
};

// Seeds the database in one transaction, starts the workstations, merges their output, then checks
// the stored totals against the merged books.
int runParent(const Options& o) {
    const db::EngineKind engine =
        o.engine == QLatin1String("pg") ? db::EngineKind::PostgreSQL : db::EngineKind::SQLite;
    TestDatabase database(engine);
    db::Connection& c = database.connection();
    // s() wraps a text value in the engine's quote: a double quote for SQLite, a single quote for
    // PostgreSQL.
    const QString q = engine == db::EngineKind::SQLite ? QStringLiteral("\"") : QStringLiteral("'");
    const auto s = [&](const QString& v) { return q + v + q; };
    {
        // All vehicles and the customer are committed together before any child starts, so no
        // workstation sees a partial setup.
        db::Transaction t(c);
        for (int w = 0; w < o.workers; ++w)
            for (int n = 0; n < kVehiclesPerWorkstation; ++n)
                c.execute(
                    "insert into [车辆档案] "
                    "([车牌号],[车型],[车名],[颜色],[状态],[日租价格],[租车押金],[里程],"
                    "[日限里程],[超里程罚金]) values (" +
                    s(plateOf(w, n)) + "," + s("轿车") + "," + s("捷达") + "," + s("白色") + "," + s("待租") +
                    ",200,1000,10000,200,1.5)");
        c.execute("insert into [客户档案] ([客户编号],[姓名],[性别],[证件],[证件号码]) values (" +
                  s("00001") + "," + s("王五") + "," + s("男") + "," + s("身份证") + "," +
                  s("110101199001010011") + ")");
        t.commit();
    }

    // Children run this same executable with --child, which main routes to Workstation; --workers
    // is not passed because a child is one workstation. Standard error goes through to the
    // parent's, while standard output is kept for parsing.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int w = 0; w < o.workers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--engine"), o.engine, QStringLiteral("--child"), QString::number(w),
                  QStringLiteral("--connection"), database.connectionString(), QStringLiteral("--seconds"),
                  QString::number(o.seconds), QStringLiteral("--pause-ms"), QString::number(o.pauseMs)});
        children.push_back(std::move(p));
    }
    Books total;
    std::vector<double> times[4];
    QStringList errors;
    // Children are waited for one by one with no timeout, and each one's output is read only after
    // it exits.
    for (auto& p : children) {
        p->waitForFinished(-1);
        // Workstation::run returns 0, so a non-zero code comes from main: 1 on an exception, 2 on
        // a bad argument.
        if (p->exitCode() != 0) errors << QStringLiteral("workstation exited with %1").arg(p->exitCode());
        // Lines are recognised by their prefix; anything else a child prints is ignored.
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
            const auto money = [&](int i) {
                db::Money m;
                db::Money::parse(parts.value(i), &m);
                return m;
            };
            if (line.startsWith(QLatin1String("BOOKS "))) {
                total.rentals += parts.value(1).toInt();
                total.deposits += money(2);
                total.rents += money(3);
                total.installmentRows += parts.value(4).toInt();
                total.installments += money(5);
                total.received += money(6);
                total.returns += parts.value(7).toInt();
            } else if (line.startsWith(QLatin1String("TIMES "))) {
                // a is the action number printed by the child, 0 to 3.
                const int a = parts.value(1).toInt();
                for (int i = 2; i < parts.size(); ++i) times[a].push_back(parts[i].toDouble());
            } else if (line.startsWith(QLatin1String("ERROR "))) {
                errors << line.mid(6);
            }
        }
    }

    std::printf("engine %s, %d workstations, %d s, pause %d ms\n", qPrintable(o.engine), o.workers, o.seconds,
                o.pauseMs);
    int actions = 0;
    for (int a = 0; a < 4; ++a) {
        std::vector<double>& t = times[a];
        std::sort(t.begin(), t.end());
        actions += static_cast<int>(t.size());
        // Picks from the sorted times at index share × count, capped at the last index; with 200
        // times, the median is t[100] and p99 is t[198].
        const auto at = [&](double share) {
            return t.empty() ? 0.0
                             : t[std::min(t.size() - 1,
                                          static_cast<size_t>(share * static_cast<double>(t.size())))];
        };
        std::printf("  %-12s %6zu actions, median %7.1f ms, p99 %7.1f ms, worst %7.1f ms\n", kActions[a],
                    t.size(), at(0.5), at(0.99), t.empty() ? 0.0 : t.back());
    }
    std::printf("actions %d, errors %lld\n", actions, static_cast<long long>(errors.size()));
    // Duplicates are removed only after the count above is printed, and at most ten distinct
    // errors are listed.
    errors.removeDuplicates();
    for (const QString& e : errors.mid(0, 10)) std::printf("  error: %s\n", qPrintable(e));

    // The books against what the workstations did.
    db::Dataset check(&c);
    check.open(
        QStringLiteral("select count(*) as n, sum([押金]) as deposits, sum([租金总计]) as rents, "
                       "sum([实收金额]) as received from [车辆出租]"));
    int differences = 0;
    // The values are compared as text, so stored and done amounts must format alike; each mismatch
    // adds one to differences and fails the run.
    const auto compare = [&](const char* what, const QString& stored, const QString& done) {
        const bool same = stored == done;
        differences += same ? 0 : 1;
        std::printf("  %-28s stored %14s  done %14s  %s\n", what, qPrintable(stored), qPrintable(done),
                    same ? "ok" : "DIFFERENT");
    };
    compare("rentals", check.field(0).asString(), QString::number(total.rentals));
    compare("deposits", check.field(1).asMoney().toString(), total.deposits.toString());
    compare("rents (renewals included)", check.field(2).asMoney().toString(), total.rents.toString());
    compare("received", check.field(3).asMoney().toString(), total.received.toString());
    check.open(QStringLiteral("select count(*) as n, sum([结算金额]) as paid from [分期结算]"));
    compare("installments", check.field(0).asString(), QString::number(total.installmentRows));
    compare("installment amounts", check.field(1).asMoney().toString(), total.installments.toString());
    // Every successful return counted in the books must have left its rental in this status.
    check.open(QStringLiteral("select count(*) as n from [车辆出租] where [状态]=") + s("已结算"));
    compare("settled rentals", check.field(0).asString(), QString::number(total.returns));
    // One counter row per vehicle and day: the returns are the sum of its counts.
    check.open(QStringLiteral("select sum([出租次数]) as n from [租赁排名]"));
    compare("ranking counts", check.field(0).asString(), QString::number(total.returns));
    std::printf("%s\n",
                errors.isEmpty() && differences == 0 ? "0 errors, no money lost or stored twice" : "FAILED");
    return errors.isEmpty() && differences == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    // A flag takes the following argument as its value; a flag at the end gets an empty value,
    // which toInt turns into 0.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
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
        } else {
            std::fprintf(
                stderr,
                "usage: kartovia-soak [--engine sqlite|pg] [--workers N] [--seconds S] [--pause-ms P]\n");
            return 2;
        }
    }
    try {
        // A child number of 0 or more makes this process a workstation; otherwise it is the
        // parent.
        if (o.child >= 0) return Workstation(o).run();
        return runParent(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kartovia-soak: %s\n", e.what());
        return 1;
    }
}
