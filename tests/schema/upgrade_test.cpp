// Schema versions: databases of older program versions are brought to the current shape at start-up,
// newer ones are refused, and a database holding what a step cannot take is reported, not half-upgraded.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>

#include <QMap>

#include "platform/crypto/passwordhash.h"
#include "platform/db/backend.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/pgdump.h"
#include "platform/log/log.h"
#include "schema/audit.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "support/sessiontest.h"
#include "support/testdb.h"

namespace {

const std::pair<const char*, const char*> kNumbers[] = {
    {"客户档案", "客户编号"}, {"会员档案", "会员编号"}, {"车辆档案", "车牌号"},
    {"车辆出租", "合同号"},   {"车辆预租", "合同号"},
};

class UpgradeTest : public EngineTest {
  protected:
    // The database as the program made it before schema versions: no version table, plain indexes, none of
    // the later lookup indexes and (embedded) no value guards.
    void makeVersionZero(db::Connection& c) {
        c.executeNative(QStringLiteral("drop table ") + QString::fromUtf8(db::storage::kSchemaVersionTable));
        // No audit trail: its recording triggers, its table and (server) its functions.
        for (const QString& statement : schema::dropAuditTriggerStatements(c.engine()))
            c.executeNative(statement);
        c.executeNative(QStringLiteral("drop table ") + schema::auditTable());
        if (!isSqlite()) {
            db::ResultBuffer functions;
            c.backend()->query(
                "select oid::regprocedure::text from pg_proc where proname like 'kt\\_audit%' and "
                "pronamespace='public'::regnamespace",
                {}, functions);
            for (int r = 0; r < functions.physicalRows(); ++r)
                c.executeNative("drop function " + db::ResultBuffer::text(functions.cell(r, 0)));
        }
        // Passwords in plain text.
        c.executeNative(QStringLiteral("update 管理员 set 密码='60314'"));
        for (const schema::Table& table : schema::tables())
            for (const schema::Index& index : table.indexes)
                if (!index.unique && index.columns.size() > 1)
                    c.executeNative("drop index " + schema::indexName(table.name, index));
        if (!isSqlite()) {
            // Before the server's value checks: none on the domains or the columns, no "+" between texts.
            for (const schema::ServerDomain& domain : schema::serverDomains())
                if (!domain.check.isEmpty())
                    c.executeNative("alter domain " + domain.name + " drop constraint " +
                                    schema::serverCheckName(domain));
            for (const schema::Table& table : schema::tables())
                for (const schema::Column& column : table.columns)
                    if (!schema::serverColumnCheck(column).isEmpty())
                        c.executeNative("alter table " + table.name + " drop constraint if exists " +
                                        schema::serverColumnCheckName(table, column));
            c.executeNative("drop operator + (text, text)");
        }
        if (isSqlite()) {
            db::ResultBuffer triggers;
            c.backend()->query("select name from sqlite_master where type='trigger'", {}, triggers);
            for (int r = 0; r < triggers.physicalRows(); ++r)
                c.executeNative("drop trigger " + db::ResultBuffer::text(triggers.cell(r, 0)));
        }
        for (const auto& [table, column] : kNumbers) {
            const QString name =
                QStringLiteral("ix_%1_%2").arg(QString::fromUtf8(table), QString::fromUtf8(column));
            c.executeNative("drop index " + name);
            c.executeNative(QStringLiteral("create index %1 on %2 (%3)")
                                .arg(name, QString::fromUtf8(table), QString::fromUtf8(column)));
        }
        // Tables later versions brought.
        for (const QString& table : schema::tablesMadeByUpgrades())
            c.executeNative(QStringLiteral("drop table ") + table);
    }
    // Every index (and embedded trigger; on the server the domains' and the columns' checks, the
    // operators, the triggers and the functions) of the database with its definition, as the engine's
    // catalogue tells it.
    QStringList indexes(db::Connection& c) {
        db::ResultBuffer result;
        c.backend()->query(
            isSqlite()
                ? "select name || ' ' || sql from sqlite_master where type in "
                  "('index','trigger') and sql is not null"
                : "select indexdef from pg_indexes where schemaname='public' union all "
                  "select t.typname || ' ' || pg_get_constraintdef(k.oid) from pg_constraint k join "
                  "pg_type t on t.oid=k.contypid union all "
                  "select conrelid::regclass || ' ' || conname || ' ' || pg_get_constraintdef(oid) from "
                  "pg_constraint where contype='c' and conrelid<>0 "
                  "union all select oprname || format_type(oprleft, null) || format_type(oprright, null) "
                  "from pg_operator where oprnamespace='public'::regnamespace "
                  "union all select pg_get_triggerdef(oid) from pg_trigger where not tgisinternal "
                  "union all select pg_get_functiondef(oid) from pg_proc where "
                  "pronamespace='public'::regnamespace and prokind='f'",
            {}, result);
        QStringList out;
        for (int r = 0; r < result.physicalRows(); ++r) out << db::ResultBuffer::text(result.cell(r, 0));
        out.sort();
        return out;
    }
    int count(const QString& sql) {
        db::Dataset ds(&conn());
        ds.open(sql);
        return static_cast<int>(ds.field(0).asInteger());
    }
    void insert(const char* table, const char* column, const QString& value) {
        conn().execute(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(QString::fromUtf8(table), QString::fromUtf8(column), s(value)));
    }
};

// A new database is at the current version: nothing to do.
TEST_P(UpgradeTest, ANewDatabaseIsAtTheCurrentVersion) {
    EXPECT_GE(schema::currentVersion(), 1);
    EXPECT_EQ(schema::storedVersion(conn()), schema::currentVersion());
    const schema::UpgradeResult result = schema::upgradeDatabase(conn());
    EXPECT_FALSE(result.changed());
    EXPECT_EQ(result.to, schema::currentVersion());
}

// A database of the first program version is brought to exactly the shape of a new one, rows kept.
TEST_P(UpgradeTest, AnOldDatabaseGetsTheShapeOfANewOneWithItsRows) {
    const QStringList fresh = indexes(conn());
    makeVersionZero(conn());
    EXPECT_EQ(schema::storedVersion(conn()), 0);
    EXPECT_NE(indexes(conn()), fresh);
    for (const auto& [table, column] : kNumbers) {
        insert(table, column, "2024031500001");
        insert(table, column, "2024031500002");
    }

    const schema::UpgradeResult result = schema::upgradeDatabase(conn());
    EXPECT_EQ(result.from, 0);
    EXPECT_EQ(result.to, schema::currentVersion());
    EXPECT_EQ(schema::storedVersion(conn()), schema::currentVersion());
    EXPECT_EQ(indexes(conn()), fresh);
    for (const auto& [table, column] : kNumbers)
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table), 2) << table;
    EXPECT_EQ(count("select count(*) from 随车附件"), 7);
    EXPECT_EQ(count("select count(*) from 车辆交验单"), 0);
    // The cash journal starts empty at the upgrade, with the usual payment methods.
    EXPECT_EQ(count("select count(*) from 收款流水"), 0);
    EXPECT_EQ(count("select count(*) from 付款方式"), 5);
    EXPECT_THROW(insert("客户档案", "客户编号", "2024031500001"), db::DbError);
}

