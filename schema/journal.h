#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/fieldtype.h"
#include "schema.h"

// The cash journal (收款流水) and the shifts (班次) it is kept in. Every amount that changes hands is one
// journal row, appended in the transaction of the action that moves the money; a row is never changed or
// deleted (a correction is a reversal row), whatever program or tool writes to the database: the engine's
// own triggers refuse it. A shift once closed (交班时间 set) cannot be changed, reopened or deleted, and no
// row can be added to it.
namespace schema {

QString journalTable();        // 收款流水
QString shiftTable();          // 班次
QString paymentMethodTable();  // 付款方式

// The refusals of the triggers.
QString journalRefusal();      // "收款流水只能添加，不能修改或删除"
QString closedShiftRefusal();  // "该班次已交班，不能再修改"

// The triggers (with the server's functions they call) that keep the journal append-only and a closed
// shift locked, as generated objects of their tables.
std::vector<SchemaObject> journalObjects(db::EngineKind engine);

// The payment methods a database starts with (现金, 刷卡, 转账, 微信, 支付宝), as statements valid on both
// engines.
QStringList initialPaymentMethodStatements();

}  // namespace schema
