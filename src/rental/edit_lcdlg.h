#pragma once

#include <QPointer>
#include <QString>

#include "data/commandregistry.h"
#include "rental/chosemotormandlg.h"
#include "rental/contractchanges.h"
#include "rental/pickercaller.h"
#include "rental/screenparts.h"

class ListScreen;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class Session;

namespace ui {
class DateBox;
class TimeBox;
}  // namespace ui

// The lease modification "租车信息修改": corrects a stored rental (rate kind, period, driver, money, actual
// return, remark, party, vehicles with their mileages, guarantor) without changing its state; for a rental
// still "未结算" the vehicle statuses follow the changed vehicle list. A settled rental needs the modify and
// delete permission.
class Tfrmedit_lc : public rental::ShownOnce, public PickerCaller, public PresetScreen {
    Q_OBJECT
  public:
    explicit Tfrmedit_lc(Session& session, QWidget* parent = nullptr);

    // The list screen that opened this one (shows its full list after a save).
    void setListToReload(ListScreen* list) { list_ = list; }
    // The contract handed over by the list: loaded when the screen is shown.
    void setContract(const QString& contract) { handedOver_ = contract; }
    // The contract loaded successfully (empty when none): only it can be saved.
    const QString& loadedNumber() const { return loaded_; }
    Tfrmchosemotorman* driverList() const { return driverList_; }
    // The toolbar's command opens the screen with no contract.
    void applyPreset(const ScreenPreset& preset) override;

    QLabel* contractLabel;  // 合同号
    QLabel* stateLabel;     // 当前状态
    QLineEdit* numberEdit;  // the contract number box
    QPushButton* loadButton;
    QTabWidget* pages;
    // 租赁参数
    QComboBox* rateKindBox;
    ui::DateBox* startDateBox;
    ui::TimeBox* startTimeBox;
    ui::DateBox* endDateBox;  // 预定还车时间
    ui::TimeBox* endTimeBox;
    QLineEdit* driverEdit;
    QPushButton* driverButton;
    QLineEdit* depositEdit;      // 押金总计
    QLineEdit* rentEdit;         // 租金总计
    QLineEdit* receivedEdit;     // 实收租金
    ui::DateBox* actualDateBox;  // 实际还车时间
    ui::TimeBox* actualTimeBox;
    QPlainTextEdit* remarkEdit;
    // 客户信息
    QRadioButton* ordinaryRadio;
    QRadioButton* memberRadio;
    QLineEdit* partyNumberEdit;
    QTreeWidget* partyList;
    QPushButton* addPartyButton;
    QPushButton* choosePartyButton;
    // 车辆信息
    QLineEdit* plateEdit;
    QTreeWidget* vehicleList;  // 车牌号, 类型, 名称, 当前里程, 日限里程
    QLineEdit* mileageEdit;
    QPushButton* chooseVehicleButton;
    QPushButton* deleteVehicleButton;
    QRadioButton* singleRadio;
    QRadioButton* multiRadio;
    // 担保人信息
    QLineEdit* guarantorEdit;
    QLineEdit* guarantorPhoneEdit;
    QComboBox* guarantorIdKindBox;
    QLineEdit* guarantorIdNumberEdit;
    QLineEdit* guarantorEmployerEdit;
    QPushButton* resetButton;   // 重置
    QPushButton* saveButton;    // 保存退出
    QPushButton* cancelButton;  // 取消退出

    // PickerCaller
    QString pickerTag() const override { return QStringLiteral("frmedit_lc"); }
    QString driverListTag() const override { return QStringLiteral("edit_lc"); }
    bool memberSelected() const override;
    void partyChosen(const QString& number, bool member) override;
    void vehicleChosen(const QString& plate) override;
    void driversChosen(const QString& names) override;
    void driverListClosed() override;

  public slots:
    void LoadClick();
    void PartyKindClick();
    void PartyNumberReturn();
    void ChoosePartyClick();
    void AddPartyClick();
    void PlateEditReturn();
    void ChooseVehicleClick();
    void DeleteVehicleClick();
    void RentalKindClick();
    void VehicleListMouseDown(const QPoint& point);
    void MileageEditChange(const QString& text);
    void DriverClick();
    void PageChange(int page);
    void ResetClick();
    void SaveClick();
    void CancelClick();
    void done(int result) override;

  protected:
    void formShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // After a vehicle swap: the return sheet of each vehicle back, the rent-out sheet of each one out.
    void swapSheets(const rental::Modification& done);
    void emptyInputs();
    bool checkInputs();
    // What the operator entered and the screen loaded, for the store.
    rental::ModificationDraft draft() const;
    void closeMileage();

    Session& session_;
    ListScreen* list_ = nullptr;
    QString handedOver_;
    QString loaded_;
    QString loadedState_;
    QTreeWidgetItem* mileageRow_ = nullptr;
    QPointer<Tfrmchosemotorman> driverList_;
};
