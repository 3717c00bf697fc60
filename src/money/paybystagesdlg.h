#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "money/rentreceipt.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Session;
class TenderBox;

namespace ui {
class DateBox;
}
namespace money {
class CustomerInfoBox;
class LeaseInfoBox;
}  // namespace money

// "分期结算": one payment of a rental in stages. The operator loads a rental that is not settled, sees what
// its installments have paid and what is left, and enters this payment; it is stored as an installment and
// added to the rental's amount received in one transaction. The receipt prints the stored payment.
class Tfrmpaybystages : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmpaybystages(Session& session, QWidget* parent = nullptr);
    ~Tfrmpaybystages() override;

    QComboBox* ComboBox1;  // 合 同 号
    QPushButton* SpeedButton1;
    ui::DateBox* DateBox1;  // 结算日期
    money::CustomerInfoBox* customerBox;
    QTreeWidget* ListView1;  // 车辆信息: 车牌号
    money::LeaseInfoBox* leaseBox;
    QLineEdit* countEdit;    // 付款次数
    QLineEdit* paidEdit;     // 已结金额
    QLineEdit* balanceEdit;  // 应付余款
    QLineEdit* amountEdit;   // 本次结算
    TenderBox* tenderBox;    // how it is paid
    QPushButton* BitBtn1;    // 结算
    QPushButton* BitBtn2;    // 打印单据
    QPushButton* BitBtn3;    // 退出

    // The contract loaded, empty when none.
    const QString& loadedContract() const { return contract_; }

  public slots:
    void FormShow();
    void SpeedButton1Click();  // also Enter in the contract box
    void BitBtn1Click();
    void BitBtn2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void clearShown();

    Session& session_;
    QString contract_;
    QString plates_;
    std::optional<money::ReceiptPart> stored_;
};
