#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/db/dataset.h"
#include "runtimedir.h"
#include "support/testdb.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kartovia-sql");
    EXPECT_TRUE(QFile::exists(program)) << "build the kartovia-sql target: " << program.toStdString();
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace

class SqlToolTest : public EngineTest {
  protected:
    QStringList target() {
        return {QStringLiteral("--kind"), isSqlite() ? QStringLiteral("ACCESS") : QStringLiteral("MSSQL"),
                QStringLiteral("--connection"), database().connectionString()};
    }
};

TEST_P(SqlToolTest, SelectPrintsTabSeparatedRowsUnderTheFieldNames) {
    const ToolRun run =
        runTool(target() << QStringLiteral("insert into [管理员] ([名称],[密码]) values (") +
                                s(QStringLiteral("甲\t乙")) + QStringLiteral(",") +
                                s(QStringLiteral("一行\n二行\\")) + QStringLiteral(")")
                         << QStringLiteral("select [名称],[密码] as 口令 from [管理员] where [名称]<>") +
                                s(QStringLiteral("超级管理员"))
                         << QStringLiteral("SELECT count(*) as n from [管理员] where [名称] like ") +
                                s(QStringLiteral("%乙%")));

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("名称\t口令\n甲\\t乙\t一行\\n二行\\\\\nn\n1\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_P(SqlToolTest, FirstFailingStatementEndsTheRunWithExitCodeOne) {
    const ToolRun run = runTool(target() << QStringLiteral("select * from [没有这张表]")
                                         << QStringLiteral("delete from [管理员]"));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("没有这张表"))) << run.err.toStdString();
    db::Dataset rest(&conn());
    rest.open(QStringLiteral("select * from 管理员"));
    EXPECT_EQ(rest.recordCount(), 1);
}

// A NUL byte used to end the statement where it stood: "delete from [车辆颜色]" ran without its WHERE clause.
TEST_P(SqlToolTest, InputHoldingANulByteRunsNothing) {
    conn().execute(QStringLiteral("insert into 车辆颜色 (颜色) values (") + s(QStringLiteral("红")) + ")");
    conn().execute(QStringLiteral("insert into 车辆颜色 (颜色) values (") + s(QStringLiteral("白")) + ")");
    QByteArray input = QStringLiteral("insert into 车辆颜色 (颜色) values (%1)\ndelete from [车辆颜色]")
                           .arg(s(QStringLiteral("黑")))
                           .toUtf8();
    input += '\0';
    input += " where [ID]=1\n";

    const ToolRun run = runTool(target(), input);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("NUL"))) << run.err.toStdString();
    db::Dataset rest(&conn());
    rest.open(QStringLiteral("select 颜色 from 车辆颜色 order by ID"));
    ASSERT_EQ(rest.recordCount(), 2);
    EXPECT_EQ(rest.text(1, 0), QStringLiteral("白"));
}

KT_BOTH_ENGINES(SqlToolTest);

// Without --kind the tool opens the database the settings file names, as the program does; statements come
// from standard input when none are given.
TEST(SqlTool, UsesTheSettingsOfTheRuntimeDirectory) {
    RuntimeDir dir;
    dir.createAccessDatabase();
    const QStringList args{QStringLiteral("--dir"), dir.path()};

    const ToolRun missing = runTool(QStringList(args) << QStringLiteral("select * from [管理员]"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("INI文件不存在,请先指定要访问的INI文件")))
        << missing.err.toStdString();

    // A settings file that names no database is named as damaged.
    dir.writeSettings("[DF]\r\nISFIRSTRUN=0\r\n");
    const ToolRun damaged = runTool(QStringList(args) << QStringLiteral("select * from [管理员]"));
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.startsWith(QStringLiteral("设置文件") +
                                       QDir::toNativeSeparators(dir.settingsPath()) +
                                       QStringLiteral("已损坏或不完整：")))
        << damaged.err.toStdString();
    EXPECT_FALSE(damaged.err.contains(QStringLiteral("NULL"))) << damaged.err.toStdString();

    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n");
    const ToolRun run = runTool(
        args, QStringLiteral(
                  "select [名称] from [管理员]\n\nselect [密码] from [管理员] where [名称]=\"超级管理员\"\n")
                  .toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("名称\n超级管理员\n密码\n60314\n"));
}
