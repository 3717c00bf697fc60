/*
 * The main operator window: a menu bar, a horizontal and a vertical toolbar, a picture background
 * carrying the today board, and a status bar with the operator's name and a hidden connection
 * warning. Every menu item and toolbar button is bound by command name to a CommandRegistry, which
 * also gets the screen classes and the handlers for system operations, so a click is turned into a
 * command run by the registry. Permissions come from the operator's row: each menu flag enables or
 * disables one top menu and the toolbar buttons listed for it. The background comes from the ini's
 * PICPATH/PATH, a photo beside the program or the built-in resource, and the window is closed only
 * through the "退出系统" command.
 */
#include "app/maindlg.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/auditlogdlg.h"
#include "app/changepastworddlg.h"
#include "app/commandmap.h"
#include "app/maintenance.h"
#include "app/pausedlg.h"
#include "app/quitdlg.h"
#include "app/reminders.h"
#include "app/setcarddlg.h"
#include "app/todayboardview.h"
#include "app/userdlg.h"
#include "data/rights.h"
#include "data/session.h"
#include "fleet/fleetscreens.h"
#include "money/moneyscreens.h"
#include "parties/partiesscreens.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/counterlook.h"
#include "rental/rentalscreens.h"
#include "reports/reportsscreens.h"

// The built-in picture lives in the program's resources (a static library's resources are registered by
// hand).
static void initMainResources() {
    // Qt's resource-init macro has to be used outside any namespace, which is why this sits in a
    // plain static function outside the anonymous namespace.
    Q_INIT_RESOURCE(mainresources);
}

namespace {

const QString kTitle = QStringLiteral("嘉途汽车租赁管理系统");
// If this resource cannot be loaded the pixmap is null and Background paints only the window
// colour.
const QString kBuiltInPicture = QStringLiteral(":/photo/main.jpg");
// How often the main window looks at the server connection.
constexpr int kConnectionCheckMs = 5000;

using Items = QList<QPair<QString, QString>>;  // caption, command

// The toolbar buttons each menu flag governs (captions without their padding).
const QHash<QString, QStringList>& gatedButtons() {
    // Built on the first call. The keys are the same names as the menu flags and the top menu
    // titles. The values are toolbar captions, compared after trimming by toolButton. Buttons not
    // listed here, such as 租赁修改 or 押金扣除, are never touched by gate.
    static const QHash<QString, QStringList> buttons = {
        {QStringLiteral("车辆管理"),
         {QStringLiteral("车辆档案"), QStringLiteral("加油"), QStringLiteral("保养"),
          QStringLiteral("维修")}},
        {QStringLiteral("人员管理"), {QStringLiteral("会员档案")}},
        {QStringLiteral("租车管理"),
         {QStringLiteral("车辆预租"), QStringLiteral("车辆出租"), QStringLiteral("预租撤消"),
          QStringLiteral("车辆续租"), QStringLiteral("还车结算"), QStringLiteral("到期提醒"),
          QStringLiteral("挂帐结算"), QStringLiteral("额外收支"), QStringLiteral("车辆日程表")}},
        {QStringLiteral("账目统计"), {QStringLiteral("账目统计")}},
        {QStringLiteral("排名统计"), {QStringLiteral("排名统计")}},
    };
    return buttons;
}

}  // namespace

// The client area: the background picture, centred and stretched over it.
class TfrmMain::Background : public QWidget {
  public:
    explicit Background(QWidget* parent) : QWidget(parent) {
        // Expanding in both directions, so that in the middle row it takes all the space the left
        // toolbar leaves.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setPicture(const QPixmap& picture) {
        picture_ = picture;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Fill first, so the window colour shows when there is no picture.
        painter.fillRect(rect(), palette().window());
        if (!picture_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The picture is drawn into the whole rect without keeping its aspect ratio; the
            // smooth hint keeps the scaled picture from looking jagged.
            painter.drawPixmap(rect(), picture_);
        }
    }

  private:
    QPixmap picture_;
};

