#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class Session;

// Reading the audit trail (schema/audit.h) for the operator: a record's values before and after, side by
// side, and the list's filter.
namespace audit {

struct FieldChange {
    QString column;
    QString before;  // as shown: dates as stored, amounts in plain decimals, empty for null or absent
    QString after;
    bool changed = false;
};

// The recorded columns of a record of table, in the table's column order (columns the schema no longer
// knows after them, by name). beforeJson/afterJson: the record's 修改前 and 修改后, empty
// when absent (an insert has no before, a delete no after).
std::vector<FieldChange> fieldChanges(const QString& table, const QString& beforeJson,
                                      const QString& afterJson);
// One line for printing: the changed values "列：前 → 后" (an insert or a delete: every value "列：值"),
// separated by "；".
QString changeSummary(const std::vector<FieldChange>& changes);

// What the list is restricted to; an empty part restricts nothing.
struct Filter {
    QDate from;  // from the start of this day
    QDate to;    // to the end of this day
    QString operatorName;
    QString table;
    QString contract;  // the contract number, or a part of it
};
// The list's statement, newest record first, in the session's dialect.
QString listSql(const Session& session, const Filter& filter);

}  // namespace audit
