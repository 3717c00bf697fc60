#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "data/commandregistry.h"
#include "money/rentreceipt.h"
#include "money/settlement.h"
#include "platform/db/money.h"

class ListScreen;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class Session;
class TenderBox;

namespace ui {
class DateBox;
}
namespace money {
class CustomerInfoBox;
class LeaseInfoBox;
}  // namespace money

// "还车结算": takes the vehicles of a rental back. The operator loads an open contract, enters the odometer
// reading of each vehicle (which gives its over-mileage fine), checks the amount due and enters the amount
// received (less is written off), and either settles the rental ("还车结算", state "已结算") or leaves the
// amount on account ("还车挂帐", state "挂帐"). Both free the vehicles, add to the ranking counters and allow
// printing: the rent receipt (with a second half for a violation deposit taken now) after a settlement, the
// on-account voucher after a return on account.
//
// The amount due is the rental's 租金总计 plus the fines less what installments have already paid. An
// odometer reading that is implausible (below the mileage at the rent-out, or more kilometres than the time
// out allows) gives no fine until the operator confirmed it. The actions are the use-cases of
// money/settlement; the receipt prints what was stored.
class Tfrmpayment : public QDialog, public PresetScreen {
    Q_OBJECT
  public:
    enum class PrintMode { Receipt, Voucher };

    explicit Tfrmpayment(Session& session, QWidget* parent = nullptr);
    ~Tfrmpayment() override;

    // The rental list that opened the screen ("还车结算" of the rental detail query): reloaded after either
    // action with "select * from [车辆出租] order by [ID]".
    void setRentalList(ListScreen* list) { rentalList_ = list; }

    // Contract box (an editable drop-down of the open rentals) and its load button.
    QComboBox* ComboBox1;
    QPushButton* SpeedButton1;
    // 实际还车时间: the check box, its date and its time.
    QCheckBox* CheckBox1;
    ui::DateBox* DateBox1;
    QTimeEdit* TimeEdit1;
    money::CustomerInfoBox* customerBox;
    // 车辆信息: 车牌号, 初始里程, 日限里程, 当前里程, 罚金; Edit1 is the odometer box over 当前里程.
    QTreeWidget* ListView1;
    QLineEdit* Edit1;
    QPushButton* handoverButton;  // 交验单: the return handover sheet of the current vehicle
    QLabel* differencesLabel;     // what the return sheets found against the rent-out sheets
    money::LeaseInfoBox* leaseBox;
    QLineEdit* fineTotalEdit;  // 罚金总计
    QLineEdit* dueEdit;        // 租金总计: the amount due
    QLineEdit* writeOffEdit;   // 抹零金额
    QLineEdit* receivedEdit;   // 实收金额
    QCheckBox* CheckBox2;      // 违章押金
    QLineEdit* depositEdit;    // the violation deposit amount
    QPlainTextEdit* remarkEdit;
    TenderBox* tenderBox;   // how the amount received is paid
    QPushButton* BitBtn1;   // 还车结算
    QPushButton* BitBtn2;   // 还车挂帐
    QPushButton* BitBtn3;   // 打印单据
    QPushButton* BitBtn4;   // 退出
    QLabel* contractLabel;  // the loaded contract number (hidden), "NO" when none

    // Columns of the vehicle list.
    enum { kPlate, kInitial, kDailyLimit, kCurrent, kFine };

    // Opened on a contract (the today board's return due): it is loaded as if typed when the screen shows.
    void applyPreset(const ScreenPreset& preset) override { openOn_ = preset.choice.contract; }

    const QString& loadedContract() const { return contract_; }
    PrintMode printMode() const { return printMode_; }
    // The amount due as computed (rent total + fines - received before).
    db::Money dueAmount() const { return due_; }

    static const QString kContractListSql;
    static const QString kBadReceivedText;

  public slots:
    void FormShow();
    void SpeedButton1Click();  // also Enter in the contract box
    void CheckBox1Click();
    void CheckBox2Click();
    // A mouse press on the vehicle list (viewport coordinates): the odometer box opens over the row, or
    // closes when no row is there.
    void ListView1MouseDown(const QPoint& position);
    void Edit1Change(const QString& text);
    void receivedChange();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    // 交验单: fills in (or again) the return sheet of the current vehicle, stored with the return.
    void handoverClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillContracts();
    void resetLoaded();
    void refuseLoad();
    void setDepositAmount();
    void recomputeDue();
    void showReadings();
    QDateTime actualReturnTime() const;
    // Asks about the implausible reading of a row that is not confirmed yet: true when it is plausible or
    // the operator confirmed it; false (the box reopened over the row for a correction) otherwise.
    bool confirmReading(int row);
    // The same for every row before an action; false when the action must not go on (a reading to
    // correct, or a confirmed reading that changed the amounts the operator is to check first).
    bool confirmReadings();
    void openEditor(QTreeWidgetItem* item);
    // Closes the odometer box once its reading is plausible or confirmed; false (the box kept open) when it
    // is to be corrected.
    bool closeEditor();
    // Runs a return; false (the operator told why) when nothing was stored.
    bool store(money::ReturnDraft::Kind kind, db::Money received, std::optional<db::Money> deposit);
    void afterReturn(PrintMode mode);
    void showHandoverDifferences();

    Session& session_;
    ListScreen* rentalList_ = nullptr;
    bool tabsArranged_ = false;
    bool depositOn_ = false;                                 // SYS/PFLAG
    db::Money depositPerVehicle_ = db::Money::fromYuan(-1);  // SYS/PFM
    QString contract_ = QStringLiteral("NO");
    QString openOn_;            // the contract to load at the first show
    int dailyDistance_ = 1500;  // SYS/DAYKM
    std::optional<money::ReturnDraft> loaded_;
    db::Money due_;
    QTreeWidgetItem* editedRow_ = nullptr;
    PrintMode printMode_ = PrintMode::Receipt;
    // What the last committed action stored, for the print.
    std::optional<money::ReceiptPart> storedRent_;
    std::optional<money::ReceiptPart> storedDeposit_;
    QString storedContract_;
};
