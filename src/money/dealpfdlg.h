#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "platform/db/money.h"

class ListScreen;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;
class TenderBox;

// "违章押金处理": refunds ("返还") or deducts from ("扣除") a violation deposit still held. The deposit is
// loaded by its contract; the update addresses that deposit row by its key and applies only while it is
// still held, so a deposit is processed once. A deduction cannot exceed the amount paid.
class Tfrm_dealPF : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_dealPF(Session& session, QWidget* parent = nullptr);
    ~Tfrm_dealPF() override;

    // The deposit list refreshed whenever the dialog closes.
    void setDepositList(ListScreen* list) { list_ = list; }
    // A contract searched for when the dialog is shown.
    void setContract(const QString& contract) { preset_ = contract; }

    QComboBox* ComboBox1;  // 合 同 号
    QPushButton* SpeedButton1;
    QLineEdit* contractEdit;     // 合同编号:
    QLineEdit* paidDateEdit;     // 交纳日期:
    QLineEdit* paidEdit;         // 交纳金额:
    QLineEdit* nameEdit;         // 姓名:
    QLineEdit* sexEdit;          // 性别:
    QLineEdit* typeEdit;         // 类型:
    TenderBox* tenderBox;        // how what goes back is paid
    QLineEdit* amountEdit;       // 处理金额:
    QComboBox* ComboBox2;        // 扣除原因:
    QRadioButton* RadioButton1;  // 返还
    QRadioButton* RadioButton2;  // 扣除
    QPushButton* BitBtn1;        // 确定
    QPushButton* BitBtn2;        // 取消

    static const QString kEditReasons;  // "编辑原因"
    static const QString kAlreadyProcessed;
    static const QString kMoreThanPaid;
    static const QString kNotANumber;

    // The key of the deposit row loaded, if any.
    std::optional<qint64> loadedId() const { return id_; }

  public slots:
    void FormShow();
    void SpeedButton1Click();  // also Enter in the contract box
    void RadioButton1Click();
    void RadioButton2Click();
    void ComboBox2Select(int index);
    void BitBtn1Click();
    // The reason box filled again from 违章, with "编辑原因" last.
    void fillReasons();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void clearShown();
    void fillContracts();

    Session& session_;
    ListScreen* list_ = nullptr;
    QString preset_;
    std::optional<qint64> id_;
    db::Money paid_;
};
