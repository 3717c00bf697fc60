#pragma once

#include "fleet/registerscreen.h"

// What an incident register counts: every record adds one to a counter of its vehicle and one to a counter
// of the first driver (by ID) whose 姓名 is the record's person.
struct IncidentCounters {
    QString vehicleCounter;  // 车辆档案: 违规次数 / 出险次数
    QString personColumn;    // the record's 责任人 / 肇事人
    QString driverCounter;   // 司机档案: 违章次数 / 出险次数
};

// The entry screen of the violation and accident registers: a register whose saves move the vehicle and
// driver counters in the record's transaction. A new record counts once; a modification that names another
// vehicle or person moves the count from the old to the new one, and one that keeps them changes no
// counter. Deleting a record takes nothing back.
class IncidentRegister : public RegisterScreen {
    Q_OBJECT
  protected:
    IncidentRegister(Session& session, const fleet::RegisterTable& table, const QString& caption,
                     const QString& entryGroup, IncidentCounters counters, QWidget* parent);

    void modifyStarted() override;
    void writeWithRecord(bool added) override;

  private:
    // Moves a counter of the rows matching condition by step (1 or -1).
    void count(const QString& table, const QString& column, const QString& condition, int step);
    void countVehicle(const QString& plate, int step);
    void countDriver(const QString& person, int step);

    IncidentCounters counters_;
    QString oldPlate_;
    QString oldPerson_;
};
