#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "app/maindlg.h"
#include "data/commandregistry.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dberror.h"
#include "runtimedir.h"
#include "support/fakes.h"
#include "support/privateserver.h"

namespace {

// A screen of a later issue, standing in for its class: remembers the preset it was made with.
class StandInScreen : public QDialog {
  public:
    explicit StandInScreen(const ScreenPreset& preset, QWidget* parent) : QDialog(parent), preset(preset) {}
    ScreenPreset preset;
};

}  // namespace

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.writeSettings("[DF]\r\nDATAOBJECT=ACCESS\r\n");
        session = std::make_unique<Session>(fakes.services(), dir.path());
        session->ini().SetIniFilePath(dir.settingsPath());
        session->setOperator(QStringLiteral("张三"));
        for (const QString& right : rights::menuRights()) session->Rights.insert(right);
        main = std::make_unique<TfrmMain>(*session);
    }
    void TearDown() override {
        main.reset();
        session.reset();
    }

    // Registers a stand-in for formClass that records each screen made.
    void standIn(const QString& formClass, std::vector<ScreenPreset>* made) {
        main->registry().registerScreen(formClass, [made](const ScreenPreset& preset, QWidget* parent) {
            made->push_back(preset);
            return std::unique_ptr<QDialog>(new StandInScreen(preset, parent));
        });
    }

    RuntimeDir dir;
    FakeServices fakes;
    std::unique_ptr<Session> session;
    std::unique_ptr<TfrmMain> main;
};

TEST_F(MainWindowTest, MenusAndToolbarsAreComplete) {
    QStringList titles;
    for (QAction* a : main->MainMenu1->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"系统管理", "车辆管理", "人员管理", "租车管理", "系统查询", "账目统计",
                                   "排名统计", "数据维护", "帮助"}));
    EXPECT_FALSE(main->topMenu(QStringLiteral("帮助"))->menuAction()->isVisible());
    EXPECT_TRUE(main->topMenu(QStringLiteral("帮助"))->actions().isEmpty());

    auto captions = [](const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* a : actions)
            if (!a->isSeparator()) out << a->text();
        return out;
    };
    EXPECT_EQ(captions(main->topMenu(QStringLiteral("系统管理"))->actions()),
              (QStringList{"管理员设置", "操作日志", "背景设置", "合同设置", "提醒设置", "违章押金设置",
                           "读写卡器端口设置", "数据库库配制", "系统初始化", "退出"}));
    EXPECT_EQ(captions(main->topMenu(QStringLiteral("数据维护"))->actions()),
              (QStringList{"数据备份", "数据还原", "修改口令"}));
    EXPECT_EQ(captions(main->topMenu(QStringLiteral("租车管理"))->actions()).size(), 15);
    EXPECT_EQ(captions(main->topMenu(QStringLiteral("系统查询"))->actions()).size(), 12);
    EXPECT_EQ(captions(main->topMenu(QStringLiteral("排名统计"))->actions()).size(), 9);
    EXPECT_EQ(captions(main->ToolBar1->actions()),
              (QStringList{"车辆档案", "会员档案", "额外收支", "加油", "保养", "维修", "账目统计", "排名统计",
                           "离开挂起", "修改口令", "帮助", "退出系统"}));
    EXPECT_EQ(captions(main->ToolBar2->actions()),
              (QStringList{"车辆预租  ", "预租撤消", "车辆出租", "租赁修改", "车辆续租", "还车结算",
                           "分期结算", "挂帐结算", "押金扣除", "到期提醒", "车辆日程表"}));
    EXPECT_EQ(main->ToolBar2->orientation(), Qt::Vertical);
    EXPECT_EQ(main->toolButton(QStringLiteral("排名统计/本月会员租赁排名"))->text(),
              QStringLiteral("本月会员租赁排名 "));

    // Every command is reachable, and every action runs a known command.
    CommandRegistry& r = main->registry();
    // (the vehicle's damage record is opened from the vehicle records, for their current vehicle)
    const QStringList fromScreens{QStringLiteral("车辆损伤记录")};
    for (const QString& name : r.names())
        EXPECT_NE(r.actions(name).isEmpty(), !fromScreens.contains(name)) << name.toStdString();
    EXPECT_EQ(r.actions(QStringLiteral("修改口令")).size(), 2);
    EXPECT_EQ(r.actions(QStringLiteral("本月会员租赁排名")).size(), 2);
}

