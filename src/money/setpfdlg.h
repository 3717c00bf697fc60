#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Session;

// "设置为违章押金": switches the violation deposit on or off (SYS/PFLAG) and sets its amount per vehicle
// (SYS/PFM). While the function is on, the amount must be greater than zero.
class TfrmSet_PF : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSet_PF(Session& session, QWidget* parent = nullptr);

    QCheckBox* CheckBox1;  // 启用违章押金设置
    QLineEdit* Edit1;      // 指定违章押金金额 (元/车)
    QPushButton* BitBtn1;  // 确定
    QPushButton* BitBtn2;  // 取消

    static const QString kAmountRequired;
    static const QString kNotANumber;

  public slots:
    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
};
