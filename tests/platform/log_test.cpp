// The log file for support.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/services.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

QString readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class LogTest : public ::testing::Test {
  protected:
    void TearDown() override { logging::setFile(QString()); }
    QTemporaryDir dir;
};

TEST_F(LogTest, WritesDatedLinesAndRotatesBySizeKeepingTheNewest) {
    const QString file = dir.filePath("log/kartovia.log");  // the folder is made when missing
    logging::setFile(file, 2048, 2);
    logging::error("连接失败：\nSQL: select 1");
    const QString first = readAll(file);
    EXPECT_TRUE(first.contains("] 错误：连接失败：\n    SQL: select ?\n")) << first.toStdString();
    EXPECT_TRUE(first.startsWith(QDate::currentDate().toString("yyyy-MM-dd"))) << first.toStdString();

    for (int i = 0; i < 100; ++i) logging::info(QStringLiteral("第%1行").arg(i) + QString(40, u'x'));
    EXPECT_LE(QFileInfo(file).size(), 2048);
    EXPECT_TRUE(QFileInfo::exists(file + ".1"));
    EXPECT_TRUE(QFileInfo::exists(file + ".2"));
    EXPECT_FALSE(QFileInfo::exists(file + ".3"));  // two older files are kept
    EXPECT_TRUE(readAll(file).contains("第99行"));
    EXPECT_FALSE(readAll(file + ".2").contains("第99行"));
    EXPECT_FALSE(readAll(file).contains("连接失败"));

    // Without a file nothing is written anywhere.
    logging::setFile(QString());
    logging::error("不写");
    EXPECT_FALSE(readAll(file).contains("不写"));
}

// The program logs beside itself when it can; a folder it cannot write sends the log to the user's data
// folder.
TEST_F(LogTest, DefaultFileIsBesideTheProgramOrInTheUsersDataFolder) {
    EXPECT_EQ(logging::defaultFile(dir.path()), dir.filePath("log/kartovia.log"));
    // A program folder in which no log folder can be made (a file stands where it would go).
    const QString blocked = dir.filePath("blocked");
    QDir().mkpath(blocked);
    QFile stand(blocked + "/log");
    ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.close();
    const QString fallback = logging::defaultFile(blocked);
    EXPECT_FALSE(fallback.startsWith(blocked)) << fallback.toStdString();
    EXPECT_TRUE(fallback.endsWith("/log/kartovia.log")) << fallback.toStdString();
}

// Error boxes shown to the operator are logged; other boxes are not.
TEST_F(LogTest, ErrorBoxesOfTheSessionGoToTheLog) {
    const QString file = dir.filePath("kartovia.log");
    logging::setFile(file);
    auto shown = std::make_shared<FakeMessageService>();
    ui::LoggingMessageService messages(shown);
    messages.error("数据库发生异常，存储失败！");
    messages.warning("请您填写车牌号！");
    messages.information("数据修改成功！");
    EXPECT_EQ(shown->texts(),
              (QStringList{"数据库发生异常，存储失败！", "请您填写车牌号！", "数据修改成功！"}));
    const QString log = readAll(file);
    EXPECT_TRUE(log.contains("数据库发生异常，存储失败！"));
    EXPECT_FALSE(log.contains("请您填写车牌号！"));
    EXPECT_FALSE(log.contains("数据修改成功！"));
}

// The log keeps a statement's shape, not the values typed into it.
TEST(LogMasking, StatementsKeepTheirShapeWithoutValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"insert into 客户档案 (客户编号,证件号码,联系电话) values "
         "(\"00017\",\"110101199003071234\",\"13800001111\")",
         "insert into 客户档案 (客户编号,证件号码,联系电话) values (?,?,?)"},
        {"select * from [车辆出租] where [合同号]='2024''03' and 登记日期>=#2024-03-01# and 押金>-12.5e3",
         "select * from [车辆出租] where [合同号]=? and 登记日期>=? and 押金>-?"},
        // Names with digits and placeholders stay; an unterminated literal is masked to the end.
        {"select t1.a2, $1 from ix_2 where x='unterminated", "select t1.a2, $1 from ix_2 where x=?"},
        {"update 管理员 set 密码='$argon2id$v=19$m=65536' where 名称=N'王'",
         "update 管理员 set 密码=? where 名称=N?"},
    };
    for (const auto& [sql, masked] : cases)
        EXPECT_EQ(logging::maskStatement(QString::fromUtf8(sql)), QString::fromUtf8(masked));
    EXPECT_EQ(logging::maskValues(
                  QStringLiteral("duplicate key value violates unique constraint "
                                 "\"ix_客户档案_客户编号\"\nDETAIL:  Key (客户编号)=(00017) "
                                 "already exists.\nSQL: insert into 客户档案 (客户编号) values ('00017')")),
              QStringLiteral(
                  "duplicate key value violates unique constraint \"ix_客户档案_客户编号\"\nDETAIL:  Key "
                  "(客户编号)=(?) already exists.\nSQL: insert into 客户档案 (客户编号) values (?)"));
    EXPECT_EQ(logging::maskValues(QStringLiteral("invalid input syntax for type numeric: \"12a\"")),
              QStringLiteral("invalid input syntax for type numeric: \"?\""));
}

// A database error on either engine reaches the log without the ID number and telephone the operator typed.
class LogOfErrors : public EngineTest {};

TEST_P(LogOfErrors, HoldsNoTypedValues) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kartovia.log");
    logging::setFile(file);
    const QString insert = QStringLiteral("insert into 客户档案 (客户编号,证件号码,联系电话) values (") +
                           s("00017") + "," + s("110101199003071234") + "," + s("13800001111") + ")";
    conn().execute(insert);
    try {
        conn().execute(insert);
        ADD_FAILURE() << "the second customer 00017 was stored";
    } catch (const db::DbError& e) {
        ui::LoggingMessageService messages(std::make_shared<FakeMessageService>());
        messages.error(QStringLiteral("数据保存失败！\n") + e.fullText());
    }
    logging::setFile(QString());
    const QString log = readAll(file);
    EXPECT_TRUE(
        log.contains(QStringLiteral("insert into 客户档案 (客户编号,证件号码,联系电话) values (?,?,?)")))
        << log.toStdString();
    for (const char* value : {"110101199003071234", "13800001111", "00017"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(value))) << value << "\n" << log.toStdString();
}

KT_BOTH_ENGINES(LogOfErrors);

}  // namespace