// The contract number counters start after the largest number of each kind and day that any table holds:
// rentals with their installments and deposits, reservations with the cancelled ones. Texts that are no
// numbers the program drew are left out.
TEST_P(UpgradeTest, ContractCountersStartAfterEveryNumberHeld) {
    makeVersionZero(conn());
    const struct {
        const char* table;
        const char* column;
        const char* number;
    } held[] = {
        {"车辆出租", "合同号", "2024031500003"},   {"分期结算", "关联合同", "2024031500009"},
        {"违章押金", "合同编号", "2024031400012"}, {"扣除押金", "合同编号", "2024031400002"},
        {"车辆出租", "合同号", "2024031400005"},   {"车辆预租", "合同号", "2024031500002"},
        {"预租撤消", "合同号", "2024031500006"},   {"预租撤消", "合同号", " 2024031600100 "},
        {"车辆预租", "合同号", "2024031700ABC"},   {"违章押金", "合同编号", "手写的合同"},
        {"违章押金", "合同编号", "20240318123456"},
    };
    for (const auto& h : held) insert(h.table, h.column, QString::fromUtf8(h.number));

    EXPECT_EQ(schema::upgradeDatabase(conn()).to, schema::currentVersion());
    EXPECT_EQ(rowTexts(conn(), "select 类别,日期,末号 from 合同编号计数 order by 类别,日期"),
              QStringList({"车辆出租|20240314|12", "车辆出租|20240315|9", "车辆出租|20240318|123456",
                           "车辆预租|20240315|6", "车辆预租|20240316|100"}));
}

