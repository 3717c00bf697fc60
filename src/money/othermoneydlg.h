#pragma once

#include <QDialog>

class ListScreen;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;
class TenderBox;

namespace ui {
class DateBox;
}

// "额外收支": enters one extra income or expense of the business, optionally naming a vehicle. The amount is
// a decimal of at least zero; handler, remark and vehicle are quoted.
class Tfrmothermoney : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmothermoney(Session& session, QWidget* parent = nullptr);

    // The list screen refreshed whenever the entry closes.
    void setList(ListScreen* list) { list_ = list; }

    QLineEdit* Edit1;            // 金额
    ui::DateBox* DateBox1;       // 日期
    QLineEdit* Edit2;            // 经手人
    QComboBox* ComboBox1;        // 备注: the preset remarks
    QRadioButton* RadioButton1;  // 支出
    QRadioButton* RadioButton2;  // 收入
    QComboBox* ComboBox2;        // 涉及车辆
    TenderBox* Tender1;          // 付款方式
    QPushButton* BitBtn3;        // 预制收支备注信息
    QPushButton* BitBtn1;        // 确性
    QPushButton* BitBtn2;        // 取消

  public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();
    void fillRemarks();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    Session& session_;
    ListScreen* list_ = nullptr;
};
