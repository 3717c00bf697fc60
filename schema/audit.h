#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/db/fieldtype.h"
#include "schema.h"

namespace db {
class Connection;
}

// The audit trail. Every insert, update and delete of an audited table (Table::audited) appends one row to
// 操作日志, written by the database's own triggers, so that the screens, the support tool and any later code
// are all recorded: the time (the database's clock), the operator and the workstation the connection named
// (Connection::setSessionValue "operator" and "workstation"; empty for a connection that named none), the
// table, the row's key, its contract number where the table has one, the action ("添加", "修改", "删除") and
// the row's values before and after as JSON objects keyed by column name (dates as "yyyy-MM-dd hh:mm:ss",
// amounts and flags as numbers, columns marked not audited left out). An update that changes no recorded
// value is not recorded.
//
// The rows form a chain: 哈希 is the SHA-256 (hexadecimal) of the row's content, which starts with the
// previous row's 哈希 (kept in 前一哈希, empty for the first row); see auditContent(). On the server, rows
// are appended one transaction at a time (a transaction-level advisory lock), so workstations writing at once
// never fork the chain. The trail refuses updates and deletes; verifyAuditChain() recomputes the chain and
// finds a row changed or removed outside the program, also with the refusing triggers dropped.
namespace schema {

// The name of the audit table (操作日志).
QString auditTable();
// The action texts recorded.
QString auditInsertText();  // "添加"
QString auditUpdateText();  // "修改"
QString auditDeleteText();  // "删除"

// The trail's triggers (with the server's functions they call), as generated objects of the trail's table
// (schema.h, generatedObjects): the recording triggers of every audited table and the triggers that refuse
// to change the trail.
std::vector<SchemaObject> auditObjects(db::EngineKind engine);
// Statements that make them again, replacing those there: run after an audited table's columns change, so
// that its triggers record the new columns.
QStringList auditStatements(db::EngineKind engine);
// Statements that drop the recording triggers (the trail and its refusing triggers stay).
QStringList dropAuditTriggerStatements(db::EngineKind engine);

// The hashed content of a trail row, its fields separated by U+001F, a null field empty.
struct AuditRecord {
    qint64 id = 0;
    QString time;  // "yyyy-MM-dd hh:mm:ss"
    QString operatorName;
    QString workstation;
    QString table;
    QString key;
    QString contract;
    QString action;
    QString before;
    QString after;
    QString previousHash;
    QString hash;
};
QByteArray auditContent(const AuditRecord& record);
QString auditHash(const AuditRecord& record);

struct AuditChainCheck {
    qint64 records = 0;
    qint64 brokenId = 0;  // the first row whose link is broken; 0 when the chain holds
    QString reason;       // why, for the operator
    bool ok() const { return brokenId == 0; }
};
// Reads the whole trail in key order and recomputes every link. Throws db::DbError.
AuditChainCheck verifyAuditChain(db::Connection& connection);

}  // namespace schema
