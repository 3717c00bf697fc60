/*
 * Turns the per-source SQL statements into the eighteen account figures. Each source's statements
 * run in turn, and the first column of each statement's first row is added to that source's sum.
 * The figures are then derived from those sums and from figures set earlier, so they must be set
 * in the order written. Labels and chart order refer to figures by numbers starting at 1.
 */
#include "reports/accountfigures.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reports/statsql.h"

namespace reports {

const QStringList& AccountFigures::labels() {
    static const QStringList all = {"租金总计", "租车押金", "预租押金", "违章押金", "押金总计", "扣除押金",
                                    "返还押金", "额外支出", "额外收入", "加油支出", "维修支出", "保养支出",
                                    "交纳保金", "违章罚金", "事故损失", "收入总计", "支出总计", "利润总计"};
    return all;
}

const std::array<int, AccountFigures::kCount>& AccountFigures::chartOrder() {
    // Holds each figure number 1 to 18 once, with 4, 6 and 7 moved to the end.
    static const std::array<int, kCount> order = {1,  2,  3,  5,  8,  9,  10, 11, 12,
                                                  13, 14, 15, 16, 17, 18, 4,  6,  7};
    return order;
}

AccountFigures computeAccountFigures(db::Connection& connection, const AccountStatements& statements) {
    std::array<db::Money, AccountSourceCount> source{};
    db::Dataset query(&connection);
    for (size_t i = 0; i < statements.size(); ++i)
        for (const QString& sql : statements[i]) {
            // One dataset is reused for every statement and closed before each new one.
            query.close();
            query.open(sql);
            // A statement returning no row or no column adds nothing to its source.
            if (query.isEmpty() || query.fieldCount() == 0) continue;
            query.first();
            source[i] += query.field(0).asMoney();  // 0 for null or a value that is no amount
        }
    auto at = [&](AccountSource s) { return source[static_cast<size_t>(s)]; };
    AccountFigures f;
    // set takes the figure number starting at 1. Example for figure 7: 1000 processed, 200
    // deducted and 300 returned gives 1100. For figure 18: rent 500, deposits total 300 and extra
    // income 0 give an income of 800; with 200 spent, the profit is 800 − 200 − 300 = 300.
    auto set = [&](int number, db::Money value) { f.values[static_cast<size_t>(number - 1)] = value; };
    set(1, at(RentReturned) + at(RentInstallments));
    set(2, at(RentalDeposits));
    set(3, at(ReservationDeposits));
    set(4, at(ViolationDeposits));
    set(5, f[2] + f[3] + f[4]);
    set(6, at(DeductedDeposits));
    set(7, at(ProcessedDeposits) - f[6] + at(ReturnedRentalDeposits));
    set(8, at(ExtraExpense));
    set(9, at(ExtraIncome));
    set(10, at(Fuel));
    set(11, at(Repairs));
    set(12, at(Servicing));
    set(13, at(Insurance));
    set(14, at(Fines));
    set(15, at(Accidents));
    set(16, f[5] + f[1] + f[9]);
    set(17, f[10] + f[11] + f[12] + f[13] + f[14] + f[15] + f[8]);
    set(18, f[16] - f[17] - f[5]);
    return f;
}

}  // namespace reports
