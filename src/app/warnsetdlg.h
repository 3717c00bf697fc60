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

  protected:
    void showEvent(QShowEvent* event) override;

  public slots:
    // The settings as stored (-1 for a missing day count).
    void FormShow();
    // "保存退出": all four settings written, "设置成功！", closed.
    void Button1Click();
    // "取消退出": closed without writing.
    void Button2Click();

  private:
    Session& session_;
};