// Every toolbar button draws its picture at the bar's full size (a style's picture that only comes small is
// scaled up), so that no picture is half size and every caption sits on the same line.
TEST_F(MainWindowTest, ToolbarPicturesFillTheirButtons) {
    for (QToolBar* bar : {main->ToolBar1, main->ToolBar2}) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator()) continue;
            EXPECT_EQ(action->icon().actualSize(bar->iconSize()), bar->iconSize())
                << action->text().toStdString();
            EXPECT_EQ(action->icon().pixmap(bar->iconSize()).size(), bar->iconSize());
        }
    }
}

TEST_F(MainWindowTest, PresetsFollowTheCommandMap) {
    CommandRegistry& r = main->registry();
    struct Case {
        const char* command;
        const char* formClass;
        const char* caption;
        const char* period;  // nullptr: none
        QStringList hidden;
    };
    const Case cases[] = {
        {"本周车辆出租排名", "Tfrmshowgrade", "本周租赁排名", "本周租赁排名", {}},
        {"历史车辆出租排名", "Tfrmshowgrade", "车辆租赁排名", nullptr, {}},
        {"历史会员租赁排名", "Tfrmviprentstat", "历史会员租赁排名", "历史会员租赁排名", {}},
        {"历史散客租赁排名", "Tfrmcusrentstat", "历史散客租赁排名", "历史散客租赁排名", {}},
        {"今日账目", "Tfrmaccount", "今日账目", "今日账目", {}},
        {"操作日志", "Tfrmauditlog", "操作日志", nullptr, {}},
        {"预租管理", "Tfrmbleasefind", "车辆预租管理", nullptr, {}},
        {"预租明细查询", "Tfrmbleasefind", "预租车辆查询", nullptr, {"预租撤消", "预租"}},
        {"租出明细查询",
         "Tfrmleasecarfind",
         "租出车辆查询",
         nullptr,
         {"续租", "出租", "删除", "还车结算", "修改"}},
        {"违章押金查询", "Tfrm_MPF", "违章押金管理", nullptr, {"押金处理", "删除"}},
        {"车保明细查询", "Tfrminsurance", "车辆保险查询", nullptr, {"添加", "修改", "删除"}},
        {"额外收支查询", "Tfrmothermoneylist", "额外收支记录", nullptr, {"添加", "删除"}},
        {"额外收支录入", "Tfrmothermoney", "额外收支", nullptr, {}},
        {"车辆档案", "Tfrmcarinstock", "车辆入库", nullptr, {}},
        {"预租撤消", "Tfrmbleasecancel", "预租撤消", nullptr, {}},
        {"退出", "Tfrmquit", "退出系统", nullptr, {}},
        {"车辆日程表", "Tfrmfleetcalendar", "车辆日程表", nullptr, {}},
        {"开班交班", "Tfrmshift", "开班交班", nullptr, {}},
        {"营业日报", "Tfrmdayreport", "营业日报", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandEntry* e = r.find(QString::fromUtf8(c.command));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->preset.formClass, QString::fromUtf8(c.formClass));
        EXPECT_EQ(e->preset.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(e->preset.period.has_value(), c.period != nullptr);
        if (c.period) {
            EXPECT_EQ(*e->preset.period, QString::fromUtf8(c.period));
        }
        EXPECT_EQ(e->preset.hiddenButtons, c.hidden);
    }
    EXPECT_EQ(r.find(QStringLiteral("车保明细查询"))->preset.hiddenGroups, QStringList{"车辆信息"});
    // The shift belongs to every operator who takes money; the day report, with every shift, to the books.
    EXPECT_EQ(r.find(QStringLiteral("开班交班"))->right, QStringLiteral("租车管理"));
    EXPECT_EQ(r.find(QStringLiteral("营业日报"))->right, QStringLiteral("账目统计"));
    EXPECT_EQ(r.find(QStringLiteral("车辆保险"))->preset.sql,
              QStringLiteral("select * from [车辆保险] order by [ID]"));
    EXPECT_TRUE(r.find(QStringLiteral("预租管理"))->preset.reopenQuery);
    EXPECT_TRUE(r.find(QStringLiteral("租赁修改"))->preset.clearContract);
    EXPECT_EQ(r.find(QStringLiteral("租赁到期提醒"))->preset.check, QStringLiteral("CheckLeaseExpiry"));
    EXPECT_EQ(r.find(QStringLiteral("车辆检验"))->preset.check, QStringLiteral("CheckInspectionDue"));
    EXPECT_TRUE(r.find(QStringLiteral("租赁到期"))->preset.check.isEmpty());
}

// Commands whose screens are not there yet are disabled; one registration enables every command of a
// screen, and the command shows it with its preset through the modal runner.
TEST_F(MainWindowTest, ScreensArriveByRegistration) {
    // The account screens as if not built yet.
    main->registry().registerScreen(QStringLiteral("Tfrmaccount"), nullptr);
    main->registry().registerScreen(QStringLiteral("Tfrmcarcost"), nullptr);
    // Every other command has its screen or its operation, and its menu items and buttons are enabled.
    CommandRegistry& r = main->registry();
    for (const QString& name : r.names()) {
        const QString formClass = r.find(name)->preset.formClass;
        const bool taken =
            formClass == QStringLiteral("Tfrmaccount") || formClass == QStringLiteral("Tfrmcarcost");
        EXPECT_EQ(r.isAvailable(name), !taken) << name.toStdString();
        for (const QAction* action : r.actions(name))
            EXPECT_EQ(action->isEnabled(), !taken) << name.toStdString();
    }
    for (const char* item : {"账目统计/今日账目"})
        EXPECT_FALSE(main->menuItem(QString::fromUtf8(item))->isEnabled()) << item;
    EXPECT_FALSE(main->toolButton(QStringLiteral("账目统计/本周账目"))->isEnabled());
    EXPECT_FALSE(main->registry().run(QStringLiteral("本周账目")));

    std::vector<ScreenPreset> made;
    standIn(QStringLiteral("Tfrmaccount"), &made);
    for (const char* item : {"今日账目", "本周账目", "本月账目", "历史账目"}) {
        EXPECT_TRUE(main->menuItem(QStringLiteral("账目统计/") + QString::fromUtf8(item))->isEnabled())
            << item;
        EXPECT_TRUE(main->toolButton(QStringLiteral("账目统计/") + QString::fromUtf8(item))->isEnabled())
            << item;
    }
    EXPECT_FALSE(main->menuItem(QStringLiteral("账目统计/车辆消耗"))->isEnabled());

    QString caption;
    fakes.modal->push([&](QDialog& d) { caption = d.windowTitle(); });
    main->toolButton(QStringLiteral("账目统计/本周账目"))->trigger();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].period.value_or(QString()), QStringLiteral("本周账目"));
    EXPECT_EQ(caption, QStringLiteral("本周账目"));
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

