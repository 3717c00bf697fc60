#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "money/rentreceipt.h"
#include "platform/db/money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class Session;
class TenderBox;

namespace money {
class CustomerInfoBox;
class LeaseInfoBox;
}  // namespace money

// "挂帐结算": settles a rental left on account. The operator loads a rental in "挂帐", checks or corrects the
// amounts and settles it ("已结算"). Amounts, state and remark are written in one transaction while the
// rental is still on account; for a rental paid in stages the money received now is also an installment.
class Tfrmgj : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmgj(Session& session, QWidget* parent = nullptr);
    ~Tfrmgj() override;

    QComboBox* ComboBox1;
    QPushButton* SpeedButton1;
    QLabel* contractLabel;  // hidden; "NO" when nothing is loaded
    money::CustomerInfoBox* customerBox;
    QTreeWidget* ListView1;  // 车牌号, 类型, 名称, 颜色, 状态
    money::LeaseInfoBox* leaseBox;
    QLineEdit* rentTotalEdit;  // 租金总计
    QLineEdit* payEdit;        // 续付金额
    QLineEdit* writeOffEdit;   // 抹零金额
    QLineEdit* receivedEdit;   // 实收金额
    QPlainTextEdit* remarkEdit;
    TenderBox* tenderBox;  // how the money handed over now is paid
    QPushButton* BitBtn1;  // 挂帐结算
    QPushButton* BitBtn2;  // 打印单据
    QPushButton* BitBtn3;  // 退出

    const QString& loadedContract() const { return contract_; }

    static const QString kBadAmountsText;
    static const QString& kLessThanPaidText;

  public slots:
    void FormShow();
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillContracts();
    void unload();

    Session& session_;
    QString contract_ = QStringLiteral("NO");
    QString plates_;
    std::optional<db::Money> received_;  // 实收金额 as loaded (installments already paid)
    std::optional<money::ReceiptPart> stored_;
};
