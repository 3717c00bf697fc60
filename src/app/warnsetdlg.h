#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class Session;

// "提醒设置": whether the two reminders show by themselves when the main window becomes active, and their
// day counts (section WARN of the settings file).
class Tfrmwarnset : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmwarnset(Session& session, QWidget* parent = nullptr);

    QCheckBox* CheckBox1;  // lease reminder shown automatically (SRW)
    QSpinBox* SpinEdit1;   // overdue by this many days (SRD)
    QCheckBox* CheckBox2;  // inspection reminder shown automatically (STW)
    QSpinBox* SpinEdit2;   // this many days ahead (STD)
    QPushButton* Button1;  // 保存退出
    QPushButton* Button2;  // 取消退出

  public slots:
    void FormShow();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
};
