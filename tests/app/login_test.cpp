#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>

#include "app/maindlg.h"
#include "appsession.h"
#include "data/accounts.h"
#include "data/commandregistry.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/dataset.h"
#include "schema/upgrade.h"

namespace {

const QString kCardFailure = QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！");

// A reader that counts how often it is opened and succeeds or fails as told.
class CountingDevice : public card::Device {
  public:
    explicit CountingDevice(bool works) : works_(works) {}
    std::int32_t open(std::int32_t port) override {
        ports.push_back(port);
        return works_ ? card::Ok : card::NoReader;
    }
    std::int32_t close() override {
        ++closes;
        return card::Ok;
    }
    std::int32_t read(std::int32_t, char*) override { return card::NoCard; }
    std::int32_t write(std::int32_t, const char*) override { return card::NoCard; }
    std::vector<int> ports;
    int closes = 0;

  private:
    bool works_;
};

}  // namespace

class LoginTest : public AppSessionTest {};

// Every refusal names the problem with the exact text, opens nothing and lets the operator try again.
TEST_P(LoginTest, RefusalsGiveTheirMessages) {
    struct Case {
        const char* name;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"", "60314", "请您输入管理员名称！"},
        {"   ", "60314", "请您输入管理员名称！"},
        {"无此人", "60314", "不存在拥有该名称的管理员，请您重新输入！"},
        // Quotes are part of the name: no such operator, and the statement stays intact.
        {"超级管理员\" or \"1\"=\"1", "60314", "不存在拥有该名称的管理员，请您重新输入！"},
        {"超级管理员' or '1'='1", "60314", "不存在拥有该名称的管理员，请您重新输入！"},
        {"超级\"管理员", "60314", "不存在拥有该名称的管理员，请您重新输入！"},
        {"超级管理员", "", "请您输入登陆密码！"},
        {"超级管理员", "   ", "请您输入登陆密码！"},
        {"超级管理员", "60315", "密码错误！请您重新输入！"},
        {"超级管理员", "6031", "密码错误！请您重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messages->clear();
        logIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        ASSERT_EQ(fakes.messages->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    }
    EXPECT_TRUE(fakes.modal->shown().isEmpty());
    EXPECT_EQ(login().mainWindow(), nullptr);
    EXPECT_TRUE(login().isVisible());
    EXPECT_FALSE(fakes.app->terminated());
}

// Names holding either delimiter are found exactly.
TEST_P(LoginTest, NameWithQuotesLogsIn) {
    for (const QString& name : {QStringLiteral("O'Neil \"甲\""), QStringLiteral("乙'")}) {
        addOperator(name, QStringLiteral("pw"),
                    {false, false, false, false, false, false, false, false, false});
    }
    fakes.modal->push<TfrmMain>([&](TfrmMain& main) {
        EXPECT_EQ(main.StatusPanel1->text(), QStringLiteral("操作人员：O'Neil \"甲\""));
    });
    logIn(QStringLiteral("O'Neil \"甲\""), QStringLiteral("pw"));
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    EXPECT_EQ(fakes.modal->shown(), QStringList{QStringLiteral("TfrmMain")});
    EXPECT_EQ(login().session().operatorRow().fieldByName(QStringLiteral("名称")).asString(),
              QStringLiteral("O'Neil \"甲\""));
}

TEST_P(LoginTest, FirstOperatorOpensTheMainWindowWithEveryMenu) {
    bool ran = false;
    fakes.modal->push<TfrmMain>([&](TfrmMain& main) {
        ran = true;
        EXPECT_FALSE(login().isVisible());
        EXPECT_EQ(main.windowTitle(), QStringLiteral("嘉途汽车租赁管理系统"));
        EXPECT_EQ(main.StatusPanel1->text(), QStringLiteral("操作人员：超级管理员"));
        for (const QString& flag : TfrmMain::menuFlags()) {
            QMenu* menu = main.topMenu(flag);
            ASSERT_NE(menu, nullptr) << flag.toStdString();
            EXPECT_TRUE(menu->menuAction()->isEnabled()) << flag.toStdString();
        }
        EXPECT_TRUE(main.menuItem(QStringLiteral("系统管理/管理员设置"))->isEnabled());
        EXPECT_TRUE(main.toolButton(QStringLiteral("修改口令"))->isEnabled());
        EXPECT_TRUE(main.registry().isPermitted(main.toolButton(QStringLiteral("车辆档案"))));
    });
    // Blanks around the name and the password do not matter.
    logIn(QStringLiteral("  超级管理员 "), QStringLiteral(" 60314  "));

    EXPECT_TRUE(ran);
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    Session& s = login().session();
    EXPECT_EQ(s.OperatorName, QStringLiteral("超级管理员"));
    EXPECT_TRUE(s.AllowModifyDelete);  // the column's default
    // The session holds the operator's row without its password.
    EXPECT_LT(s.operatorRow().fieldIndex(QStringLiteral("密码")), 0);
    EXPECT_EQ(s.Rights.size(), 8);
    // Leaving the main window ends the run.
    EXPECT_TRUE(fakes.app->terminated());
}

// Only hashes open the door: a password stored in plain text (written by hand) no longer logs in, and the
// login window names the initial password only while the first operator still has it.
TEST_P(LoginTest, PasswordsAreComparedWithTheirHashes) {
    EXPECT_FALSE(login().Label2->isHidden());
    conn().execute(QStringLiteral("update [管理员] set [密码]=") +
                   s(testPasswordHash(QStringLiteral("60314"))));
    login().FormShow();
    EXPECT_FALSE(login().Label2->isHidden());  // another hash of the same initial password

    conn().execute(QStringLiteral("update [管理员] set [密码]=") +
                   s(testPasswordHash(QStringLiteral("geheim"))));
    login().FormShow();
    EXPECT_TRUE(login().Label2->isHidden());
    EXPECT_EQ(login().Label2->text(), QStringLiteral("初始密码：60314"));

    conn().execute(QStringLiteral("update [管理员] set [密码]=") + s(QStringLiteral("60314")));
    logIn(QStringLiteral("超级管理员"), QStringLiteral("60314"));
    EXPECT_EQ(fakes.messages->texts(), QStringList{"密码错误！请您重新输入！"});
    EXPECT_EQ(login().mainWindow(), nullptr);
}

// A database of the version before the passwords were hashed: its start-up upgrade hashes them, and the
// first operator logs in with the same password as before, compared with the hash.
TEST_P(LoginTest, AnUpgradedDatabaseLogsInWithItsHashedPasswords) {
    const auto& steps = schema::upgradeSteps();
    const auto hashing = std::find_if(steps.begin(), steps.end(), [](const schema::UpgradeStep& step) {
        return step.description.contains(QStringLiteral("散列"));
    });
    ASSERT_NE(hashing, steps.end());
    conn().executeNative(QStringLiteral("drop table 登录失败"));
    conn().execute(QStringLiteral("update [管理员] set [密码]=") + s(QStringLiteral("60314")));
    conn().executeNative(QStringLiteral("update ") + QString::fromUtf8(db::storage::kSchemaVersionTable) +
                         QStringLiteral(" set 版本=") + QString::number(hashing - steps.begin()));
    schema::upgradeDatabase(conn());

    db::Dataset stored(&conn());
    stored.open(QStringLiteral("select [密码] from [管理员]"));
    EXPECT_TRUE(crypto::isPasswordHash(stored.field(0).asString()));
    fakes.modal->push<TfrmMain>([](TfrmMain&) {});
    logIn(QStringLiteral("超级管理员"), QStringLiteral("60314"));
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    EXPECT_NE(login().mainWindow(), nullptr);
}

// After five wrong passwords in a row for one name each further attempt waits, twice as long each time (by
// the session's clock, without sleeping), and says how long; the wait is kept in the database, so another
// workstation meets it too; the right password after the wait logs in and forgets the count.
TEST_P(LoginTest, AfterFiveWrongPasswordsEachAttemptWaitsLonger) {
    addOperator(QStringLiteral("甲"), QStringLiteral("right"), QList<bool>(9, false));
    const QDateTime start = fakes.clock->now();
    auto attempt = [&](const char* password) {
        fakes.messages->clear();
        logIn(QStringLiteral("甲"), QString::fromUtf8(password));
        return fakes.messages->texts().join(u'|');
    };
    const QString wrong = QStringLiteral("密码错误！请您重新输入！");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(attempt("wrong"), wrong) << i;

    // The sixth attempt waits 2 seconds: not even the right password is tried.
    EXPECT_EQ(attempt("right"), QStringLiteral("该管理员已连续5次输入错误的密码，请您2秒后再登陆！"));
    fakes.clock->set(start.addSecs(1));
    EXPECT_EQ(attempt("wrong"), QStringLiteral("该管理员已连续5次输入错误的密码，请您1秒后再登陆！"));
    fakes.clock->set(start.addSecs(2));
    EXPECT_EQ(attempt("wrong"), wrong);  // the sixth wrong one
    EXPECT_EQ(attempt("wrong"), QStringLiteral("该管理员已连续6次输入错误的密码，请您4秒后再登陆！"));
    EXPECT_EQ(login().mainWindow(), nullptr);

    // Another workstation: the same wait, and another name is not held up.
    {
        TfrmLogin other(fakes.services(), dir.path());
        attach(other.session());
        other.show();
        fakes.messages->clear();
        other.ComboBox1->setEditText(QStringLiteral("甲"));
        other.Edit1->setText(QStringLiteral("right"));
        other.SpeedButton1Click();
        EXPECT_EQ(fakes.messages->texts(),
                  QStringList{QStringLiteral("该管理员已连续6次输入错误的密码，请您4秒后再登陆！")});
        fakes.messages->clear();
        other.ComboBox1->setEditText(QStringLiteral("超级管理员"));
        other.Edit1->setText(QStringLiteral("wrong"));
        other.SpeedButton1Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{wrong});
    }

    fakes.clock->set(start.addSecs(6));
    fakes.modal->push<TfrmMain>([](TfrmMain&) {});
    EXPECT_EQ(attempt("right"), QString());
    EXPECT_NE(login().mainWindow(), nullptr);
    db::Dataset left(&conn());
    left.open(QStringLiteral("select count(*) as n from [登录失败] where [名称]=") + s(QStringLiteral("甲")));
    EXPECT_EQ(left.fieldByName(QStringLiteral("n")).asInteger(), 0);
}

