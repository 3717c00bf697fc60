#pragma once

#include <QPointer>
#include <QString>

#include "data/commandregistry.h"
#include "platform/db/money.h"
#include "rental/bookingstore.h"
#include "rental/chosemotormandlg.h"
#include "rental/pickercaller.h"
#include "rental/screenparts.h"

class ListScreen;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class TenderBox;
class QVBoxLayout;
class Session;

namespace ui {
class DateBox;
class TimeBox;
}  // namespace ui

// What the rent-out and the reservation screen share: the party entry (typed, read from a member card,
// picked or added on the spot), the vehicle entry with the charges of each vehicle, the calculation mode and
// the two totals, the rate kind and the period (locked while vehicles are listed), the driver list, the
// checks of a save, the save itself in one transaction, and the two states editing and saved.
class BookingScreen : public rental::ShownOnce, public PickerCaller, public PresetScreen {
    Q_OBJECT
  public:
    // How the two screens differ in what they share.
    struct Kind {
        QString caption;
        QString pickerTag;      // "frmleasecar" / "frmblease"
        QString driverListTag;  // "lease" / "blease"
        QString printCaption;   // "打印合同" / "打印凭据"
        bool rateKindTyped;     // the rate kind also takes typed text (only the four kinds are accepted)
        bool driverTyped;       // the driver box can be typed into
    };

    BookingScreen(Session& session, const Kind& kind, QWidget* parent);
    ~BookingScreen() override;

    Session& session() const { return session_; }
    // The list screen that opened this one, reloaded after a save.
    void setListToReload(ListScreen* list) { list_ = list; }
    // The number stored by the last save (empty before one).
    const QString& savedNumber() const { return savedNumber_; }
    // The open driver list, if any.
    Tfrmchosemotorman* driverList() const { return driverList_; }

    // Totals: whole numbers as text. Adding to a total that is not greater than 0 starts from the amount.
    static QString addToTotal(const QString& total, db::Money amount);
    static QString subtractFromTotal(const QString& total, db::Money amount);
    // "时租", "日租", "月租" and "年租".
    static bool isRateKind(const QString& text);

    QRadioButton* autoCalcRadio;    // "自动计算"
    QRadioButton* manualCalcRadio;  // "手工输入"
    QRadioButton* ordinaryRadio;    // "普通客户"
    QRadioButton* memberRadio;      // "会员客户"
    QLabel* numberLabel;            // "客户编号" / "会员编号"
    QLineEdit* numberEdit;
    QPushButton* readCardButton;     // "读卡[F2]"
    QTreeWidget* partyList;          // 客户编号, 姓名, 性别, 证件类型, 证件号码
    QPushButton* addPartyButton;     // "添加"
    QPushButton* choosePartyButton;  // "选择"
    QRadioButton* singleRadio;       // "单车租赁"
    QRadioButton* multiRadio;        // "多车租赁"
    QComboBox* rateKindBox;          // 租赁模式
    ui::DateBox* startDateBox;
    ui::TimeBox* startTimeBox;
    ui::DateBox* endDateBox;
    ui::TimeBox* endTimeBox;
    QLineEdit* plateEdit;
    QTreeWidget* vehicleList;          // 车牌号, 类型, 名称, 当前里程, 日限里程
    QPushButton* chooseVehicleButton;  // "选择"
    QPushButton* deleteVehicleButton;  // "删除"
    QLineEdit* rentEdit;               // 租金总计
    QLineEdit* driverEdit;             // 司机
    QPushButton* driverButton;
    QLineEdit* depositEdit;  // 押金
    TenderBox* tenderBox;    // how the deposit is paid
    QLineEdit* handlerEdit;  // 经手人
    ui::DateBox* registeredBox;
    QLabel* operatorLabel;
    QPushButton* okButton;     // "确定"
    QPushButton* printButton;  // "打印合同" / "打印凭据"
    QPushButton* resetButton;  // "重置" / "继续"
    QPushButton* exitButton;   // "退出"
    QTimer* lockTimer;