// Order matters in this body: the widgets exist before buildMenus and buildToolbars add actions to
// them. The built-in picture is shown before FormShow can replace it with the operator's own.
TfrmMain::TfrmMain(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), registry_(new CommandRegistry(session, this, this)) {
    initMainResources();
    setWindowTitle(kTitle);
    // Although this is a QDialog, these flags give it a normal top-level frame with minimise,
    // maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(false);
    // Only the size used once the window is un-maximised.
    resize(1024, 700);

    // Registry entries are all added before any menu or toolbar action is bound to a command name
    // below.
    for (CommandEntry& entry : mainWindowCommands()) registry_->add(std::move(entry));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    // setMenuBar puts the bar above everything else in the layout.
    layout->setMenuBar(MainMenu1);

    ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(32, 32));
    layout->addWidget(ToolBar1);

    auto* middle = new QHBoxLayout;
    // The left toolbar stays 2 from the left edge whatever the size.
    middle->setContentsMargins(2, 0, 0, 0);
    middle->setSpacing(0);
    ToolBar2 = new QToolBar(QStringLiteral("ToolBar2"), this);
    ToolBar2->setOrientation(Qt::Vertical);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar2->setIconSize(QSize(24, 24));
    middle->addWidget(ToolBar2);
    backgroundWidget_ = new Background(this);
    // Stretch 1: the background takes all the width the left toolbar does not use.
    middle->addWidget(backgroundWidget_, 1);
    // The counter's day over the background picture; [SYS] HIDEBOARD=1 leaves the picture alone.
    auto* boardLayout = new QVBoxLayout(backgroundWidget_);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    // The board is laid out over the whole background with no margins; whether it shows depends on
    // HIDEBOARD, read in FormShow.
    todayBoard_ = new TodayBoardView(session_, *registry_, backgroundWidget_);
    boardLayout->addWidget(todayBoard_);
    // Stretch 1 in the vertical layout: the middle row takes all the height the top toolbar and
    // status bar leave.
    layout->addLayout(middle, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(200);
    StatusPanel1->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusPanel1);
    ConnectionPanel = new QLabel(StatusBar1);
    // The text is set only here; showReachability changes only whether the panel is visible.
    ConnectionPanel->setText(kServerUnreachableText);
    ConnectionPanel->setVisible(false);
    StatusBar1->addWidget(ConnectionPanel);
    layout->addWidget(StatusBar1);

    buildMenus();
    buildToolbars();
    registerScreens();
    // Shows the built-in picture until FormShow loads the one from the settings.
    showBuiltInBackground();

    // A command's screen has closed: the window is active again.
    connect(registry_, &CommandRegistry::finished, this, [this] {
        // The board is refreshed before the activation handler runs.
        refreshBoard();
        FormActivate();
    });
    // The operator comes back to the program from another one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TfrmMain::onApplicationStateChanged);

    // The server connection: told by the connection at every change, and looked at every few seconds so
    // that the status appears (and goes) while the operator does nothing.
    session_.connection().setReachabilityListener(
        [this](bool reachable, const QString&) { showReachability(reachable); });
    // Parented to the window, so the timer is destroyed with it.
    auto* connectionTimer = new QTimer(this);
    connectionTimer->setInterval(kConnectionCheckMs);
    connect(connectionTimer, &QTimer::timeout, this, &TfrmMain::checkConnection);
    connectionTimer->start();
}

TfrmMain::~TfrmMain() {
    // The session belongs to the login window and outlives this one. Its connection would
    // otherwise call the listener, and with it showReachability, on a destroyed window.
    session_.connection().setReachabilityListener({});
}

const QString TfrmMain::kServerUnreachableText = QStringLiteral("数据库服务器连接中断，正在重新连接……");

void TfrmMain::checkConnection() {
    // With the connection closed nothing is checked, and the panel stays as it was.
    if (!session_.connection().isOpen()) return;
    showReachability(session_.connection().checkServer());
}

void TfrmMain::showReachability(bool reachable) {
    // The warning is visible exactly while the server is unreachable.
    ConnectionPanel->setVisible(!reachable);
}

QAction* TfrmMain::addCommand(QMenu* menu, const QString& caption, const QString& command) {
    QAction* action = menu->addAction(caption);
    // The registry decides what the action runs and, through setPermitted, whether it is enabled.
    registry_->bind(action, command);
    return action;
}

