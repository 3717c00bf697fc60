/*
 * Tests the pause and lock flow, the quit dialog and the backup made on exit. The dialogs run for
 * real against a test database, with fake services around them. A LoggedIn rig builds a session
 * over a runtime directory that holds a settings file, picks the SQL dialect from the engine, and
 * opens the connection and the operator's row. Each test then drives TfrmPause, Tfrmwakeup or
 * Tfrmquit, either directly or through runPause and runQuit, whose modal dialogs are handled by
 * scripts pushed onto the fake modal service. The assertions read back recorded messages, the
 * modal dialogs shown, terminations and started commands.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/maintenance.h"
#include "app/pausedlg.h"
#include "app/quitdlg.h"
#include "app/wakeupdlg.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/pgdump.h"
#include "runtimedir.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

// These texts are compared verbatim with what the fake message service records: kWrongPassword is
// the error for a mismatched password, kRefused the warning for each attempt to leave the lock
// window without it.
const QString kWrongPassword = QStringLiteral("您的口令不正确，请您重新输入！");
const QString kRefused = QStringLiteral("您没有使用该软件的权限，请您离开！");
const QString kPaused = QStringLiteral("系统已经成功挂起，您可以放心离开！");
const QString kWoken = QStringLiteral("系统已经被成功唤醒！");
// The backup test expects its copy of the settings file to equal these bytes exactly, so the CRLF
// line ends are part of the expectation.
const QByteArray kSettings = "[DF]\r\nDATAOBJECT=ACCESS\r\n";

using Message = FakeMessageService::Message;

// A logged-in session: the operator's row of 超级管理员 (password 60314) is open.
struct LoggedIn {
    // The steps run in order: the settings file must exist before its path is set, the dialect
    // before the delimiters are read, and StrDelim before it quotes the operator's name in the
    // query.
    explicit LoggedIn(TestDatabase& database) : session(fakes.services(), dir.path()) {
        dir.writeSettings(kSettings);
        session.ini().SetIniFilePath(dir.settingsPath());
        // The dialect decides the string and date delimiters read on the next lines, so it is set
        // first.
        const bool sqlite = database.engine() == db::EngineKind::SQLite;
        session.bast().SetDBObject(sqlite ? pAccess : pMSSQL);
        session.StrDelim = session.bast().StrDelimiter();
        session.DateDelim = session.bast().DateDelimiter();
        session.connection().open(database.connectionString());
        session.operatorRow().open(QStringLiteral("select * from [管理员] where [名称]=") + session.StrDelim +
                                   QStringLiteral("超级管理员") + session.StrDelim);
        session.setOperator(QStringLiteral("超级管理员"));
    }
    // Joins each recorded message as caption:text in recording order, the same form entry()
    // builds, so a whole sequence of messages can be checked in one comparison.
    QStringList captionsAndTexts() const {
        QStringList out;
        for (const Message& m : fakes.messages->messages()) out << m.caption + QLatin1Char(':') + m.text;
        return out;
    }

    // Members are built in declaration order, so dir and fakes exist before session's initializer
    // uses fakes.services() and dir.path().
    RuntimeDir dir;
    FakeServices fakes;
    Session session;
};

// database is declared before rig because rig's constructor reads its engine and connection
// string; each test gets a fresh pair.
class PauseTest : public ::testing::Test {
  protected:
    TestDatabase database{db::EngineKind::SQLite};
    LoggedIn rig{database};
};

QString entry(const QString& caption, const QString& text) {
    return caption + QLatin1Char(':') + text;
}

}  // namespace

TEST_F(PauseTest, WrongPasswordDoesNotPauseAndCancelCloses) {
    TfrmPause pause(rig.session);
    pause.show();
    EXPECT_EQ(pause.windowTitle(), QStringLiteral("挂起离开"));
    EXPECT_EQ(pause.BitBtn1->text(), QStringLiteral("挂起"));
    EXPECT_EQ(pause.BitBtn2->text(), QStringLiteral("取消"));
    EXPECT_EQ(pause.Edit1->echoMode(), QLineEdit::Password);

    // The password is compared as typed: blanks around it make it wrong.
    for (const QString& typed : {QString(), QStringLiteral(" 60314"), QStringLiteral("6031")}) {
        // Each of the three values fails: an empty field, a leading blank and a prefix of the
        // password.
        pause.Edit1->setText(typed);
        pause.BitBtn1->click();
        EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
        EXPECT_EQ(rig.fakes.messages->last().caption, QStringLiteral("错误"));
        EXPECT_EQ(rig.fakes.messages->last().text, kWrongPassword);
        // After the error the whole typed text is selected, so the next keystroke replaces it; for
        // the empty case the selection is empty too.
        EXPECT_EQ(pause.Edit1->selectedText(), typed);
        EXPECT_TRUE(pause.isVisible());
    }
    // No wrong password opens the lock window.
    EXPECT_TRUE(rig.fakes.modal->shown().isEmpty());

    pause.BitBtn2->click();
    EXPECT_FALSE(pause.isVisible());
    EXPECT_TRUE(rig.fakes.modal->shown().isEmpty());
}

TEST_F(PauseTest, EnterMovesToPauseButtonThenPressesIt) {
    TfrmPause pause(rig.session);
    pause.show();
    pause.Edit1->setText(QStringLiteral("x"));
    // Return in the password field only moves focus to the pause button and shows nothing; a
    // second Return on the button presses it.
    QTest::keyClick(pause.Edit1, Qt::Key_Return);
    EXPECT_EQ(pause.focusWidget(), pause.BitBtn1);
    EXPECT_TRUE(rig.fakes.messages->empty());

    QTest::keyClick(pause.BitBtn1, Qt::Key_Return);
    EXPECT_EQ(rig.fakes.messages->texts(), QStringList{kWrongPassword});
}

// The lock window can be left only with the operator's password, in every pause of the run.
TEST_F(PauseTest, LockCannotBeEscapedWithoutThePassword) {
    // Each Way is one attempt to leave the lock window other than pressing its button with the
    // right password.
    struct Way {
        const char* name;
        std::function<void(Tfrmwakeup&)> leave;
    };
    const std::vector<Way> ways = {
        {"Esc", [](Tfrmwakeup& w) { QTest::keyClick(w.Edit1, Qt::Key_Escape); }},
        {"window-close box", [](Tfrmwakeup& w) { w.close(); }},
        {"reject", [](Tfrmwakeup& w) { w.reject(); }},
        {"accept", [](Tfrmwakeup& w) { w.accept(); }},
        {"Enter with an empty password", [](Tfrmwakeup& w) { QTest::keyClick(w.Edit1, Qt::Key_Return); }},
    };
    // Two rounds show that the lock holds on a second pause in the same session. Messages are
    // cleared each round, but the list of shown dialogs keeps growing, hence four entries at the
    // end.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rig.fakes.messages->clear();
        QStringList expected;
        bool lockShown = false;
        // The outer script fills in the pause dialog with the right password, pushes the script
        // for the lock window, then clicks pause, which must open that window modally.
        rig.fakes.modal->push([&](QDialog& dialog) {
            auto& pause = dynamic_cast<TfrmPause&>(dialog);
            pause.Edit1->setText(QStringLiteral("60314"));
            rig.fakes.modal->push<Tfrmwakeup>([&](Tfrmwakeup& w) {
                lockShown = true;
                EXPECT_EQ(w.windowTitle(), QStringLiteral("系统挂起中……"));
                EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("解除"));
                EXPECT_EQ(w.Edit1->echoMode(), QLineEdit::Password);
                EXPECT_FALSE(w.wakeFlag());
                // The pause dialog is hidden while the lock window is up.
                EXPECT_FALSE(pause.isVisible());
                for (const Way& way : ways) {
                    SCOPED_TRACE(way.name);
                    way.leave(w);
                    EXPECT_TRUE(w.isVisible());
                }
                // An off-by-one password keeps the lock and selects the typed text, as the pause
                // dialog does.
                w.Edit1->setText(QStringLiteral("60315"));
                w.BitBtn1->click();
                EXPECT_TRUE(w.isVisible());
                EXPECT_FALSE(w.wakeFlag());
                EXPECT_EQ(w.Edit1->selectedText(), QStringLiteral("60315"));

                w.Edit1->setText(QStringLiteral("60314"));
                w.BitBtn1->click();
                EXPECT_TRUE(w.wakeFlag());
                EXPECT_FALSE(w.isVisible());
            });
            pause.BitBtn1->click();
        });

        runPause(rig.session);

        EXPECT_TRUE(lockShown);
        expected << entry(QStringLiteral("成功"), kPaused);
        // Esc, the close box, reject and accept each give one refusal; the fifth way, Enter on an
        // empty field, counts as a wrong password.
        for (int i = 0; i < 4; ++i) expected << entry(QStringLiteral("警告"), kRefused);
        expected << entry(QStringLiteral("错误"), kWrongPassword);  // Enter with an empty password
        expected << entry(QStringLiteral("错误"), kWrongPassword);  // 60315
        expected << entry(QStringLiteral("唤醒"), kWoken);
        EXPECT_EQ(rig.captionsAndTexts(), expected);
    }
    EXPECT_EQ(rig.fakes.modal->shown(),
              (QStringList{QStringLiteral("TfrmPause"), QStringLiteral("Tfrmwakeup"),
                           QStringLiteral("TfrmPause"), QStringLiteral("Tfrmwakeup")}));
    // Neither round ends the application.
    EXPECT_FALSE(rig.fakes.app->terminated());
}

TEST_F(PauseTest, QuitWithoutBackup) {
    // The program is started from the executable directory of the run.
    const QString program = QStringLiteral("<program>");
    struct Case {
        const char* name;
        std::function<void(Tfrmquit&)> press;
        Tfrmquit::Choice choice;
        // The number of times the application is terminated, and the commands started, expected
        // for this button.
        int terminated;
        QStringList started;
    };
    const std::vector<Case> cases = {
        {"直接退出", [](Tfrmquit& q) { q.BitBtn2->click(); }, Tfrmquit::Choice::Exit, 1, {}},
        {"切换用户",
         [](Tfrmquit& q) { q.BitBtn3->click(); },
         Tfrmquit::Choice::SwitchUser,
         1,
         {program + QLatin1Char(' ')}},
        {"取消返回", [](Tfrmquit& q) { q.BitBtn4->click(); }, Tfrmquit::Choice::Cancel, 0, {}},
        {"Esc", [](Tfrmquit& q) { QTest::keyClick(&q, Qt::Key_Escape); }, Tfrmquit::Choice::Cancel, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps termination counts and started commands from leaking
        // between cases.
        LoggedIn run(database);
        bool exitFlag = false;
        bool closed = false;
        run.fakes.modal->push<Tfrmquit>([&](Tfrmquit& q) {
            EXPECT_EQ(q.windowTitle(), QStringLiteral("退出系统"));
            EXPECT_EQ(
                (QStringList{q.BitBtn1->text(), q.BitBtn2->text(), q.BitBtn3->text(), q.BitBtn4->text()}),
                (QStringList{QStringLiteral("备份退出"), QStringLiteral("直接退出"),
                             QStringLiteral("切换用户"), QStringLiteral("取消返回")}));
            c.press(q);
            // The dialog's visibility is read inside the script, while the dialog is still being
            // shown.
            closed = !q.isVisible();
        });

        EXPECT_EQ(runQuit(run.session, [&] { exitFlag = true; }), c.choice);

        EXPECT_TRUE(closed);
        // None of these buttons calls the exit callback; only the backup exit does, as QuitBackup
        // shows.
        EXPECT_FALSE(exitFlag);
        EXPECT_EQ(run.fakes.app->terminateCount(), c.terminated);
        // The executable path in each started command is replaced by program before comparing, so
        // switching user expects the program followed by a space.
        EXPECT_EQ(run.fakes.shell->started.replaceInStrings(programExecutablePath(run.session), program),
                  c.started);
        EXPECT_TRUE(run.fakes.messages->empty());
        // No backup folder is made unless the backup button is used.
        EXPECT_FALSE(QFileInfo::exists(run.dir.path() + QStringLiteral("backup")));
    }
}

class QuitBackup : public EngineTest {};

TEST_P(QuitBackup, BackupExitWritesTheBackupBesideTheProgramThenEnds) {
    LoggedIn rig(database());
    const QString folder = rig.dir.path() + QStringLiteral("backup");
    const QString file = folder + QStringLiteral("/2024-03-15备份文件");
    bool exitFlag = false;

    // A backup that cannot be written ("backup" is taken by a file) keeps the dialog open and the program
    // running.
    {
        // A plain file named backup makes creating the folder fail; the scope closes it before the
        // dialog runs.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Tfrmquit quit(rig.session, [&] { exitFlag = true; });
    quit.show();
    quit.BitBtn1->click();
    ASSERT_EQ(rig.fakes.messages->messages().size(), 1u);
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(rig.fakes.messages->last().text.startsWith(QStringLiteral("数据备份失败：")));
    EXPECT_TRUE(quit.isVisible());
    EXPECT_FALSE(exitFlag);
    EXPECT_FALSE(rig.fakes.app->terminated());
    // A failed backup leaves the choice at Cancel.
    EXPECT_EQ(quit.choice(), Tfrmquit::Choice::Cancel);

    // The program's own backup folder is made when it is missing.
    ASSERT_TRUE(QFile::remove(folder));
    rig.fakes.messages->clear();
    quit.BitBtn1->click();

    EXPECT_EQ(rig.fakes.messages->texts(),
              QStringList{QStringLiteral("数据成功备份到") + QDir::toNativeSeparators(file) +
                          QStringLiteral("下！")});
    EXPECT_EQ(rig.fakes.messages->last().kind, ui::MessageKind::Information);
    // Success calls the exit callback and terminates exactly once.
    EXPECT_TRUE(exitFlag);
    EXPECT_EQ(rig.fakes.app->terminateCount(), 1);
    EXPECT_FALSE(quit.isVisible());
    EXPECT_EQ(quit.choice(), Tfrmquit::Choice::BackupExit);
    {
        QFile copy(folder + QStringLiteral("/2024-03-15sysini"));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), kSettings);
    }
    // On SQLite the backup is a database file that can be opened and holds the single operator
    // row; on the other engine only its dump format is checked.
    if (isSqlite()) {
        db::Connection backup;
        backup.open(accessConnectionString(file));
        db::Dataset operators(&backup);
        operators.open(QStringLiteral("select * from 管理员"));
        ASSERT_EQ(operators.recordCount(), 1);
        EXPECT_EQ(operators.fieldByName(QStringLiteral("名称")).asString(), QStringLiteral("超级管理员"));
    } else {
        EXPECT_TRUE(db::PgDumpReader::looksLikeDump(file));
    }
    // The folder holds exactly the settings copy and the backup, both with the same prefix.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("2024-03-15sysini"), QStringLiteral("2024-03-15备份文件")}));
}

// Runs QuitBackup once for each database engine.
KT_BOTH_ENGINES(QuitBackup);
