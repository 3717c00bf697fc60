/*
 * Stores one extra income or expense: the 额外收支 row and its cash journal entry are written inside
 * one db::Transaction, which is committed only after both succeed.
 */
#include "money/extramoney.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "platform/db/connection.h"

namespace money {

void storeExtraMoney(Session& session, const ExtraMoneyDraft& draft) {
    db::Transaction transaction(session.connection());
    session.connection().execute(
        QStringLiteral("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (") +
        sqlDate(session, draft.day) + QStringLiteral(",") + sqlString(session, draft.kind) +
        QStringLiteral(",") + sqlAmount(draft.amount) + QStringLiteral(",") +
        sqlString(session, draft.handler) + QStringLiteral(",") + sqlString(session, draft.remark) +
        QStringLiteral(",") + sqlString(session, draft.plate) + QStringLiteral(")"));
    // Only the exact text "支出" counts as an expense; any other kind is journalled as income. For
    // example, 200 as 支出 enters the journal as -200.
    const bool expense = draft.kind == QStringLiteral("支出");
    rental::CashJournal(session).record(
        {expense ? rental::journal::kExtraExpense : rental::journal::kExtraIncome, QString(), QString(),
         expense ? -draft.amount : draft.amount, draft.tender, draft.remark, QString()});
    transaction.commit();
}

}  // namespace money
