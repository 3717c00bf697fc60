#pragma once

#include "data/listscreen.h"

class VehiclePanel;

// "车辆保险登记": the insurance policies with the insured vehicle beside them, added and modified through
// Tfrminsurancea. The main window also opens it as the read-only query "车辆保险查询" (the editing buttons
// and the vehicle panel hidden): then no button, double click or other path changes a row.
class Tfrminsurance : public ListScreen {
    Q_OBJECT
  public:
    static const QString kListSql;  // "select * from [车辆保险] order by [ID]"

    explicit Tfrminsurance(Session& session, QWidget* parent = nullptr);
    ~Tfrminsurance() override;

    static ListScreenConfig config();

    VehiclePanel* GroupBox1;  // "车辆信息"

  protected:
    void addRecord() override;
    void modifyRecord() override;
    bool canDelete() override;
    void listOpened() override;
    void presetApplied(const ScreenPreset& preset) override;

  private:
    void showVehicle();
};
