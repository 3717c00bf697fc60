// The log file for support.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/log/log.h"
#include "platform/ui/services.h"
#include "support/fakes.h"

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
    EXPECT_TRUE(first.contains("] 错误：连接失败：\n    SQL: select 1\n")) << first.toStdString();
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

}  // namespace
