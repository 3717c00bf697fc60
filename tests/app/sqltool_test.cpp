#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "platform/db/dataset.h"
#include "platform/text/gbk.h"
#include "runtimedir.h"
#include "schema/schema.h"
#include "support/testdb.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Writes input to the started process and waits for its end.
ToolRun finished(QProcess& process, const QByteArray& input) {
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

ToolRun runTool(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kartovia-sql");
    EXPECT_TRUE(QFile::exists(program)) << "build the kartovia-sql target: " << program.toStdString();
    QProcess process;
    process.start(program, arguments);
    return finished(process, input);
}

// The tool with one more argument of exactly these bytes (a QProcess argument is text, so it is built by
// the shell's printf from octal escapes).
ToolRun runToolWithRawArgument(const QStringList& arguments, const QByteArray& raw) {
    QString escaped;
    for (const char byte : raw)
        escaped += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kartovia-sql");
    QProcess process;
    process.start(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$@\" \"$(printf '%1')\"").arg(escaped),
                    QStringLiteral("sh"), program} +
            arguments);
    return finished(process, QByteArray());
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
    EXPECT_EQ(run.out, QStringLiteral("名称\n超级管理员\n密码\n") + schema::initialOperatorPasswordHash() +
                           QLatin1Char('\n'));
}

// A script that begins a transaction and ends without its commit stores nothing and says so: the end of the
// input is no commit, and no silent success either.
TEST_P(SqlToolTest, ATransactionLeftOpenAtTheEndIsReportedAndStoresNothing) {
    const QString insert =
        QStringLiteral("insert into [车辆颜色] ([颜色]) values (%1)").arg(s(QStringLiteral("红")));
    const ToolRun open = runTool(target(), ("begin transaction\n" + insert + "\n").toUtf8());
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_TRUE(open.err.contains(QStringLiteral("statement 1 (begin transaction)")))
        << open.err.toStdString();
    EXPECT_TRUE(open.err.contains(QStringLiteral("rolled back"))) << open.err.toStdString();

    // Committed, and begun and rolled back by the script itself: both end cleanly.
    const ToolRun committed = runTool(target(), ("begin transaction\n" + insert + "\ncommit\n").toUtf8());
    EXPECT_EQ(committed.exitCode, 0) << committed.err.toStdString();
    const ToolRun rolledBack = runTool(target(), ("begin transaction\n" + insert + "\nrollback\n").toUtf8());
    EXPECT_EQ(rolledBack.exitCode, 0) << rolledBack.err.toStdString();

    db::Dataset rest(&conn());
    rest.open(QStringLiteral("select count(*) from 车辆颜色"));
    EXPECT_EQ(rest.field(0).asInteger(), 1);
}

// A byte that is not valid in the input's encoding refuses the whole input, naming its offset: it used to
// become a replacement character that was stored as if typed.
TEST_P(SqlToolTest, BytesInvalidInTheEncodingRefuseTheInput) {
    const QByteArray before =
        QStringLiteral(
            "insert into [车辆颜色] ([颜色]) values (%1)\ninsert into [车辆颜色] ([颜色]) values (")
            .arg(s(QStringLiteral("白")))
            .toUtf8();
    const QByteArray delimiter = s(QString()).left(1).toUtf8();
    struct Case {
        const char* name;
        QStringList options;
        QByteArray input;     // standard input; empty: the bytes are an argument
        QByteArray argument;  // statement given as argument
        qsizetype offset;
    };
    const QByteArray gbkText = "\xd6\xd0\xce\xc4";  // 中文 in GBK: not UTF-8
    const QByteArray utf8Input = before + delimiter + gbkText + delimiter + ")\n";
    QByteArray badGbk = before;
    badGbk += delimiter + "\xd6\xd0\xff\xff" + delimiter + ")\n";  // 0xff begins no GBK character
    const Case cases[] = {
        {"GBK bytes read as UTF-8", {}, utf8Input, {}, before.size() + 1},
        {"bytes not GBK read as GBK",
         {"--encoding", "GBK"},
         gbk::encode(QString::fromUtf8(before)) + badGbk.mid(before.size()),
         {},
         gbk::encode(QString::fromUtf8(before)).size() + 3},
        {"an argument read as UTF-8",
         {},
         {},
         "insert into [车辆颜色] ([颜色]) values (" + delimiter + gbkText + delimiter + ")",
         QByteArray("insert into [车辆颜色] ([颜色]) values (").size() + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = target() << c.options;
        const ToolRun run =
            c.argument.isEmpty() ? runTool(args, c.input) : runToolWithRawArgument(args, c.argument);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("byte %1 ").arg(c.offset))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was run"))) << run.err.toStdString();
    }
    // Valid GBK is read as GBK.
    const ToolRun gbkRun = runTool(
        target() << "--encoding"
                 << "GBK",
        gbk::encode(
            QStringLiteral("insert into [车辆颜色] ([颜色]) values (%1)\n").arg(s(QStringLiteral("中文")))));
    EXPECT_EQ(gbkRun.exitCode, 0) << gbkRun.err.toStdString();

    db::Dataset rest(&conn());
    rest.open(QStringLiteral("select 颜色 from 车辆颜色"));
    ASSERT_EQ(rest.recordCount(), 1);
    EXPECT_EQ(rest.text(0, 0), QStringLiteral("中文"));
}