TEST_F(MainWindowTest, HandlersAreSetByCommandName) {
    CommandRegistry& r = main->registry();
    int backups = 0, quits = 0;
    EXPECT_TRUE(r.setHandler(QStringLiteral("数据备份"), [&] { ++backups; }));
    EXPECT_TRUE(r.setHandler(QStringLiteral("退出"), [&] { ++quits; }));  // a caption naming 退出系统
    EXPECT_FALSE(r.setHandler(QStringLiteral("没有这个命令"), [] {}));
    main->menuItem(QStringLiteral("数据维护/数据备份"))->trigger();
    main->menuItem(QStringLiteral("系统管理/退出"))->trigger();
    main->toolButton(QStringLiteral("退出系统"))->trigger();
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(quits, 2);
}

// Gating holds whatever arrives later, and gated actions are disabled themselves, so their shortcuts are
// dead too.
TEST_F(MainWindowTest, GatingOutlastsRegistration) {
    main->gate(QStringLiteral("数据维护"), false);
    main->gate(QStringLiteral("租车管理"), false);
    int backups = 0;
    main->registry().setHandler(QStringLiteral("数据备份"), [&] { ++backups; });
    std::vector<ScreenPreset> made;
    standIn(QStringLiteral("Tfrmleasecar"), &made);
    standIn(QStringLiteral("Tfrmpaybystages"), &made);

    QAction* backup = main->menuItem(QStringLiteral("数据维护/数据备份"));
    EXPECT_FALSE(backup->isEnabled());
    backup->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    main->show();
    QTest::keyClick(main.get(), Qt::Key_B, Qt::ControlModifier);
    backup->trigger();  // a disabled action does not fire
    EXPECT_EQ(backups, 0);

    EXPECT_FALSE(main->menuItem(QStringLiteral("租车管理/车辆出租"))->isEnabled());
    EXPECT_FALSE(main->toolButton(QStringLiteral("车辆出租"))->isEnabled());
    // The fleet calendar is there from the start, and gated with the rental commands.
    EXPECT_FALSE(main->menuItem(QStringLiteral("租车管理/车辆日程表"))->isEnabled());
    EXPECT_FALSE(main->toolButton(QStringLiteral("车辆日程表"))->isEnabled());
    main->gate(QStringLiteral("租车管理"), true);
    EXPECT_TRUE(main->menuItem(QStringLiteral("租车管理/车辆日程表"))->isEnabled());
    EXPECT_TRUE(main->toolButton(QStringLiteral("车辆日程表"))->isEnabled());
    main->gate(QStringLiteral("租车管理"), false);
    // The left toolbar's installment settlement is not gated; the menu's is.
    EXPECT_TRUE(main->toolButton(QStringLiteral("分期结算"))->isEnabled());
    EXPECT_FALSE(main->menuItem(QStringLiteral("租车管理/分期结算"))->isEnabled());

    main->gate(QStringLiteral("数据维护"), true);
    EXPECT_TRUE(backup->isEnabled());
}

