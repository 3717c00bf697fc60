#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "rental/contractchanges.h"
#include "rental/screenparts.h"

class ListScreen;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class Session;

namespace ui {
class DateBox;
class TimeBox;
}  // namespace ui

// The renewal screen "车辆续租": moves the agreed return of a rental that is not settled later and adds the
// rent of the extension to its 租金总计; prints the renewal voucher.
class Tfrmcarrelet : public rental::ShownOnce {
    Q_OBJECT
  public:
    explicit Tfrmcarrelet(Session& session, QWidget* parent = nullptr);

    void setListToReload(ListScreen* list) { list_ = list; }
    // The loaded contract ("NO" when none).
    const QString& loadedNumber() const { return loaded_; }

    QComboBox* contractBox;   // 原合同号
    QPushButton* loadButton;  // 调出
    QLineEdit* partyNumberEdit;
    QLineEdit* nameEdit;
    QLineEdit* sexEdit;
    QLineEdit* idKindEdit;
    QLineEdit* idNumberEdit;
    QLineEdit* typeEdit;
    QTreeWidget* vehicleList;  // 车牌号, 类型, 名称, 颜色, 状态
    QLineEdit* startEdit;      // 租车时间
    QLineEdit* endEdit;        // 还车时间
    QLineEdit* depositEdit;    // 已交押金
    QLineEdit* rentEdit;       // 租金总计
    QLineEdit* kindEdit;       // 租赁类型
    QLineEdit* rateKindEdit;   // 租赁模式
    ui::DateBox* newDateBox;   // 续租至
    ui::TimeBox* newTimeBox;
    QLineEdit* renewalRentEdit;  // 续租金
    QRadioButton* autoCalcRadio;
    QRadioButton* manualCalcRadio;
    QPushButton* renewButton;    // 续租
    QPushButton* voucherButton;  // 凭证
    QPushButton* exitButton;

  public slots:
    void LoadClick();
    void NewReturnChange();
    void CalcModeClick();
    void RenewClick();
    void VoucherClick();
    void ExitClick();

  protected:
    void formShow() override;

  private:
    void fillContractList();
    void refuseLoad();
    // Disables (or enables again) the inputs of the renewal.
    void lockRenewal(bool locked);

    Session& session_;
    ListScreen* list_ = nullptr;
    QString loaded_ = QStringLiteral("NO");
    QDateTime loadedReturn_;                  // 还车时间 as loaded: the renewal rent starts from it
    std::optional<rental::Renewal> renewed_;  // the renewal stored since the last load, for the voucher
};
