#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/money.h"

class Session;

// The counter's day at a glance, read without widgets: rentals due back today or overdue, reservations that
// start today, vehicles free now by type, inspections and insurance due within the reminder window, and
// today's money as the account statistics count it. Each list holds at most kBoardRows rows, the most
// urgent first; `more` says that there were further rows.
namespace reports {

constexpr int kBoardRows = 30;

struct BoardContract {
    QString contract;
    QString partyType;  // 客户类型
    QString party;      // the customer's or member's name, else the party number
    QString phone;
    QString plates;          // the stored plate list
    QDateTime time;          // the agreed return (returns) or the start (reservations)
    qint64 lateMinutes = 0;  // returns: minutes past the agreed return, 0 when not yet due
};

struct BoardFreeType {
    QString type;  // 车型 ("" for vehicles without one)
    int count = 0;
};

struct BoardVehicleDue {
    QString plate;
    QString what;  // "验车" or the insurance kind
    QDate date;
};

struct BoardMoney {
    db::Money rent;              // 租金总计
    db::Money depositsTaken;     // 租车押金 + 预租押金 + 违章押金
    db::Money depositsReturned;  // 返还押金
    db::Money extraIncome;       // 额外收入
    db::Money extraExpense;      // 额外支出
};

struct TodayBoard {
    QList<BoardContract> returns;
    bool moreReturns = false;
    QList<BoardContract> reservations;
    bool moreReservations = false;
    QList<BoardFreeType> freeByType;
    QList<BoardVehicleDue> vehiclesDue;
    bool moreVehiclesDue = false;
    BoardMoney money;
};

// The board's statements for the clock's day, in the order readTodayBoard runs them (the parties' names
// are read after them, by the numbers found).
QStringList todayBoardStatements(Session& session);
// Reads the board. Throws db::DbError when a statement fails.
TodayBoard readTodayBoard(Session& session);

// "逾期 2天3小时", "逾期 45分钟", "今日 18:00 到期": how late a return is.
QString lateText(const BoardContract& due);

}  // namespace reports
