#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class Session;

// The exit dialog (caption "退出系统"): leave with a backup, leave at once, restart the program for another
// operator, or go back.
class Tfrmquit : public QDialog {
    Q_OBJECT
  public:
    enum class Choice { Cancel, BackupExit, Exit, SwitchUser };

    // setExitFlag is called when "备份退出" has written its backup, before the program ends (the main
    // window's exit flag).
    explicit Tfrmquit(Session& session, std::function<void()> setExitFlag = {}, QWidget* parent = nullptr);
    ~Tfrmquit() override;

    // What the operator chose; Cancel until a way out has been taken.
    Choice choice() const { return choice_; }

    QPushButton* BitBtn1;  // "备份退出"
    QPushButton* BitBtn2;  // "直接退出"
    QPushButton* BitBtn3;  // "切换用户"
    QPushButton* BitBtn4;  // "取消返回"

  public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

  private:
    Session& session_;
    std::function<void()> setExitFlag_;
    Choice choice_ = Choice::Cancel;
};

// "退出系统" (menu item "退出", the toolbar button and the main window's window-close box): shows the exit
// dialog modally and gives the operator's choice. The program has been asked to end unless it is Cancel.
Tfrmquit::Choice runQuit(Session& session, std::function<void()> setExitFlag = {}, QWidget* parent = nullptr);
