#pragma once

#include <QDialog>
#include <vector>

#include "rental/handover.h"

class QLabel;
class QPushButton;
class QTableWidget;
class Session;

namespace rental {
class VehicleDrawingWidget;
}

// A vehicle's damage record ("车辆损伤记录"): its known damage on the drawing and listed, with the photos of
// each mark; the handover sheets made for it, each opened read-only (and printed again) from here; and the
// marks a repair has mended cleared from the vehicle's damage.
class Tfrmvehicledamage : public QDialog {
    Q_OBJECT
  public:
    Tfrmvehicledamage(Session& session, const QString& plate, QWidget* parent = nullptr);
    ~Tfrmvehicledamage() override;

    // Handlers, public for the tests.
    void clearClick();      // 修复清除: the selected mark mended by a repair
    void openSheetClick();  // 查看交验单: the selected sheet, read-only
    void photosClick();     // 查看照片: the selected mark's photos

    QTableWidget* markTable() const { return marks_; }
    QTableWidget* sheetTable() const { return sheets_; }
    const std::vector<rental::DamageMark>& damage() const { return damage_; }

  private:
    void reload();

    Session& session_;
    QString plate_;
    std::vector<rental::DamageMark> damage_;
    std::vector<rental::SheetSummary> history_;
    rental::VehicleDrawingWidget* drawing_ = nullptr;
    QTableWidget* marks_ = nullptr;
    QTableWidget* sheets_ = nullptr;
};
