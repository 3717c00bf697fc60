/*
 * Drives the database configuration dialog Tnetsetdlg through its three pages and checks three
 * things: what it writes to the DF section of a settings file, which messages it shows through
 * fake services, and whether it ends the application. NetsetRig gives each test a fresh runtime
 * directory with an empty settings file, a session bound to that file, and the dialog already
 * shown. Its helpers move from page 0 to 1 to 2 in the same order the dialog requires. Server
 * cases run against the test database server and read optional user and server lists from
 * environment variables. The last case also starts a login on the settings the dialog left behind.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/logindlg.h"
#include "app/netsetdlg.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/serverlist.h"
#include "runtimedir.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

// Section name under which setting() looks up every key the dialog writes.
const QString kDF = QStringLiteral("DF");
// Expected message texts are compared whole, so they must match the dialog's strings exactly.
const QString kCancelText = QStringLiteral("即将退出系统，请您重新登陆软件！");
const QString kConfigured = QStringLiteral("配制成功，请您重新启动软件！");

// The configuration dialog on a runtime directory whose settings file starts empty.
struct NetsetRig {
    // session is built from fakes and dir in this initializer, which works only because both are
    // declared above it; members are constructed in declaration order, not initializer order.
    NetsetRig() : session(fakes.services(), dir.path()) {
        // An empty file means that any key later found in it was written by the dialog, which lets
        // the first test compare the whole file.
        dir.writeSettings(QByteArray());
        // Pointed at the test file before the dialog exists, so the dialog writes where setting()
        // reads.
        session.ini().SetIniFilePath(dir.settingsPath());
        dialog = std::make_unique<Tnetsetdlg>(session);
        // Shown so that later isVisible() checks can tell whether finishing or cancelling closed
        // it.
        dialog->show();
    }

    // ASSERT_* in a void helper aborts only the helper, not the calling test, so callers continue
    // even if the page did not change.
    void toServerPage() {
        // The server kind turns BitBtn1 from finish into next.
        dialog->RadioButton2->click();
        dialog->BitBtn1->click();
        ASSERT_EQ(dialog->currentPage(), 1);
    }
    // Page 2 filled in for the test server.
    void enterTestServer() {
        const QString server = TestDatabase::serverDataSource();
        // Padded with blanks so that the server page must trim what it stores.
        dialog->ComboBox1->setEditText(QLatin1Char(' ') + server + QLatin1Char(' '));
        const QString user = qEnvironmentVariable("KARTOVIA_TEST_PG_USER");
        // Without a configured user, RadioButton3 is chosen and later stored as ISNT=1; with one,
        // RadioButton4 enables Edit1 for the name and gives ISNT=0.
        if (user.isEmpty()) {
            dialog->RadioButton3->click();
        } else {
            dialog->RadioButton4->click();
            dialog->Edit1->setText(user);
        }
    }
    void toEditionPage() {
        toServerPage();
        enterTestServer();
        // BitBtn4 tests the connection and only moves on when it succeeds; on failure, the shown
        // message texts are printed with the assertion.
        dialog->BitBtn4->click();
        ASSERT_EQ(dialog->currentPage(), 2) << fakes.messages->texts().join(u'|').toStdString();
    }
    // Reads one key of the DF section straight from the file on disk.
    QString setting(const QString& key) const { return dir.readString(kDF, key); }

    RuntimeDir dir;
    FakeServices fakes;
    Session session;
    // Declared last, so it is destroyed first, while the session it was given still exists.
    std::unique_ptr<Tnetsetdlg> dialog;
};

// Collects the 名称 of every row in 管理员, ordered by name, by walking the dataset from first() until
// eof(); it is used to check that particular operators still exist.
QStringList operatorNames(db::Connection& connection) {
    db::Dataset names(&connection);
    names.open(QStringLiteral("select * from 管理员 order by 名称"));
    QStringList out;
    for (names.first(); !names.eof(); names.next())
        out << names.fieldByName(QStringLiteral("名称")).asString();
    return out;
}

}  // namespace

TEST(Netset, AccessFinishWritesKindAndEditionOnly) {
    NetsetRig rig;
    // RadioButton1 is the default kind, and with it BitBtn1 reads as finish.
    ASSERT_TRUE(rig.dialog->RadioButton1->isChecked());
    EXPECT_EQ(rig.dialog->windowTitle(), QStringLiteral("数据库配制："));
    EXPECT_EQ(rig.dialog->BitBtn1->text(), QStringLiteral("完成(&F)"));

    rig.dialog->BitBtn1->click();

    // Exactly these three lines, so the single-machine finish writes no other key, ISFIRSTRUN
    // included.
    EXPECT_EQ(rig.dir.settingsLines(), (QStringList{QStringLiteral("[DF]"), QStringLiteral("PORT=SINGLE"),
                                                    QStringLiteral("DATAOBJECT=ACCESS")}));
    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(rig.fakes.messages->last().text, kConfigured);
    // terminateCount rather than terminated(), so that a second termination would also fail.
    EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
    EXPECT_FALSE(rig.dialog->isVisible());
}

// Every way out without finishing ends the program and asks for the configuration at the next start.
TEST(Netset, CancelAndWindowCloseEndTheProgramAndOfferTheDialogAgain) {
    // Each way names a failure trace, says whether to reach page 2 first, and says how to leave
    // the dialog.
    struct Way {
        const char* name;
        bool onServerPage;
        std::function<void(Tnetsetdlg&)> leave;
    };
    const Way ways[] = {
        {"取消 on page 1", false, [](Tnetsetdlg& d) { d.BitBtn2->click(); }},
        {"取消 on page 2", true, [](Tnetsetdlg& d) { d.BitBtn5->click(); }},
        {"window-close box", false, [](Tnetsetdlg& d) { d.close(); }},
        {"window-close box on page 2", true, [](Tnetsetdlg& d) { d.close(); }},
        {"Esc", false, [](Tnetsetdlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A new rig per way, so message lists and termination counts start empty each time.
        NetsetRig rig;
        if (way.onServerPage) rig.toServerPage();

        way.leave(*rig.dialog);

        // Exactly one message, so no way of leaving may show a second prompt.
        ASSERT_EQ(rig.fakes.messages->texts(), QStringList{kCancelText});
        EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Information);
        // ISFIRSTRUN=1 is what makes the next start offer the configuration dialog again.
        EXPECT_EQ(rig.setting(QStringLiteral("ISFIRSTRUN")), QStringLiteral("1"));
        EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
        EXPECT_FALSE(rig.dialog->isVisible());
    }
}

TEST(Netset, ServerChoiceListsTheServersThatAnswer) {
    const QString server = TestDatabase::serverDataSource();
    const QByteArray saved = qgetenv("KARTOVIA_SERVERS");
    // Entries separated by ';': an address that should not answer, then the test server twice,
    // once padded. The check that follows expects the list to contain only answering servers, each
    // once and trimmed.
    qputenv("KARTOVIA_SERVERS", ("127.0.0.1,1;" + server + ";  " + server + " ").toUtf8());
    NetsetRig rig;
    // An open connection beforehand, so the check below can show that going to page 1 closes it.
    rig.session.connection().open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));

    rig.dialog->RadioButton2->click();
    EXPECT_EQ(rig.dialog->BitBtn1->text(), QStringLiteral("下一步(&N)"));
    rig.dialog->BitBtn1->click();
    // Restored right after the click that built the list, so later tests see the original value.
    qputenv("KARTOVIA_SERVERS", saved);

    EXPECT_EQ(rig.dialog->currentPage(), 1);
    // Leaving page 0 with the server kind already writes DATAOBJECT.
    EXPECT_EQ(rig.setting(QStringLiteral("DATAOBJECT")), QStringLiteral("MSSQL"));
    QStringList listed;
    for (int i = 0; i < rig.dialog->ComboBox1->count(); ++i) listed << rig.dialog->ComboBox1->itemText(i);
    EXPECT_EQ(listed.count(server), 1) << listed.join(u'|').toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("127.0.0.1,1")));
    EXPECT_EQ(rig.dialog->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(rig.session.connection().isOpen());
    EXPECT_EQ(rig.dialog->StatusBar1->text(), QStringLiteral("MSSQL服务器设置"));
    // BitBtn4 is the default button, so Enter runs the connection test.
    EXPECT_TRUE(rig.dialog->BitBtn4->isDefault());

    // The security mode decides whether user and password can be typed; either choice empties the password.
    EXPECT_EQ(rig.dialog->Edit1->text(), QStringLiteral("sa"));
    rig.dialog->Edit2->setText(QStringLiteral("secret"));
    rig.dialog->RadioButton3->click();
    EXPECT_FALSE(rig.dialog->Edit1->isEnabled());
    EXPECT_FALSE(rig.dialog->Edit2->isEnabled());
    EXPECT_TRUE(rig.dialog->Edit2->text().isEmpty());
    rig.dialog->Edit2->setText(QStringLiteral("secret"));
    rig.dialog->RadioButton4->click();
    EXPECT_TRUE(rig.dialog->Edit1->isEnabled());
    EXPECT_TRUE(rig.dialog->Edit2->isEnabled());
    EXPECT_TRUE(rig.dialog->Edit2->text().isEmpty());

    // Going back from page 2 shows no message and does not end the program.
    rig.dialog->BitBtn3->click();
    EXPECT_EQ(rig.dialog->currentPage(), 0);
    EXPECT_TRUE(rig.fakes.messages->empty());
    EXPECT_FALSE(rig.fakes.app->terminated());
}

TEST(Netset, FailedServerTestKeepsWhatWasTyped) {
    NetsetRig rig;
    rig.toServerPage();
    // Every field is padded; the stored values below are trimmed.
    rig.dialog->ComboBox1->setEditText(QStringLiteral(" 127.0.0.1,1 "));
    rig.dialog->Edit1->setText(QStringLiteral(" sa "));
    rig.dialog->Edit2->setText(QStringLiteral(" secret "));
    QString statusDuringMessage;
    // Records the status line at the moment the error is shown, since it may change once the
    // message is gone.
    rig.fakes.messages->onShow = [&](const FakeMessageService::Message&) {
        statusDuringMessage = rig.dialog->StatusBar1->text();
    };

    rig.dialog->BitBtn4->click();

    // IP and SERVER both receive the typed server, and they are written even though the test then
    // fails.
    EXPECT_EQ(rig.setting(QStringLiteral("IP")), QStringLiteral("127.0.0.1,1"));
    EXPECT_EQ(rig.setting(QStringLiteral("SERVER")), QStringLiteral("127.0.0.1,1"));
    EXPECT_EQ(rig.setting(QStringLiteral("UID")), QStringLiteral("sa"));
    EXPECT_EQ(rig.setting(QStringLiteral("PWD")), QStringLiteral("secret"));
    // ISNT=0 because the default security mode on the server page leaves user and password
    // editable.
    EXPECT_EQ(rig.setting(QStringLiteral("ISNT")), QStringLiteral("0"));
    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("错误"));
    EXPECT_EQ(rig.fakes.messages->last().text,
              QStringLiteral("您输入的MS_SQL服务器信息信息有误！请您重新输入！"));
    EXPECT_EQ(statusDuringMessage, QStringLiteral("您的输入有误，请您重新输入！"));
    EXPECT_EQ(rig.dialog->currentPage(), 1);
    // The server text is left selected, ready to be overwritten.
    EXPECT_EQ(rig.dialog->ComboBox1->lineEdit()->selectedText(), rig.dialog->ComboBox1->currentText());
    EXPECT_FALSE(rig.fakes.app->terminated());
}

// The whole server configuration on the test server: test connection, restore of car from the seed backup,
// and the next start working on car.
TEST(Netset, ServerConfigurationCreatesCarAndTheNextStartUsesIt) {
    // copyServerSeed places the backup that the finish restores car from.
    NetsetRig rig;
    rig.dir.copyServerSeed();
    rig.toEditionPage();
    EXPECT_TRUE(rig.fakes.messages->empty());
    // After a successful connection test the session sits on the server's postgres database, not
    // yet on car.
    EXPECT_EQ(rig.session.connection().currentDatabase(), QStringLiteral("postgres"));
    EXPECT_EQ(rig.setting(QStringLiteral("SERVER")), TestDatabase::serverDataSource());
    // Follows the branch taken in enterTestServer: no configured user means the RadioButton3 mode.
    EXPECT_EQ(rig.setting(QStringLiteral("ISNT")), qEnvironmentVariableIsEmpty("KARTOVIA_TEST_PG_USER")
                                                       ? QStringLiteral("1")
                                                       : QStringLiteral("0"));
    EXPECT_EQ(rig.dialog->StatusBar2->text(), QStringLiteral("单机/网络设置"));
    // RadioButton5 is the preselected edition, and it is stored as PORT=SINGLE.
    EXPECT_TRUE(rig.dialog->RadioButton5->isChecked());

    // Back and forth resets the status line of page 2.
    rig.dialog->BitBtn6->click();
    EXPECT_EQ(rig.dialog->currentPage(), 1);
    EXPECT_EQ(rig.dialog->StatusBar1->text(), QStringLiteral("MSSQL服务器设置"));
    // Moving forward again repeats the connection test before page 2 is reached.
    rig.dialog->BitBtn4->click();
    ASSERT_EQ(rig.dialog->currentPage(), 2);

    // BitBtn7 finishes the configuration, which includes restoring car.
    rig.dialog->BitBtn7->click();

    ASSERT_EQ(rig.fakes.messages->texts(), QStringList{kConfigured}) << "restore failed";
    EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(rig.setting(QStringLiteral("PORT")), QStringLiteral("SINGLE"));
    EXPECT_EQ(rig.fakes.app->terminateCount(), 1);

    // The next start opens car with the settings the dialog wrote.
    FakeServices next;
    // A login built on the same runtime directory with new fakes stands in for the program's next
    // start.
    TfrmLogin login(next.services(), rig.dir.path());
    ASSERT_TRUE(login.connected()) << next.messages->texts().join(u'|').toStdString();
    EXPECT_EQ(login.session().connection().currentDatabase(), QStringLiteral("car"));
    // Both delimiters are a single quote on the server engine.
    EXPECT_EQ(login.session().StrDelim, QStringLiteral("'"));
    EXPECT_EQ(login.session().DateDelim, QStringLiteral("'"));
    login.show();
    // Index 0, so the restored data holds 超级管理员 as the first operator listed.
    EXPECT_EQ(login.ComboBox1->findText(QStringLiteral("超级管理员")), 0);
    EXPECT_TRUE(next.messages->empty()) << next.messages->texts().join(u'|').toStdString();
}

// A restore that fails leaves the existing car as it was; the operator may choose another edition.
TEST(Netset, FailedRestoreKeepsTheExistingCar) {
    NetsetRig rig;
    {
        rig.dir.copyServerSeed();
        db::Connection server;
        server.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
        server.restoreDatabase(QStringLiteral("car"), serverSeedPath(rig.dir.path()));
        server.useDatabase(QStringLiteral("car"));
        server.execute(QStringLiteral("insert into 管理员 (名称,密码) values ('留下的操作员','1')"));
    }
    {
        QFile seed(serverSeedPath(rig.dir.path()));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        seed.write("not a backup\n");
    }
    rig.toEditionPage();
    // RadioButton6 stores PORT=SVER and needs a restore, unlike the client edition.
    rig.dialog->RadioButton6->click();

    rig.dialog->BitBtn7->click();

    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("错误"));
    EXPECT_EQ(rig.fakes.messages->last().text, QStringLiteral("数据库配制失败！"));
    // PORT is written even though the restore failed.
    EXPECT_EQ(rig.setting(QStringLiteral("PORT")), QStringLiteral("SVER"));
    EXPECT_FALSE(rig.fakes.app->terminated());
    // On failure the dialog stays open and the program keeps running, so another edition can be
    // chosen.
    EXPECT_TRUE(rig.dialog->isVisible());
    {
        db::Connection car;
        car.open(TestDatabase::serverConnectionString(QStringLiteral("car")));
        // car still holds both the marker row and the seeded operator, so the failed restore did
        // not replace it.
        EXPECT_TRUE(operatorNames(car).contains(QStringLiteral("留下的操作员")));
        EXPECT_TRUE(operatorNames(car).contains(QStringLiteral("超级管理员")));
    }

    // The client edition needs no restore.
    rig.dialog->RadioButton7->click();
    rig.dialog->BitBtn7->click();
    EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("系统提示"));
    EXPECT_EQ(rig.fakes.messages->last().text, kConfigured);
    EXPECT_EQ(rig.setting(QStringLiteral("PORT")), QStringLiteral("CLIENT"));
    // One termination in total, which shows the earlier failure did not terminate.
    EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
}