QIcon TfrmMain::toolIcon(QToolBar* bar, int icon) const {
    // Every button's picture at the bar's full size and sharp at any scale: a picture the style only has
    // small would be drawn at half size, with its caption raised above the others.
    return ui::standardIcon(style(), icon, bar->iconSize());
}

QAction* TfrmMain::addCommand(QToolBar* bar, const QString& caption, const QString& command, int icon) {
    QAction* action = new QAction(toolIcon(bar, icon), caption, bar);
    bar->addAction(action);
    registry_->bind(action, command);
    return action;
}

// The drop-down entry itself has no command bound, only its items. InstantPopup makes any click on
// the button open the menu, instead of needing the small arrow.
QAction* TfrmMain::addDropDown(QToolBar* bar, const QString& caption, int icon, const Items& items) {
    auto* menu = new QMenu(caption, this);
    for (const auto& [itemCaption, command] : items) addCommand(menu, itemCaption, command);
    QAction* action = new QAction(toolIcon(bar, icon), caption, bar);
    action->setMenu(menu);
    bar->addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
    return action;
}

void TfrmMain::buildMenus() {
    // An empty caption adds a separator; any other caption is also used as the command name.
    auto fill = [this](QMenu* menu, const QStringList& captions) {
        for (const QString& caption : captions) {
            if (caption.isEmpty())
                menu->addSeparator();
            else
                addCommand(menu, caption, caption);
        }
    };

    QMenu* system = MainMenu1->addMenu(QStringLiteral("系统管理"));
    addCommand(system, QStringLiteral("管理员设置"), QStringLiteral("管理员设置"));
    addCommand(system, QStringLiteral("操作日志"), QStringLiteral("操作日志"));
    QMenu* background = system->addMenu(QStringLiteral("背景设置"));
    fill(background, {QStringLiteral("自选背景"), QStringLiteral("默认背景"), QString(), kBoardCommand});
    // Found by path right after the fill above has added the item. It is made checkable so that
    // FormShow and setBoardShown can show whether the board is on.
    boardAction_ = menuItem(QStringLiteral("系统管理/背景设置/") + kBoardCommand);
    boardAction_->setCheckable(true);
    fill(system, {QStringLiteral("合同设置"), QStringLiteral("提醒设置"), QStringLiteral("违章押金设置"),
                  QStringLiteral("读写卡器端口设置"), QString(), QStringLiteral("数据库库配制"),
                  QStringLiteral("系统初始化"), QString()});
    // The caption is "退出", but it runs the same "退出系统" command as the toolbar button and reject.
    addCommand(system, QStringLiteral("退出"), QStringLiteral("退出系统"));

    fill(MainMenu1->addMenu(QStringLiteral("车辆管理")),
         {QStringLiteral("基本设置"), QStringLiteral("车辆入库"), QStringLiteral("车辆检验"), QString(),
          QStringLiteral("车辆保险"), QStringLiteral("车辆保养"), QStringLiteral("车辆加油"),
          QStringLiteral("车辆维修"), QString(), QStringLiteral("违章登记"), QStringLiteral("事故登记")});
    fill(MainMenu1->addMenu(QStringLiteral("人员管理")),
         {QStringLiteral("司机档案"), QStringLiteral("客户档案"), QStringLiteral("会员档案")});
    fill(MainMenu1->addMenu(QStringLiteral("租车管理")),
         {QStringLiteral("预租管理"), QStringLiteral("出租管理"), QStringLiteral("分期管理"),
          QStringLiteral("车辆日程表"), QString(), QStringLiteral("车辆预租"), QStringLiteral("车辆出租"),
          QStringLiteral("车辆续租"), QStringLiteral("还车结算"), QStringLiteral("分期结算"),
          QStringLiteral("挂帐结算"), QStringLiteral("预租取消"), QString(), QStringLiteral("租赁到期"),
          QStringLiteral("违章押金"), QStringLiteral("额外收支"), QString(), QStringLiteral("开班交班")});
    fill(MainMenu1->addMenu(QStringLiteral("系统查询")),
         {QStringLiteral("预租明细查询"), QStringLiteral("预租撤消查询"), QStringLiteral("租出明细查询"),
          QStringLiteral("租赁到期查询"), QStringLiteral("违章押金查询"), QString(),
          QStringLiteral("车保明细查询"), QStringLiteral("加油明细查询"), QStringLiteral("保养明细查询"),
          QStringLiteral("维修明细查询"), QStringLiteral("违章明细查询"), QStringLiteral("事故明细查询"),
          QString(), QStringLiteral("额外收支查询")});
    fill(MainMenu1->addMenu(QStringLiteral("账目统计")),
         {QStringLiteral("今日账目"), QStringLiteral("本周账目"), QStringLiteral("本月账目"),
          QStringLiteral("历史账目"), QString(), QStringLiteral("车辆消耗"), QStringLiteral("营业日报")});
    fill(MainMenu1->addMenu(QStringLiteral("排名统计")),
         {QStringLiteral("本周车辆出租排名"), QStringLiteral("本月车辆出租排名"),
          QStringLiteral("历史车辆出租排名"), QString(), QStringLiteral("本周会员租赁排名"),
          QStringLiteral("本月会员租赁排名"), QStringLiteral("历史会员租赁排名"), QString(),
          QStringLiteral("本周散客租赁排名"), QStringLiteral("本月散客租赁排名"),
          QStringLiteral("历史散客租赁排名")});
    fill(MainMenu1->addMenu(QStringLiteral("数据维护")),
         {QStringLiteral("数据备份"), QStringLiteral("数据还原"), QString(), QStringLiteral("修改口令")});
    // "帮助": present, without items, not shown.
    MainMenu1->addMenu(QStringLiteral("帮助"))->menuAction()->setVisible(false);
}

