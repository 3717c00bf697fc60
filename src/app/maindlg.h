#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>

class CommandRegistry;
class DataMaintenance;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class Session;
class TodayBoardView;
namespace db {
class Dataset;
}

// The main window (caption "嘉途汽车租赁管理系统", opened maximized): eight top menus, the top toolbar with
// its two drop-downs, the left toolbar for the daily rental work with its drop-down, the background picture
// and the status bar. Every menu item, toolbar button and drop-down item runs a command of registry(); the
// login gates them by the operator's permission flags before showing the window modally.
class TfrmMain : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmMain(Session& session, QWidget* parent = nullptr);
    ~TfrmMain() override;

    CommandRegistry& registry() { return *registry_; }

    // The eight menu flags of 管理员, in gating order.
    static const QStringList& menuFlags();
    // Disables (or enables again) the top menu of flag with all its commands and the toolbar buttons that
    // flag governs.
    void gate(const QString& flag, bool allowed);
    // gate() for each of the eight flags from the operator's row.
    void applyPermissions(db::Dataset& operatorRow);

    // The top menus by title, the menu items by path ("系统管理/背景设置/自选背景"), the toolbar buttons by
    // caption (blanks around it ignored) and the drop-down items by button and item ("账目统计/今日账目").
    QMenu* topMenu(const QString& title) const;
    QAction* menuItem(const QString& path) const;
    QAction* toolButton(const QString& caption) const;

    // The background: loads the picture file; false (the picture unchanged) when it cannot be loaded.
    bool setBackgroundPicture(const QString& path);
    // The default picture photo/main.jpg below the executable directory; false (the picture unchanged) when
    // it cannot be loaded.
    bool resetBackground();
    // The picture built into the program.
    void showBuiltInBackground();
    const QPixmap& backgroundPicture() const { return background_; }
    bool showsBuiltInBackground() const { return builtIn_; }
    static QPixmap builtInPicture();

    // Exit flag: false from creation; while false, closing the window runs the exit command instead.
    bool exitFlag() const { return exitFlag_; }
    void setExitFlag(bool value) { exitFlag_ = value; }

    // What runs each time the window becomes active (the reminders). Never runs inside itself or while a
    // command is running: a box or screen it shows does not start another round when it closes.
    void setActivationHandler(std::function<void()> handler) { activationHandler_ = std::move(handler); }

    QMenuBar* MainMenu1;
    QToolBar* ToolBar1;  // top
    QToolBar* ToolBar2;  // left
    QStatusBar* StatusBar1;
    QLabel* StatusPanel1;  // "操作人员：" + OperatorName
    // Shown while the database server cannot be reached (kServerUnreachableText), hidden otherwise.
    QLabel* ConnectionPanel;
    static const QString kServerUnreachableText;
    // The today board in the centre, and the command that shows or hides it ([SYS] HIDEBOARD).
    TodayBoardView* todayBoard() const { return todayBoard_; }
    static inline const QString kBoardCommand = QStringLiteral("今日看板");
    bool boardShown();
    void setBoardShown(bool shown);

  public Q_SLOTS:
    // Display: the background picture from PICPATH/PATH and the status bar.
    void FormShow();
    // Activation: the reminder round.
    void FormActivate();
    // The window-close box: the exit dialog while the exit flag is false.
    void reject() override;
    // Looks at the server connection (every few seconds while the window is open): a lost session is
    // replaced between actions, and the status bar says when the server cannot be reached.
    void checkConnection();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class Background;
    void buildMenus();
    void buildToolbars();
    void registerScreens();
    void registerOperations();  // pause, exit and data maintenance
    QAction* addCommand(QMenu* menu, const QString& caption, const QString& command);
    QAction* addCommand(QToolBar* bar, const QString& caption, const QString& command, int icon);
    // The style's standard picture `icon` at the bar's icon size.
    QIcon toolIcon(QToolBar* bar, int icon) const;
    QAction* addDropDown(QToolBar* bar, const QString& caption, int icon,
                         const QList<QPair<QString, QString>>& items);
    void permit(QAction* action, bool allowed);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void showReachability(bool reachable);
    // Reads the board again once the window has painted (when it is shown).
    void refreshBoard();

    Session& session_;
    CommandRegistry* registry_;
    std::unique_ptr<DataMaintenance> maintenance_;
    Background* backgroundWidget_;
    TodayBoardView* todayBoard_ = nullptr;
    QAction* boardAction_ = nullptr;
    QPixmap background_;
    bool builtIn_ = true;
    bool exitFlag_ = false;
    bool inActivation_ = false;
    std::function<void()> activationHandler_;
};
