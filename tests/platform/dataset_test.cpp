// The dataset and connection of the database layer, on both engines.

#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/testdb.h"

using db::Dataset;
using db::DbError;
using db::FieldType;
using db::Money;

namespace {

// Each test runs on both engines through KT_BOTH_ENGINES. s() and d() quote a text or date literal
// in the current engine's dialect.
class DatasetTest : public EngineTest {
  protected:
    // A rental row written through SQL, in the program's own dialect.
    void insertRental(const QString& number, const QString& state, const QString& due) {
        // Rows are written with plain SQL instead of through a Dataset, so the tests read rows the
        // dataset did not create.
        conn().execute(
            QStringLiteral(
                "insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,还车时间,租金总计,状态) values (") +
            s(number) + "," + s("00001") + "," + s("普通") + "," + s("京A1/") + "," + d(due) + ",300," +
            s(state) + ")");
    }
};

TEST_P(DatasetTest, AppendFetchesKeyAndDefaultsAndTheRowCanBeEditedAndDeletedWithoutReopening) {
    Dataset ds(&conn());
    // Opening an empty table still gives the field definitions, which append needs.
    ds.open("select * from [车辆出租]");
    ASSERT_TRUE(ds.isEmpty());
    ds.append();
    ds.fieldByName("合同号").setString("2008051000001");
    ds.fieldByName("押金").setString("1500.5");
    ds.fieldByName("租车时间").setDateTime(QDateTime(QDate(2008, 5, 10), QTime(9, 30)));
    // post inserts the row and reads back the generated key and the column defaults into the open
    // dataset.
    ds.post();

    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_GT(ds.fieldByName("ID").asInteger(), 0);
    // 实收金额 was never set, yet it reads as a non-null zero, which shows the column default was
    // fetched.
    EXPECT_EQ(ds.fieldByName("实收金额").asMoney(), Money());
    EXPECT_FALSE(ds.fieldByName("实收金额").isNull());
    EXPECT_FALSE(ds.fieldByName("分期结算").asBoolean());
    // 1500.5 is held as 15005000 units, that is ten-thousandths of a yuan.
    EXPECT_EQ(ds.fieldByName("押金").asMoney(), Money::fromUnits(15005000));
    EXPECT_EQ(ds.fieldByName("租车时间").asString(), "2008-05-10 09:30:00");
    EXPECT_TRUE(ds.fieldByName("实际还车时间").isNull());

    // The new row can be edited and then deleted without reopening, because the dataset now holds
    // its key.
    ds.edit();
    ds.fieldByName("状态").setString("挂帐");
    ds.post();
    Dataset check(&conn());
    check.open("select 状态 from 车辆出租 where 合同号=" + s("2008051000001"));
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.fieldByName("状态").asString(), "挂帐");

    ds.deleteCurrent();
    EXPECT_TRUE(ds.isEmpty());
    // open() without a statement runs the last statement again.
    check.open();
    EXPECT_TRUE(check.isEmpty());
}

TEST_P(DatasetTest, KeylessTableRowsAreEditedAndDeletedAndTheHiddenKeyIsNeverShown) {
    // 管理员 has no key column of its own. No field named _rowkey, in any case, may show up in the
    // definitions.
    conn().execute("insert into 管理员 (名称,密码) values (" + s("张三") + "," + s("1") + ")");
    Dataset ds(&conn());
    ds.open("select * from [管理员] where [名称]=" + s("张三"));
    ASSERT_EQ(ds.recordCount(), 1);
    for (const auto& def : ds.fieldDefs()) EXPECT_NE(def.name.toLower(), "_rowkey");
    ds.edit();
    ds.fieldByName("密码").setString("secret");
    ds.post();

    Dataset all(&conn());
    all.open("select * from [管理员] order by [名称] desc");
    // The fresh database already holds one operator, 超级管理员.
    ASSERT_EQ(all.recordCount(), 2);  // the first operator and the new one
    all.last();
    EXPECT_EQ(all.fieldByName("名称").asString(), "张三");
    EXPECT_EQ(all.fieldByName("密码").asString(), "secret");
    all.deleteCurrent();
    // After the delete only the first operator is left, so the edit and the delete of a keyless
    // row each touched one row only.
    all.open();
    EXPECT_EQ(all.recordCount(), 1);
    EXPECT_EQ(all.fieldByName("名称").asString(), "超级管理员");
}

