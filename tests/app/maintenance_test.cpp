#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "app/maintenance.h"
#include "data/session.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/dataset.h"
#include "platform/db/pgdump.h"
#include "runtimedir.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

const QString kSystemCaption = QStringLiteral("系统提示");
const QByteArray kSettings = "[DF]\r\nDATAOBJECT=ACCESS\r\n[PICPATH]\r\nPATH=\r\n[WARN]\r\nSRD=3\r\n";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Every row of table in key order, each as its values joined with "|".
QStringList rows(db::Connection& connection, const QString& table, const QString& orderBy) {
    db::Dataset data(&connection);
    data.open(QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + orderBy);
    QStringList out;
    for (data.first(); !data.eof(); data.next()) {
        QStringList values;
        for (int c = 0; c < data.fieldCount(); ++c) values << data.field(c).asString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

int rowCount(db::Connection& connection, const QString& table) {
    db::Dataset data(&connection);
    data.open(QStringLiteral("select * from ") + table);
    return data.recordCount();
}

// An SQLite database that is not one of this program's.
void writeForeignDatabase(const QString& path) {
    QFile::remove(path);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    sqlite3_exec(handle, "create table notes (id integer primary key, text varchar)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(handle);
}

// A program directory with its settings file and backup folder, and a session connected to a database.
struct MaintenanceRig {
    explicit MaintenanceRig(db::EngineKind engine, const QString& connectionString = QString())
        : session(fakes.services(), dir.path()) {
        dir.writeSettings(kSettings);
        QDir().mkpath(dir.path() + QStringLiteral("backup"));
        session.ini().SetIniFilePath(dir.settingsPath());
        session.bast().SetDBObject(engine == db::EngineKind::SQLite ? pAccess : pMSSQL);
        session.StrDelim = session.bast().StrDelimiter();
        session.DateDelim = session.bast().DateDelimiter();
        if (!connectionString.isEmpty()) session.connection().open(connectionString);
    }

    QString backupFolder() const { return dir.path() + QStringLiteral("backup"); }
    QString todaysSettingsCopy(const QString& folder) const {
        return folder + QStringLiteral("/2024-03-15sysini");
    }

    RuntimeDir dir;
    FakeServices fakes;
    Session session;
    QStringList applied;  // backgrounds handed to the main window
    DataMaintenance maintenance{session, [this](const QString& path) { applied << path; }};
};

class Maintenance : public EngineTest {
  protected:
    void addIncome(db::Connection& connection, const QString& remark, const QString& amount) {
        connection.execute(
            QStringLiteral("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (") +
            d(QStringLiteral("2024-03-01")) + QStringLiteral(",") + s(QStringLiteral("收入")) +
            QStringLiteral(",") + amount + QStringLiteral(",") + s(QStringLiteral("张三")) +
            QStringLiteral(",") + s(remark) + QStringLiteral(",") + s(QStringLiteral("京A1234")) +
            QStringLiteral(")"));
    }
    void addOperator(db::Connection& connection, const QString& name) {
        connection.execute(QStringLiteral("insert into 管理员 (名称,密码,系统管理) values (") + s(name) +
                           QStringLiteral(",") + s(QStringLiteral("1")) + QStringLiteral(",") +
                           falseLiteral() + QStringLiteral(")"));
    }
    // The data the restore tests compare: operators and extra income.
    QStringList snapshot(db::Connection& connection) {
        return rows(connection, QStringLiteral("管理员"), QStringLiteral("名称")) +
               rows(connection, QStringLiteral("额外收支"), QStringLiteral("id"));
    }
    // The connection the restore works on: the test database's file, or the server database car made afresh
    // from the seed backup the build lays out.
    QString restoreTarget(MaintenanceRig& rig) {
        if (isSqlite()) return database().connectionString();
        rig.dir.copyServerSeed();
        db::Connection server;
        server.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
        server.restoreDatabase(QStringLiteral("car"), serverSeedPath(rig.dir.path()));
        return TestDatabase::serverConnectionString(QStringLiteral("car"));
    }
};

}  // namespace

// Backup, then changes, then restores: files that are not backups of this program and a cancelled dialog
// change nothing and leave the connection working; the backup brings back exactly the rows it holds, and
// today's settings copy beside it. On the server this works on car, which the test makes afresh.
TEST_P(Maintenance, RestoreBringsBackExactlyTheBackupAndRefusesAnythingElse) {
    MaintenanceRig rig(GetParam());
    rig.session.connection().open(restoreTarget(rig));
    db::Connection& connection = rig.session.connection();
    addIncome(connection, QStringLiteral("备份前一"), QStringLiteral("100.5"));
    addIncome(connection, QStringLiteral("备份前二"), QStringLiteral("20"));
    addOperator(connection, QStringLiteral("备份前的操作员"));
    const QString backupFile = rig.backupFolder() + QStringLiteral("/b1");
    rig.fakes.files->answer(backupFile);

    ASSERT_TRUE(rig.maintenance.backup()) << rig.fakes.messages->texts().join(u'|').toStdString();

    ASSERT_EQ(rig.fakes.files->requests().size(), 1u);
    EXPECT_EQ(rig.fakes.files->requests()[0].kind, QStringLiteral("save"));
    EXPECT_EQ(rig.fakes.files->requests()[0].caption, QStringLiteral("数据备份"));
    EXPECT_EQ(rig.fakes.files->requests()[0].path,
              rig.backupFolder() + QStringLiteral("/2024-03-15备份文件"));
    EXPECT_EQ(rig.fakes.messages->texts(), QStringList{QStringLiteral("数据备份成功！  ")});
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Information);
    EXPECT_EQ(readFile(rig.todaysSettingsCopy(rig.backupFolder())), kSettings);
    if (!isSqlite()) {
        EXPECT_TRUE(db::PgDumpReader::looksLikeDump(backupFile));
    }
    const QStringList backedUp = snapshot(connection);
    ASSERT_EQ(backedUp.size(), 4);  // two operators, two incomes

    // Changes after the backup.
    connection.execute(QStringLiteral("delete from 额外收支 where 备注=") + s(QStringLiteral("备份前一")));
    addIncome(connection, QStringLiteral("备份后"), QStringLiteral("7"));
    addOperator(connection, QStringLiteral("备份后的操作员"));
    rig.session.ini().WriteString(QStringLiteral("PICPATH"), QStringLiteral("PATH"),
                                  QStringLiteral("/x.jpg"));
    const QStringList changed = snapshot(connection);
    ASSERT_NE(changed, backedUp);

    // Refused restores.
    const QString textFile = rig.backupFolder() + QStringLiteral("/not-a-backup");
    writeFile(textFile, "hello\n");
    const QString foreign = rig.backupFolder() + QStringLiteral("/foreign.db");
    writeForeignDatabase(foreign);
    // A dump of this program that breaks off: on the server the failure is told as it is, with the file.
    const QString damaged = rig.backupFolder() + QStringLiteral("/damaged");
    writeFile(damaged, "KARTOVIA-PG-DUMP 1\nC 4\n1\t2\n\nE\n");
    QStringList refused = {textFile, foreign, damaged, rig.backupFolder() + QStringLiteral("/missing")};
    if (isSqlite()) refused << database().location();  // the open database itself
    for (const QString& file : refused) {
        SCOPED_TRACE(file.toStdString());
        rig.fakes.messages->clear();
        rig.fakes.files->answer(file);

        EXPECT_FALSE(rig.maintenance.restore());

        ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
        EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
        EXPECT_TRUE(rig.fakes.messages->last().text.startsWith(QStringLiteral("数据还原失败：")))
            << rig.fakes.messages->last().text.toStdString();
        if (file == damaged && !isSqlite()) {
            EXPECT_EQ(rig.fakes.messages->last().text,
                      QStringLiteral("数据还原失败：备份文件已损坏：") + QDir::toNativeSeparators(damaged));
        }
        EXPECT_EQ(snapshot(connection), changed);
        EXPECT_FALSE(rig.fakes.app->terminated());
    }

    // A cancelled dialog: nothing happens and the connection goes on working.
    rig.fakes.messages->clear();
    rig.fakes.files->answer(QString());
    EXPECT_FALSE(rig.maintenance.restore());
    EXPECT_TRUE(rig.fakes.messages->empty());
    EXPECT_EQ(rig.fakes.files->requests().back().kind, QStringLiteral("open"));
    EXPECT_EQ(rig.fakes.files->requests().back().caption, QStringLiteral("数据还原"));
    EXPECT_EQ(snapshot(connection), changed);
    EXPECT_EQ(rig.dir.readString(QStringLiteral("PICPATH"), QStringLiteral("PATH")),
              QStringLiteral("/x.jpg"));

    // On the server, car cannot be replaced while another program is connected to it; it stays as it was.
    if (!isSqlite()) {
        db::Connection otherClient;
        otherClient.open(TestDatabase::serverConnectionString(QStringLiteral("car")));
        rig.fakes.messages->clear();
        rig.fakes.files->answer(backupFile);

        EXPECT_FALSE(rig.maintenance.restore());

        ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
        EXPECT_TRUE(rig.fakes.messages->last().text.startsWith(
            QStringLiteral("数据正在使用，请先把各个客户端的应用程序先关闭了才能进行数据还原\n")))
            << rig.fakes.messages->last().text.toStdString();
        EXPECT_EQ(connection.currentDatabase(), QStringLiteral("car"));
        EXPECT_EQ(snapshot(connection), changed);
        EXPECT_FALSE(rig.fakes.app->terminated());
    }

    // The backup.
    rig.fakes.messages->clear();
    rig.fakes.files->answer(backupFile);
    ASSERT_TRUE(rig.maintenance.restore()) << rig.fakes.messages->texts().join(u'|').toStdString();

    EXPECT_EQ(rig.fakes.messages->texts(),
              QStringList{QStringLiteral("数据还原成功，软件将自行关闭，请您重新启动软件！")});
    EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
    EXPECT_EQ(snapshot(connection), backedUp);
    EXPECT_EQ(readFile(rig.dir.settingsPath()), kSettings);
    if (!isSqlite()) {
        EXPECT_EQ(connection.currentDatabase(), QStringLiteral("car"));
    }
    // The shared connection goes on working until the program has ended.
    addIncome(connection, QStringLiteral("还原后"), QStringLiteral("1"));
    EXPECT_EQ(rowCount(connection, QStringLiteral("额外收支")), 3);
}

// A backup made by a newer program is refused before anything is replaced; one made before versions were
// recorded is taken (the next start upgrades it). The database a restore replaces is kept in backup/, and
// restoring that copy undoes the restore.
TEST_P(Maintenance, RestoreChecksTheBackupsVersionAndKeepsTheReplacedDatabase) {
    MaintenanceRig rig(GetParam());
    rig.session.connection().open(restoreTarget(rig));
    db::Connection& connection = rig.session.connection();
    const int current = schema::currentVersion();
    const QString versionTable = QString::fromUtf8(db::storage::kSchemaVersionTable);
    addIncome(connection, QStringLiteral("现在的"), QStringLiteral("10"));
    const QStringList now = snapshot(connection);

    const QString newer = rig.backupFolder() + QStringLiteral("/newer");
    connection.executeNative(QStringLiteral("update ") + versionTable + QStringLiteral(" set 版本=") +
                             QString::number(current + 1));
    connection.backupTo(newer);
    // The version before the last step, without the table that step brings.
    const QString older = rig.backupFolder() + QStringLiteral("/older");
    const QString counters = QString::fromUtf8(schema::kContractCounterTable);
    connection.executeNative(QStringLiteral("update ") + versionTable + QStringLiteral(" set 版本=") +
                             QString::number(current - 1));
    connection.executeNative(QStringLiteral("drop table ") + counters);
    addIncome(connection, QStringLiteral("旧备份的"), QStringLiteral("1"));
    connection.backupTo(older);
    connection.execute(QStringLiteral("delete from 额外收支 where 金额=1"));
    for (const QString& statement : schema::createTableStatements(counters, connection.engine()))
        connection.executeNative(statement);
    connection.executeNative(QStringLiteral("update ") + versionTable + QStringLiteral(" set 版本=") +
                             QString::number(current));
    ASSERT_EQ(snapshot(connection), now);

    rig.fakes.files->answer(newer);
    EXPECT_FALSE(rig.maintenance.restore());
    EXPECT_EQ(rig.fakes.messages->texts(), QStringList{restoreRefusedNewerText(current + 1, current)});
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_FALSE(rig.fakes.app->terminated());
    EXPECT_EQ(snapshot(connection), now);
    EXPECT_EQ(schema::storedVersion(connection), current);
    EXPECT_EQ(QDir(rig.backupFolder()).entryList(QDir::Files), QStringList({"newer", "older"}));

    rig.fakes.messages->clear();
    rig.fakes.files->answer(older);
    ASSERT_TRUE(rig.maintenance.restore()) << rig.fakes.messages->texts().join(u'|').toStdString();
    EXPECT_EQ(rows(connection, QStringLiteral("额外收支"), QStringLiteral("id")).size(), 2);
    EXPECT_EQ(schema::storedVersion(connection), current - 1);
    EXPECT_FALSE(connection.hasTable(counters));
    const QString kept = rig.backupFolder() + QLatin1Char('/') +
                         replacedDatabaseFileName(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)));
    EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("2024-03-15-103000还原前的数据库"));
    ASSERT_TRUE(QFileInfo::exists(kept));

    // Undone with the copy kept.
    rig.fakes.clock->set(QDateTime(QDate(2024, 3, 15), QTime(10, 31, 0)));
    rig.fakes.files->answer(kept);
    ASSERT_TRUE(rig.maintenance.restore()) << rig.fakes.messages->texts().join(u'|').toStdString();
    EXPECT_EQ(snapshot(connection), now);
    EXPECT_EQ(schema::storedVersion(connection), current);

    // The older database is brought up to date by the next start.
    rig.fakes.files->answer(older);
    rig.fakes.clock->set(QDateTime(QDate(2024, 3, 15), QTime(10, 32, 0)));
    ASSERT_TRUE(rig.maintenance.restore());
    EXPECT_EQ(schema::upgradeDatabase(connection).to, current);
    EXPECT_EQ(schema::storedVersion(connection), current);
}