TEST(LoginDelay, DoublesFromTheSixthAttemptUpToFiveMinutes) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0},    {5, 2},    {6, 4},
                                         {7, 8}, {12, 256}, {13, 300}, {1000, 300}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(accounts::waitAfterFailures(failures), seconds) << failures;
}

// The eight flags disable their menus (every item of them) and their toolbar buttons; the ungated buttons
// stay permitted.
TEST_P(LoginTest, OperatorWithoutPermissionsSeesMenusAndButtonsDisabled) {
    addOperator(QStringLiteral("值班员"), QStringLiteral("1"),
                {false, false, false, false, false, false, false, false, false});
    fakes.modal->push<TfrmMain>([&](TfrmMain& main) {
        for (const QString& flag : TfrmMain::menuFlags()) {
            SCOPED_TRACE(flag.toStdString());
            QMenu* menu = main.topMenu(flag);
            EXPECT_FALSE(menu->menuAction()->isEnabled());
            for (QAction* item : menu->actions())
                if (!item->isSeparator()) {
                    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
                }
        }
        EXPECT_FALSE(main.menuItem(QStringLiteral("系统管理/背景设置/自选背景"))->isEnabled());
        for (const char* button :
             {"车辆档案", "加油", "保养", "维修", "会员档案", "车辆预租", "车辆出租", "预租撤消", "车辆续租",
              "还车结算", "到期提醒", "挂帐结算", "额外收支", "账目统计", "排名统计", "账目统计/今日账目",
              "排名统计/本月会员租赁排名", "到期提醒/租赁到期提醒"}) {
            QAction* action = main.toolButton(QString::fromUtf8(button));
            ASSERT_NE(action, nullptr) << button;
            EXPECT_FALSE(action->isEnabled()) << button;
        }
        for (const char* button :
             {"租赁修改", "分期结算", "押金扣除", "离开挂起", "修改口令", "帮助", "退出系统"})
            EXPECT_TRUE(main.registry().isPermitted(main.toolButton(QString::fromUtf8(button)))) << button;
        // The menu's password change is gated, the toolbar's is not.
        EXPECT_FALSE(main.menuItem(QStringLiteral("数据维护/修改口令"))->isEnabled());
        EXPECT_TRUE(main.toolButton(QStringLiteral("修改口令"))->isEnabled());
        EXPECT_EQ(main.StatusPanel1->text(), QStringLiteral("操作人员：值班员"));
    });
    logIn(QStringLiteral("值班员"), QStringLiteral("1"));
    EXPECT_EQ(fakes.modal->shown(), QStringList{QStringLiteral("TfrmMain")});
    EXPECT_FALSE(login().session().AllowModifyDelete);
}

