#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "reports/period.h"

class TBast;

// The statements of the account statistics, the vehicle costs and the rankings, built with the pieces of the
// database kind (TBast: delimiters, boolean literals, null-safe sums, date-only values).
namespace reports {

// How a bounded period is written.
//   AsDefined: as the business defines the statistic: the day of each date column (DateOnly, a row without a
//     date counting as today) compared with the period's days; the vehicle costs compare the raw date
//     columns with "between".
//   IndexFriendly: what the screens run: a half-open range of stored values, from the first day's midnight
//     to the midnight after the last day, which an index on the column serves; rows without a date are added
//     when today lies in the period, as DateOnly counts them (for the account statistics by a statement of
//     their own, which an index serves too). The figures are the same as AsDefined; for the vehicle costs the
//     last day is also counted whole when a time of day is stored.
enum class StatementForm { AsDefined, IndexFriendly };

// The condition that a date column's day lies in the period.
QString dayCondition(const TBast& bast, const QString& column, const DayRange& range, const QDate& today,
                     StatementForm form);

// The sixteen statements of the account statistics, each giving one amount, in the order they run:
enum AccountSource {
    RentReturned,         // 实收金额 of rentals not paid in stages, by 实际还车时间
    RentInstallments,     // 分期结算.结算金额 by 结算日期
    RentalDeposits,       // 车辆出租.押金 by 登记日期
    ReservationDeposits,  // 车辆预租.押金 by 登记日期
    Fuel,                 // 加油登记.总费用 by 登记日期
    Repairs,              // 维修登记.总费用 by 登记日期
    Servicing,            // 车辆保养.费用 by 登记日期
    Insurance,            // 车辆保险.交纳保金 by 投保日期
    Fines,                // 违章登记.罚款金额 by 登记日期
    Accidents,            // 事故登记.保外差额 by 登记日期
    ExtraExpense,         // 额外收支.金额 of "支出" by 日期
    ExtraIncome,          // 额外收支.金额 of "收入" by 日期
    ViolationDeposits,    // 违章押金.交纳金额 by 交纳日期
    DeductedDeposits,     // 违章押金.扣除金额 of processed rows by 处理日期
    ProcessedDeposits,    // 违章押金.交纳金额 of processed rows by 处理日期
    ReturnedRentalDeposits,  // 车辆出租.押金 of returned rentals (settled or on account) by 实际还车时间
    AccountSourceCount
};
// Per source, the statements whose amounts add up to it: one, or (IndexFriendly, with today in the period)
// the rows dated in the period and the rows without a date. Without a range, the statements over all
// records.
using AccountStatements = std::array<QStringList, AccountSourceCount>;
AccountStatements accountStatements(const TBast& bast, const std::optional<DayRange>& range,
                                    const QDate& today, StatementForm form);

// The vehicle ranking over the ranking counters, all vehicles or one plate.
QString vehicleRankingSql(const TBast& bast, const std::optional<DayRange>& range,
                          const std::optional<QString>& plate, const QDate& today, StatementForm form);
// Removes the counter rows whose number of rentals fell below one (a rental lowered again by a deletion).
// A row of short rentals (under an hour in all) is kept: it still counts its rentals.
QString rankingCleanupSql();
// The clean-up as first defined, which also removed rows of less than one hour.
QString rankingCleanupSqlAsDefined();

enum class PartyKind { Member, Customer };
enum class PartyOrder { ByRentals = 3, ByAmount = 4 };
// Members or walk-in customers ranked by their rentals (registered in the period) or by the money received.
QString partyRankingSql(const TBast& bast, PartyKind kind, const std::optional<DayRange>& range,
                        PartyOrder order);

// Fuel, servicing, repairs, insurance and extra expense per vehicle, over the period or all records, for
// all vehicles or one plate.
QString vehicleCostSql(const TBast& bast, const std::optional<DayRange>& range,
                       const std::optional<QString>& plate, StatementForm form);

}  // namespace reports