// A restore from a backup of an earlier day leaves the current settings in place.
TEST(MaintenanceCommands, RestoreWithoutTodaysSettingsCopyKeepsTheSettings) {
    TestDatabase database(db::EngineKind::SQLite);
    MaintenanceRig rig(db::EngineKind::SQLite, database.connectionString());
    const QString backupFile = rig.backupFolder() + QStringLiteral("/b");
    rig.session.connection().backupTo(backupFile);
    rig.session.ini().WriteString(QStringLiteral("PICPATH"), QStringLiteral("PATH"),
                                  QStringLiteral("/x.jpg"));
    rig.fakes.files->answer(backupFile);

    ASSERT_TRUE(rig.maintenance.restore());

    EXPECT_EQ(rig.dir.readString(QStringLiteral("PICPATH"), QStringLiteral("PATH")),
              QStringLiteral("/x.jpg"));
}

// A backup that cannot be written is reported as failed and leaves no file behind.
TEST_P(Maintenance, FailedBackupIsReportedAndWritesNothing) {
    MaintenanceRig rig(GetParam(), database().connectionString());
    const QString missingFolder = rig.dir.path() + QStringLiteral("missing");
    const QString folderAsFile = rig.dir.path() + QStringLiteral("taken");
    QDir().mkpath(folderAsFile);
    struct Case {
        const char* name;
        QString file;
        QString message;  // empty: any text starting with the failure text
    };
    const Case cases[] = {
        {"missing folder", missingFolder + QStringLiteral("/b"),
         QStringLiteral("数据备份失败：文件夹不存在：") + QDir::toNativeSeparators(missingFolder)},
        {"target is a folder", folderAsFile, QString()},
        {"the settings file", rig.dir.settingsPath(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.fakes.messages->clear();
        rig.fakes.files->answer(c.file);

        EXPECT_FALSE(rig.maintenance.backup());

        ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
        EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rig.fakes.messages->last().text.startsWith(QStringLiteral("数据备份失败：")))
                << rig.fakes.messages->last().text.toStdString();
        } else {
            EXPECT_EQ(rig.fakes.messages->last().text, c.message);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_TRUE(QDir(folderAsFile).isEmpty());
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(readFile(rig.dir.settingsPath()), kSettings);

    // Cancelling the dialog writes nothing and says nothing.
    rig.fakes.messages->clear();
    rig.fakes.files->answer(QString());
    EXPECT_FALSE(rig.maintenance.backup());
    EXPECT_TRUE(rig.fakes.messages->empty());
    EXPECT_TRUE(QDir(rig.backupFolder()).isEmpty());
}

// Initialisation empties every table and leaves only the first operator; it runs only after both questions
// are answered yes, and a statement that fails leaves every table as it was.
TEST_P(Maintenance, InitializeSystemEmptiesEveryTableAllOrNothing) {
    for (const schema::Table& table : schema::tables())
        conn().executeNative(QStringLiteral("insert into \"") + table.name +
                             QStringLiteral("\" default values"));
    MaintenanceRig rig(GetParam(), database().connectionString());
    db::Connection& connection = rig.session.connection();
    const auto counts = [&] {
        QStringList out;
        for (const schema::Table& table : schema::tables())
            out << table.name + QLatin1Char('=') + QString::number(rowCount(connection, table.name));
        return out;
    };
    const QStringList before = counts();

    // Refused at the first or the second question.
    for (const std::vector<bool>& answers : {std::vector<bool>{false}, std::vector<bool>{true, false}}) {
        rig.fakes.messages->clear();
        for (const bool answer : answers) rig.fakes.messages->answer({answer});
        EXPECT_FALSE(rig.maintenance.InitializeSystem());
        EXPECT_EQ(rig.fakes.messages->messages().size(), answers.size());
        EXPECT_EQ(counts(), before);
    }

    // A table that cannot be emptied (the last of the list): nothing is emptied.
    conn().executeNative(QStringLiteral("alter table \"分期结算\" rename to \"分期结算旧\""));
    rig.fakes.messages->clear();
    rig.fakes.messages->answer({true, true});
    EXPECT_FALSE(rig.maintenance.InitializeSystem());
    ASSERT_EQ(rig.fakes.messages->messages().size(), 3u);
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(rig.fakes.messages->last().text.startsWith(QStringLiteral("系统初始化失败，数据没有改动！")));
    EXPECT_FALSE(connection.inTransaction());
    conn().executeNative(QStringLiteral("alter table \"分期结算旧\" rename to \"分期结算\""));
    EXPECT_EQ(counts(), before);

    rig.fakes.messages->clear();
    rig.fakes.messages->answer({true, true});
    ASSERT_TRUE(rig.maintenance.InitializeSystem()) << rig.fakes.messages->texts().join(u'|').toStdString();

    const auto& shown = rig.fakes.messages->messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, ui::MessageKind::Question);
    EXPECT_EQ(shown[0].caption, kSystemCaption);
    EXPECT_EQ(shown[0].text, QStringLiteral("系统初始化将会清空数据库所有数据,您确定要这么做么?"));
    EXPECT_EQ(shown[1].caption, kSystemCaption);
    EXPECT_EQ(shown[1].text, QStringLiteral("即将进行数据清理,确定请选择[是]!"));
    EXPECT_EQ(shown[2].kind, ui::MessageKind::Information);
    EXPECT_EQ(shown[2].caption, kSystemCaption);
    EXPECT_EQ(shown[2].text, QStringLiteral("系统初始化完毕!"));
    // The contract number counters stay: a number once issued is not issued again after the initialisation.
    // The audit trail is not emptied: it holds the initialisation, down to the deletion of the 分期结算 row.
    const QString trail = QString::fromUtf8(db::storage::kAuditTable);
    // The cash journal and its shifts stay, as the database keeps them; the payment methods stay too (the
    // five a database starts with and the one added).
    for (const schema::Table& table : schema::tables()) {
        if (table.name == trail) continue;
        const bool kept = table.name == QStringLiteral("管理员") ||
                          table.name == QString::fromUtf8(schema::kContractCounterTable) ||
                          table.name == QStringLiteral("收款流水") || table.name == QStringLiteral("班次");
        const int methods = table.name == QStringLiteral("付款方式") ? 6 : 0;
        EXPECT_EQ(rowCount(connection, table.name), kept ? 1 : methods) << table.name.toStdString();
    }
    db::Dataset deleted(&connection);
    deleted.open(QStringLiteral("select count(*) from 操作日志 where 操作='删除' and 表名='分期结算'"));
    EXPECT_EQ(deleted.field(0).asInteger(), 1);

    db::Dataset first(&connection);
    first.open(QStringLiteral("select * from 管理员"));
    EXPECT_EQ(first.fieldByName(QStringLiteral("名称")).asString(), QStringLiteral("超级管理员"));
    EXPECT_TRUE(crypto::verifyPassword(first.fieldByName(QStringLiteral("密码")).asString(),
                                       QStringLiteral("60314")));
    for (const char* flag : {"系统管理", "车辆管理", "人员管理", "租车管理", "系统查询", "账目统计",
                             "排名统计", "数据维护", "修改删除"})
        EXPECT_TRUE(first.fieldByName(QString::fromUtf8(flag)).asBoolean()) << flag;
}

KT_BOTH_ENGINES(Maintenance);

TEST(MaintenanceCommands, ReconfigureAsksThenRestartsIntoTheConfiguration) {
    const QString question = QStringLiteral(
        "    您确定要重新配制数据库么？这样软件将启动数据库\r配置界面！确定请按【Yes】,退出请按【No】！");
    {
        MaintenanceRig rig(db::EngineKind::SQLite);
        rig.fakes.messages->answer({false});
        rig.maintenance.reconfigure();
        EXPECT_EQ(rig.fakes.messages->texts(), QStringList{question});
        EXPECT_EQ(rig.dir.readString(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")),
                  QStringLiteral("NULL"));
        EXPECT_TRUE(rig.fakes.shell->started.isEmpty());
        EXPECT_FALSE(rig.fakes.app->terminated());
    }
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts);
        MaintenanceRig rig(db::EngineKind::SQLite);
        rig.fakes.shell->succeed = starts;
        rig.fakes.messages->answer({true});

        rig.maintenance.reconfigure();

        EXPECT_TRUE(rig.dir.readBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")));
        EXPECT_EQ(rig.fakes.shell->started,
                  QStringList{programExecutablePath(rig.session) + QLatin1Char(' ')});
        EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
        // A program that cannot be started again is reported; the setting holds for the next start.
        EXPECT_EQ(rig.fakes.messages->messages().size(), starts ? 1u : 2u);
    }
}

TEST(MaintenanceCommands, BackgroundPictureChosenOrDefault) {
    MaintenanceRig rig(db::EngineKind::SQLite);
    const QString picture = rig.dir.path() + QStringLiteral("photo/mine.png");
    QDir().mkpath(rig.dir.path() + QStringLiteral("photo"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString notAPicture = rig.dir.path() + QStringLiteral("photo/broken.jpg");
    writeFile(notAPicture, "not a picture");
    const auto path = [&] { return rig.dir.readString(QStringLiteral("PICPATH"), QStringLiteral("PATH")); };

    rig.fakes.files->answer(QString());
    rig.maintenance.chooseBackground();
    rig.fakes.files->answer(notAPicture);
    rig.maintenance.chooseBackground();
    EXPECT_TRUE(rig.applied.isEmpty());
    EXPECT_EQ(path(), QString());
    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Warning);

    rig.fakes.messages->clear();
    rig.fakes.files->answer(picture);
    rig.maintenance.chooseBackground();
    EXPECT_EQ(rig.fakes.files->requests().back().caption, QStringLiteral("自选背景"));
    EXPECT_EQ(rig.applied, QStringList{picture});
    EXPECT_EQ(path(), QDir::toNativeSeparators(picture));
    EXPECT_TRUE(rig.fakes.messages->empty());

    // The default picture: without photo/main.jpg the change shows from the next start.
    rig.maintenance.defaultBackground();
    EXPECT_EQ(path(), QString());
    EXPECT_EQ(rig.applied.last(), QString());
    EXPECT_EQ(rig.fakes.messages->texts(), QStringList{QStringLiteral("您的设置将在软件重新启动后生效！")});
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Information);

    rig.fakes.messages->clear();
    ASSERT_TRUE(image.save(rig.dir.path() + QStringLiteral("photo/main.jpg")));
    rig.maintenance.defaultBackground();
    EXPECT_TRUE(rig.fakes.messages->empty());
}

TEST(MaintenanceCommands, HelpOpensTheCompiledHelpOrTheManual) {
    MaintenanceRig rig(db::EngineKind::SQLite);
    rig.maintenance.help();
    const QString manual = rig.dir.path() + QStringLiteral("help/index.html");
    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_TRUE(rig.fakes.messages->last().text.endsWith(QDir::toNativeSeparators(manual)));
    EXPECT_TRUE(rig.fakes.shell->opened.isEmpty());

    rig.fakes.messages->clear();
    writeFile(manual, "<html></html>");
    rig.maintenance.help();
    writeFile(rig.dir.path() + QStringLiteral("help.chm"), "chm");
    rig.maintenance.help();
    EXPECT_EQ(rig.fakes.shell->opened, (QStringList{manual, rig.dir.path() + QStringLiteral("help.chm")}));
    EXPECT_TRUE(rig.fakes.messages->empty());

    // A help file that no program opens is named to the operator.
    rig.fakes.shell->succeed = false;
    rig.maintenance.help();
    EXPECT_EQ(rig.fakes.messages->texts(),
              QStringList{QStringLiteral("无法打开帮助文件：") +
                          QDir::toNativeSeparators(rig.dir.path() + QStringLiteral("help.chm"))});
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
}
