#pragma once

#include "rental/bookingscreen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPoint;
class QPushButton;
class QTreeWidgetItem;

// The rent-out screen "车辆出租": a rental contract made at the counter, possibly from a reservation, stored
// with a new contract number in state "未结算" with its vehicles rented out; the contract is printed from the
// stored row.
class Tfrmleasecar : public BookingScreen {
    Q_OBJECT
  public:
    explicit Tfrmleasecar(Session& session, QWidget* parent = nullptr);

    // The loaded reservation's number (empty when none) and the two flags of the screen.
    const QString& reservationNumber() const { return reservationNumber_; }
    bool reservationFlag() const { return reservationFlag_; }
    bool conversionFlag() const { return conversionFlag_; }

    QComboBox* reservationBox;  // 预租合同号
    QPushButton* reservationButton;
    QLineEdit* remarkEdit;          // 备注
    QCheckBox* guarantorCheck;      // 添加担保人
    QLineEdit* guarantorEdit;       // 担保人
    QComboBox* guarantorIdKindBox;  // 证件
    QLineEdit* guarantorIdNumberEdit;
    QLineEdit* guarantorPhoneEdit;
    QLineEdit* guarantorEmployerEdit;  // 所属单位
    QLineEdit* mileageEdit;            // the in-place box over a row's 当前里程
    QPushButton* handoverButton;       // 交验单: the rent-out sheet of the current vehicle, once saved
    QCheckBox* printSheetsCheck;       // 连同交验单: the stored sheets print after the contract

  public slots:
    void ReservationLoadClick();
    void GuarantorClick();
    // A mouse press on the vehicle list (viewport coordinates).
    void VehicleListMouseDown(const QPoint& point);
    void MileageEditChange(const QString& text);
    void HandoverClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showExtra() override;
    bool checkExtra() override;
    void fillDraft(rental::BookingDraft& draft) override;
    QString store(const rental::BookingDraft& draft) override;
    void afterStore() override;
    void resetExtra() override;
    void continueExtra() override;
    void printSaved() override;

  private:
    void fillReservationList();
    // Opens the mileage box over a row's 当前里程, empty.
    void openMileage(QTreeWidgetItem* item);
    void enableGuarantor(bool enabled);

    QString reservationNumber_;
    bool reservationFlag_ = false;
    bool conversionFlag_ = false;
    QTreeWidgetItem* mileageRow_ = nullptr;
};