TEST_P(DatasetTest, ABadValueFailsThePostAndKeepsThePendingValues) {
    Dataset ds(&conn());
    ds.open("select * from [车辆出租]");
    ds.append();
    ds.fieldByName("合同号").setString("2008051000002");
    ds.fieldByName("押金").setString("12元");
    // A failed post leaves the dataset in Insert state with the pending values intact, so the
    // caller can correct one field and post again.
    EXPECT_THROW(ds.post(), DbError);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.fieldByName("合同号").asString(), "2008051000002");
    EXPECT_EQ(ds.fieldByName("押金").asString(), "12元");

    ds.fieldByName("押金").setString("12");
    ds.post();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.fieldByName("押金").asMoney(), Money::fromYuan(12));

    ds.edit();
    // 2008-02-30 is not a date. After the failed post, cancel drops the pending value and the
    // field reads its stored null again.
    ds.fieldByName("还车时间").setString("2008-02-30");
    EXPECT_THROW(ds.post(), DbError);
    ds.cancel();
    EXPECT_TRUE(ds.fieldByName("还车时间").isNull());
}

TEST_P(DatasetTest, TheEditedRowOfAJoinWritesToItsOwnTable) {
    insertRental("2008051000003", "部分结算", "2008-05-20");
    conn().execute("insert into 分期结算 (关联合同,结算日期,结算金额) values (" + s("2008051000003") + "," +
                   d("2008-05-10") + ",300)");
    Dataset ds(&conn());
    // A join of two tables. The idkey alias of 分期结算.id is what lets the dataset trace the edited
    // fields back to that table.
    ds.open(
        "select 分期结算.id as idkey,合同号,登记日期,客户类型,客户编号,车牌号,结算日期,结算金额 from "
        "车辆出租,分期结算 "
        "where 车辆出租.合同号=分期结算.关联合同 order by 结算日期 desc");
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldDef(ds.fieldIndex("idkey")).baseTable, "分期结算");
    ds.edit();
    ds.fieldByName("结算日期").setDate(QDate(2008, 5, 12));
    ds.fieldByName("结算金额").setString("450.25");
    ds.post();

    Dataset check(&conn());
    check.open("select * from 分期结算");
    // 450.25 is stored as 4502500 units.
    EXPECT_EQ(check.fieldByName("结算金额").asMoney(), Money::fromUnits(4502500));
    EXPECT_EQ(check.fieldByName("结算日期").asString(), "2008-05-12");
}

TEST_P(DatasetTest, TypeClassesComeFromTheDeclaredColumnsEvenForAnEmptyResult) {
    Dataset ds(&conn());
    // Top 1 of an empty table gives no rows, so each field type must come from the declared column
    // and not from any value.
    ds.open("select Top 1 * from [车辆出租]");
    ASSERT_TRUE(ds.isEmpty());
    const std::vector<std::pair<const char*, FieldType>> expected = {
        {"ID", FieldType::AutoInc},    {"合同号", FieldType::Text}, {"租车时间", FieldType::DateTime},
        {"登记日期", FieldType::Date}, {"押金", FieldType::Money},  {"分期结算", FieldType::Boolean},
        {"备注", FieldType::Memo},
    };
    for (const auto& [name, type] : expected) {
        const int index = ds.fieldIndex(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(ds.fieldDef(index).type, type) << name;
    }
    Dataset operators(&conn());
    operators.open("select * from [管理员] where [名称]=" + s("nobody"));
    EXPECT_EQ(operators.fieldDef(operators.fieldIndex("修改删除")).type, FieldType::Boolean);
}

TEST_P(DatasetTest, NavigationFollowsTheStaticCursorRules) {
    // Contract numbers 2008051000001 to 2008051000003.
    for (int i = 1; i <= 3; ++i) insertRental(QString("200805100000%1").arg(i), "未结算", "2008-05-20");
    Dataset ds(&conn());
    QSignalSpy moved(&ds, &Dataset::currentRowChanged);
    ds.open("select * from [车辆出租] order by [合同号] desc");
    // Opening puts the cursor on the first row with bof already set.
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.fieldByName("合同号").asString(), "2008051000003");
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next()) seen << ds.fieldByName("合同号").asString();
    EXPECT_EQ(seen, QStringList({"2008051000003", "2008051000002", "2008051000001"}));
    // next past the final row sets eof and leaves the cursor on index 2. prior moves back and
    // clears eof, while last moves to the final row and sets eof at once.
    EXPECT_EQ(ds.recNo(), 2);
    ds.prior();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.eof());
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.fieldByName("合同号").asString(), "2008051000001");
    EXPECT_GE(moved.count(), 4);

    // sortBy reorders the rows held in memory. Passing true gives ascending order here, so
    // 2008051000001 comes first.
    ds.sortBy(ds.fieldIndex("合同号"), true);
    ds.first();
    EXPECT_EQ(ds.fieldByName("合同号").asString(), "2008051000001");

    Dataset empty(&conn());
    empty.open("select * from [车辆出租] where [合同号]=" + s("x"));
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    // An empty result has recNo -1, reads any known field as empty text, and throws on an unknown
    // field name.
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_TRUE(empty.fieldByName("合同号").asString().isEmpty());
    EXPECT_THROW(empty.fieldByName("没有的字段"), DbError);
}

