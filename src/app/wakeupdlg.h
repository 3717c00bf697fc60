#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// The lock window (caption "系统挂起中……"). It closes only after the logged-in operator's password has been
// given: Esc, the window-close box and every other way of closing it are refused until then.
class Tfrmwakeup : public QDialog {
    Q_OBJECT
  public:
    // pauseWindow, when given, is closed together with the lock window once the right password is given.
    explicit Tfrmwakeup(Session& session, QDialog* pauseWindow = nullptr, QWidget* parent = nullptr);
    ~Tfrmwakeup() override;

    // True when the last unlock attempt used the right password; false whenever a pause begins.
    bool wakeFlag() const { return wake_; }
    void setWakeFlag(bool value) { wake_ = value; }

    QLabel* Label1;        // "口    令"
    QLineEdit* Edit1;      // the password, masked
    QPushButton* BitBtn1;  // "解除", the default button

  public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    // Every way of closing comes here (accept, reject, Esc, the window-close box).
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
    QDialog* pauseWindow_;
    bool wake_ = false;
};
