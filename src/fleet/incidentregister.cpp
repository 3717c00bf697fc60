#include "fleet/incidentregister.h"

#include <QComboBox>
#include <QTimeEdit>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"

namespace {
const QString kTimeFormat = QStringLiteral("hh:mm");
}

IncidentRegister::IncidentRegister(Session& session, const fleet::RegisterTable& table,
                                   const QString& caption, const QString& entryGroup,
                                   IncidentCounters counters, QWidget* parent)
    : RegisterScreen(session, table, caption, entryGroup, parent), counters_(std::move(counters)) {
    TimeEdit1 = new QTimeEdit(this);
    TimeEdit1->setDisplayFormat(kTimeFormat);
    TimeEdit1->setTime(QTime(0, 0));
}

void IncidentRegister::addTimeBox(const QString& label) {
    addUnbound(label, TimeEdit1);
}

void IncidentRegister::loadUnbound() {
    const QTime time =
        QTime::fromString(query().fieldByName(counters_.timeColumn).asString().trimmed(), kTimeFormat);
    TimeEdit1->setTime(time.isValid() ? time : QTime(0, 0));
}

void IncidentRegister::presetNew() {
    TimeEdit1->setTime(QTime(0, 0));
}

void IncidentRegister::modifyStarted() {
    oldPlate_ = query().fieldByName(QStringLiteral("车牌号")).asString().trimmed();
    oldPerson_ = query().fieldByName(counters_.personColumn).asString().trimmed();
}

void IncidentRegister::storeUnbound(db::Dataset& row) {
    row.fieldByName(counters_.timeColumn).setString(TimeEdit1->time().toString(kTimeFormat));
}

void IncidentRegister::writeWithRecord(bool added) {
    const QString plate = textOf(plateBox);
    const QString person = textOf(inputOf(counters_.personColumn));
    if (added) {
        countVehicle(plate, 1);
        countDriver(person, 1);
        return;
    }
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
    const QString value = step > 0 ? session().bast().NullNumber(counter) + QStringLiteral("+1")
                                   : counter + QStringLiteral("-1");
    QString sql = QStringLiteral("update [") + table + QStringLiteral("] set ") + counter +
                  QStringLiteral("=") + value + QStringLiteral(" where ") + condition;
    // A count taken back never goes below nothing.
    if (step < 0) sql += QStringLiteral(" and ") + counter + QStringLiteral(">0");
    session().connection().execute(sql);
}

void IncidentRegister::countVehicle(const QString& plate, int step) {
    if (plate.isEmpty()) return;
    count(QStringLiteral("车辆档案"), counters_.vehicleCounter,
          QStringLiteral("[车牌号]=") + sqlString(session(), plate), step);
}

void IncidentRegister::countDriver(const QString& person, int step) {
    if (person.isEmpty()) return;
    db::Dataset driver(&session().connection());
    driver.open(QStringLiteral("select [ID] from [司机档案] where [姓名]=") + sqlString(session(), person) +
                QStringLiteral(" order by [ID]"));
    if (driver.isEmpty()) return;
    count(QStringLiteral("司机档案"), counters_.driverCounter,
          QStringLiteral("[ID]=") + QString::number(driver.text(0, 0).toLongLong()), step);
}
