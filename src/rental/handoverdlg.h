#pragma once

#include <QDialog>

#include "rental/handover.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class Session;

namespace ui {
class FuelGauge;
class SignaturePad;
}  // namespace ui

namespace rental {
class VehicleDrawingWidget;
struct DrawingPoint;
}  // namespace rental

// The handover sheet screen ("车辆交验单"): one vehicle of a contract at rent-out or return. A new sheet is
// filled in and saved once; a stored sheet is shown read-only and can be printed again.
class Tfrmhandover : public QDialog {
    Q_OBJECT
  public:
    enum class Use {
        Store,      // 保存 stores the sheet
        ForReturn,  // a return sheet the return stores with its settlement: 确定 hands it back (accepted)
        ForSwap,    // a vehicle swapped by a lease modification: stored, without charges
    };
    // A sheet to fill in (id 0) or a stored sheet (shown read-only).
    Tfrmhandover(Session& session, rental::HandoverSheet sheet, QWidget* parent = nullptr,
                 Use use = Use::Store);
    ~Tfrmhandover() override;

    const rental::HandoverSheet& sheet() const { return sheet_; }
    bool saved() const { return sheet_.id != 0; }

    // Handlers, public for the tests.
    void addMark(const rental::DrawingPoint& point);  // a click on the drawing
    void selectMark(int index);
    void removeMarkClick();  // 删除标记: only a mark found on this sheet
    void addPhotoClick();    // 添加照片
    void saveClick();        // 保存
    void printClick();       // 打印

    rental::VehicleDrawingWidget* drawing() const { return drawing_; }
    QComboBox* kindBox() const { return kindBox_; }
    QComboBox* sizeBox() const { return sizeBox_; }
    QListWidget* accessoryList() const { return accessories_; }
    QTableWidget* markTable() const { return markTable_; }
    ui::FuelGauge* fuelGauge() const { return fuel_; }
    ui::SignaturePad* signaturePad() const { return signature_; }
    QPlainTextEdit* notesEdit() const { return notes_; }
    QLineEdit* damageChargeEdit() const { return damageCharge_; }
    QLineEdit* refuelChargeEdit() const { return refuelCharge_; }
    QLabel* differencesLabel() const { return differences_; }

  private:
    void build();
    void showSheet();
    void refreshMarks();
    void refreshDifferences();
    void markDetailsChanged();
    bool gather();
    void setReadOnly(bool readOnly);

    Session& session_;
    rental::HandoverSheet sheet_;
    Use use_ = Use::Store;
    std::optional<rental::HandoverSheet> outSheet_;  // at return: the rent-out sheet compared against
    int selected_ = -1;

    rental::VehicleDrawingWidget* drawing_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QListWidget* accessories_ = nullptr;
    QTableWidget* markTable_ = nullptr;
    ui::FuelGauge* fuel_ = nullptr;
    ui::SignaturePad* signature_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLineEdit* damageCharge_ = nullptr;
    QLineEdit* refuelCharge_ = nullptr;
    QLabel* differences_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPushButton* photoButton_ = nullptr;
    QPushButton* clearSignature_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
};

namespace rental {
// Opens the sheet of that kind for a vehicle of a contract: the stored one read-only (to print again), or
// a new one to fill in and store. False when the operator left it without storing (or it failed).
bool openHandoverSheet(Session& session, QWidget* parent, const QString& contract, const QString& plate,
                       HandoverKind kind, Tfrmhandover::Use use = Tfrmhandover::Use::Store);
// Prints the stored sheets of a contract in one document; false (nothing printed) when it has none.
bool printContractSheets(Session& session, const QString& contract);
}  // namespace rental
