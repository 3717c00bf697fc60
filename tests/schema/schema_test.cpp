/*
 * Tests the schema definition and what it produces on each engine. A definition-only test checks
 * the table list, keys and counts against the system initialisation's order. The SchemaOnEngine
 * tests run against each engine's database and check column names and type classes, column
 * defaults, the seeded first operator, the initialisation's deletes and the width of plate lists.
 * The remaining tests cover the SQLite guard triggers and their mending, creation of the embedded
 * database file, and the server seed dump, both read item by item and restored into a live server
 * database.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "platform/crypto/passwordhash.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/db/pgdump.h"
#include "schema/schema.h"
#include "support/testdb.h"

namespace {

// Maps a definition column type to the type class a dataset reports for it; Text leaves the switch
// and shares the final return.
db::FieldType expectedClass(schema::ColumnType type) {
    switch (type) {
        case schema::ColumnType::Auto:
            return db::FieldType::AutoInc;
        case schema::ColumnType::Integer:
            return db::FieldType::Integer;
        case schema::ColumnType::Float:
            return db::FieldType::Float;
        case schema::ColumnType::Money:
            return db::FieldType::Money;
        case schema::ColumnType::Boolean:
            return db::FieldType::Boolean;
        case schema::ColumnType::Date:
            return db::FieldType::Date;
        case schema::ColumnType::DateTime:
            return db::FieldType::DateTime;
        case schema::ColumnType::Memo:
            return db::FieldType::Memo;
        case schema::ColumnType::Text:
            break;
    }
    return db::FieldType::Text;
}

// The tables the system initialisation empties, in its order (one of them twice).
const QStringList kInitialisationOrder = {
    "事故登记", "会员档案",   "加油登记", "司机档案", "客户档案", "扣除押金", "收支预制", "租赁合同",
    "租赁排名", "管理员",     "维修登记", "车辆保养", "车辆保险", "车辆出租", "车辆名称", "车辆档案",
    "车辆燃油", "车辆类型",   "车辆编号", "车辆预租", "车辆颜色", "违章登记", "预租排名", "预租撤消",
    "额外收支", "担保人",     "扣除押金", "违章",     "违章押金", "分期结算", "交验照片", "交验损伤",
    "车辆损伤", "车辆交验单", "随车附件", "登录失败"};

// Tables without an auto-increment column, whose key is the hidden key column the storage adds
// instead.
const QStringList kKeylessTables = {"管理员", "租赁排名",     "租赁合同", "收支预制",
                                    "违章",   "合同编号计数", "登录失败"};

TEST(SchemaDefinition, HoldsTheTablesOfTheSystemWithTheirKeys) {
    QSet<QString> names;
    for (const schema::Table& t : schema::tables()) {
        names.insert(t.name);
        int autoColumns = 0;
        // Keyed tables must have exactly one auto column and keyless ones none.
        for (const schema::Column& c : t.columns) autoColumns += c.type == schema::ColumnType::Auto ? 1 : 0;
        if (kKeylessTables.contains(t.name)) {
            EXPECT_EQ(t.key, QString::fromLatin1(db::storage::kHiddenKeyColumn)) << t.name.toStdString();
            EXPECT_EQ(autoColumns, 0) << t.name.toStdString();
        } else {
            EXPECT_EQ(autoColumns, 1) << t.name.toStdString();
        }
        // findTable must return the very element held by tables(), not an equal copy.
        EXPECT_EQ(schema::findTable(t.name), &t);
    }
    // The tables the initialisation empties, the contract number counters and the payment methods, which it
    // keeps, and the audit trail, the cash journal and its shifts, which nothing empties.
    for (const char* kept : {"操作日志", "收款流水", "班次", "付款方式"})
        EXPECT_TRUE(names.remove(QString::fromUtf8(kept))) << kept;
    QSet<QString> expected(kInitialisationOrder.begin(), kInitialisationOrder.end());
    expected.insert(QString::fromUtf8(schema::kContractCounterTable));
    EXPECT_EQ(names, expected);
    // 40 is the initialisation's 36 entries less the repeated 扣除押金, plus the counter table and the
    // four kept tables.
    EXPECT_EQ(schema::tables().size(), 40u);
    EXPECT_EQ(schema::findTable(QStringLiteral("无此表")), nullptr);
}

class SchemaOnEngine : public EngineTest {
  protected:
    // The one row of "select * from [table]" after inserting value into column.
    std::unique_ptr<db::Dataset> insertedRow(const QString& table, const QString& column,
                                             const QString& value) {
        // Writes only this column, so every other column of the new row takes its default.
        conn().execute("insert into " + table + " (" + column + ") values (" + s(value) + ")");
        auto dataset = std::make_unique<db::Dataset>(&conn());
        dataset->open("select * from [" + table + "] where [" + column + "]=" + s(value));
        // A non-fatal expectation: the caller checks the count again and skips a missing row.
        EXPECT_EQ(dataset->recordCount(), 1);
        return dataset;
    }
};

TEST_P(SchemaOnEngine, EveryTableReportsItsColumnsAndTypeClasses) {
    for (const schema::Table& t : schema::tables()) {
        SCOPED_TRACE(t.name.toStdString());
        db::Dataset dataset(&conn());
        dataset.open("select * from [" + t.name + "]");
        std::vector<db::FieldDef> visible;
        // The hidden key column is not part of the definition, so it is dropped before columns are
        // compared by position, with names matched case-insensitively.
        for (const db::FieldDef& def : dataset.fieldDefs())
            if (def.name.compare(QLatin1String(db::storage::kHiddenKeyColumn), Qt::CaseInsensitive) != 0)
                visible.push_back(def);
        ASSERT_EQ(visible.size(), t.columns.size());
        for (std::size_t i = 0; i < visible.size(); ++i) {
            EXPECT_EQ(visible[i].name.compare(t.columns[i].name, Qt::CaseInsensitive), 0)
                << visible[i].name.toStdString() << " for " << t.columns[i].name.toStdString();
            EXPECT_EQ(visible[i].type, expectedClass(t.columns[i].type)) << t.columns[i].name.toStdString();
        }
    }
}

TEST_P(SchemaOnEngine, NewRowsTakeTheDefaultsTheSystemReliesOn) {
    struct Case {
        const char* table;
        const char* column;                                         // the one column written
        std::vector<std::pair<const char*, const char*>> expected;  // column, text ("" for null)
    };
    const std::vector<Case> cases = {
        {"车辆出租",
         "合同号",
         {{"实收金额", "0"},
          {"分期结算", "False"},
          {"超里程罚金", ""},
          {"抹零金额", ""},
          {"续交金额", ""},
          {"实际还车时间", ""}}},
        {"车辆档案", "车牌号", {{"违规次数", "0"}, {"出险次数", "0"}, {"里程", ""}}},
        {"司机档案", "姓名", {{"违章次数", "0"}, {"出险次数", "0"}}},
        {"客户档案", "客户编号", {{"黑名单", "False"}}},
        {"会员档案", "会员编号", {{"黑名单", "False"}}},
        {"违章押金", "合同编号", {{"已处理", "False"}, {"扣除金额", "0"}, {"处理日期", ""}}},
        {"管理员", "名称", {{"修改删除", "True"}, {"系统管理", "False"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto row = insertedRow(QString::fromUtf8(c.table), QString::fromUtf8(c.column), QStringLiteral("K1"));
        // insertedRow has already recorded the failure; this avoids reading fields of an absent
        // row.
        if (row->recordCount() != 1) continue;
        for (const auto& [column, text] : c.expected) {
            const int at = row->fieldIndex(QString::fromUtf8(column));
            ASSERT_GE(at, 0) << column;
            // An empty expected text means null, since *text is then the terminating zero.
            EXPECT_EQ(row->isNull(0, at), *text == 0) << column;
            // Booleans read back as False or True and zero amounts as 0, on both engines alike.
            EXPECT_EQ(row->text(0, at), QString::fromUtf8(text)) << column;
        }
    }
}

TEST_P(SchemaOnEngine, StartsWithTheFirstOperatorHoldingEveryPermission) {
    db::Dataset dataset(&conn());
    dataset.open(QStringLiteral("select * from [管理员]"));
    // A fresh database holds exactly one operator.
    ASSERT_EQ(dataset.recordCount(), 1);
    dataset.first();
    EXPECT_EQ(dataset.fieldByName(QStringLiteral("名称")).asString(), QStringLiteral("超级管理员"));
    // The password only as its hash.
    const QString stored = dataset.fieldByName(QStringLiteral("密码")).asString();
    EXPECT_TRUE(crypto::isPasswordHash(stored)) << stored.toStdString();
    // The stored hash must accept the initial password and reject a neighbouring one, so
    // verification cannot be trivially true.
    EXPECT_TRUE(crypto::verifyPassword(stored, QStringLiteral("60314")));
    EXPECT_FALSE(crypto::verifyPassword(stored, QStringLiteral("60315")));
    // Nine flags here; the server seed writes only eight of them and leaves 修改删除 to its column
    // default.
    for (const char* flag : {"系统管理", "车辆管理", "人员管理", "租车管理", "系统查询", "账目统计",
                             "排名统计", "数据维护", "修改删除"})
        EXPECT_TRUE(dataset.fieldByName(QString::fromUtf8(flag)).asBoolean()) << flag;
}

TEST_P(SchemaOnEngine, SystemInitialisationRunsToItsEnd) {
    // A leftover installment row that the initialisation must remove.
    conn().execute(QStringLiteral("insert into 分期结算 (关联合同) values (") +
                   s(QStringLiteral("2008051000001")) + u')');
    // Deletes in the initialisation's order, 扣除押金 twice, the second time on a table already
    // emptied.
    for (const QString& table : kInitialisationOrder) conn().execute("delete from " + table);
    // Re-seeds the first operator after 管理员 was emptied.
    schema::insertInitialData(conn());
    db::Dataset dataset(&conn());
    dataset.open(QStringLiteral("select * from 分期结算"));
    EXPECT_TRUE(dataset.isEmpty());
    dataset.open(QStringLiteral("select * from [管理员]"));
    ASSERT_EQ(dataset.recordCount(), 1);
    dataset.first();
    EXPECT_TRUE(dataset.fieldByName(QStringLiteral("修改删除")).asBoolean());
}

TEST_P(SchemaOnEngine, PlateListsOfAHundredVehiclesFit) {
    QString plates;
    // 100 plates of 8 characters each (京A10000/ to 京A10099/) make an 800-character list.
    for (int i = 0; i < 100; ++i) plates += QStringLiteral("京A%1/").arg(10000 + i);
    for (const char* table : {"车辆出租", "车辆预租", "预租撤消"}) {
        conn().execute(QStringLiteral("insert into %1 (合同号,车牌号) values (%2,%3)")
                           .arg(QString::fromUtf8(table), s(QStringLiteral("2008051000001")), s(plates)));
        db::Dataset dataset(&conn());
        dataset.open(QStringLiteral("select 车牌号 from %1").arg(QString::fromUtf8(table)));
        ASSERT_EQ(dataset.recordCount(), 1) << table;
        // The list is read back whole, so the column holds all 800 characters on both engines.
        EXPECT_EQ(dataset.text(0, 0), plates) << table;
    }
}

KT_BOTH_ENGINES(SchemaOnEngine);

// An embedded database made before the guards: the upgrade adds them and mends the rows stored without them;
// a row holding a value no guard can mend makes the mending fail (its transaction is then rolled back).
TEST(EmbeddedDatabase, GuardsAddedToAnOlderDatabaseMendItsRows) {
    TestDatabase database(db::EngineKind::SQLite);
    db::Connection& c = database.connection();
    // Takes each trigger's name as the sixth space-separated word of its creating statement, and
    // drops it to reproduce a database made before the guards.
    for (const QString& name : schema::sqliteGuardStatements())
        c.executeNative(QStringLiteral("drop trigger ") + name.section(u' ', 5, 5));
    // Rows that the mending must normalise: a sum not exactly 0.3 in floating point, an unpadded
    // date and time, 1.4 in a boolean column, a slashed date and an amount with five decimals.
    c.executeNative(QStringLiteral(
        "insert into 车辆出租 (合同号,实收金额,租车时间,分期结算) values ('1',0.1+0.2,'2008-5-7 8:00',1.4);"
        "insert into 额外收支 (日期,金额) values ('2008/5/8',12.34565)"));

    // The guards are recreated first, outside the transaction; only the mending runs inside it and
    // is committed at once.
    for (const QString& statement : schema::sqliteGuardStatements()) c.executeNative(statement);
    db::Transaction upgrade(c);
    for (const QString& statement : schema::sqliteMendingStatements()) c.executeNative(statement);
    upgrade.commit();

    db::Dataset ds(&c);
    // After mending, the sum equals 0.3, the time reads as 2008-05-07 08:00 and 1.4 became 1.
    ds.open(
        QStringLiteral("select count(*) from 车辆出租 where 实收金额=0.3 and 租车时间=#2008-05-07 08:00# and "
                       "分期结算=1"));
    EXPECT_EQ(ds.field(0).asInteger(), 1);
    ds.open(QStringLiteral("select 日期, 金额 from 额外收支 where 日期=#2008-05-08#"));
    ASSERT_EQ(ds.recordCount(), 1);
    // 12.34565 comes back as 123457 units, four decimal places with the fifth rounded up.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("金额")).asMoney(), db::Money::fromUnits(123457));

    // With the insert guard gone, the non-existent day 2007-02-29 is stored; mending it raises
    // DbError inside the uncommitted transaction.
    c.executeNative(QStringLiteral("drop trigger kt_guard_额外收支_insert"));
    c.executeNative(QStringLiteral("insert into 额外收支 (日期) values ('2007-02-29')"));
    db::Transaction failed(c);
    EXPECT_THROW(for (const QString& statement
                      : schema::sqliteMendingStatements()) c.executeNative(statement),
                 db::DbError);
}

TEST(EmbeddedDatabase, IsCreatedWithTheFirstOperatorAndNeverOverwritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The database subdirectory does not yet exist in the fresh temporary directory, and creation
    // still succeeds.
    const QString file = dir.filePath(QStringLiteral("database/kartovia.mdb"));
    ASSERT_TRUE(schema::createEmbeddedDatabase(file));

    {
        db::Connection connection;
        connection.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file +
                        QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=vexum4418"));
        db::Dataset dataset(&connection);
        dataset.open(QStringLiteral("select * from [管理员] where [名称]=\"超级管理员\""));
        EXPECT_EQ(dataset.recordCount(), 1);
        // A row that the second create call must leave in place.
        connection.execute(QStringLiteral("insert into 车辆颜色 (颜色) values (\"红\")"));
    }
    // An existing database file makes creation refuse.
    EXPECT_FALSE(schema::createEmbeddedDatabase(file));
    db::Connection connection;
    connection.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    db::Dataset dataset(&connection);
    dataset.open(QStringLiteral("select * from 车辆颜色"));
    EXPECT_EQ(dataset.recordCount(), 1);  // the existing database is untouched

    // A file that is not a database is refused as well, and its bytes are kept.
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    EXPECT_FALSE(schema::createEmbeddedDatabase(other));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

TEST(ServerSeed, HoldsTheServerSchemaAndTheFirstOperator) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("car"));
    schema::writeServerSeed(file);
    ASSERT_TRUE(db::PgDumpReader::looksLikeDump(file));

    db::PgDumpReader reader(file);
    // The dump's items come in a fixed order: the schema's statements, the operator table's
    // header, its one row, then the end.
    ASSERT_EQ(reader.next(), db::PgDumpReader::Item::Ddl);
    const QString ddl = QString::fromUtf8(reader.payload());
    // Booleans are a smallint domain, which is why the seed row holds 1 for each flag.
    EXPECT_TRUE(ddl.contains(QStringLiteral("create domain kt_bool as smallint")));
    EXPECT_TRUE(ddl.contains(QStringLiteral("create table 车辆出租 (")));
    ASSERT_EQ(reader.next(), db::PgDumpReader::Item::Table);
    EXPECT_EQ(reader.table(), QStringLiteral("管理员"));
    // Name, password and eight flags; 修改删除 is absent and takes its column default on restore.
    EXPECT_EQ(reader.columns(), QStringList({"名称", "密码", "系统管理", "车辆管理", "人员管理", "租车管理",
                                             "系统查询", "账目统计", "排名统计", "数据维护"}));
    ASSERT_EQ(reader.next(), db::PgDumpReader::Item::Rows);
    // Tab-separated fields ending in a newline, with the password as the same hash the schema
    // gives the first operator.
    EXPECT_EQ(QString::fromUtf8(reader.payload()), QStringLiteral("超级管理员\t") +
                                                       schema::initialOperatorPasswordHash() +
                                                       QStringLiteral("\t1\t1\t1\t1\t1\t1\t1\t1\n"));
    EXPECT_EQ(reader.next(), db::PgDumpReader::Item::End);
}

// The configuration dialog creates the server database from the seed; the result is a database the
// program can log in to.
TEST(ServerSeed, RestoresIntoAWorkingServerDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("car"));
    schema::writeServerSeed(file);
    // The process id keeps concurrent runs from restoring into the same database name.
    const QString name = QStringLiteral("kt_seed_%1").arg(QCoreApplication::applicationPid());

    db::Connection admin;
    // Administrative connection to an existing database, used to restore the new one and later to
    // drop it.
    admin.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
    admin.restoreDatabase(name, file);
    // Drops the restored database however the test ends, including an early return from a failed
    // ASSERT. A failed drop is reported as a test failure and does not escape the destructor.
    struct DropOnExit {
        db::Connection& admin;
        QString name;
        ~DropOnExit() {
            try {
                admin.execute("drop database " + name);
            } catch (const db::DbError& e) {
                ADD_FAILURE() << e.what();
            }
        }
    } drop{admin, name};
    {
        // This connection closes at the end of its block, before the guard drops the database.
        db::Connection car;
        car.open(TestDatabase::serverConnectionString(name));
        db::Dataset dataset(&car);
        dataset.open(QStringLiteral("select * from [管理员] where [名称]='超级管理员'"));
        ASSERT_EQ(dataset.recordCount(), 1);
        dataset.first();
        EXPECT_TRUE(crypto::verifyPassword(dataset.fieldByName(QStringLiteral("密码")).asString(),
                                           QStringLiteral("60314")));
        // This flag is not among the seed's columns, so its true value comes from the restored
        // table's default.
        EXPECT_TRUE(dataset.fieldByName(QStringLiteral("修改删除")).asBoolean());
        EXPECT_TRUE(dataset.fieldByName(QStringLiteral("数据维护")).asBoolean());
        car.execute(QStringLiteral("insert into 车辆出租 (合同号) values ('2008051000001')"));
        dataset.open(QStringLiteral("select 实收金额,分期结算 from 车辆出租"));
        ASSERT_EQ(dataset.recordCount(), 1);
        // A new rental row takes the same defaults the engine tests expect: 0 received and
        // installments False.
        EXPECT_EQ(dataset.text(0, 0), QStringLiteral("0"));
        EXPECT_EQ(dataset.text(0, 1), QStringLiteral("False"));
    }
}

}  // namespace
