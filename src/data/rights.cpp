/*
 * Answers rights questions for the logged-in operator. forTable maps a list of tables to the menu
 * right that covers their records. holds tests one right against the session. require adds a
 * warning with the action's refusal text when the check fails. Only the four-argument require does
 * the checking; the three-argument form works out from the action whether the modify-and-delete
 * flag is also needed.
 */
#include "data/rights.h"

#include <QHash>

#include "data/session.h"

namespace rights {

const QStringList& menuRights() {
    static const QStringList rights = {QStringLiteral("系统管理"), QStringLiteral("车辆管理"),
                                       QStringLiteral("人员管理"), QStringLiteral("租车管理"),
                                       QStringLiteral("系统查询"), QStringLiteral("账目统计"),
                                       QStringLiteral("排名统计"), QStringLiteral("数据维护")};
    return rights;
}

QString forTable(const QString& tables) {
    // Built by the lambda on the first call and kept after that. A table missing from the map
    // gives an empty right, and holds() treats an empty right as held by everybody.
    static const QHash<QString, QString> rights = [] {
        QHash<QString, QString> r;
        for (const char* t : {"车辆档案", "车辆保险", "加油登记", "车辆保养", "维修登记", "违章登记",
                              "事故登记", "车辆类型", "车辆名称", "车辆颜色", "车辆燃油"})
            r.insert(QString::fromUtf8(t), QStringLiteral("车辆管理"));
        for (const char* t : {"客户档案", "会员档案", "司机档案"})
            r.insert(QString::fromUtf8(t), QStringLiteral("人员管理"));
        for (const char* t :
             {"车辆出租", "车辆预租", "预租撤消", "分期结算", "违章押金", "扣除押金", "额外收支"})
            r.insert(QString::fromUtf8(t), QStringLiteral("租车管理"));
        r.insert(QStringLiteral("管理员"), QStringLiteral("系统管理"));
        return r;
    }();
    // Only the first comma-separated name counts, trimmed and with its square brackets removed.
    // For example, "[车辆出租], 分期结算" looks up 车辆出租 and yields 租车管理.
    const QString first =
        tables.section(QLatin1Char(','), 0, 0).trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return rights.value(first);
}

bool holds(const Session& session, const QString& right) {
    if (right.isEmpty()) return true;
    // The modify-and-delete right is answered by the session's own flag, not by its list of
    // granted rights.
    if (right == kModifyDelete) return session.AllowModifyDelete;
    return session.Rights.contains(right);
}

QString refusalText(Action action) {
    switch (action) {
        case Action::Add:
            return QStringLiteral("您没有权限添加记录!");
        case Action::Modify:
            return QStringLiteral("您没有权限修改该记录!");
        case Action::Delete:
            return QStringLiteral("您没有权限删除该记录!");
        case Action::Use:
            break;
    }
    return QStringLiteral("您没有权限使用该功能!");
}

bool require(Session& session, const QString& right, Action action) {
    // Modify and Delete also need the modify-and-delete flag; Use and Add need only right.
    return require(session, right, action, action == Action::Modify || action == Action::Delete);
}

bool require(Session& session, const QString& right, Action action, bool needsModifyDelete) {
    // Both parts must pass. On failure the operator sees the warning and the caller gets false
    // before it changes anything.
    if (holds(session, right) && (!needsModifyDelete || session.AllowModifyDelete)) return true;
    session.messages().warning(refusalText(action));
    return false;
}

}  // namespace rights
