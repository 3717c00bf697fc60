/*
 * Turns audit records, whose before and after values are JSON objects, into per-column rows and a
 * one-line summary, and builds the statement that lists the records. fieldChanges parses both
 * objects, orders their columns by the schema, and renders each value through shown. changeSummary
 * then reads the changed flags to choose between a diff and a plain list of values.
 */
#include "audittrail.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

#include "data/session.h"
#include "data/sqltext.h"
#include "schema/audit.h"
#include "schema/schema.h"

namespace audit {
namespace {

QString shown(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Double: {
            const double d = v.toDouble();
            // Whole numbers print without decimals, so 1200.0 prints as 1200. Others get four
            // decimals with trailing zeros dropped, so 12.5 goes from 12.5000 to 12.5.
            if (std::nearbyint(d) == d && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
            QString text = QString::number(d, 'f', 4);
            while (text.endsWith(u'0')) text.chop(1);
            return text;
        }
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        // Null, undefined, arrays and objects print as empty.
        default:
            return QString();
    }
}

// The record's object; its keys are added to keys.
QJsonObject parse(const QString& json, QStringList* keys) {
    if (json.isEmpty()) return {};
    // Text that is not a JSON object yields an empty object and adds no keys.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    // QJsonObject lists its keys alphabetically, so recorded holds before's keys in that order,
    // then the keys only after has.
    for (const QString& key : object.keys())
        if (!keys->contains(key)) keys->append(key);
    return object;
}

}  // namespace

std::vector<FieldChange> fieldChanges(const QString& table, const QString& beforeJson,
                                      const QString& afterJson) {
    QStringList recorded;
    const QJsonObject before = parse(beforeJson, &recorded);
    const QJsonObject after = parse(afterJson, &recorded);
    QStringList order;
    if (const schema::Table* t = schema::findTable(table)) {
        for (const schema::Column& c : t->columns)
            if (recorded.contains(c.name)) order << c.name;
        // The key column goes right after the schema's columns when it is not one of them.
        if (recorded.contains(t->key) && !order.contains(t->key)) order << t->key;
    }
    for (const QString& key : recorded)
        if (!order.contains(key)) order << key;
    const bool both = !beforeJson.isEmpty() && !afterJson.isEmpty();
    std::vector<FieldChange> changes;
    for (const QString& column : order) {
        FieldChange c{column, shown(before.value(column)), shown(after.value(column)), false};
        // A null and an empty string both show as empty, so the null test catches a change between
        // them; nothing is marked changed for an insert or a delete.
        c.changed =
            both && (c.before != c.after || before.value(column).isNull() != after.value(column).isNull());
        changes.push_back(c);
    }
    return changes;
}

QString changeSummary(const std::vector<FieldChange>& changes) {
    QStringList parts;
    bool anyChanged = false;
    for (const FieldChange& c : changes) anyChanged = anyChanged || c.changed;
    for (const FieldChange& c : changes) {
        if (anyChanged) {
            if (c.changed)
                parts << c.column + QStringLiteral("：") + c.before + QStringLiteral(" → ") + c.after;
        } else {
            // With no changed column (an insert, a delete, or an update that changed nothing),
            // every non-empty value is listed.
            const QString value = c.after.isEmpty() ? c.before : c.after;
            if (!value.isEmpty()) parts << c.column + QStringLiteral("：") + value;
        }
    }
    return parts.join(QStringLiteral("；"));
}

QString listSql(const Session& session, const Filter& filter) {
    QStringList terms;
    if (filter.from.isValid()) terms << QStringLiteral("[时间]>=") + sqlDate(session, filter.from);
    // Bounded by the day after to, exclusive, so every time on the last day is kept.
    if (filter.to.isValid()) terms << QStringLiteral("[时间]<") + sqlDate(session, filter.to.addDays(1));
    if (!filter.operatorName.trimmed().isEmpty())
        terms << QStringLiteral("[操作员]=") + sqlString(session, filter.operatorName.trimmed());
    if (!filter.table.trimmed().isEmpty())
        terms << QStringLiteral("[表名]=") + sqlString(session, filter.table.trimmed());
    if (!filter.contract.trimmed().isEmpty())
        terms << QStringLiteral("[合同号] like ") +
                     sqlString(session, u'%' + filter.contract.trimmed() + u'%');
    return QStringLiteral("select * from [") + schema::auditTable() + u']' +
           (terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and "))) +
           QStringLiteral(" order by [ID] desc");
}

}  // namespace audit
