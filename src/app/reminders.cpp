/*
 * Builds the SQL that finds overdue unsettled rentals and vehicles due for inspection, asks the
 * database whether any such row exists, and shows the matching reminder screens when the main
 * window becomes active. activate checks the day's silence first, then each switched-on reminder
 * in turn: setting reads the switch, a Check method runs a one-row query through any, and remind
 * shows the screen with a silence box whose choice goes to the workstation settings.
 * installReminders exposes the checks and screens through the command registry and hooks activate
 * to the main window, building a fresh Reminders on the shared Session for each call.
 */
#include "app/reminders.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>

#include "app/maindlg.h"
#include "app/outlimitdlg.h"
#include "app/warnsetdlg.h"
#include "data/commandregistry.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/fleetrules.h"
#include "fleet/warnycdlg.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace {
// Settings section read by setting and silencedToday and written by remind.
const QString kWarn = QStringLiteral("WARN");
}

QString Reminders::overdueCondition(Session& session) {
    // With days 3 and today the 10th, the limit day is the 7th, so rentals due by 00:00 on the 7th
    // and still 未结算 match.
    const int days = fleet::warnDays(session, QStringLiteral("SRD"));
    return QStringLiteral("[还车时间]<=") + sqlDate(session, session.clock().today().addDays(-days)) +
           QStringLiteral(" and [状态]=") + sqlString(session, QStringLiteral("未结算"));
}

QString Reminders::overdueSql(Session& session) {
    return QStringLiteral("select * from [车辆出租] where ") + overdueCondition(session);
}

QString Reminders::leaseCheckSql(Session& session) {
    return QStringLiteral("select top 1 * from [车辆出租] where ") + overdueCondition(session);
}

QString Reminders::inspectionCheckSql(Session& session) {
    return QStringLiteral("select top 1 * from 车辆档案 where ") + Tfrmwarnyc::dueCondition(session);
}

// A database error is shown and counts as no row, without the noneText notice; only an empty
// result shows noneText.
bool Reminders::any(const QString& sql, const QString& noneText) {
    bool found = false;
    try {
        db::Dataset rows(&session_.connection());
        rows.open(sql);
        found = !rows.isEmpty();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return false;
    }
    if (!found) session_.messages().information(noneText);
    return found;
}

bool Reminders::CheckLeaseExpiry() {
    return any(leaseCheckSql(session_), QStringLiteral("暂无租赁到期的记录！"));
}

bool Reminders::CheckInspectionDue() {
    return any(inspectionCheckSql(session_), QStringLiteral("暂无即将验车的车辆！"));
}

// A switch that cannot be read counts as off, so a settings error skips that reminder instead of
// stopping activation.
bool Reminders::setting(const QString& key) {
    try {
        return session_.ini().ReadBool(kWarn, key);
    } catch (const IniError&) {
        return false;
    }
}

const QString Reminders::kSilenceText = QStringLiteral("今日不再提醒");

// The stored day and today are compared as ISO text (yyyy-MM-dd), so a silence written on any
// earlier day no longer matches.
bool Reminders::silencedToday() {
    try {
        return session_.ini().ReadString(kWarn, QStringLiteral("SILENT")) ==
               session_.clock().today().toString(Qt::ISODate);
    } catch (const IniError&) {
        return false;
    }
}

// Shows a reminder screen with the choice to silence the reminders until tomorrow, at the foot of the
// screen; the choice is kept in the settings file of this workstation ([WARN] SILENT=<day>).
void Reminders::remind(QDialog& screen) {
    // Parented to the screen, so it is destroyed with it; it is placed only when the screen's
    // layout is a box or grid layout, and on a grid it takes a new row below the last, across
    // every column.
    auto* silence = new QCheckBox(kSilenceText, &screen);
    silence->setObjectName(QStringLiteral("silenceCheck"));
    if (auto* box = qobject_cast<QBoxLayout*>(screen.layout()))
        box->addWidget(silence);
    else if (auto* grid = qobject_cast<QGridLayout*>(screen.layout()))
        grid->addWidget(silence, grid->rowCount(), 0, 1, grid->columnCount());
    session_.modal().exec(screen);
    // An unchecked box writes nothing and leaves any earlier SILENT day as it was.
    if (!silence->isChecked()) return;
    try {
        session_.ini().WriteString(kWarn, QStringLiteral("SILENT"),
                                   session_.clock().today().toString(Qt::ISODate));
    } catch (const IniError& e) {
        session_.messages().error(e.message());
    }
}

void Reminders::activate(QWidget* parent) {
    if (silencedToday()) return;
    // && short-circuits, so a reminder switched off never queries the database.
    if (setting(QStringLiteral("SRW")) && CheckLeaseExpiry()) {
        Tfrmoutlimit screen(session_, parent);
        remind(screen);
    }
    // Checked again because the operator may have silenced reminders on the first screen, which
    // then also skips the inspection reminder.
    if (silencedToday()) return;
    if (setting(QStringLiteral("STW")) && CheckInspectionDue()) {
        Tfrmwarnyc screen(session_, parent);
        remind(screen);
    }
}

void installReminders(TfrmMain& main, Session& session) {
    CommandRegistry& registry = main.registry();
    registry.registerDialog<Tfrmwarnset>(QStringLiteral("Tfrmwarnset"));
    registry.registerDialog<Tfrmoutlimit>(QStringLiteral("Tfrmoutlimit"));
    Session* s = &session;
    // The lambdas hold a raw Session pointer, so the session has to outlive the registry's use of
    // these checks.
    registry.setCheck(QStringLiteral("CheckLeaseExpiry"), [s] { return Reminders(*s).CheckLeaseExpiry(); });
    registry.setCheck(QStringLiteral("CheckInspectionDue"),
                      [s] { return Reminders(*s).CheckInspectionDue(); });
    TfrmMain* window = &main;
    main.setActivationHandler([s, window] { Reminders(*s).activate(window); });
}
