/*
 * Builds and runs the statements behind the counter's daily board and fills a TodayBoard from
 * them. Each list statement fetches kBoardRows + 1 rows, so readContracts, or the cut of the
 * merged due list, can tell that more rows exist without counting them. Returns and reservations
 * are read first. nameParties then swaps their party numbers for names and phones, with one lookup
 * per party kind. Free vehicles, due inspections and insurance, and today's money follow.
 * todayBoardStatements and readTodayBoard call the same builders, so the listed statements match
 * those that are run.
 */
#include "reports/todayboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/fleetrules.h"
#include "platform/db/dataset.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "reports/accountfigures.h"
#include "reports/statsql.h"

namespace reports {
namespace {

QString top(int rows) {
    return QStringLiteral("select top ") + QString::number(rows) + u' ';
}

// The open rentals' condition as the partial index on their agreed return has it, so that the statement reads
// that index in order and stops after the rows it needs.
QString returnsSql(Session& s, const QDate& today) {
    using rental::RentalState;
    // Everything due before tomorrow's midnight counts, so returns overdue from earlier days come
    // first and today's later ones follow: with today the 5th, a return agreed for the 3rd and one
    // for 18:00 on the 5th both qualify.
    return top(kBoardRows + 1) +
           QStringLiteral(
               "[合同号],[客户编号],[客户类型],[车牌号],[还车时间] from [车辆出租] where ([状态]=") +
           sqlString(s, rental::stateText(RentalState::Unsettled)) + QStringLiteral(" or [状态]=") +
           sqlString(s, rental::stateText(RentalState::Partial)) + QStringLiteral(") and [还车时间]<") +
           sqlDate(s, today.addDays(1)) + QStringLiteral(" order by [还车时间]");
}

QString reservationsSql(Session& s, const QDate& today) {
    // A half-open day from today's midnight up to, but not including, the next, so a start at
    // exactly midnight tomorrow is left out.
    return top(kBoardRows + 1) +
           QStringLiteral(
               "[合同号],[客户编号],[客户类型],[车牌号],[租车时间] from [车辆预租] where [租车时间]>=") +
           sqlDate(s, today) + QStringLiteral(" and [租车时间]<") + sqlDate(s, today.addDays(1)) +
           QStringLiteral(" order by [租车时间]");
}

QString freeSql(Session& s) {
    // Only vehicles in the available state are counted, and a type with none free gives no row at
    // all.
    return QStringLiteral("select [车型],count(*) as n from [车辆档案] where [状态]=") +
           sqlString(s, rental::vehicleAvailable()) + QStringLiteral(" group by [车型] order by [车型]");
}

// Inspections due by the end of the reminder window (overdue ones first), as the inspection reminder finds
// them, and insurance policies ending within the window.
QString inspectionsSql(Session& s, const QDate& limit) {
    // There is no lower bound, so an inspection already past is still listed, and the ordering
    // puts the oldest first.
    return top(kBoardRows + 1) + QStringLiteral("[车牌号],[下次验车] from [车辆档案] where [下次验车]<=") +
           sqlDate(s, limit) + QStringLiteral(" order by [下次验车]");
}

QString insuranceSql(Session& s, const QDate& today, const QDate& limit) {
    // Unlike inspections, policies that ended before today are left out.
    return top(kBoardRows + 1) +
           QStringLiteral("[上保车辆],[保险类型],[停保日期] from [车辆保险] where [停保日期]>=") +
           sqlDate(s, today) + QStringLiteral(" and [停保日期]<=") + sqlDate(s, limit) +
           QStringLiteral(" order by [停保日期]");
}

QDate windowEnd(Session& s, const QDate& today) {
    return today.addDays(fleet::warnDays(s, QStringLiteral("STD")));
}

AccountStatements moneyStatements(Session& s, const QDate& today) {
    // A one-day range of today in the index-friendly form, so rows without a date are counted too,
    // as the account statistics count them.
    return accountStatements(s.bast(), DayRange{today, today}, today, StatementForm::IndexFriendly);
}

QString text(db::Dataset& rows, const char* column) {
    return rows.fieldByName(QString::fromUtf8(column)).asString().trimmed();
}

// Reads contracts (returns or reservations), kBoardRows at most; true when there were more.
bool readContracts(Session& s, const QString& sql, const char* timeColumn, QList<BoardContract>* out) {
    db::Dataset rows(&s.connection());
    rows.open(sql);
    for (rows.first(); !rows.eof(); rows.next()) {
        // Checked before the row is used: reaching the extra row the statement fetches means more
        // exist, and that row is dropped.
        if (out->size() == kBoardRows) return true;
        BoardContract c;
        c.contract = text(rows, "合同号");
        c.party = text(rows, "客户编号");
        c.partyType = text(rows, "客户类型");
        c.plates = text(rows, "车牌号");
        c.time = rows.fieldByName(QString::fromUtf8(timeColumn)).asDateTime();
        out->push_back(c);
    }
    return false;
}

// Replaces the party numbers of the contracts by their names and phones: one statement per kind of party.
void nameParties(Session& s, QList<BoardContract*> contracts) {
    for (rental::PartyKind kind : {rental::PartyKind::Customer, rental::PartyKind::Member}) {
        // Only distinct numbers go into the lookup, and contracts without a number are left out of
        // it.
        QSet<QString> numbers;
        for (const BoardContract* c : contracts)
            if (rental::partyKindOf(c->partyType) == kind && !c->party.isEmpty()) numbers.insert(c->party);
        QHash<QString, QPair<QString, QString>> found;
        if (!numbers.isEmpty()) {
            QStringList literals;
            for (const QString& n : numbers) literals << sqlString(s, n);
            const QString key = rental::partyKeyColumn(kind);
            db::Dataset rows(&s.connection());
            rows.open(QStringLiteral("select [") + key +
                      QStringLiteral("],[姓名],[联系手机],[联系电话] from [") + rental::partyTable(kind) +
                      QStringLiteral("] where [") + key + QStringLiteral("] in (") + literals.join(u',') +
                      u')');
            for (rows.first(); !rows.eof(); rows.next()) {
                // A party without a mobile gets the landline instead.
                const QString mobile = text(rows, "联系手机");
                found.insert(rows.fieldByName(key).asString().trimmed(),
                             {text(rows, "姓名"), mobile.isEmpty() ? text(rows, "联系电话") : mobile});
            }
        }
        for (BoardContract* c : contracts) {
            if (rental::partyKindOf(c->partyType) != kind) continue;
            const auto it = found.constFind(c->party);
            // An unmatched number stays as it was, with no phone.
            if (it == found.constEnd()) continue;
            // An empty name keeps the number on show, but the phone is still filled.
            if (!it->first.isEmpty()) c->party = it->first;
            c->phone = it->second;
        }
    }
}

}  // namespace

QStringList todayBoardStatements(Session& session) {
    const QDate today = session.clock().today();
    const QDate limit = windowEnd(session, today);
    QStringList statements{returnsSql(session, today), reservationsSql(session, today), freeSql(session),
                           inspectionsSql(session, limit), insuranceSql(session, today, limit)};
    // Each money source holds one or two statements, appended flat in source order.
    for (const QStringList& source : moneyStatements(session, today)) statements << source;
    return statements;
}

TodayBoard readTodayBoard(Session& session) {
    // One instant serves every return, so all lateness is measured against the same now.
    const QDateTime now = session.clock().now();
    const QDate today = now.date();
    const QDate limit = windowEnd(session, today);
    TodayBoard board;
    board.moreReturns = readContracts(session, returnsSql(session, today), "还车时间", &board.returns);
    for (BoardContract& c : board.returns)
        c.lateMinutes = c.time.isValid() && c.time < now ? c.time.secsTo(now) / 60 : 0;
    board.moreReservations =
        readContracts(session, reservationsSql(session, today), "租车时间", &board.reservations);
    QList<BoardContract*> contracts;
    // Pointers into the board's own lists, which are not resized afterwards, so nameParties
    // changes the contracts in place.
    for (BoardContract& c : board.returns) contracts << &c;
    for (BoardContract& c : board.reservations) contracts << &c;
    nameParties(session, contracts);

    db::Dataset rows(&session.connection());
    rows.open(freeSql(session));
    for (rows.first(); !rows.eof(); rows.next())
        board.freeByType.push_back(
            {text(rows, "车型"), static_cast<int>(rows.fieldByName(QStringLiteral("n")).asInteger())});

    rows.open(inspectionsSql(session, limit));
    for (rows.first(); !rows.eof(); rows.next())
        board.vehiclesDue.push_back({text(rows, "车牌号"), QStringLiteral("验车"),
                                     rows.fieldByName(QStringLiteral("下次验车")).asDate()});
    rows.open(insuranceSql(session, today, limit));
    for (rows.first(); !rows.eof(); rows.next())
        board.vehiclesDue.push_back({text(rows, "上保车辆"), text(rows, "保险类型"),
                                     rows.fieldByName(QStringLiteral("停保日期")).asDate()});
    // Each query brings up to 31 of its own earliest rows, so the earliest 30 of both lie among
    // them. The stable sort keeps inspections before insurance on the same date, because
    // inspections were appended first.
    std::stable_sort(board.vehiclesDue.begin(), board.vehiclesDue.end(),
                     [](const BoardVehicleDue& a, const BoardVehicleDue& b) { return a.date < b.date; });
    board.moreVehiclesDue = board.vehiclesDue.size() > kBoardRows;
    // The flag is set when more than kBoardRows rows came in all, whichever statement they came
    // from.
    if (board.moreVehiclesDue) board.vehiclesDue.resize(kBoardRows);

    const AccountFigures figures =
        computeAccountFigures(session.connection(), moneyStatements(session, today));
    board.money.rent = figures[1];
    // These are the three deposits that the BoardMoney field names: rental, reservation and
    // violation deposits.
    board.money.depositsTaken = figures[2] + figures[3] + figures[4];
    board.money.depositsReturned = figures[7];
    board.money.extraExpense = figures[8];
    board.money.extraIncome = figures[9];
    return board;
}

QString lateText(const BoardContract& due) {
    if (due.lateMinutes <= 0)
        return QStringLiteral("今日 ") + due.time.toString(QStringLiteral("HH:mm")) + QStringLiteral(" 到期");
    // For example, 1563 minutes gives 1 day, 2 hours and 3 minutes, shown as "逾期 1天2小时".
    const qint64 days = due.lateMinutes / (24 * 60);
    const qint64 hours = due.lateMinutes / 60 % 24;
    const qint64 minutes = due.lateMinutes % 60;
    QString text = QStringLiteral("逾期 ");
    if (days > 0) text += QString::number(days) + QStringLiteral("天");
    if (hours > 0) text += QString::number(hours) + QStringLiteral("小时");
    // Minutes appear only below a day, and then only when nonzero or when there are no hours: 120
    // gives "逾期 2小时" and 45 gives "逾期 45分钟".
    if (days == 0 && (hours == 0 || minutes > 0)) text += QString::number(minutes) + QStringLiteral("分钟");
    return text;
}

}  // namespace reports