// Each flag governs its own menu only.
TEST_P(LoginTest, EachFlagGatesItsOwnMenu) {
    dir.createAccessDatabase();
    for (int off = 0; off < 8; ++off) {
        QList<bool> flags(9, true);
        flags[off] = false;
        addOperator(QStringLiteral("员%1").arg(off), QStringLiteral("1"), flags);
    }
    for (int off = 0; off < 8; ++off) {
        SCOPED_TRACE(off);
        // One login per run: a login window of its own for each operator.
        TfrmLogin window(fakes.services(), dir.path());
        attach(window.session());
        window.show();
        fakes.modal->push<TfrmMain>([&](TfrmMain& main) {
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(main.topMenu(TfrmMain::menuFlags()[i])->menuAction()->isEnabled(), i != off)
                    << TfrmMain::menuFlags()[i].toStdString();
        });
        window.ComboBox1->setEditText(QStringLiteral("员%1").arg(off));
        window.Edit1->setText(QStringLiteral("1"));
        window.SpeedButton1Click();
        EXPECT_NE(window.mainWindow(), nullptr);
    }
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
}

// With "启动时打开读写卡器" on, the reader is opened once per run on the configured port; a reader that fails
// is reported and the login goes on.
TEST_P(LoginTest, CardReaderOpenedOncePerRun) {
    dir.createAccessDatabase();
    for (bool works : {false, true}) {
        SCOPED_TRACE(works);
        auto device = std::make_shared<CountingDevice>(works);
        fakes.card = std::make_shared<card::CardReader>(device);
        dir.writeSettings(
            "[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n[PORT]\r\nOPENCARD=1\r\nCOMPOST=2\r\n");
        fakes.messages->clear();
        {
            TfrmLogin window(fakes.services(), dir.path());
            attach(window.session());
            window.show();
            window.ComboBox1->setEditText(QStringLiteral("超级管理员"));
            window.Edit1->setText(QStringLiteral("wrong"));
            window.SpeedButton1Click();
            fakes.modal->push<TfrmMain>([](TfrmMain&) {});
            window.Edit1->setText(QStringLiteral("60314"));
            window.SpeedButton1Click();
            EXPECT_NE(window.mainWindow(), nullptr);
            EXPECT_EQ(device->ports, std::vector<int>{2});
            QStringList expected;
            if (!works) expected << kCardFailure;
            expected << QStringLiteral("密码错误！请您重新输入！");
            EXPECT_EQ(fakes.messages->texts(), expected);
            window.close();
        }
        // Closing the login window closes an open reader.
        EXPECT_EQ(device->closes, works ? 1 : 0);
    }
}

