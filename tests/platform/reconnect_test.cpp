// Server sessions that end under the program: a session terminated by the server and a server stopped and
// started again. Between actions the connection opens a new session by itself; an action cut off inside its
// transaction stores nothing, says so, and the next action works.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/privateserver.h"
#include "support/testdb.h"

namespace {

qint64 number(db::Connection& c, const QString& sql) {
    db::Dataset ds(&c);
    ds.open(sql);
    return ds.field(0).asInteger();
}

void addColour(db::Connection& c, const QString& colour) {
    c.execute(QStringLiteral("insert into 车辆颜色 (颜色) values ('%1')").arg(colour));
}

// What the connection told about the server, in order: "up" and "down".
struct Reachability {
    QStringList events;
    void attach(db::Connection& c) {
        c.setReachabilityListener([this](bool reachable, const QString&) {
            events << (reachable ? QStringLiteral("up") : QStringLiteral("down"));
        });
    }
};

class ServerSessionTest : public ::testing::Test {
  protected:
    ServerSessionTest() : database_(db::EngineKind::PostgreSQL) {
        admin_.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
    }
    db::Connection& conn() { return database_.connection(); }
    // Ends the connection's session from another one, as an administrator or a server shutdown does, and
    // waits until it is gone.
    void terminate(db::Connection& c) {
        const qint64 pid = number(c, QStringLiteral("select pg_backend_pid()"));
        EXPECT_EQ(number(admin_,
                         QStringLiteral("select case when pg_terminate_backend(%1, 10000) then 1 else 0 end")
                             .arg(pid)),
                  1);
    }

    TestDatabase database_;
    db::Connection admin_;
};

// Between actions: the next statement, read or write, goes to a new session, once.
TEST_F(ServerSessionTest, ASessionEndedBetweenActionsIsReplacedBeforeTheNextStatement) {
    Reachability seen;
    seen.attach(conn());
    addColour(conn(), QStringLiteral("红"));

    terminate(conn());
    addColour(conn(), QStringLiteral("白"));
    EXPECT_EQ(number(conn(), QStringLiteral("select count(*) from 车辆颜色")), 2);

    terminate(conn());
    EXPECT_EQ(number(conn(), QStringLiteral("select count(*) from 车辆颜色")), 2);

    // A transaction begun on a session that ended meanwhile starts on the new one.
    terminate(conn());
    {
        db::Transaction t(conn());
        addColour(conn(), QStringLiteral("黑"));
        t.commit();
    }
    EXPECT_EQ(number(admin_, QStringLiteral("select count(*) from pg_stat_activity where datname='%1'")
                                 .arg(database_.location())),
              1);
    EXPECT_EQ(number(conn(), QStringLiteral("select count(*) from 车辆颜色")), 3);
    EXPECT_EQ(seen.events, QStringList({"down", "up", "down", "up", "down", "up"}));
}

// Inside a transaction: the statement fails with the lost connection and nothing stored, every statement
// of the transaction fails, its rollback ends it, and the next action works on a new session.
TEST_F(ServerSessionTest, ASessionEndedInsideATransactionStoresNothingAndTheNextActionWorks) {
    for (const bool viaCheck : {false, true}) {
        SCOPED_TRACE(viaCheck ? "noticed by checkServer" : "noticed by the next statement");
        {
            db::Transaction t(conn());
            addColour(conn(), QStringLiteral("红"));
            terminate(conn());
            if (viaCheck) {
                EXPECT_FALSE(conn().checkServer());
            }
            try {
                addColour(conn(), QStringLiteral("白"));
                FAIL() << "a statement of a lost transaction succeeded";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.kind(), db::DbError::Kind::ConnectionLost);
                EXPECT_EQ(
                    e.message(),
                    QStringLiteral("与数据库服务器的连接已断开，这次操作没有保存任何数据，请您再做一次。"));
            }
            // The commit of such a transaction fails as well: nothing went to a new session meanwhile.
            EXPECT_THROW(t.commit(), db::DbError);
        }
        EXPECT_FALSE(conn().inTransaction());
        // The ended session leaves the server's list once its process has gone, which may take a moment.
        const auto sessions = [this] {
            return number(admin_, QStringLiteral("select count(*) from pg_stat_activity where datname='%1'")
                                      .arg(database_.location()));
        };
        QElapsedTimer waited;
        waited.start();
        while (sessions() != 0 && waited.elapsed() < 5000) QThread::msleep(20);
        EXPECT_EQ(sessions(), 0);
        EXPECT_EQ(number(conn(), QStringLiteral("select count(*) from 车辆颜色")), 0);
    }
    addColour(conn(), QStringLiteral("黑"));
    EXPECT_EQ(number(conn(), QStringLiteral("select count(*) from 车辆颜色")), 1);
}

// A server stopped and started again: while it is down every action fails at once with the server named
// unreachable and nothing stored; once it is back the next action works without a new start of the program.
TEST(PrivateServerSession, AServerStoppedAndStartedAgainIsUsedAgain) {
    PrivateServer server;
    server.createDatabase(QStringLiteral("kt_restart"));
    db::Connection c;
    Reachability seen;
    seen.attach(c);
    c.open(server.connectionString(QStringLiteral("kt_restart")));
    addColour(c, QStringLiteral("红"));

    server.stop();
    EXPECT_FALSE(c.checkServer());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            addColour(c, QStringLiteral("白"));
            FAIL() << "a statement went through with the server stopped";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::DbError::Kind::ConnectionLost);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(seen.events, QStringList({"down"}));

    server.start();
    EXPECT_TRUE(c.checkServer());
    EXPECT_EQ(seen.events, QStringList({"down", "up"}));
    addColour(c, QStringLiteral("白"));

    // Restarted in the middle of a transaction: that action stores nothing, the next one works.
    {
        db::Transaction t(c);
        addColour(c, QStringLiteral("黑"));
        server.stop();
        server.start();
        EXPECT_THROW(addColour(c, QStringLiteral("蓝")), db::DbError);
    }
    addColour(c, QStringLiteral("绿"));
    db::Dataset rows(&c);
    rows.open(QStringLiteral("select 颜色 from 车辆颜色 order by ID"));
    QStringList colours;
    for (rows.first(); !rows.eof(); rows.next())
        colours << rows.fieldByName(QStringLiteral("颜色")).asString();
    EXPECT_EQ(colours, QStringList({"红", "白", "绿"}));
}

}  // namespace
