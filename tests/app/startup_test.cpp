/*
 * Tests the program's start-up: how the stored settings become a connection string and a parsed
 * connection spec, whether the test server really encrypts, and what the login window does while
 * it is being built. The fixture cases lay out a fresh RuntimeDir, write the settings bytes, may
 * queue a script for the next modal dialog on fakes.modal, then construct TfrmLogin, which runs
 * the whole start-up in its constructor. Afterwards the assertions read back the message list, the
 * dialogs shown, the termination flag, the settings file and, for schema cases, the log file.
 * Schema cases alter the embedded database on their own connection first, closed before the login
 * opens the same file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include "app/logindlg.h"
#include "app/netsetdlg.h"
#include "data/startup.h"
#include "platform/db/connection.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "runtimedir.h"
#include "schema/upgrade.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

// Information text expected first whenever the settings file is missing or says ISFIRSTRUN=1,
// before the configuration dialog appears.
const QString kFirstRunText =
    QStringLiteral("您是第一次运行本系统，或者以前的配制信息丢失，或者要重新配制系统！");
// Error text expected first when the settings are readable but the connection cannot be opened.
const QString kBadSettingsText =
    QStringLiteral("您的数据库设置有误，或者服务器没有打开，请您重新配制一下软件运行环境！");
// Text that follows a cancelled configuration dialog; every case that expects it also expects the
// application to be terminated.
const QString kCancelText = QStringLiteral("即将退出系统，请您重新登陆软件！");

// One row of settings fed to connectionStringFor, with the exact string it must produce.
struct ConnectionCase {
    const char* name;
    // Raw DATAOBJECT value, blanks and letter case included, since only an exact "ACCESS" after
    // trimming selects the embedded file.
    const char* dataObject;
    // Integrated security: the produced string carries no user or password, so those are not
    // compared for such rows.
    bool isNt;
    const char* uid;
    const char* pwd;
    const char* server;
    // Only the embedded kind puts this path into the string; server rows pass a dummy that must
    // not appear.
    const char* databasePath;
    const char* expected;
};

}  // namespace

// The kind is exactly "ACCESS" after trimming; user and server are trimmed, the password is used as stored.
TEST(StartupConnectionString, FollowsTheSettings) {
    // Worked cases: "access" in small letters and "NULL" both fall to the server branch; a path
    // with ";" is quoted so the parser does not split it; " p w " keeps its blanks and is quoted,
    // while " sa " and " srv " are trimmed.
    const ConnectionCase cases[] = {
        {"access", "ACCESS", false, "NULL", "NULL", "NULL", "/opt/kt/database/kartovia.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/kt/database/kartovia.mdb;Persist Security "
         "Info=False;"
         "Jet OLEDB:Database Password=vexum4418"},
        {"access with blanks", "  ACCESS \t", false, "", "", "", "/opt/kt/database/kartovia.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/kt/database/kartovia.mdb;Persist Security "
         "Info=False;"
         "Jet OLEDB:Database Password=vexum4418"},
        {"path with a semicolon", "ACCESS", false, "", "", "", "/opt/k;t/database/kartovia.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/opt/k;t/database/kartovia.mdb\";Persist Security "
         "Info=False;Jet OLEDB:Database Password=vexum4418"},
        {"small letters select the server", "access", false, "sa", "pw", "srv", "/x.mdb",
         "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=car;"
         "Data Source=srv"},
        {"missing kind selects the server", "NULL", true, "sa", "pw", " srv,5433 ", "/x.mdb",
         "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=car;"
         "Data Source=srv,5433"},
        {"password kept, user and server trimmed", "MSSQL", false, " sa ", " p w ", " srv ", "/x.mdb",
         "Provider=SQLOLEDB.1;Password=\" p w \";Persist Security Info=True;User ID=sa;Initial Catalog=car;"
         "Data Source=srv"},
    };
    for (const ConnectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseSettings settings;
        settings.dataObject = QString::fromUtf8(c.dataObject);
        settings.isNt = c.isNt;
        settings.uid = QString::fromUtf8(c.uid);
        settings.pwd = QString::fromUtf8(c.pwd);
        settings.server = QString::fromUtf8(c.server);
        // The empty cases pass "" and the "access" case passes "NULL" for user, password and
        // server; the embedded string ignores all three either way.
        const QString text = connectionStringFor(settings, QString::fromUtf8(c.databasePath));
        EXPECT_EQ(text.toStdString(), c.expected);

        // Round trip through the parser: the string the program writes must be read back to the
        // engine and values it stands for.
        const db::ConnectionSpec spec = db::ConnectionSpec::parse(text);
        if (settings.isAccess()) {
            // The embedded kind maps to a SQLite file whose path equals the one given, unquoted
            // again in the semicolon case.
            EXPECT_EQ(spec.engine, db::EngineKind::SQLite);
            EXPECT_EQ(spec.file.toStdString(), c.databasePath);
        } else {
            // Every server-kind string is expected to parse as a PostgreSQL spec for the database
            // named car.
            EXPECT_EQ(spec.engine, db::EngineKind::PostgreSQL);
            EXPECT_EQ(spec.database, QStringLiteral("car"));
            if (!c.isNt) {
                EXPECT_EQ(spec.password.toStdString(), c.pwd);
                // The user is compared trimmed but the password above is compared as stored,
                // matching the " sa " / " p w " case.
                EXPECT_EQ(spec.user, settings.uid.trimmed());
            }
        }
    }
}

// SSL=1 in [DF] asks for an encrypted server connection; a root certificate asks for the server's
// certificate to be checked against it.
TEST(StartupConnectionString, EncryptionFromTheSettings) {
    RuntimeDir dir;
    dir.writeSettings(
        "[DF]\r\nDATAOBJECT=MSSQL\r\nISNT=1\r\nSERVER=srv\r\nSSL=1\r\nSSLROOTCERT= /etc/kt/root.crt \r\n");
    TIniIo ini;
    ini.SetIniFilePath(dir.settingsPath());
    DatabaseSettings settings = DatabaseSettings::read(ini);
    // An empty database path is enough here because the server kind never uses it.
    db::ConnectionSpec spec = db::ConnectionSpec::parse(connectionStringFor(settings, QString()));
    EXPECT_TRUE(spec.encrypt);
    EXPECT_EQ(spec.rootCertificate, QStringLiteral("/etc/kt/root.crt"));
    // Without a root certificate the connection stays encrypted but the server certificate is no
    // longer checked against anything.
    settings.sslRootCert.clear();
    spec = db::ConnectionSpec::parse(connectionStringFor(settings, QString()));
    EXPECT_TRUE(spec.encrypt);
    EXPECT_TRUE(spec.rootCertificate.isEmpty());
    // With SSL off no encryption is requested, whatever the certificate setting.
    settings.ssl = false;
    EXPECT_FALSE(db::ConnectionSpec::parse(connectionStringFor(settings, QString())).encrypt);
}

// The test server offers TLS (scripts/pg-test-server.sh): a connection made with SSL=1 is encrypted, and one
// told to check the server against a root certificate it cannot read is refused rather than made in clear.
TEST(StartupServerConnection, EncryptedWhenTheSettingsAskForIt) {
    // Connection string to the test server's "pubs" database; encryptionPart adds the same options
    // the settings would.
    const QString server = TestDatabase::serverConnectionString(QStringLiteral("pubs"));
    db::Connection connection;
    connection.open(server + encryptionPart(true, QString()));
    db::Dataset ssl(&connection);
    // pg_stat_ssl, filtered to this session's own backend pid, reports whether this very
    // connection is encrypted and with which protocol.
    ssl.open(QStringLiteral("select ssl, version from pg_stat_ssl where pid=pg_backend_pid()"));
    ASSERT_FALSE(ssl.isEmpty());
    EXPECT_TRUE(ssl.field(0).asBoolean());
    EXPECT_TRUE(ssl.field(1).asString().startsWith(QStringLiteral("TLS")))
        << ssl.field(1).asString().toStdString();
    connection.close();

    db::Connection checked;
    // An unreadable root certificate must make open() throw DbError rather than fall back to an
    // unencrypted connection.
    EXPECT_THROW(checked.open(server + encryptionPart(true, QStringLiteral("/nonexistent/root.crt"))),
                 db::DbError);
    // The failed open leaves the connection closed, not half open.
    EXPECT_FALSE(checked.isOpen());
}

// Each test gets its own temporary runtime directory and fresh fakes; start() constructs the login
// window, which performs the start-up at once.
class StartupTest : public ::testing::Test {
  protected:
    std::unique_ptr<TfrmLogin> start() { return std::make_unique<TfrmLogin>(fakes.services(), dir.path()); }

    RuntimeDir dir;
    FakeServices fakes;
};

// Happy path for the embedded kind: after start-up the session is connected to the database file
// in the runtime directory.
TEST_F(StartupTest, AccessSettingsOpenTheDatabaseFileAndSetTheDelimiters) {
    dir.createAccessDatabase();
    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n");

    auto login = start();

    EXPECT_TRUE(login->connected());
    Session& s = login->session();
    ASSERT_TRUE(s.connection().isOpen());
    EXPECT_EQ(s.connection().engine(), db::EngineKind::SQLite);
    EXPECT_EQ(s.connection().spec().file, accessDatabasePath(dir.path()));
    EXPECT_EQ(s.bast().DBObject(), pAccess);
    // The embedded kind quotes strings with a double quote and dates with "#"; SQL built elsewhere
    // relies on these delimiters.
    EXPECT_EQ(s.StrDelim, QStringLiteral("\""));
    EXPECT_EQ(s.DateDelim, QStringLiteral("#"));
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    // A clean start shows no dialog and no message and does not end the application.
    EXPECT_TRUE(fakes.modal->shown().isEmpty());
    EXPECT_FALSE(fakes.app->terminated());
}

TEST_F(StartupTest, LoginWindowShowsOperatorsAndCardReaderSettings) {
    dir.createAccessDatabase();
    // [PORT] OPENCARD=1 and COMPOST=3 are expected to come out as a checked card-reader box and
    // CardPort 3.
    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n[PORT]\r\nOPENCARD=1\r\nCOMPOST=3\r\n");
    auto login = start();
    ASSERT_TRUE(login->connected());
    // The operator is inserted after construction, yet the test expects it in the list, so the
    // list must be filled no earlier than show().
    login->session().connection().execute(
        QStringLiteral("insert into [管理员] ([名称],[密码]) values (\"甲操作员\",\"1\")"));

    login->show();

    EXPECT_EQ(login->windowTitle(), QStringLiteral("嘉途汽车租赁管理系统"));
    EXPECT_EQ(login->size(), QSize(680, 395));
    QStringList names;
    for (int i = 0; i < login->ComboBox1->count(); ++i) names << login->ComboBox1->itemText(i);
    EXPECT_EQ(names, (QStringList{QStringLiteral("甲操作员"), QStringLiteral("超级管理员")}));
    EXPECT_TRUE(login->CheckBox1->isChecked());
    EXPECT_EQ(login->session().CardPort, 3);
    EXPECT_TRUE(dir.readBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD")));

    // Clicking the box writes OPENCARD back to the settings file at once, without any save step.
    login->CheckBox1->click();
    EXPECT_FALSE(dir.readBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD")));

    EXPECT_FALSE(fakes.app->terminated());
    // SpeedButton2 ends the application through the fake application service, so nothing really
    // exits.
    login->SpeedButton2->click();
    EXPECT_TRUE(fakes.app->terminated());
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
}

TEST_F(StartupTest, FirstRunShowsTheDialogAndCancelOffersItAgain) {
    dir.createAccessDatabase();
    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=1\r\n");
    bool scriptRan = false;
    // The queued script runs when the next Tnetsetdlg is shown modally, so its checks see the
    // state while the dialog is open.
    fakes.modal->push<Tnetsetdlg>([&](Tnetsetdlg& dialog) {
        scriptRan = true;
        // The file already says "configured" while the dialog is open.
        EXPECT_FALSE(dir.readBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")));
        EXPECT_EQ(dir.readString(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")), QStringLiteral("0"));
        EXPECT_EQ(fakes.messages->texts(), QStringList{kFirstRunText});
        EXPECT_EQ(dialog.currentPage(), 0);
        // BitBtn2 cancels the dialog, which leads to the cancel text and termination.
        dialog.BitBtn2->click();
    });

    auto login = start();

    EXPECT_TRUE(scriptRan);
    ASSERT_EQ(fakes.messages->messages().size(), 2u);
    EXPECT_EQ(fakes.messages->messages()[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kFirstRunText, kCancelText}));
    // After the cancel ISFIRSTRUN is true again, so the next start offers the dialog once more.
    EXPECT_TRUE(dir.readBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")));
    EXPECT_TRUE(fakes.app->terminated());
    EXPECT_FALSE(login->connected());
    EXPECT_FALSE(login->session().connection().isOpen());
    // No connection was made, so the delimiters are never set and stay empty.
    EXPECT_TRUE(login->session().StrDelim.isEmpty());
    EXPECT_TRUE(login->session().DateDelim.isEmpty());
}

TEST_F(StartupTest, MissingSettingsFileIsAFirstRun) {
    dir.createAccessDatabase();
    ASSERT_FALSE(QFile::exists(dir.settingsPath()));
    fakes.modal->push<Tnetsetdlg>([&](Tnetsetdlg& dialog) {
        // By the time the dialog opens the missing settings file has already been created.
        EXPECT_TRUE(QFile::exists(dir.settingsPath()));
        // Closing the window is treated the same as the cancel button.
        dialog.close();  // the window-close box
    });

    auto login = start();

    EXPECT_EQ(fakes.modal->shown(), QStringList{QStringLiteral("Tnetsetdlg")});
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kFirstRunText, kCancelText}));
    EXPECT_TRUE(dir.readBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN")));
    EXPECT_TRUE(fakes.app->terminated());
    EXPECT_FALSE(login->connected());
}

// A connection that cannot be opened reports the fixed text and runs the configuration dialog.
TEST(StartupFailure, ConnectionThatFailsRunsTheDialog) {
    // One failing start: the settings text, whether the database file exists, and the kind the
    // session must report.
    struct Case {
        const char* name;
        QByteArray settings;
        bool withDatabaseFile;
        TDBObject kind;
    };
    // The first case needs the server branch ("access" in small letters) and port 1 on the local
    // host, where nothing listens; the database file exists so only the connection can fail.
    const Case cases[] = {
        {"server kind, nothing listening",
         "[DF]\nDATAOBJECT=access\nSERVER=127.0.0.1,1\nUID=sa\nPWD=x\nISNT=0\nISFIRSTRUN=0\n", true, pMSSQL},
        {"database file missing", "[DF]\nDATAOBJECT=ACCESS\nISFIRSTRUN=0\n", false, pAccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeDir dir;
        FakeServices fakes;
        if (c.withDatabaseFile) dir.createAccessDatabase();
        dir.writeSettings(c.settings);
        fakes.modal->push<Tnetsetdlg>([&](Tnetsetdlg& dialog) {
            // If the dialog has a parent, that parent must not be visible while the dialog runs.
            EXPECT_EQ(dialog.parentWidget() ? dialog.parentWidget()->isVisible() : false, false);
            dialog.BitBtn2->click();
        });

        TfrmLogin login(fakes.services(), dir.path());

        ASSERT_FALSE(fakes.messages->empty());
        // The first message is an error here, unlike the information shown on a first run.
        EXPECT_EQ(fakes.messages->messages()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(fakes.messages->texts(), (QStringList{kBadSettingsText, kCancelText}));
        EXPECT_EQ(fakes.modal->shown(), QStringList{QStringLiteral("Tnetsetdlg")});
        EXPECT_EQ(login.session().bast().DBObject(), c.kind);
        EXPECT_FALSE(login.connected());
        EXPECT_TRUE(fakes.app->terminated());
        // A missing database file is a failed connection, never a new empty database.
        if (!c.withDatabaseFile) {
            EXPECT_FALSE(QFile::exists(accessDatabasePath(dir.path())));
        }
    }
}

// The database's schema version at start-up: an older database is upgraded before the login; one that is
// newer than the program, or that an upgrade step cannot take, is refused with the reason, and the
// program ends without touching it. Each is written to the log.
TEST(StartupSchema, OldDatabasesAreUpgradedNewerOrBrokenOnesRefused) {
    // The version table's name comes from the storage layer, so these cases stay right if it is
    // renamed.
    const QString versionTable = QString::fromUtf8(db::storage::kSchemaVersionTable);
    const QString newer = QString::number(schema::currentVersion() + 1);
    struct Case {
        const char* name;
        QStringList prepare;  // statements on the new database
        QString refusal;      // the message, or the start of it; empty when the start-up goes on
        int versionAfter;
    };
    // "older" drops the version table so the database reads as version 0 and is upgraded to
    // current; "newer" stores current+1 and is refused; "duplicate numbers" drops the
    // customer-number index and inserts "00001" twice, which the upgrade from 0 to 1 is expected
    // to fail on, leaving version 0.
    const Case cases[] = {
        {"older", {"drop table " + versionTable}, QString(), schema::currentVersion()},
        {"newer",
         {"update " + versionTable + " set 版本=" + newer},
         schema::newerDatabaseText(schema::currentVersion() + 1, schema::currentVersion()),
         schema::currentVersion() + 1},
        {"duplicate numbers",
         {"drop table " + versionTable, "drop index ix_客户档案_客户编号",
          "insert into 客户档案 (客户编号) values ('00001')",
          "insert into 客户档案 (客户编号) values ('00001')"},
         "数据库不能从版本0升级到版本1",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeDir dir;
        FakeServices fakes;
        dir.createAccessDatabase();
        dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n");
        // The log goes inside the runtime directory so each case reads only its own lines.
        const QString log = dir.path() + "log/kartovia.log";
        // Logging is pointed at the file only around the start-up and reset afterwards, so later
        // tests do not write into a removed directory.
        logging::setFile(log);
        {
            // This connection lives in its own block so it is closed before the login window opens
            // the same file.
            db::Connection c2;
            c2.open(accessConnectionString(accessDatabasePath(dir.path())));
            for (const QString& statement : c.prepare) c2.executeNative(statement);
        }

        auto login = std::make_unique<TfrmLogin>(fakes.services(), dir.path());
        logging::setFile(QString());

        QFile logFile(log);
        ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll());
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(login->connected());
            EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
            EXPECT_FALSE(fakes.app->terminated());
            EXPECT_TRUE(logged.contains("数据库已从版本0升级到版本1")) << logged.toStdString();
        } else {
            EXPECT_FALSE(login->connected());
            ASSERT_EQ(fakes.messages->messages().size(), 1u);
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
            EXPECT_TRUE(fakes.messages->last().text.startsWith(c.refusal))
                << fakes.messages->last().text.toStdString();
            EXPECT_TRUE(fakes.app->terminated());
            EXPECT_TRUE(fakes.modal->shown().isEmpty());
            EXPECT_FALSE(login->session().connection().isOpen());
            EXPECT_TRUE(logged.contains(c.refusal)) << logged.toStdString();
        }
        // An independent connection reads the stored version: current after an upgrade, untouched
        // after a refusal.
        db::Connection check;
        check.open(accessConnectionString(accessDatabasePath(dir.path())));
        EXPECT_EQ(schema::storedVersion(check), c.versionAfter);
    }
}

// A settings file that names no database says which file is damaged, instead of trying a server called
// "NULL"; the configuration dialog then runs as for a failed connection.
TEST(StartupFailure, ADamagedSettingsFileIsNamed) {
    // Three damaged files: binary bytes with NULs (length 14 given explicitly, since the literal
    // would otherwise stop at its first NUL), a [DF] with no DATAOBJECT, and a server kind with no
    // SERVER.
    for (const QByteArray& content :
         {QByteArray("\x00\x01\xfe garbage \xff\x00", 14), QByteArray("[DF]\r\nISFIRSTRUN=0\r\n"),
          QByteArray("[DF]\r\nDATAOBJECT=MSSQL\r\nUID=sa\r\n")}) {
        SCOPED_TRACE(content.toStdString());
        RuntimeDir dir;
        FakeServices fakes;
        dir.writeSettings(content);
        fakes.modal->push<Tnetsetdlg>([&](Tnetsetdlg& dialog) { dialog.BitBtn2->click(); });

        TfrmLogin login(fakes.services(), dir.path());

        ASSERT_EQ(fakes.messages->messages().size(), 2u);
        const QString shown = fakes.messages->messages()[0].text;
        EXPECT_TRUE(
            shown.startsWith("设置文件" + QDir::toNativeSeparators(dir.settingsPath()) + "已损坏或不完整："))
            << shown.toStdString();
        // The message must name the missing [DF] SERVER key rather than try a server called
        // "NULL".
        EXPECT_TRUE(shown.contains("[DF] SERVER")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("NULL"));
        EXPECT_EQ(fakes.modal->shown(), QStringList{QStringLiteral("Tnetsetdlg")});
        EXPECT_FALSE(login.connected());
    }
}

// A guard trigger and an index dropped by hand (through the support tool, say) are made again by the next
// start, which logs which, and the guard refuses again what it refused before.
TEST(StartupSchema, DroppedGuardsAndIndexesAreMadeAgainAndLogged) {
    RuntimeDir dir;
    FakeServices fakes;
    dir.createAccessDatabase();
    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n");
    const QString log = dir.path() + "log/kartovia.log";
    {
        db::Connection c;
        c.open(accessConnectionString(accessDatabasePath(dir.path())));
        // Drops one guard trigger and one index by hand, as a support tool could.
        c.executeNative("drop trigger kt_guard_额外收支_insert");
        c.executeNative("drop index ix_车辆出租_状态");
        // Without its guard the embedded database keeps what the server would refuse.
        c.executeNative("insert into 额外收支 (日期) values ('2007-02-29')");
        c.executeNative("delete from 额外收支");
    }
    logging::setFile(log);
    auto login = std::make_unique<TfrmLogin>(fakes.services(), dir.path());
    logging::setFile(QString());

    ASSERT_TRUE(login->connected());
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logged.contains("数据库缺少触发器kt_guard_额外收支_insert（表[额外收支]），已重新建立"))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("数据库缺少索引ix_车辆出租_状态（表[车辆出租]），已重新建立"))
        << logged.toStdString();
    // Recreating missing objects must not be logged as a schema upgrade.
    EXPECT_FALSE(logged.contains("升级")) << logged.toStdString();

    db::Connection& c = login->session().connection();
    // With the guard made again, the same impossible date is refused by the session's connection.
    EXPECT_THROW(c.executeNative("insert into 额外收支 (日期) values ('2007-02-29')"), db::DbError);
    db::Dataset objects(&c);
    // sqlite_master holds both recreated objects by name, so a count of 2 confirms each of them
    // exists.
    objects.open(
        "select count(*) from sqlite_master where name in ('kt_guard_额外收支_insert','ix_车辆出租_状态')");
    EXPECT_EQ(objects.field(0).asInteger(), 2);
}