// A port never saved, or saved as something that is no port, is COM1 at login, as the port setting shows it.
TEST_P(LoginTest, MissingOrInvalidPortMeansCom1) {
    dir.createAccessDatabase();
    for (const char* port : {"", "COMPOST=\r\n", "COMPOST=0\r\n", "COMPOST=7\r\n", "COMPOST=abc\r\n"}) {
        SCOPED_TRACE(port);
        auto device = std::make_shared<CountingDevice>(true);
        fakes.card = std::make_shared<card::CardReader>(device);
        dir.writeSettings(
            QByteArray("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n[PORT]\r\nOPENCARD=1\r\n") + port);
        fakes.messages->clear();
        TfrmLogin window(fakes.services(), dir.path());
        attach(window.session());
        window.show();
        window.ComboBox1->setEditText(QStringLiteral("超级管理员"));
        fakes.modal->push<TfrmMain>([](TfrmMain&) {});
        QTest::keyClicks(window.Edit1, QStringLiteral("60314"));
        QTest::keyClick(window.Edit1, Qt::Key_Return);
        EXPECT_NE(window.mainWindow(), nullptr);
        EXPECT_EQ(device->ports, std::vector<int>{1});
        EXPECT_EQ(window.session().CardPort, 1);
        EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
        window.close();
    }
}

TEST_P(LoginTest, CardReaderLeftClosedWhenSwitchedOff) {
    auto device = std::make_shared<CountingDevice>(true);
    fakes.card = std::make_shared<card::CardReader>(device);
    dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\nISFIRSTRUN=0\r\n[PORT]\r\nOPENCARD=0\r\nCOMPOST=2\r\n");
    logIn(QStringLiteral("超级管理员"), QStringLiteral("x"));
    EXPECT_TRUE(device->ports.empty());
    // The check box writes the setting at once; the next press opens the reader.
    login().CheckBox1->click();
    EXPECT_TRUE(dir.readBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD")));
    logIn(QStringLiteral("超级管理员"), QStringLiteral("x"));
    EXPECT_EQ(device->ports, std::vector<int>{2});
}

KT_BOTH_ENGINES(LoginTest);