// Plain passwords become hashes of their trimmed text, each with a salt of its own; one that was empty (and
// so never logged in) stays empty. The step runs in one transaction with the others.
TEST_P(UpgradeTest, PlainPasswordsAreHashed) {
    makeVersionZero(conn());
    conn().execute(QStringLiteral("insert into 管理员 (名称,密码) values (") + s("甲") + "," + s(" pw ") +
                   ")");
    conn().execute(QStringLiteral("insert into 管理员 (名称,密码) values (") + s("乙") + "," + s("60314") +
                   ")");
    conn().execute(QStringLiteral("insert into 管理员 (名称,密码) values (") + s("丙") + "," + s("") + ")");
    conn().execute(QStringLiteral("insert into 管理员 (名称) values (") + s("丁") + ")");

    schema::upgradeDatabase(conn());
    db::Dataset q(&conn());
    q.open(QStringLiteral("select 名称, 密码 from 管理员 order by 名称"));
    QMap<QString, QString> stored;
    for (q.first(); !q.eof(); q.next()) stored.insert(q.field(0).asString(), q.field(1).asString());
    ASSERT_EQ(stored.size(), 5);
    for (const QString& name : {QStringLiteral("超级管理员"), QStringLiteral("甲"), QStringLiteral("乙")})
        EXPECT_TRUE(crypto::isPasswordHash(stored[name])) << name.toStdString();
    EXPECT_TRUE(crypto::verifyPassword(stored["超级管理员"], QStringLiteral("60314")));
    EXPECT_TRUE(crypto::verifyPassword(stored["甲"], QStringLiteral("pw")));
    EXPECT_FALSE(crypto::verifyPassword(stored["甲"], QStringLiteral(" pw ")));
    EXPECT_TRUE(crypto::verifyPassword(stored["乙"], QStringLiteral("60314")));
    EXPECT_NE(stored["乙"], stored["超级管理员"]);  // same password, salts of their own
    EXPECT_EQ(stored["丙"], QString());
    EXPECT_EQ(stored["丁"], QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from 登录失败")), 0);
}

// Numbers held twice cannot get a unique index: the upgrade names every table, column and value and leaves
// the database exactly as it was; once the rows are mended the upgrade goes through.
TEST_P(UpgradeTest, DuplicateNumbersAreReportedAndNothingIsUpgraded) {
    makeVersionZero(conn());
    const QStringList before = indexes(conn());
    insert("客户档案", "客户编号", "00001");
    insert("客户档案", "客户编号", "00001");
    insert("客户档案", "客户编号", "00002");
    for (int i = 0; i < 3; ++i) insert("车辆出租", "合同号", "2024031500007");
    insert("车辆档案", "车牌号", "京A1");  // unique: fine

    try {
        schema::upgradeDatabase(conn());
        FAIL() << "a database with duplicate numbers was upgraded";
    } catch (const db::DbError& e) {
        const QString text = e.message();
        EXPECT_TRUE(text.startsWith("数据库不能从版本0升级到版本1")) << text.toStdString();
        EXPECT_TRUE(text.contains("表[客户档案]的[客户编号]：00001（2条）")) << text.toStdString();
        EXPECT_TRUE(text.contains("表[车辆出租]的[合同号]：2024031500007（3条）")) << text.toStdString();
        EXPECT_FALSE(text.contains("00002"));
        EXPECT_FALSE(text.contains("车辆档案"));
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(schema::storedVersion(conn()), 0);
    EXPECT_EQ(indexes(conn()), before);
    EXPECT_EQ(count("select count(*) from 客户档案"), 3);

    conn().execute("update 客户档案 set 客户编号=" + s("00003") +
                   " where ID=(select max(ID) from 客户档案 where 客户编号=" + s("00001") + ")");
    conn().execute("delete from 车辆出租 where ID<>(select min(ID) from 车辆出租)");
    EXPECT_EQ(schema::upgradeDatabase(conn()).to, schema::currentVersion());
}

// An embedded database made before the value guards gets them: stored amounts and dates are mended to the
// stored form, and a date no guard can mend stops the step with the database left at the version before.
TEST_P(UpgradeTest, StoredValuesOfAnOldFileAreMendedOrReported) {
    if (!isSqlite()) GTEST_SKIP() << "the server's column types have always kept these values";
    makeVersionZero(conn());
    conn().executeNative(
        "insert into 车辆出租 (合同号,押金,登记日期) values ('2024031500001',12.34567,'2024-3-5')");
    conn().executeNative(
        "insert into 车辆出租 (合同号,押金,登记日期) values ('2024031500002',1,'2007-02-29')");
    conn().executeNative("insert into 额外收支 (金额) values ('12元')");
    try {
        schema::upgradeDatabase(conn());
        FAIL() << "an invalid stored date was upgraded";
    } catch (const db::DbError& e) {
        // Each such value is named by its table, row and column, as duplicate numbers are.
        const QString text = e.message();
        EXPECT_TRUE(text.startsWith("数据库不能从版本1升级到版本2")) << text.toStdString();
        EXPECT_TRUE(text.contains("表[车辆出租]中[ID]为2的记录的[登记日期]：无效的日期：2007-02-29"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("表[额外收支]中[id]为1的记录的[金额]：无效的金额：12元"))
            << text.toStdString();
        EXPECT_FALSE(text.contains("为1的记录的[登记日期]")) << text.toStdString();
    }
    EXPECT_EQ(schema::storedVersion(conn()), 1);

    conn().executeNative("update 车辆出租 set 登记日期='2007-02-28' where 合同号='2024031500002'");
    conn().executeNative("update 额外收支 set 金额=12");
    EXPECT_EQ(schema::upgradeDatabase(conn()).to, schema::currentVersion());
    db::Dataset ds(&conn());
    ds.open("select 押金, 登记日期 from 车辆出租 where 合同号=" + s("2024031500001"));
    EXPECT_EQ(ds.text(0, 0), QStringLiteral("12.3457"));
    EXPECT_EQ(ds.field(1).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_THROW(conn().execute("update 车辆出租 set 押金=1e15"), db::DbError);
}

// A server database holds what the embedded kind refuses (NaN, infinity, a year beyond 9999, an amount of
// 17 significant digits): the step that brings the checks names each table, row and value and changes
// nothing; once the rows are mended the checks are in place and refuse such values.
TEST_P(UpgradeTest, ServerValuesTheChecksRefuseAreReportedByRow) {
    if (isSqlite()) GTEST_SKIP() << "the embedded kind's guards have always refused these values";
    makeVersionZero(conn());
    conn().executeNative("insert into 额外收支 (id,金额) values (1,'NaN'), (2,12.5), (3,9999999999999.9999)");
    conn().executeNative("insert into 额外收支 (id,日期) values (4,'10000-01-01'), (5,'-infinity')");
    conn().executeNative("insert into 车辆档案 (车牌号,日限里程) values ('京A1','Infinity')");
    try {
        schema::upgradeDatabase(conn());
        FAIL() << "values the checks refuse were upgraded";
    } catch (const db::DbError& e) {
        const QString text = e.message();
        EXPECT_TRUE(text.startsWith("数据库不能从版本3升级到版本4")) << text.toStdString();
        EXPECT_TRUE(text.contains("表[额外收支]的[金额]：id=1（NaN）、id=3（9999999999999.9999）"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("表[额外收支]的[日期]：id=4（10000-01-01 00:00:00）、id=5（-infinity）"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("表[车辆档案]的[日限里程]：车辆编号=1（Infinity）")) << text.toStdString();
        EXPECT_FALSE(text.contains("id=2"));
    }
    EXPECT_EQ(schema::storedVersion(conn()), 3);

    conn().executeNative("delete from 额外收支 where id<>2");
    conn().executeNative("update 车辆档案 set 日限里程=300");
    EXPECT_EQ(schema::upgradeDatabase(conn()).to, schema::currentVersion());
    for (const char* refused :
         {"insert into 额外收支 (金额) values ('NaN')", "insert into 额外收支 (日期) values ('10000-01-01')",
          "update 车辆档案 set 日限里程='-Infinity'"})
        EXPECT_THROW(conn().executeNative(refused), db::DbError) << refused;
    EXPECT_EQ(count("select count(*) from 额外收支 where 金额=12.5"), 1);
}

// A database a newer program has upgraded is refused; the program's version is not written over it.
TEST_P(UpgradeTest, ANewerDatabaseIsRefused) {
    const int newer = schema::currentVersion() + 1;
    conn().executeNative(QStringLiteral("update ") + QString::fromUtf8(db::storage::kSchemaVersionTable) +
                         QStringLiteral(" set 版本=") + QString::number(newer));
    try {
        schema::upgradeDatabase(conn());
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), schema::newerDatabaseText(newer, schema::currentVersion()));
        EXPECT_TRUE(e.message().contains("请您安装新版本的程序"));
    }
    EXPECT_EQ(schema::storedVersion(conn()), newer);
}

// Workstations starting the new program at the same moment: each step is applied once, and none fails.
TEST_P(UpgradeTest, WorkstationsStartingTogetherUpgradeOnce) {
    makeVersionZero(conn());
    constexpr int kWorkstations = 4;
    std::vector<std::thread> threads;
    std::vector<QString> errors(kWorkstations);
    std::vector<schema::UpgradeResult> results(kWorkstations);
    for (int i = 0; i < kWorkstations; ++i) {
        threads.emplace_back([&, i] {
            try {
                db::Connection c;
                c.open(database().connectionString());
                results[i] = schema::upgradeDatabase(c);
            } catch (const db::DbError& e) {
                errors[i] = e.fullText();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    int upgraded = 0;
    for (int i = 0; i < kWorkstations; ++i) {
        EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
        EXPECT_EQ(results[i].to, schema::currentVersion());
        if (results[i].changed()) ++upgraded;
    }
    EXPECT_GE(upgraded, 1);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from ") + QString::fromUtf8(db::storage::kSchemaVersionTable)),
        1);
}

// Of two workstations starting together, the one that waited for the other's upgrade finds the work done
// and says so; it applies no step and logs no upgrade of its own.
TEST_P(UpgradeTest, AWorkstationThatWaitedFindsTheWorkDone) {
    makeVersionZero(conn());
    QTemporaryDir logDir;
    const QString log = logDir.filePath("kartovia.log");
    const QString previousLog = logging::file();

    // The first workstation holds the upgrade's turn ...
    conn().beginTransaction();
    if (!isSqlite()) conn().executeNative("select pg_advisory_xact_lock(20070308)");
    schema::UpgradeResult waited;
    QString error;
    std::thread second([&] {
        try {
            db::Connection c;
            c.open(database().connectionString());
            waited = schema::upgradeDatabase(c);
        } catch (const db::DbError& e) {
            error = e.fullText();
        }
    });
    // ... while the second one, having found version 0, waits for it ...
    if (isSqlite()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    } else {
        for (int i = 0;
             i < 200 && count("select count(*) from pg_locks where locktype='advisory' and not granted") == 0;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // ... and upgrades.
    schema::Upgrade upgrade(conn());
    for (const schema::UpgradeStep& step : schema::upgradeSteps()) step.apply(upgrade);
    for (const QString& statement : schema::versionTableStatements()) conn().executeNative(statement);
    logging::setFile(log);
    conn().commit();
    second.join();
    logging::setFile(previousLog);

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(waited.from, 0);
    EXPECT_EQ(waited.to, schema::currentVersion());
    EXPECT_EQ(waited.applied, 0);
    EXPECT_TRUE(waited.foundDone());
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(
        logged.contains(QStringLiteral("数据库已由其他工作站从版本0升级到版本%1，本工作站没有再做这些步骤")
                            .arg(schema::currentVersion())))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains("数据库已从版本")) << logged.toStdString();
}

// The generated objects of the version are all there after start-up: an index (and on the embedded kind a
// guard) dropped by hand is made again and logged, and the guard refuses again.
TEST_P(UpgradeTest, MissingIndexesAndGuardsAreMadeAgain) {
    const QStringList fresh = indexes(conn());
    EXPECT_TRUE(schema::restoreMissingObjects(conn()).isEmpty());
    conn().executeNative("drop index ix_车辆出租_状态");
    conn().executeNative("drop index ix_客户档案_客户编号");
    QStringList expected{"索引ix_客户档案_客户编号（表[客户档案]）", "索引ix_车辆出租_状态（表[车辆出租]）"};
    if (isSqlite()) {
        conn().executeNative("drop trigger kt_guard_额外收支_insert");
        expected << "触发器kt_guard_额外收支_insert（表[额外收支]）";
    }
    // Meanwhile a number is stored twice: the unique index cannot come back, and none of the others does
    // either, until the rows are mended.
    insert("客户档案", "客户编号", "00001");
    insert("客户档案", "客户编号", "00001");
    try {
        schema::restoreMissingObjects(conn());
        FAIL() << "a unique index was made over duplicates";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("表[客户档案]的[客户编号]：00001（2条）"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(indexes(conn()).size(), fresh.size() - expected.size());
    conn().execute("delete from 客户档案");

    EXPECT_EQ(schema::restoreMissingObjects(conn()), expected);
    EXPECT_EQ(indexes(conn()), fresh);
    EXPECT_TRUE(schema::restoreMissingObjects(conn()).isEmpty());
    insert("客户档案", "客户编号", "00001");
    EXPECT_THROW(insert("客户档案", "客户编号", "00001"), db::DbError);
    if (isSqlite()) {
        EXPECT_THROW(conn().executeNative("insert into 额外收支 (日期) values ('2007-02-29')"), db::DbError);
        conn().executeNative("insert into 额外收支 (金额) values (1.23456)");
        EXPECT_EQ(count("select count(*) from 额外收支 where 金额=1.2346"), 1);
    }
}

KT_BOTH_ENGINES(UpgradeTest);

// The embedded database the build lays out and the server seed start at the current version.
TEST(NewDatabases, AreMadeAtTheCurrentVersion) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kartovia.mdb");
    ASSERT_TRUE(schema::createEmbeddedDatabase(file));
    db::Connection embedded;
    embedded.open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    EXPECT_EQ(schema::storedVersion(embedded), schema::currentVersion());

    const QString seed = dir.filePath("car");
    schema::writeServerSeed(seed);
    RestoredServerDatabase server(seed, "seedv");
    EXPECT_EQ(schema::storedVersion(server.connection()), schema::currentVersion());
}

}  // namespace
