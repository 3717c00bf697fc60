#pragma once

#include <QString>

class Session;

namespace money {

// Deletes a rental in "部分结算" or "已结算" with what belongs to it, in one transaction: the rental row, its
// installments (分期结算) and what its return counted. A returned rental (实际还车时间 set) takes its count
// and hours off the ranking counters of each vehicle of its plate list on the day of the return, as the
// return added them. A rental whose vehicles are still out frees them: each of its vehicles that is still
// "租出" and that no other open rental names becomes "待租". Its violation deposit and its share of the
// amounts in the ranking stay. The cash journal keeps what the rental's money was and gets its reversal:
// every row of the contract that is not a violation deposit's, so that the money given back shows. Throws
// rental::StateConflict when the rental is gone or no longer in a state that allows the deletion (nothing is
// deleted), db::DbError on a database error (nothing is deleted).
void deleteRental(Session& session, const QString& contract);

}  // namespace money
