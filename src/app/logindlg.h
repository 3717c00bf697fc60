#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>

#include "data/session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TfrmMain;

// The login window (caption "嘉途汽车租赁管理系统"): a borderless picture window. Creating it runs the
// start-up: it reads the settings, opens the database connection and sets the session delimiters, or runs the
// database configuration dialog, which ends the program. It owns the session for the whole run and is only
// hidden after a successful login.
class TfrmLogin : public QWidget {
    Q_OBJECT
  public:
    TfrmLogin(Services services, const QString& executableDir, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    Session& session() { return *session_; }
    // True when start-up opened the database; false when it ended in the configuration dialog.
    bool connected() const { return connected_; }
    // The main window, once an operator has logged in.
    TfrmMain* mainWindow() const { return mainWindow_.get(); }

    QComboBox* ComboBox1;       // "用户名"
    QLineEdit* Edit1;           // "密  码"
    QCheckBox* CheckBox1;       // "启动时打开读写卡器"
    QToolButton* SpeedButton1;  // "登陆"
    QToolButton* SpeedButton2;  // "退出"
    QLabel* Label1;             // the title
    QLabel* Label2;             // "初始密码：60314"

  public Q_SLOTS:
    void FormShow();
    void CheckBox1Click();
    // "登陆" (and Enter in the password box): checks the operator, then opens the main window modally.
    void SpeedButton1Click();
    void SpeedButton2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void FormCreate();
    void runConfiguration();
    bool upgradeDatabase();
    void buildWindow();

    void openCardReader();

    std::unique_ptr<Session> session_;
    std::unique_ptr<TfrmMain> mainWindow_;  // after session_: destroyed before it
    bool connected_ = false;
    bool cardReaderTried_ = false;  // the reader is opened once per run
    QPoint dragOffset_;
};
