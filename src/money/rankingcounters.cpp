/*
 * Reads and writes the 租赁排名 row of one vehicle and one day. addReturn creates or increments the
 * row, addLaterShare adds only to 租金, and takeBackReturn lowers the count and hours. Each method
 * opens its own db::Dataset on the session connection, selects through rowSql, and posts the row,
 * so dataset errors reach the caller.
 */
#include "money/rankingcounters.h"

#include <algorithm>

#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"

namespace money {

double RankingCounters::hoursOf(const QDateTime& returned, const QDateTime& start) {
    // The return time is passed first, and the result is whatever Lookups::HoursBetween gives for
    // that order.
    return Lookups::HoursBetween(returned, start);
}

// The day and the plate are quoted through sqlDate and sqlString, not pasted in.
QString RankingCounters::rowSql(const QString& plate, const QDate& day) const {
    return QStringLiteral("select * from [租赁排名] where [记录日期]=") + sqlDate(session_, day) +
           QStringLiteral(" and [车牌号]=") + sqlString(session_, plate);
}

void RankingCounters::addReturn(const QString& plate, const QDate& day, double hours, db::Money share) {
    db::Dataset ranking(&session_.connection());
    ranking.open(rowSql(plate, day));
    // No row yet, so the day's first return starts the row with a count of 1 and the given hours
    // and share.
    if (ranking.isEmpty()) {
        ranking.append();
        ranking.fieldByName(QStringLiteral("车牌号")).setString(plate);
        ranking.fieldByName(QStringLiteral("记录日期")).setDate(day);
        ranking.fieldByName(QStringLiteral("出租次数")).setInteger(1);
        ranking.fieldByName(QStringLiteral("时长")).setValue(hours);
        ranking.fieldByName(QStringLiteral("租金")).setMoney(share);
    } else {
        // If several rows match, only the first one is changed.
        ranking.first();
        ranking.edit();
        db::Field count = ranking.fieldByName(QStringLiteral("出租次数"));
        count.setInteger(count.asInteger() + 1);
        db::Field duration = ranking.fieldByName(QStringLiteral("时长"));
        // Example: 时长 10.5 plus a return of 3 hours becomes 13.5.
        duration.setValue(duration.asFloat() + hours);
        db::Field rent = ranking.fieldByName(QStringLiteral("租金"));
        rent.setMoney(rent.asMoney() + share);
    }
    ranking.post();
}

void RankingCounters::addLaterShare(const QString& plate, const QDate& day, double hours, db::Money share) {
    db::Dataset ranking(&session_.connection());
    ranking.open(rowSql(plate, day));
    if (ranking.isEmpty()) {
        // This dataset is closed before addReturn opens its own on the same row. addReturn then
        // creates the row with a count of 1, so the return is counted again.
        ranking.close();
        addReturn(plate, day, hours, share);
        return;
    }
    ranking.first();
    ranking.edit();
    db::Field rent = ranking.fieldByName(QStringLiteral("租金"));
    rent.setMoney(rent.asMoney() + share);
    ranking.post();
}

void RankingCounters::takeBackReturn(const QString& plate, const QDate& day, double hours) {
    db::Dataset ranking(&session_.connection());
    ranking.open(rowSql(plate, day));
    if (ranking.isEmpty()) return;
    ranking.first();
    ranking.edit();
    db::Field count = ranking.fieldByName(QStringLiteral("出租次数"));
    // Example: a count already at 0 stays 0 instead of becoming -1. 时长 is held at 0 the same way.
    count.setInteger(std::max<qint64>(0, count.asInteger() - 1));
    db::Field duration = ranking.fieldByName(QStringLiteral("时长"));
    duration.setValue(std::max(0.0, duration.asFloat() - hours));
    ranking.post();
}

}  // namespace money