    // PickerCaller
    QString pickerTag() const override { return kind_.pickerTag; }
    QString driverListTag() const override { return kind_.driverListTag; }
    bool memberSelected() const override;

    // Opened for a vehicle and a start (the fleet calendar's free day): the start is filled in and the plate
    // put in the plate box, listed and charged once the operator has chosen the rate kind and the return.
    void applyPreset(const ScreenPreset& preset) override;
    void partyChosen(const QString& number, bool member) override;
    void vehicleChosen(const QString& plate) override;
    void driversChosen(const QString& names) override;
    void driverListClosed() override;

  public slots:
    void PartyKindClick();
    void NumberEditReturn();
    void ReadCardClick();
    void ChoosePartyClick();
    void AddPartyClick();
    void PlateEditReturn();
    void ChooseVehicleClick();
    void DeleteVehicleClick();
    void CalcModeClick();
    void LockTimerTimer();
    void DriverClick();
    void OkClick();
    void PrintClick();
    void ResetClick();
    void ExitClick();
    void done(int result) override;

  protected:
    void formShow() override;

    // Where a screen puts its own inputs: above the party (reservation box) and below the totals.
    QVBoxLayout* topArea() const { return topArea_; }
    QVBoxLayout* bottomArea() const { return bottomArea_; }
    QVBoxLayout* vehicleButtonColumn() const { return vehicleButtons_; }  // under 选择 and 删除

    // The party kind of the draft: "普通" or "会员".
    QString partyType() const;
    QDateTime startTime() const;
    QDateTime endTime() const;
    QString rateKind() const;
    // The deposit and rent of each listed vehicle, added to (or subtracted from) the totals.
    void addCharges(const QString& plate);
    void subtractCharges(const QString& plate);
    // The charge of one vehicle for the current rate kind and period; 0 when it cannot be computed.
    db::Money rentOf(const QString& plate);
    // A total's value: the parsed text, 0 when it is not a number.
    static db::Money totalValue(const QLineEdit* box);
    // The warning or error, and the focus on the input (its text selected).
    void refuse(QWidget* input, const QString& text, bool warning = false);
    // A total that is zero asks whether to go on without it; a total that is not a number is refused.
    bool checkAmount(QLineEdit* box, const QString& invalidText);

    // What the opening command chose (another screen's contract, plates or start).
    const ScreenChoice& choice() const { return choice_; }

    // Hooks of the two screens.
    virtual void showExtra() {}
    // The checks after the shared ones (party, vehicles, rate kind, period, registration day), in order.
    // False stops the save.
    virtual bool checkExtra() = 0;
    // Adds the screen's own values to the draft.
    virtual void fillDraft(rental::BookingDraft& draft) { (void)draft; }
    // Stores the draft in one transaction; returns the number. Throws as rental::storeRentOut does.
    virtual QString store(const rental::BookingDraft& draft) = 0;
    // After the commit: the list behind, the screen's flags, the success message.
    virtual void afterStore() = 0;
    virtual void resetExtra() {}
    // After 继续 (a saved screen back to editing).
    virtual void continueExtra() {}
    virtual void printSaved() = 0;
    ListScreen* listToReload() const { return list_; }

  private:
    bool checkPeriod();
    bool checkShared();
    rental::BookingDraft draft() const;
    void openVehiclePicker(const QString& filter);
    void openPartyPicker(const QString& filter);
    void emptyVehicles();

    Session& session_;
    Kind kind_;
    ListScreen* list_ = nullptr;
    ScreenChoice choice_;  // what the opening command chose, filled in at the first show
    QVBoxLayout* topArea_;
    QVBoxLayout* bottomArea_;
    QVBoxLayout* vehicleButtons_;
    QPointer<Tfrmchosemotorman> driverList_;
    QString savedNumber_;
};
