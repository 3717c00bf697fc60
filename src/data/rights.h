#pragma once

#include <QString>
#include <QStringList>

class Session;

// The operator's rights, checked where the work is done: a command of the main window, and every handler
// that adds, modifies or deletes a record, asks here before it changes anything, whatever opened it (a menu,
// a toolbar button, a double click, another screen). The menus and buttons the login disables only show the
// same rights.
namespace rights {

// The right to modify and delete records (the ninth flag of 管理员, Session::AllowModifyDelete).
inline const QString kModifyDelete = QStringLiteral("修改删除");

enum class Action { Use, Add, Modify, Delete };

// The eight menu rights (flags of 管理员), in the order the login gates the main window by them.
const QStringList& menuRights();

// The menu right under which a table's records are kept: 车辆管理 for the fleet, 人员管理 for the parties,
// 租车管理 for rentals and money; empty for a table no menu right covers. tables may name several tables
// ("车辆出租,分期结算"): the first one decides.
QString forTable(const QString& tables);

// True when the logged-in operator holds right (an empty right is held by everybody).
bool holds(const Session& session, const QString& right);
// The refusal of an action without its right: "您没有权限修改该记录!" and the like.
QString refusalText(Action action);
// Checks right for action: when the operator lacks it, tells him so and returns false. Modifying and deleting
// also need the modify-and-delete right.
bool require(Session& session, const QString& right, Action action);
// The same where the screen says whether the action needs the modify-and-delete right.
bool require(Session& session, const QString& right, Action action, bool needsModifyDelete);

// The guard at the top of a rental or money screen's handler that stores: the rental work's menu right.
inline const QString kRentalWork = QStringLiteral("租车管理");
inline bool requireRentalWork(Session& session) {
    return require(session, kRentalWork, Action::Use, false);
}

}  // namespace rights