TEST_P(DatasetTest, FieldsAreFoundByAnyCaseAndAliasAndComputedValuesReadExactly) {
    insertRental("2008051000001", "已结算", "2008-05-20");
    // 0.1 and then 0.2 added to a zero amount must sum to exactly 0.3, which is 3000 units and the
    // text "0.3".
    conn().execute("update 车辆出租 set 实收金额=实收金额+0.1 where 合同号=" + s("2008051000001"));
    conn().execute("update 车辆出租 set 实收金额=实收金额+0.2 where 合同号=" + s("2008051000001"));
    Dataset ds(&conn());
    ds.open("select [ID], sum(实收金额) as TP, count(*) as carnum from [车辆出租] group by [ID]");
    ASSERT_EQ(ds.recordCount(), 1);
    // Field names match in any case, aliases included.
    EXPECT_GT(ds.fieldByName("id").asInteger(), 0);
    EXPECT_EQ(ds.fieldByName("tp").asMoney(), Money::fromUnits(3000));
    EXPECT_EQ(ds.money(0, ds.fieldIndex("TP")), Money::fromUnits(3000));  // read in place, as exactly
    EXPECT_EQ(ds.fieldByName("tp").asString(), "0.3");
    EXPECT_EQ(ds.fieldByName("CARNUM").asInteger(), 1);
    EXPECT_EQ(ds.field(0).name().toLower(), "id");
}

TEST_P(DatasetTest, ATransactionStoresAllOrNothing) {
    {
        // The transaction leaves scope without commit, so it rolls back the insert made before the
        // failing statement.
        db::Transaction t(conn());
        insertRental("2008051000001", "未结算", "2008-05-20");
        EXPECT_THROW(conn().execute("insert into 没有的表 (x) values (1)"), DbError);
    }
    EXPECT_FALSE(conn().inTransaction());
    Dataset ds(&conn());
    ds.open("select * from 车辆出租");
    EXPECT_TRUE(ds.isEmpty());

    db::Transaction t(conn());
    insertRental("2008051000001", "未结算", "2008-05-20");
    t.commit();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_P(DatasetTest, ErrorsCarryTheEngineMessageAndTheStatement) {
    try {
        conn().execute("update 没有的表 set x=1");
        FAIL() << "no error";
    } catch (const DbError& e) {
        // The error keeps the exact statement text, and the engine's message names the missing
        // table.
        EXPECT_EQ(e.statement(), "update 没有的表 set x=1");
        EXPECT_TRUE(e.message().contains("没有的表")) << e.message().toStdString();
    }
}

TEST_P(DatasetTest, ABackupRestoresExactlyTheBackedUpRows) {
    insertRental("2008051000001", "未结算", "2008-05-20");
    QTemporaryDir dir;
    // The path holds a space and non-ASCII characters, so backup and restore must pass it through
    // unchanged.
    const QString file = dir.filePath("备份 文件");
    conn().backupTo(file);
    insertRental("2008051000002", "未结算", "2008-05-21");

    if (isSqlite()) {
        // With SQLite the database is restored in place, which drops the row inserted after the
        // backup.
        conn().restoreDatabase("car", file);
        Dataset ds(&conn());
        ds.open("select 合同号 from 车辆出租");
        ASSERT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.fieldByName("合同号").asString(), "2008051000001");
        // A file that is not a database of this program changes nothing.
        QFile junk(dir.filePath("junk"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();
        // A file that is not a database throws, and the rows read afterwards are unchanged.
        EXPECT_THROW(conn().restoreDatabase("car", junk.fileName()), DbError);
        ds.open();
        EXPECT_EQ(ds.recordCount(), 1);
        return;
    }
    // The server: restored under a new name, then restored again over it; a bad file leaves it alone.
    const QString target = database().location() + "_copy";
    db::Connection admin;
    admin.open(TestDatabase::serverConnectionString("pubs"));
    admin.execute("restore database " + target + " from disk='" + file + "'");
    db::Connection copy;
    copy.open(TestDatabase::serverConnectionString(target));
    Dataset ds(&copy);
    ds.open("select 合同号 from 车辆出租");
    ASSERT_EQ(ds.recordCount(), 1);
    // An insert into the restored copy shows its identity column still issues values.
    copy.execute("insert into 车辆出租 (合同号) values ('2008051000009')");  // identity continues
    copy.close();
    // Restoring from a missing file throws and leaves the existing copy with both of its rows.
    EXPECT_THROW(admin.restoreDatabase(target, dir.filePath("missing")), DbError);
    copy.open(TestDatabase::serverConnectionString(target));
    ds.setConnection(&copy);
    ds.open("select 合同号 from 车辆出租");
    EXPECT_EQ(ds.recordCount(), 2);
    copy.close();
    // executeNative drops the copy so it does not outlive the test.
    admin.executeNative("drop database " + target);
}

KT_BOTH_ENGINES(DatasetTest);

}  // namespace
