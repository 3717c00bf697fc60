/*
 * Keeps the incident counters in 车辆档案 and 司机档案 in step with violation and accident records.
 * modifyStarted remembers the plate and person a record held before editing. At save,
 * writeWithRecord compares them with the inputs and moves counts by +1 or -1 through count, which
 * issues one update statement per counter.
 */
#include "fleet/incidentregister.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"

IncidentRegister::IncidentRegister(Session& session, const fleet::RegisterTable& table,
                                   const QString& caption, const QString& entryGroup,
                                   IncidentCounters counters, QWidget* parent)
    : RegisterScreen(session, table, caption, entryGroup, parent), counters_(std::move(counters)) {}

void IncidentRegister::modifyStarted() {
    // These values are taken from the loaded row before the operator edits it. writeWithRecord
    // compares the saved inputs against them.
    oldPlate_ = query().fieldByName(QStringLiteral("车牌号")).asString().trimmed();
    oldPerson_ = query().fieldByName(counters_.personColumn).asString().trimmed();
}

void IncidentRegister::writeWithRecord(bool added) {
    const QString plate = text(QStringLiteral("车牌号"));
    const QString person = text(counters_.personColumn);
    if (added) {
        countVehicle(plate, 1);
        countDriver(person, 1);
        return;
    }
    // A changed plate moves one count: the old vehicle gets -1 and the new one +1. An unchanged
    // plate touches no counter.
    if (plate != oldPlate_) {
        countVehicle(oldPlate_, -1);
        countVehicle(plate, 1);
    }
    if (person != oldPerson_) {
        countDriver(oldPerson_, -1);
        countDriver(person, 1);
    }
}

void IncidentRegister::count(const QString& table, const QString& column, const QString& condition,
                             int step) {
    const QString counter = QStringLiteral("[") + column + QStringLiteral("]");
    // Increments wrap the counter in NullNumber, so a counter without a value can still be counted
    // up. Decrements use the column as it is.
    const QString value = step > 0 ? session().bast().NullNumber(counter) + QStringLiteral("+1")
                                   : counter + QStringLiteral("-1");
    QString sql = QStringLiteral("update [") + table + QStringLiteral("] set ") + counter +
                  QStringLiteral("=") + value + QStringLiteral(" where ") + condition;
    // A count taken back never goes below nothing.
    if (step < 0) sql += QStringLiteral(" and ") + counter + QStringLiteral(">0");
    // For example, with the counter at 0, step -1 matches no row and the count stays at 0. Errors
    // from this statement are not caught here and reach the caller.
    session().connection().execute(sql);
}

void IncidentRegister::countVehicle(const QString& plate, int step) {
    // An empty plate counts nothing, so a record without a vehicle leaves the counters alone.
    if (plate.isEmpty()) return;
    count(QStringLiteral("车辆档案"), counters_.vehicleCounter,
          QStringLiteral("[车牌号]=") + sqlString(session(), plate), step);
}

void IncidentRegister::countDriver(const QString& person, int step) {
    if (person.isEmpty()) return;
    db::Dataset driver(&session().connection());
    driver.open(QStringLiteral("select [ID] from [司机档案] where [姓名]=") + sqlString(session(), person) +
                QStringLiteral(" order by [ID]"));
    // When several drivers share the name, only the lowest ID is counted. When no driver has it,
    // nothing is counted.
    if (driver.isEmpty()) return;
    count(QStringLiteral("司机档案"), counters_.driverCounter,
          QStringLiteral("[ID]=") + QString::number(driver.text(0, 0).toLongLong()), step);
}
