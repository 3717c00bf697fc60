/*
 * Builds the triggers that keep the cash journal append-only and a closed shift locked, written in
 * each engine's own dialect, and the statements that seed the payment methods. On SQLite each rule
 * is one trigger that aborts with the refusal text. On the server each rule is a plpgsql function
 * plus a before trigger of the same name that calls it. Both engines' insert triggers share one
 * closed-shift test on new.班次.
 */
#include "journal.h"

namespace schema {
namespace {

// Doubles every single quote and wraps the result in quotes, so a text such as it's becomes
// 'it''s' and can sit inside the raise(abort, ...) call as one SQL literal.
QString literal(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Uses "if not exists", so running the statement again leaves an existing trigger in place. An
// empty condition adds no when clause, so the trigger refuses every row of its event.
SchemaObject sqliteTrigger(const QString& table, const QString& name, const QString& timing,
                           const QString& condition, const QString& refusal) {
    return {SchemaObject::Kind::Trigger, table, name,
            QStringLiteral("create trigger if not exists ") + name + u' ' + timing + QStringLiteral(" on ") +
                table + (condition.isEmpty() ? QString() : QStringLiteral(" when ") + condition) +
                QStringLiteral(" begin select raise(abort,") + literal(refusal) + QStringLiteral("); end")};
}

// A server trigger calling a refusing function of its own; condition is plpgsql on old/new.
SchemaObject postgresTrigger(const QString& table, const QString& name, const QString& events,
                             const QString& level, const QString& condition, const QString& refusal) {
    // An empty condition makes the function refuse unconditionally. Otherwise the raise happens
    // only when the plpgsql condition on old/new holds.
    const QString body =
        condition.isEmpty()
            ? QStringLiteral("  raise exception '%1';\n").arg(refusal)
            : QStringLiteral("  if %1 then raise exception '%2'; end if;\n").arg(condition, refusal);
    // A row-level before trigger that returns null skips the row, so a passing row must return old
    // on delete and new otherwise. A statement-level trigger's return value is ignored, so null is
    // enough there.
    const QString result =
        level == QStringLiteral("row")
            ? QStringLiteral("  if tg_op = 'DELETE' then return old; end if;\n  return new;\n")
            : QStringLiteral("  return null;\n");
    // The function is created first because the trigger statement that follows names it.
    return {SchemaObject::Kind::Trigger, table, name,
            QStringLiteral("create or replace function ") + name +
                QStringLiteral("() returns trigger language plpgsql as $f$\nbegin\n") + body + result +
                QStringLiteral("end\n$f$;\ncreate trigger ") + name + QStringLiteral(" before ") + events +
                QStringLiteral(" on ") + table + QStringLiteral(" for each ") + level +
                QStringLiteral(" execute function ") + name + QStringLiteral("()")};
}

}  // namespace

QString journalTable() {
    return QStringLiteral("收款流水");
}
QString shiftTable() {
    return QStringLiteral("班次");
}
QString paymentMethodTable() {
    return QStringLiteral("付款方式");
}
QString journalRefusal() {
    return QStringLiteral("收款流水只能添加，不能修改或删除");
}
QString closedShiftRefusal() {
    return QStringLiteral("该班次已交班，不能再修改");
}

std::vector<SchemaObject> journalObjects(db::EngineKind engine) {
    const QString journal = journalTable();
    const QString shifts = shiftTable();
    // A row may only go into a shift that is still open.
    const QString closed = QStringLiteral("exists (select 1 from ") + shifts +
                           QStringLiteral(" where ID=new.班次 and 交班时间 is not null)");
    // SQLite has no truncate, so only row triggers are needed here. Shift deletion gets its own
    // unconditional trigger, while updates are refused only once 交班时间 is set.
    if (engine == db::EngineKind::SQLite)
        return {
            sqliteTrigger(journal, QStringLiteral("kt_journal_keep_update"), QStringLiteral("before update"),
                          QString(), journalRefusal()),
            sqliteTrigger(journal, QStringLiteral("kt_journal_keep_delete"), QStringLiteral("before delete"),
                          QString(), journalRefusal()),
            sqliteTrigger(journal, QStringLiteral("kt_journal_closed_shift"), QStringLiteral("before insert"),
                          closed, closedShiftRefusal()),
            sqliteTrigger(shifts, QStringLiteral("kt_shift_keep_closed"), QStringLiteral("before update"),
                          QStringLiteral("old.交班时间 is not null"), closedShiftRefusal()),
            sqliteTrigger(shifts, QStringLiteral("kt_shift_keep_delete"), QStringLiteral("before delete"),
                          QString(), closedShiftRefusal()),
        };
    // Truncate bypasses row triggers, so each table also gets a statement-level truncate trigger.
    // Shift deletes are refused through the tg_op = 'DELETE' condition, together with updates of a
    // closed shift.
    return {
        postgresTrigger(journal, QStringLiteral("kt_journal_keep"), QStringLiteral("update or delete"),
                        QStringLiteral("row"), QString(), journalRefusal()),
        postgresTrigger(journal, QStringLiteral("kt_journal_keep_all"), QStringLiteral("truncate"),
                        QStringLiteral("statement"), QString(), journalRefusal()),
        postgresTrigger(journal, QStringLiteral("kt_journal_closed_shift"), QStringLiteral("insert"),
                        QStringLiteral("row"), closed, closedShiftRefusal()),
        postgresTrigger(shifts, QStringLiteral("kt_shift_keep_closed"), QStringLiteral("update or delete"),
                        QStringLiteral("row"), QStringLiteral("tg_op = 'DELETE' or old.交班时间 is not null"),
                        closedShiftRefusal()),
        postgresTrigger(shifts, QStringLiteral("kt_shift_keep_all"), QStringLiteral("truncate"),
                        QStringLiteral("statement"), QString(), closedShiftRefusal()),
    };
}

// Builds one insert per method (five in all), naming only 方式 so that the table's auto key fills
// ID.
QStringList initialPaymentMethodStatements() {
    QStringList statements;
    for (const char* method : {"现金", "刷卡", "转账", "微信", "支付宝"})
        statements << QStringLiteral("insert into ") + paymentMethodTable() +
                          QStringLiteral(" (方式) values ('") + QString::fromUtf8(method) +
                          QStringLiteral("')");
    return statements;
}

}  // namespace schema