void TfrmMain::buildToolbars() {
    auto item = [](const char* caption, const char* command) {
        return QPair<QString, QString>(QString::fromUtf8(caption), QString::fromUtf8(command));
    };
    // Toolbar captions and commands differ in places, for example "车辆档案" runs "车辆入库". gatedButtons
    // names the captions, not the commands.
    addCommand(ToolBar1, QStringLiteral("车辆档案"), QStringLiteral("车辆入库"), QStyle::SP_DriveHDIcon);
    addCommand(ToolBar1, QStringLiteral("会员档案"), QStringLiteral("会员档案"), QStyle::SP_DirHomeIcon);
    addCommand(ToolBar1, QStringLiteral("额外收支"), QStringLiteral("额外收支录入"),
               QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    addCommand(ToolBar1, QStringLiteral("加油"), QStringLiteral("车辆加油"), QStyle::SP_DialogApplyButton);
    addCommand(ToolBar1, QStringLiteral("保养"), QStringLiteral("车辆保养"), QStyle::SP_BrowserReload);
    addCommand(ToolBar1, QStringLiteral("维修"), QStringLiteral("车辆维修"), QStyle::SP_MessageBoxWarning);
    ToolBar1->addSeparator();
    addDropDown(ToolBar1, QStringLiteral("账目统计"), QStyle::SP_FileDialogInfoView,
                {item("今日账目", "今日账目"), item("本周账目", "本周账目"), item("本月账目", "本月账目"),
                 item("历史账目", "历史账目"), item("车辆消耗", "车辆消耗")});
    addDropDown(ToolBar1, QStringLiteral("排名统计"), QStyle::SP_FileDialogListView,
                {item("本周车辆出租排名", "本周车辆出租排名"), item("本月车辆出租排名", "本月车辆出租排名"),
                 item("历史车辆出租排名", "历史车辆出租排名"), item("本周会员租赁排名", "本周会员租赁排名"),
                 item("本月会员租赁排名 ", "本月会员租赁排名"), item("历史会员租赁排名", "历史会员租赁排名"),
                 item("本周散客租赁排名", "本周散客租赁排名"), item("本月散客租赁排名", "本月散客租赁排名"),
                 item("历史散客租赁排名", "历史散客租赁排名")});
    ToolBar1->addSeparator();
    addCommand(ToolBar1, QStringLiteral("离开挂起"), QStringLiteral("离开挂起"), QStyle::SP_MediaPause);
    addCommand(ToolBar1, QStringLiteral("修改口令"), QStringLiteral("修改口令"),
               QStyle::SP_DialogResetButton);
    addCommand(ToolBar1, QStringLiteral("帮助"), QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    addCommand(ToolBar1, QStringLiteral("退出系统"), QStringLiteral("退出系统"),
               QStyle::SP_DialogCloseButton);

    addCommand(ToolBar2, QStringLiteral("车辆预租  "), QStringLiteral("车辆预租"),
               QStyle::SP_FileDialogNewFolder);
    addCommand(ToolBar2, QStringLiteral("预租撤消"), QStringLiteral("预租取消"),
               QStyle::SP_DialogCancelButton);
    addCommand(ToolBar2, QStringLiteral("车辆出租"), QStringLiteral("车辆出租"), QStyle::SP_ArrowForward);
    addCommand(ToolBar2, QStringLiteral("租赁修改"), QStringLiteral("租赁修改"),
               QStyle::SP_FileDialogContentsView);
    addCommand(ToolBar2, QStringLiteral("车辆续租"), QStringLiteral("车辆续租"), QStyle::SP_MediaSeekForward);
    addCommand(ToolBar2, QStringLiteral("还车结算"), QStringLiteral("还车结算"), QStyle::SP_ArrowBack);
    addCommand(ToolBar2, QStringLiteral("分期结算"), QStringLiteral("分期结算"),
               QStyle::SP_FileDialogListView);
    addCommand(ToolBar2, QStringLiteral("挂帐结算"), QStringLiteral("挂帐结算"), QStyle::SP_FileIcon);
    addCommand(ToolBar2, QStringLiteral("押金扣除"), QStringLiteral("押金扣除"), QStyle::SP_TrashIcon);
    addDropDown(ToolBar2, QStringLiteral("到期提醒"), QStyle::SP_MessageBoxInformation,
                {item("租赁到期提醒", "租赁到期提醒"), item("验车到期提醒", "验车到期提醒")});
    ToolBar2->addSeparator();
    addCommand(ToolBar2, QStringLiteral("车辆日程表"), QStringLiteral("车辆日程表"),
               QStyle::SP_FileDialogDetailedView);
}

// The main window's own dialogs are registered by class name; each module's register function adds
// its own screens.
void TfrmMain::registerScreens() {
    registry_->registerDialog<Tfrmuser>(QStringLiteral("Tfrmuser"));
    registry_->registerDialog<Tfrmauditlog>(QStringLiteral("Tfrmauditlog"));
    registry_->registerDialog<Tfrmchangepastword>(QStringLiteral("Tfrmchangepastword"));
    registry_->registerDialog<Tfrmsetcard>(QStringLiteral("Tfrmsetcard"));
    registerFleetScreens(*registry_);
    registerPartiesScreens(*registry_);
    registerRentalScreens(*registry_);
    registerMoneyScreens(*registry_);
    registerReportsScreens(*registry_);
    installReminders(*this, session_);
    // Runs last, after all screens have been registered.
    registerOperations();
}

void TfrmMain::registerOperations() {
    Session& s = session_;
    // The callback gets a picture path. A non-empty path is loaded, and if it fails the current
    // picture stays. An empty path tries photo/main.jpg beside the program and falls back to the
    // built-in picture if that fails.
    maintenance_ = std::make_unique<DataMaintenance>(s, [this](const QString& path) {
        if (!path.isEmpty())
            setBackgroundPicture(path);
        else if (!resetBackground())
            showBuiltInBackground();
    });
    // The handlers below capture this raw pointer; it stays valid as long as maintenance_ holds
    // the object.
    DataMaintenance* m = maintenance_.get();
    const std::vector<std::pair<QString, CommandRegistry::Handler>> operations = {
        {QStringLiteral("数据备份"), [m] { m->backup(); }},
        {QStringLiteral("数据还原"), [m] { m->restore(); }},
        {QStringLiteral("数据库库配制"), [m] { m->reconfigure(); }},
        {QStringLiteral("系统初始化"), [m] { m->InitializeSystem(); }},
        {QStringLiteral("自选背景"), [m] { m->chooseBackground(); }},
        {QStringLiteral("默认背景"), [m] { m->defaultBackground(); }},
        {kBoardCommand, [this] { setBoardShown(!boardShown()); }},
        {QStringLiteral("帮助"), [m] { m->help(); }},
        {QStringLiteral("离开挂起"), [&s, this] { runPause(s, this); }},
        {QStringLiteral("退出系统"),
         [&s, this] {
             // runQuit gets a callback that sets the exit flag, and reject reads that flag once
             // the command has returned.
             runQuit(
                 s, [this] { setExitFlag(true); }, this);
         }},
    };
    for (const auto& [name, handler] : operations) registry_->setHandler(name, handler);
}

const QStringList& TfrmMain::menuFlags() {
    return rights::menuRights();
}

void TfrmMain::permit(QAction* action, bool allowed) {
    // An entry with a submenu or drop-down is switched along with every non-separator item in it.
    // The call recurses, so a nested submenu such as 背景设置 and its items follow the 系统管理 flag.
    if (QMenu* menu = action->menu()) {
        // A submenu or a drop-down: the entry itself and everything in it.
        action->setEnabled(allowed);
        for (QAction* inner : menu->actions())
            if (!inner->isSeparator()) permit(inner, allowed);
        return;
    }
    // Bound actions combine the permission with the command's availability.
    if (registry_->isBound(action))
        registry_->setPermitted(action, allowed);
    else
        action->setEnabled(allowed);
}

void TfrmMain::gate(const QString& flag, bool allowed) {
    // Example: flag "车辆管理" switches the 车辆管理 menu and the 车辆档案, 加油, 保养 and 维修 buttons. A title or
    // caption that is not found is skipped.
    if (QMenu* menu = topMenu(flag)) permit(menu->menuAction(), allowed);
    for (const QString& caption : gatedButtons().value(flag))
        if (QAction* button = toolButton(caption)) permit(button, allowed);
}

void TfrmMain::applyPermissions(db::Dataset& operatorRow) {
    // Expects the row to have a boolean-readable column named after each menu flag.
    for (const QString& flag : menuFlags()) gate(flag, operatorRow.fieldByName(flag).asBoolean());
}

QMenu* TfrmMain::topMenu(const QString& title) const {
    // Top-level titles are compared exactly, without trimming; the first match wins, and nullptr
    // comes back if none matches.
    for (QAction* action : MainMenu1->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// Example: "系统管理/背景设置/X". The top menu is found, then 背景设置 in it (compared after trimming), and
// its submenu is searched for X; X has no submenu, so the loop ends and returns X. If a middle
// part is missing, the result is nullptr, and a one-part path gives the top menu's own action.
QAction* TfrmMain::menuItem(const QString& path) const {
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu* menu = topMenu(parts.value(0));
    QAction* found = menu ? menu->menuAction() : nullptr;
    for (int i = 1; menu && i < parts.size(); ++i) {
        found = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->text().trimmed() == parts[i]) {
                found = action;
                break;
            }
        menu = found ? found->menu() : nullptr;
    }
    return found;
}

QAction* TfrmMain::toolButton(const QString& caption) const {
    const QStringList parts = caption.split(QLatin1Char('/'));
    for (QToolBar* bar : {ToolBar1, ToolBar2})
        for (QAction* action : bar->actions()) {
            // Captions are compared trimmed on both sides, so the padded "车辆预租  " matches "车辆预租".
            // ToolBar1 is searched before ToolBar2, and the first match decides.
            if (action->isSeparator() || action->text().trimmed() != parts[0].trimmed()) continue;
            if (parts.size() == 1) return action;
            // With a "button/item" caption, the search stops at the first matching button.
            // Example: "到期提醒/验车到期提醒" returns that drop-down item; an unknown item gives nullptr
            // even if a later button has the same caption.
            if (!action->menu()) return nullptr;
            for (QAction* inner : action->menu()->actions())
                if (inner->text().trimmed() == parts[1].trimmed()) return inner;
            return nullptr;
        }
    return nullptr;
}

QPixmap TfrmMain::builtInPicture() {
    // The resources are registered again before the path is read.
    initMainResources();
    return QPixmap(kBuiltInPicture);
}

void TfrmMain::showBuiltInBackground() {
    background_ = builtInPicture();
    // builtIn_ records that the current picture is the resource one; setBackgroundPicture clears
    // it.
    builtIn_ = true;
    backgroundWidget_->setPicture(background_);
}

bool TfrmMain::setBackgroundPicture(const QString& path) {
    // A blank path or a file that does not load returns false and leaves the current picture and
    // builtIn_ unchanged.
    if (path.trimmed().isEmpty()) return false;
    QPixmap picture;
    if (!picture.load(path.trimmed()) || picture.isNull()) return false;
    background_ = picture;
    builtIn_ = false;
    backgroundWidget_->setPicture(background_);
    return true;
}

bool TfrmMain::resetBackground() {
    // The path is joined by plain concatenation, so executableDir must already end in a separator.
    return setBackgroundPicture(session_.executableDir() + QStringLiteral("photo/main.jpg"));
}

void TfrmMain::FormShow() {
    // The operator's own picture; anything that fails leaves the picture there is.
    QString path;
    try {
        // If reading fails, the path is cleared, and the empty path makes setBackgroundPicture do
        // nothing.
        path = session_.ini().ReadString(QStringLiteral("PICPATH"), QStringLiteral("PATH"));
    } catch (const IniError& e) {
        logging::warning(QStringLiteral("背景图片设置读取失败：") + e.message());
        path.clear();
    }
    // A stored "NULL" means no own picture, so the current one stays.
    if (path != QStringLiteral("NULL")) setBackgroundPicture(path);
    StatusPanel1->setText(QStringLiteral("操作人员：") + session_.OperatorName);
    // The check mark and the board's visibility follow HIDEBOARD each time the window is shown.
    const bool shown = boardShown();
    boardAction_->setChecked(shown);
    todayBoard_->setVisible(shown);
    refreshBoard();
}

void TfrmMain::FormActivate() {
    // Does nothing while a handler is already running, while a command's screen is open (busy) or
    // when no handler is set. The Leave guard clears the flag even if the handler throws.
    if (inActivation_ || registry_->busy() || !activationHandler_) return;
    inActivation_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inActivation_};
    activationHandler_();
}

void TfrmMain::onApplicationStateChanged(Qt::ApplicationState state) {
    // Only when the main window itself is the screen in front: not under one of its screens or boxes.
    if (state == Qt::ApplicationActive && isVisible() && QApplication::activeModalWidget() == this) {
        refreshBoard();
        FormActivate();
    }
}

bool TfrmMain::boardShown() {
    try {
        // A missing or unreadable setting counts as shown; only HIDEBOARD=1 hides the board.
        return !session_.ini().ReadBool(QStringLiteral("SYS"), QStringLiteral("HIDEBOARD"));
    } catch (const IniError&) {
        return true;
    }
}

void TfrmMain::setBoardShown(bool shown) {
    try {
        // The setting is stored inverted: shown is written as HIDEBOARD=0.
        session_.ini().WriteBool(QStringLiteral("SYS"), QStringLiteral("HIDEBOARD"), !shown);
    } catch (const IniError& e) {
        logging::warning(QStringLiteral("今日看板设置保存失败：") + e.message());
    }
    // A failed save is only logged; the board still changes for this run.
    boardAction_->setChecked(shown);
    todayBoard_->setVisible(shown);
    refreshBoard();
}

void TfrmMain::refreshBoard() {
    // isVisibleTo(this) skips the refresh while the board is hidden by the setting, even if the
    // window itself is not yet visible. The refresh is only scheduled, not done here.
    if (todayBoard_->isVisibleTo(this)) todayBoard_->scheduleRefresh();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring from minimised, are ignored, so
    // FormShow runs only when the program itself shows the window.
    if (event->spontaneous()) return;
    // A zero-delay timer runs FormActivate from the event loop, after the show has finished.
    FormShow();
    // The first activation comes once the window is up.
    QTimer::singleShot(0, this, &TfrmMain::FormActivate);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the main window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMain::reject() {
    // Closes straight away if exit is already agreed, the application is ending, or the quit
    // command is not available to this operator.
    if (exitFlag_ || session_.app().terminated() || !registry_->isAvailable(QStringLiteral("退出系统"))) {
        QDialog::reject();
        return;
    }
    // The window stays open unless the quit command has set the exit flag or ended the application
    // by the time run returns; cancelling the quit keeps the window.
    registry_->run(QStringLiteral("退出系统"));
    if (exitFlag_ || session_.app().terminated()) QDialog::reject();
}
