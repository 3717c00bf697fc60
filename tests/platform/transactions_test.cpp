// Transactions, locks and unique numbers of the database layer, with two connections on one database as two
// workstations would have.

#include <QTemporaryDir>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/pgdump.h"
#include "support/testdb.h"

using db::DbError;

namespace {

class TransactionTest : public EngineTest {
  protected:
    // A second workstation on the same database.
    std::unique_ptr<db::Connection> otherWorkstation() {
        auto other = std::make_unique<db::Connection>();
        other->open(database().connectionString());
        return other;
    }
    int count(db::Connection& c, const QString& sql) {
        db::Dataset ds(&c);
        ds.open(sql);
        return static_cast<int>(ds.field(0).asInteger());
    }
    void addColour(db::Connection& c, const QString& colour) {
        c.execute("insert into 车辆颜色 (颜色) values (" + s(colour) + ")");
    }
};

// A commit the engine refuses ends the transaction without storing anything: the connection holds no lock
// and starts the next transaction normally, and the other workstation can write. SQLite refuses the commit
// while another workstation reads; PostgreSQL when a deferred constraint fails at the commit.
TEST_P(TransactionTest, AFailedCommitIsRolledBackAndReleasesTheDatabase) {
    std::unique_ptr<db::Connection> other = otherWorkstation();
    if (isSqlite()) {
        conn().setLockWait(200);
        other->setLockWait(200);
        other->executeNative("begin; select count(*) from 车辆颜色;");  // a long read holds the file
    } else {
        conn().executeNative("create table kt_deferred (v integer unique deferrable initially deferred)");
    }
    {
        db::Transaction transaction(conn());
        addColour(conn(), "红");
        if (!isSqlite()) {
            conn().executeNative("insert into kt_deferred values (1)");
            conn().executeNative("insert into kt_deferred values (1)");
        }
        try {
            transaction.commit();
            FAIL() << "the commit was not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), isSqlite() ? DbError::Kind::Busy : DbError::Kind::UniqueViolation)
                << e.fullText().toStdString();
        }
        EXPECT_FALSE(conn().inTransaction());
    }
    if (isSqlite()) other->executeNative("commit;");

    EXPECT_EQ(count(conn(), "select count(*) from 车辆颜色"), 0);
    // The other workstation writes; this one starts and commits its next transaction.
    {
        db::Transaction transaction(*other);
        addColour(*other, "蓝");
        transaction.commit();
    }
    {
        db::Transaction transaction(conn());
        addColour(conn(), "绿");
        transaction.commit();
    }
    EXPECT_EQ(count(*other, "select count(*) from 车辆颜色"), 2);
}

// A workstation that has to wait for another one's write waits at the start of its transaction, before it
// has written anything; when the wait runs out it is told there, and nothing is half done.
TEST(SqliteLocks, AWriteTransactionWaitsForTheLockAtItsStart) {
    TestDatabase database(db::EngineKind::SQLite);
    db::Connection other;
    other.open(database.connectionString());
    other.setLockWait(100);
    db::Transaction writing(database.connection());
    database.connection().execute("insert into 车辆颜色 (颜色) values (\"红\")");

    try {
        other.beginTransaction();
        FAIL() << "the second write transaction started while the first held the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Busy);
        EXPECT_TRUE(e.message().startsWith("数据库正被其他工作站使用")) << e.message().toStdString();
    }
    EXPECT_FALSE(other.inTransaction());
    writing.commit();
    other.beginTransaction();
    other.commit();
}

// The numbers the program draws, and the plates, are unique in the database; a second row with the same
// value is refused as a unique violation that names the column.
TEST_P(TransactionTest, NumbersAndPlatesAreUniqueAndTheRefusalNamesTheColumn) {
    const struct {
        const char* table;
        const char* column;
    } numbers[] = {{"客户档案", "客户编号"},
                   {"会员档案", "会员编号"},
                   {"车辆档案", "车牌号"},
                   {"车辆出租", "合同号"},
                   {"车辆预租", "合同号"}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.table);
        const QString insert = QStringLiteral("insert into ") + n.table + " (" + n.column + ") values (" +
                               s("2024031500001") + ")";
        conn().execute(insert);
        try {
            conn().execute(insert);
            FAIL() << "a second row with the same number was stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.fullText().toStdString();
            EXPECT_EQ(e.table(), QString::fromUtf8(n.table));
            EXPECT_EQ(e.columns(), QStringList{QString::fromUtf8(n.column)});
            EXPECT_TRUE(e.violatesUnique(QString::fromUtf8(n.column)));
            EXPECT_FALSE(e.violatesUnique("姓名"));
        }
        // Rows without a number are not numbers: any count of them may exist.
        conn().execute(QStringLiteral("insert into ") + n.table + " (" + n.column + ") values (null)");
        conn().execute(QStringLiteral("insert into ") + n.table + " (" + n.column + ") values (null)");
    }
    // Other failures are not unique violations.
    try {
        conn().execute("insert into 没有的表 (x) values (1)");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Other);
        EXPECT_FALSE(e.violatesUnique("x"));
    }
}

