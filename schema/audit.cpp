/*
 * Generates the SQL that keeps the audit trail, as one set of schema objects per engine, and
 * recomputes the trail's hash chain in C++. On SQLite, each audited table gets three
 * after-triggers (insert, update, delete) that call kt_sha256 and kt_session from inside the
 * statement. On PostgreSQL, each audited table gets one plpgsql trigger function that hands its
 * values to the shared kt_audit_append. Both engines concatenate the same ten fields in the order
 * auditContent() joins them, so verifyAuditChain() can recompute each stored hash. Before-triggers
 * on the trail itself refuse changes.
 */
#include "audit.h"

#include <QCryptographicHash>
#include <QDateTime>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "schema.h"

namespace schema {
namespace {

// Appends on the server take turns on this lock, held to the end of the writing transaction.
constexpr int kChainLockKey = 20070309;
// The refusal text, raised by the trail's update and delete triggers on both engines and by the
// truncate trigger on the server.
const char kRefusal[] = "操作日志只能添加，不能修改或删除";

// The trail's columns as the triggers write them, in this order.
const char kTrailColumns[] = "时间,操作员,工作站,表名,记录键,合同号,操作,修改前,修改后,前一哈希,哈希";

// Builds an SQL string literal by doubling each single quote: a'b becomes 'a''b'. Names and action
// texts reach the generated SQL only through this.
QString literal(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The row's recorded values as a JSON object; row is "new" or "old".
QString jsonOf(const Table& table, const QString& row, db::EngineKind engine) {
    // The JSON is built by the database, not here: each recorded column adds a quoted name and a
    // row.column expression. For a table whose only audited column is 状态, SQLite gets
    // json_object('状态',new.状态).
    const bool lite = engine == db::EngineKind::SQLite;
    QStringList parts;
    auto add = [&](const QString& name, ColumnType type) {
        QString value = row + u'.' + name;
        // Server dates go through to_char so they take the same "yyyy-MM-dd hh:mm:ss" form on both
        // engines.
        if (!lite && (type == ColumnType::Date || type == ColumnType::DateTime))
            value = QStringLiteral("to_char(") + value + QStringLiteral(",'YYYY-MM-DD HH24:MI:SS')");
        parts << literal(name) << value;
    };
    for (const Column& c : table.columns)
        if (c.audited) add(c.name, c.type);
    // A table keyed by the hidden key column has its key recorded too. It passes as Auto, so the
    // date formatting above never applies to it.
    if (table.key == QLatin1String(db::storage::kHiddenKeyColumn)) add(table.key, ColumnType::Auto);
    // The server's JSON is cast to text, so the trigger's a = b test and the hashed content
    // compare plain text.
    return (lite ? QStringLiteral("json_object(") : QStringLiteral("json_build_object(")) + parts.join(u',') +
           (lite ? QStringLiteral(")") : QStringLiteral(")::text"));
}

QString contractOf(const Table& table, const QString& row) {
    // With no contract column the value is SQL null, which the hashing later turns into an empty
    // field through coalesce.
    return table.contractColumn.isEmpty() ? QStringLiteral("null") : row + u'.' + table.contractColumn;
}

QStringList auditedTables() {
    QStringList names;
    for (const Table& t : tables())
        if (t.audited) names << t.name;
    return names;
}

QString sqliteTriggerName(const QString& table, const char* event) {
    return QStringLiteral("kt_audit_") + table + u'_' + QLatin1String(event);
}

// One recording trigger on the embedded engine: the content is gathered in a subquery, then hashed.
QString sqliteTrigger(const Table& table, const char* event, const QString& action) {
    // Update and delete have an old row, and insert and update have a new one. The key and
    // contract come from the new row except on delete.
    const bool before = qstrcmp(event, "insert") != 0;
    const bool after = qstrcmp(event, "delete") != 0;
    const QString row = after ? QStringLiteral("new") : QStringLiteral("old");
    const QString sep = QStringLiteral("||char(31)||");
    // The hashed content, in auditContent()'s order: previous hash, time, operator, workstation,
    // table, key, contract, action, before, after. Fields are joined by char(31) and nulls become
    // empty.
    const QString content = QStringLiteral("p") + sep + QStringLiteral("t") + sep + QStringLiteral("o") +
                            sep + QStringLiteral("w") + sep + literal(table.name) + sep +
                            QStringLiteral("coalesce(k,'')") + sep + QStringLiteral("coalesce(c,'')") + sep +
                            literal(action) + sep + QStringLiteral("coalesce(b,'')") + sep +
                            QStringLiteral("coalesce(a,'')");
    // Every value is computed once in the subquery and then used both as a stored column and in
    // the hash. The stored time and previous hash are therefore exactly the ones hashed. On an
    // update, "b is not a" skips rows whose recorded values did not change, with nulls treated as
    // equal.
    return QStringLiteral("create trigger if not exists ") + sqliteTriggerName(table.name, event) +
           QStringLiteral(" after ") + QLatin1String(event) + QStringLiteral(" on ") + table.name +
           QStringLiteral(" begin insert into ") + auditTable() + QStringLiteral(" (") +
           QString::fromUtf8(kTrailColumns) + QStringLiteral(") select t,o,w,") + literal(table.name) +
           QStringLiteral(",k,c,") + literal(action) + QStringLiteral(",b,a,p,kt_sha256(") + content +
           QStringLiteral(") from (select datetime('now','localtime') as t,") +
           QStringLiteral("kt_session('operator') as o,kt_session('workstation') as w,cast(") + row + u'.' +
           table.key + QStringLiteral(" as text) as k,") + contractOf(table, row) + QStringLiteral(" as c,") +
           (before ? jsonOf(table, QStringLiteral("old"), db::EngineKind::SQLite) : QStringLiteral("null")) +
           QStringLiteral(" as b,") +
           (after ? jsonOf(table, QStringLiteral("new"), db::EngineKind::SQLite) : QStringLiteral("null")) +
           QStringLiteral(" as a,coalesce((select 哈希 from ") + auditTable() +
           QStringLiteral(" order by ID desc limit 1),'') as p)") +
           (before && after ? QStringLiteral(" where b is not a") : QString()) + QStringLiteral("; end");
}

// Pairs each SQLite event with its action text. sqliteObjects() walks exactly these three entries
// by index.
const std::pair<const char*, QString>* sqliteEvents() {
    static const std::pair<const char*, QString> events[] = {
        {"insert", auditInsertText()}, {"update", auditUpdateText()}, {"delete", auditDeleteText()}};
    return events;
}

std::vector<SchemaObject> sqliteObjects() {
    std::vector<SchemaObject> objects;
    for (const Table& table : tables()) {
        if (!table.audited) continue;
        for (int e = 0; e < 3; ++e) {
            const auto& [event, action] = sqliteEvents()[e];
            objects.push_back({SchemaObject::Kind::Trigger, auditTable(),
                               sqliteTriggerName(table.name, event), sqliteTrigger(table, event, action)});
        }
    }
    // Before-triggers on the trail abort any update or delete with the refusal text.
    for (const char* event : {"update", "delete"}) {
        const QString name = QStringLiteral("kt_audit_keep_") + QLatin1String(event);
        objects.push_back({SchemaObject::Kind::Trigger, auditTable(), name,
                           QStringLiteral("create trigger if not exists ") + name +
                               QStringLiteral(" before ") + QLatin1String(event) + QStringLiteral(" on ") +
                               auditTable() + QStringLiteral(" begin select raise(abort,") +
                               literal(QString::fromUtf8(kRefusal)) + QStringLiteral("); end")});
    }
    return objects;
}

// The server's appending function: takes the chain's turn, reads the last hash, writes the row.
QString postgresAppendFunction() {
    // The advisory lock is held until the writing transaction ends. No other session can therefore
    // read the same last hash and append beside it until the row is committed. The time is
    // truncated to whole seconds so that the stored value and its to_char text in the hash match
    // the second-precision form verifyAuditChain() rebuilds. current_setting(..., true) gives null
    // for a setting the connection never made, and coalesce turns that into an empty field.
    return QStringLiteral(
               "create or replace function kt_audit_append(p_table text, p_key text, p_contract text, "
               "p_action text, p_before text, p_after text) returns void language plpgsql as $f$\n"
               "declare\n"
               "  v_time timestamp(0) := clock_timestamp()::timestamp(0);\n"
               "  v_operator text := coalesce(current_setting('kartovia.operator', true), '');\n"
               "  v_station text := coalesce(current_setting('kartovia.workstation', true), '');\n"
               "  v_previous text;\n"
               "begin\n"
               "  perform pg_advisory_xact_lock(") +
           QString::number(kChainLockKey) + QStringLiteral(");\n  select 哈希 into v_previous from ") +
           auditTable() +
           QStringLiteral(
               " order by ID desc limit 1;\n  v_previous := coalesce(v_previous, '');\n  insert into ") +
           auditTable() + QStringLiteral(" (") + QString::fromUtf8(kTrailColumns) +
           QStringLiteral(
               ") values (v_time, v_operator, v_station, p_table, p_key, p_contract, p_action, "
               "p_before, p_after, v_previous, encode(sha256(convert_to(concat_ws(chr(31), v_previous, "
               "to_char(v_time, 'YYYY-MM-DD HH24:MI:SS'), v_operator, v_station, p_table, "
               "coalesce(p_key, ''), coalesce(p_contract, ''), p_action, coalesce(p_before, ''), "
               "coalesce(p_after, '')), 'UTF8')), 'hex'));\n"
               "end\n$f$");
}

QString postgresKeepFunction() {
    return QStringLiteral(
               "create or replace function kt_audit_keep() returns trigger language plpgsql as $f$\n"
               "begin\n  raise exception '") +
           QString::fromUtf8(kRefusal) + QStringLiteral("';\nend\n$f$");
}

// Each trigger's object makes the functions it calls, so that start-up, putting back a trigger that was
// dropped, makes them as well.
std::vector<SchemaObject> postgresObjects() {
    std::vector<SchemaObject> objects;
    for (const Table& table : tables()) {
        if (!table.audited) continue;
        const QString function = QStringLiteral("kt_audit_") + table.name;
        // One object holds three statements separated by ";\n": it re-creates the shared append
        // function, creates the table's trigger function and attaches the trigger. On an update, k
        // and c are set from the old row first and then overwritten from the new one. Because the
        // trigger runs after the row change, its null return value has no effect.
        const QString create =
            postgresAppendFunction() + QStringLiteral(";\ncreate or replace function ") + function +
            QStringLiteral(
                "() returns trigger language plpgsql as $f$\n"
                "declare b text; a text; k text; c text;\n"
                "begin\n"
                "  if tg_op <> 'INSERT' then\n    b := ") +
            jsonOf(table, QStringLiteral("old"), db::EngineKind::PostgreSQL) +
            QStringLiteral(";\n    k := old.") + table.key + QStringLiteral("::text; c := ") +
            contractOf(table, QStringLiteral("old")) +
            QStringLiteral(";\n  end if;\n  if tg_op <> 'DELETE' then\n    a := ") +
            jsonOf(table, QStringLiteral("new"), db::EngineKind::PostgreSQL) +
            QStringLiteral(";\n    k := new.") + table.key + QStringLiteral("::text; c := ") +
            contractOf(table, QStringLiteral("new")) +
            QStringLiteral(
                ";\n  end if;\n"
                "  if tg_op = 'UPDATE' and a = b then return null; end if;\n"
                "  perform kt_audit_append(") +
            literal(table.name) + QStringLiteral(", k, c, case tg_op when 'INSERT' then ") +
            literal(auditInsertText()) + QStringLiteral(" when 'UPDATE' then ") + literal(auditUpdateText()) +
            QStringLiteral(" else ") + literal(auditDeleteText()) +
            QStringLiteral(" end, b, a);\n  return null;\nend\n$f$;\ncreate trigger ") + function +
            QStringLiteral(" after insert or update or delete on ") + table.name +
            QStringLiteral(" for each row execute function ") + function + QStringLiteral("()");
        objects.push_back({SchemaObject::Kind::Trigger, auditTable(), function, create});
    }
    // Both refusing objects carry the keep function with "create or replace", so either one alone
    // makes it.
    objects.push_back({SchemaObject::Kind::Trigger, auditTable(), QStringLiteral("kt_audit_keep"),
                       postgresKeepFunction() +
                           QStringLiteral(";\ncreate trigger kt_audit_keep before update or "
                                          "delete on ") +
                           auditTable() + QStringLiteral(" for each row execute function kt_audit_keep()")});
    // Truncate fires no row triggers, so a statement-level trigger refuses it separately.
    objects.push_back({SchemaObject::Kind::Trigger, auditTable(), QStringLiteral("kt_audit_keep_all"),
                       postgresKeepFunction() +
                           QStringLiteral(";\ncreate trigger kt_audit_keep_all before "
                                          "truncate on ") +
                           auditTable() +
                           QStringLiteral(" for each statement execute function kt_audit_keep()")});
    return objects;
}

}  // namespace

QString auditTable() {
    return QString::fromUtf8(db::storage::kAuditTable);
}
QString auditInsertText() {
    return QStringLiteral("添加");
}
QString auditUpdateText() {
    return QStringLiteral("修改");
}
QString auditDeleteText() {
    return QStringLiteral("删除");
}

std::vector<SchemaObject> auditObjects(db::EngineKind engine) {
    return engine == db::EngineKind::SQLite ? sqliteObjects() : postgresObjects();
}

QStringList auditStatements(db::EngineKind engine) {
    // Existing triggers are dropped before being created again. SQLite's "create trigger if not
    // exists" would keep an old trigger with its old columns, and the server's plain "create
    // trigger" fails when one already exists. The server's functions are replaced through "create
    // or replace".
    QStringList statements = dropAuditTriggerStatements(engine);
    if (engine == db::EngineKind::SQLite)
        statements << QStringLiteral("drop trigger if exists kt_audit_keep_update")
                   << QStringLiteral("drop trigger if exists kt_audit_keep_delete");
    else
        statements << QStringLiteral("drop trigger if exists kt_audit_keep on ") + auditTable()
                   << QStringLiteral("drop trigger if exists kt_audit_keep_all on ") + auditTable();
    for (const SchemaObject& object : auditObjects(engine)) statements << object.create;
    return statements;
}

QStringList dropAuditTriggerStatements(db::EngineKind engine) {
    QStringList statements;
    for (const QString& table : auditedTables()) {
        if (engine == db::EngineKind::SQLite) {
            for (const char* event : {"insert", "update", "delete"})
                statements << QStringLiteral("drop trigger if exists ") + sqliteTriggerName(table, event);
        } else {
            // On the server the trigger has the same name as its function, kt_audit_<table>, and
            // dropping it needs the table it is on.
            statements << QStringLiteral("drop trigger if exists kt_audit_") + table +
                              QStringLiteral(" on ") + table;
        }
    }
    return statements;
}

QByteArray auditContent(const AuditRecord& r) {
    const QStringList fields{r.previousHash, r.time,     r.operatorName, r.workstation, r.table,
                             r.key,          r.contract, r.action,       r.before,      r.after};
    // U+001F is the same separator the triggers use (char(31), chr(31)). An unset field joins as
    // an empty string.
    return fields.join(QChar(0x1F)).toUtf8();
}

QString auditHash(const AuditRecord& record) {
    // toHex gives lowercase hexadecimal, as the server's encode(..., 'hex') does, so stored and
    // recomputed hashes compare as plain strings.
    return QString::fromLatin1(
        QCryptographicHash::hash(auditContent(record), QCryptographicHash::Sha256).toHex());
}

AuditChainCheck verifyAuditChain(db::Connection& connection) {
    db::Dataset trail(&connection);
    trail.open(QStringLiteral("select ID,") + QString::fromUtf8(kTrailColumns) + QStringLiteral(" from ") +
               auditTable() + QStringLiteral(" order by ID"));
    AuditChainCheck check;
    // Rows are checked in ID order, and the first break found is returned. When none is found,
    // brokenId stays 0 and ok() holds.
    check.records = trail.recordCount();
    QString previous;
    for (int row = 0; row < trail.recordCount(); ++row) {
        AuditRecord r;
        r.id = trail.value(row, 0).toLongLong();
        QDate day;
        int seconds = 0;
        // The time is rebuilt from day and seconds into the same text the triggers hashed. If
        // dateParts fails, the field stays empty.
        if (trail.dateParts(row, 1, &day, &seconds))
            r.time =
                QDateTime(day, QTime(0, 0).addSecs(seconds)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QString* texts[] = {&r.operatorName, &r.workstation, &r.table, &r.key,          &r.contract,
                            &r.action,       &r.before,      &r.after, &r.previousHash, &r.hash};
        // Column i + 2 skips ID and 时间: columns 2 to 11 are the trail columns from 操作员 to 哈希, in
        // kTrailColumns order.
        for (int i = 0; i < 10; ++i) *texts[i] = trail.text(row, i + 2);
        // The link test comes before the hash test. A deleted row shows up at the next surviving
        // row, whose 前一哈希 no longer matches the hash kept from the row before it. The first row
        // must have an empty 前一哈希.
        if (r.previousHash != previous) {
            check.brokenId = r.id;
            check.reason = QStringLiteral("第%1条记录与前一条记录接不上：它前面的记录被改动或删除").arg(r.id);
            return check;
        }
        // A row edited in place keeps its link but fails this check, because its own content no
        // longer hashes to its 哈希.
        if (auditHash(r) != r.hash) {
            check.brokenId = r.id;
            check.reason = QStringLiteral("第%1条记录的内容与它的哈希不符：这条记录被改动").arg(r.id);
            return check;
        }
        previous = r.hash;
    }
    return check;
}

}  // namespace schema
