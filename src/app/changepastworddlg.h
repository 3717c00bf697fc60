#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class Session;

// Password change of the logged-in operator (caption "口令修改"). Passwords are trimmed, as everywhere they
// are set and checked.
class Tfrmchangepastword : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmchangepastword(Session& session, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // "管理员名称：" + OperatorName
    QLineEdit* Edit1;      // "原 口 令"
    QLineEdit* Edit2;      // "新 口 令"
    QLineEdit* Edit3;      // "确认口令"
    QPushButton* Button1;  // "确定"
    QPushButton* Button2;  // "取消"

  public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
};