// The reminders' checks decide whether their screen is shown.
TEST_F(MainWindowTest, CheckedCommandsNeedTheirCheck) {
    std::vector<ScreenPreset> made;
    standIn(QStringLiteral("Tfrmoutlimit"), &made);
    EXPECT_TRUE(main->menuItem(QStringLiteral("租车管理/租赁到期"))->isEnabled());
    main->registry().setCheck(QStringLiteral("CheckLeaseExpiry"), nullptr);
    EXPECT_FALSE(main->toolButton(QStringLiteral("到期提醒/租赁到期提醒"))->isEnabled());

    bool found = false;
    int checks = 0;
    main->registry().setCheck(QStringLiteral("CheckLeaseExpiry"), [&] {
        ++checks;
        return found;
    });
    QAction* reminder = main->toolButton(QStringLiteral("到期提醒/租赁到期提醒"));
    EXPECT_TRUE(reminder->isEnabled());
    reminder->trigger();
    EXPECT_TRUE(made.empty());
    found = true;
    fakes.modal->push([](QDialog&) {});
    reminder->trigger();
    EXPECT_EQ(made.size(), 1u);
    // The menu item opens the list without the check.
    fakes.modal->push([](QDialog&) {});
    main->menuItem(QStringLiteral("租车管理/租赁到期"))->trigger();
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(MainWindowTest, BackgroundFallsBackToTheBuiltInPicture) {
    EXPECT_FALSE(TfrmMain::builtInPicture().isNull());
    EXPECT_TRUE(main->showsBuiltInBackground());
    EXPECT_FALSE(main->backgroundPicture().isNull());

    const QString own = dir.path() + QStringLiteral("own.png");
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(own));
    const QString broken = dir.path() + QStringLiteral("broken.jpg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    struct Case {
        QString path;
        bool builtIn;
    };
    const Case cases[] = {{QString(), true},
                          {QStringLiteral("NULL"), true},
                          {dir.path() + QStringLiteral("missing.jpg"), true},
                          {broken, true},
                          {own, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        main = std::make_unique<TfrmMain>(*session);
        session->ini().WriteString(QStringLiteral("PICPATH"), QStringLiteral("PATH"), c.path);
        main->FormShow();
        EXPECT_EQ(main->showsBuiltInBackground(), c.builtIn);
        if (!c.builtIn) {
            EXPECT_EQ(main->backgroundPicture().size(), QSize(16, 8));
        }
    }
    EXPECT_TRUE(fakes.messages->empty());

    // The default picture file is missing: the picture stays as it is.
    EXPECT_FALSE(main->resetBackground());
    EXPECT_FALSE(main->showsBuiltInBackground());
    main->showBuiltInBackground();
    EXPECT_TRUE(main->showsBuiltInBackground());
    EXPECT_FALSE(main->setBackgroundPicture(broken));
    EXPECT_TRUE(main->showsBuiltInBackground());
    QDir().mkpath(dir.path() + QStringLiteral("photo"));
    ASSERT_TRUE(image.save(dir.path() + QStringLiteral("photo/main.jpg"), "JPG"));
    EXPECT_TRUE(main->resetBackground());
    EXPECT_FALSE(main->showsBuiltInBackground());
}

TEST_F(MainWindowTest, StatusBarNamesTheOperator) {
    main->FormShow();
    EXPECT_EQ(main->StatusPanel1->text(), QStringLiteral("操作人员：张三"));
    EXPECT_EQ(main->StatusPanel1->width(), 200);
    EXPECT_EQ(main->StatusPanel1->alignment(), Qt::AlignCenter);
}

// A round of reminders never starts inside another, nor while a command runs; a command's screen closing
// starts one.
TEST_F(MainWindowTest, ActivationRoundsDoNotNest) {
    int rounds = 0;
    main->setActivationHandler([&] {
        ++rounds;
        main->FormActivate();  // a box of the round closing activates the window again
    });
    main->FormActivate();
    EXPECT_EQ(rounds, 1);

    std::vector<ScreenPreset> made;
    standIn(QStringLiteral("Tfrmcarcolor"), &made);
    fakes.modal->push([&](QDialog&) {
        main->FormActivate();  // while the screen is open
        EXPECT_EQ(rounds, 1);
    });
    main->registry().run(QStringLiteral("基本设置"));
    EXPECT_EQ(rounds, 2);  // once, after the screen closed
}

// The close box and Esc do not simply close the main window: the exit command decides.
TEST_F(MainWindowTest, ClosingGoesThroughTheExitCommand) {
    main->show();
    int asked = 0;
    main->registry().setHandler(QStringLiteral("退出系统"), [&] { ++asked; });
    main->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(main->isVisible());
    QTest::keyClick(main.get(), Qt::Key_Escape);
    EXPECT_TRUE(main->isVisible());

    main->setExitFlag(true);
    main->close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(main->isVisible());
}

// While the database server cannot be reached the status bar says so, from the failed action on or from
// the window's own look at the connection; once the server is back the next look clears it.
TEST_F(MainWindowTest, StatusBarShowsAnUnreachableServerUntilItIsBack) {
    PrivateServer server;
    server.createDatabase(QStringLiteral("kt_status"));
    session->connection().open(server.connectionString(QStringLiteral("kt_status")));
    main->FormShow();
    main->checkConnection();
    EXPECT_TRUE(main->ConnectionPanel->isHidden());

    server.stop();
    EXPECT_THROW(session->connection().execute(QStringLiteral("delete from 车辆颜色")), db::DbError);
    EXPECT_FALSE(main->ConnectionPanel->isHidden());
    EXPECT_EQ(main->ConnectionPanel->text(), QStringLiteral("数据库服务器连接中断，正在重新连接……"));
    EXPECT_EQ(main->StatusPanel1->text(), QStringLiteral("操作人员：张三"));
    main->checkConnection();
    EXPECT_FALSE(main->ConnectionPanel->isHidden());

    server.start();
    main->checkConnection();
    EXPECT_TRUE(main->ConnectionPanel->isHidden());
    EXPECT_EQ(session->connection().execute(QStringLiteral("delete from 车辆颜色")), 0);
}
