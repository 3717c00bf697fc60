#pragma once

#include <QDate>
#include <QString>

#include "platform/db/money.h"
#include "rental/cashjournal.h"

class Session;

namespace money {

// An extra income or expense (额外收支) as the operator enters it.
struct ExtraMoneyDraft {
    QDate day;         // 日期
    QString kind;      // 收支类型: "支出" or "收入"
    db::Money amount;  // 金额, not negative
    QString handler;   // 经手人
    QString remark;    // 备注
    QString plate;     // 涉及车辆
    rental::Tender tender = {};
};

// Stores the row and its money in the cash journal (an expense goes out of it), in one transaction.
// Throws db::DbError with nothing stored.
void storeExtraMoney(Session& session, const ExtraMoneyDraft& draft);

}  // namespace money
