#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class Session;

// Card reader port setting (caption "读写开启设置"): PORT/COMPOST, used from the next start of the program.
class Tfrmsetcard : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsetcard(Session& session, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;        // "选择端口"
    QRadioButton* RadioButton1;  // "COM1"
    QRadioButton* RadioButton2;  // "COM2"
    QRadioButton* RadioButton3;  // "COM3"
    QRadioButton* RadioButton4;  // "COM4"
    QPushButton* Button1;        // "保存"
    QPushButton* Button2;        // "取消"

    // 1 to 4.
    int chosenPort() const;

  public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
};