// Inside a transaction a refused statement after a savepoint is undone alone: the transaction goes on with
// what was written before it (PostgreSQL would otherwise refuse every further statement).
TEST_P(TransactionTest, ASavepointKeepsTheTransactionAliveAfterARefusedStatement) {
    conn().execute("insert into 客户档案 (客户编号) values (" + s("00001") + ")");
    db::Transaction transaction(conn());
    addColour(conn(), "红");
    try {
        db::Savepoint savepoint(conn());
        conn().execute("insert into 客户档案 (客户编号,姓名) values (" + s("00001") + "," + s("重") + ")");
        savepoint.release();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
    {
        db::Savepoint savepoint(conn());
        conn().execute("insert into 客户档案 (客户编号,姓名) values (" + s("00002") + "," + s("新") + ")");
        savepoint.release();
    }
    transaction.commit();
    EXPECT_EQ(count(conn(), "select count(*) from 车辆颜色"), 1);
    EXPECT_EQ(count(conn(), "select count(*) from 客户档案"), 2);
    EXPECT_THROW(db::Savepoint outside(conn()), DbError);
}

KT_BOTH_ENGINES(TransactionTest);

// The server backup is one snapshot: a rental and its vehicle written together by another workstation
// while the backup copies table after table are in the backup together or not at all.
TEST(ServerBackup, IsOneSnapshotWhileOthersWrite) {
    TestDatabase database(db::EngineKind::PostgreSQL);
    db::Connection& conn = database.connection();
    conn.execute("insert into 车辆档案 (车牌号,状态) values ('京A1','待租')");
    db::Connection other;
    other.open(database.connectionString());

    QTemporaryDir dir;
    const QString file = dir.filePath("backup");
    QStringList copied;
    bool written = false;
    conn.backupTo(file, [&](const QString& table) {
        copied << table;
        if (written || (table != "车辆出租" && table != "车辆档案")) return;
        // One of the two tables is copied, the other is not: a rent-out of the vehicle, in one transaction.
        db::Transaction rentOut(other);
        other.execute("insert into 车辆出租 (合同号,车牌号,状态) values ('2024031500001','京A1/','未结算')");
        other.execute("update 车辆档案 set 状态='租出' where 车牌号='京A1'");
        rentOut.commit();
        written = true;
    });
    ASSERT_TRUE(written);
    ASSERT_GT(copied.size(), 10);
    EXPECT_FALSE(conn.inTransaction());

    RestoredServerDatabase restored(file, "snap");
    const auto count = [&](const QString& sql) {
        db::Dataset ds(&restored.connection());
        ds.open(sql);
        return ds.field(0).asInteger();
    };
    EXPECT_EQ(count("select count(*) from 车辆出租"), 0);
    EXPECT_EQ(count("select count(*) from 车辆档案 where 状态='待租'"), 1);

    // The connection goes on as before, and a backup inside a transaction is refused.
    db::Transaction transaction(conn);
    EXPECT_THROW(conn.backupTo(dir.filePath("again")), DbError);
}

}  // namespace
