#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "platform/db/money.h"
#include "reports/statsql.h"

namespace db {
class Connection;
}

namespace reports {

// The eighteen figures of the account statistics, numbered as on the screen: 1 租金总计, 2 租车押金,
// 3 预租押金, 4 违章押金, 5 押金总计, 6 扣除押金, 7 返还押金, 8 额外支出, 9 额外收入, 10 加油支出,
// 11 维修支出, 12 保养支出, 13 交纳保金, 14 违章罚金, 15 事故损失, 16 收入总计, 17 支出总计, 18 利润总计.
struct AccountFigures {
    static constexpr int kCount = 18;
    std::array<db::Money, kCount> values{};

    db::Money operator[](int number) const { return values[static_cast<size_t>(number - 1)]; }
    // The labels in figure order.
    static const QStringList& labels();
    // The figure numbers in the order of the chart and the printed report.
    static const std::array<int, kCount>& chartOrder();
    // "0.0": yuan with one decimal.
    static QString display(db::Money value) { return value.toString(1); }
};

// Runs the statements of accountStatements() on the connection, in order, and derives the eighteen figures.
// A value that is not an amount counts as 0. Throws db::DbError when a statement fails; nothing is returned
// then.
AccountFigures computeAccountFigures(db::Connection& connection, const AccountStatements& statements);

}  // namespace reports
