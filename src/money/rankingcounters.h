#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/db/money.h"

class Session;

// The ranking counters (租赁排名): one row per vehicle and day with the returns counted on that day, their
// hours and the vehicles' shares of the amounts. A return adds to them; deleting the returned rental takes
// the same count and hours off the same rows again, so both go through here. Run inside the transaction of
// the whole action; throws db::DbError.
namespace money {

class RankingCounters {
  public:
    explicit RankingCounters(Session& session) : session_(session) {}

    // The hours a return counts for each vehicle: from the start of the rental to its return.
    static double hoursOf(const QDateTime& returned, const QDateTime& start);

    // One return more for the vehicle on the day: the count, the hours and the share added to its row, or
    // a new row.
    void addReturn(const QString& plate, const QDate& day, double hours, db::Money share);
    // The share of an amount received later (an amount on account settled) added to the vehicle's row of
    // the day its return was counted; when that row is gone, the return is counted again with it.
    void addLaterShare(const QString& plate, const QDate& day, double hours, db::Money share);
    // One return less: the count and the hours taken off the vehicle's row of the day, neither below 0. The
    // share of the amount stays. No row: nothing to take off.
    void takeBackReturn(const QString& plate, const QDate& day, double hours);

  private:
    QString rowSql(const QString& plate, const QDate& day) const;
    Session& session_;
};

}  // namespace money
