/*
 * Writes the counter's cash journal. tenderParts splits an amount into method parts by the tender,
 * and record, reverse and giveBack turn those parts into rows through append, which numbers each
 * row as the journal's highest 序号 plus one. Every write passes through currentShift first. The
 * first time it runs for the object, it takes the lock on PostgreSQL and finds or opens the
 * workstation's shift; later calls return the cached shift_. Reversal rows point through 冲销 at the
 * row they undo, and reverse and partsOf read the journal back by 合同号 or 来源.
 */
#include "rental/cashjournal.h"

#include <QDateTime>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/refusal.h"

namespace rental {

const QString kCash = QStringLiteral("现金");

namespace journal {
const QString kRent = QStringLiteral("租金");
const QString kOnAccount = QStringLiteral("挂帐结算");
const QString kInstallment = QStringLiteral("分期结算");
const QString kRentalDeposit = QStringLiteral("租车押金");
const QString kRentalDepositBack = QStringLiteral("退租车押金");
const QString kReservationDeposit = QStringLiteral("预租押金");
const QString kReservationDepositBack = QStringLiteral("退预租押金");
const QString kViolationDeposit = QStringLiteral("违章押金");
const QString kViolationDepositBack = QStringLiteral("退违章押金");
const QString kExtraIncome = QStringLiteral("额外收入");
const QString kExtraExpense = QStringLiteral("额外支出");

// Built once on the first call and shared by every caller after that.
const QStringList& kinds() {
    static const QStringList all = {kRent,
                                    kOnAccount,
                                    kInstallment,
                                    kRentalDeposit,
                                    kRentalDepositBack,
                                    kReservationDeposit,
                                    kReservationDepositBack,
                                    kViolationDeposit,
                                    kViolationDepositBack,
                                    kExtraIncome,
                                    kExtraExpense};
    return all;
}
}  // namespace journal

namespace {

// Writers of the journal on the server take turns on this lock to the end of their transaction, so that
// 序号 runs without gaps in the order the rows are stored (the embedded kind's write lock does the same).
constexpr int kJournalLockKey = 20070310;

// Wraps the text of a negative amount in parentheses, so that it enters the statement as one
// bracketed term after the comma.
QString amountText(db::Money amount) {
    const QString text = amount.toString();
    return amount.isNegative() ? u'(' + text + u')' : text;
}

}  // namespace

// A blank method falls back to 现金. Example: 500 with 200 to a second method gives 300 first and
// 200 second. A refund of -500 with secondAmount 200 gives -300 and -200. A second part of 500 or
// more is not split, and the whole amount goes to the first method.
std::vector<std::pair<QString, db::Money>> tenderParts(db::Money amount, const Tender& tender) {
    std::vector<std::pair<QString, db::Money>> parts;
    if (amount.isZero()) return parts;
    const QString first = tender.method.trimmed().isEmpty() ? kCash : tender.method.trimmed();
    db::Money second = tender.split() ? tender.secondAmount : db::Money();
    // Keeps both parts of a refund on the same side: a positive second amount is negated to follow
    // a negative total.
    if (amount.isNegative() && !second.isNegative()) second = -second;
    const db::Money absAmount = amount.isNegative() ? -amount : amount;
    const db::Money absSecond = second.isNegative() ? -second : second;
    // Comparing absolute values lets one test serve payments and refunds. A second part as large
    // as the whole would leave nothing for the first method, so the amount stays in one piece.
    if (second.isZero() || !(absSecond < absAmount)) {
        parts.emplace_back(first, amount);
        return parts;
    }
    parts.emplace_back(first, amount - second);
    parts.emplace_back(tender.secondMethod.trimmed(), second);
    return parts;
}

// Returns at once when the tender is not split, which includes a second method with a zero amount.
// The methods are compared trimmed, the way tenderParts writes them.
void checkTender(db::Money amount, const Tender& tender) {
    if (!tender.split()) return;
    if (tender.secondMethod.trimmed() == tender.method.trimmed())
        throw Refusal(QStringLiteral("分开付款的两种付款方式不能相同！"));
    const db::Money absAmount = amount.isNegative() ? -amount : amount;
    if (tender.secondAmount.isNegative() || !(tender.secondAmount < absAmount))
        throw Refusal(QStringLiteral("第二种付款方式的金额须大于0并小于本次金额！"));
}

QString CashJournal::workstation() const {
    return session_.connection().sessionValue(QStringLiteral("workstation"));
}

qint64 CashJournal::currentShift() {
    // Once found, the shift number stays in shift_, and later calls return it without running any
    // query or taking the lock.
    if (shift_ != 0) return shift_;
    db::Connection& connection = session_.connection();
    // The advisory lock is held to the end of the current transaction, so it orders journal
    // writers only while the caller's transaction is open. Other engines take no lock here.
    if (connection.engine() == db::EngineKind::PostgreSQL)
        connection.executeNative(QStringLiteral("select pg_advisory_xact_lock(") +
                                 QString::number(kJournalLockKey) + u')');
    const QString station = sqlString(session_, workstation());
    db::Dataset open(&connection);
    // When the station has several open shifts, the one with the lowest ID is used.
    open.open(QStringLiteral("select ID from 班次 where 工作站=") + station +
              QStringLiteral(" and 交班时间 is null order by ID"));
    if (!open.isEmpty()) {
        open.first();
        return shift_ = open.field(0).asInteger();
    }
    // The drawer as the last shift of the workstation left it.
    db::Dataset last(&connection);
    // The newest closed shift gives the float. With no closed shift, or a null 实点现金, the new shift
    // starts with 0.
    last.open(QStringLiteral("select 实点现金 from 班次 where 工作站=") + station +
              QStringLiteral(" and 交班时间 is not null order by ID desc"));
    db::Money cash;
    if (!last.isEmpty()) {
        last.first();
        if (!last.field(0).isNull()) cash = last.field(0).asMoney();
    }
    const QString now = session_.clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    connection.execute(QStringLiteral("insert into 班次 (工作站,开班操作员,开班时间,备用金) values (") +
                       station + u',' + sqlString(session_, session_.OperatorName) + u',' +
                       sqlDate(session_, now) + u',' + amountText(cash) + u')');
    db::Dataset made(&connection);
    // The new shift is read back as the station's highest ID, inside the same transaction as the
    // insert.
    made.open(QStringLiteral("select max(ID) from 班次 where 工作站=") + station);
    made.first();
    return shift_ = made.field(0).asInteger();
}

// Looks the contract up in 车辆出租, then 车辆预租, then 预租撤消, and uses the first table that has it. An
// empty contract, or one found nowhere, gives an empty party. The outer trim drops the joining
// space when either field is blank.
QString CashJournal::partyOf(const QString& contract) {
    if (contract.isEmpty()) return QString();
    for (const char* table : {"车辆出租", "车辆预租", "预租撤消"}) {
        db::Dataset row(&session_.connection());
        row.open(QStringLiteral("select 客户类型,客户编号 from ") + QString::fromUtf8(table) +
                 QStringLiteral(" where 合同号=") + sqlString(session_, contract));
        if (row.isEmpty()) continue;
        row.first();
        return (row.field(0).asString().trimmed() + u' ' + row.field(1).asString().trimmed()).trimmed();
    }
    return QString();
}

void CashJournal::append(const QString& kind, const QString& contract, const QString& party, db::Money amount,
                         const QString& method, const QString& note, const QString& source, qint64 reversed) {
    const qint64 shift = currentShift();  // takes the journal's turn on the server
    const QString now = session_.clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto s = [this](const QString& v) { return sqlString(session_, v); };
    // The insert selects from the journal itself. max(序号)+1 numbers the row, and an aggregate
    // without grouping yields exactly one row, so each call inserts one row. A reversed of 0
    // stores 冲销 as null, which marks an ordinary row.
    session_.connection().execute(
        QStringLiteral(
            "insert into 收款流水 (序号,时间,操作员,工作站,类别,合同号,客户,金额,付款方式,备注,班次,冲销,"
            "来源) select ") +
        session_.bast().NullNumber(QStringLiteral("max(序号)")) + QStringLiteral("+1,") +
        sqlDate(session_, now) + u',' + s(session_.OperatorName) + u',' + s(workstation()) + u',' + s(kind) +
        u',' + s(contract) + u',' + s(party) + u',' + amountText(amount) + u',' + s(method) + u',' + s(note) +
        u',' + QString::number(shift) + u',' +
        (reversed ? QString::number(reversed) : QStringLiteral("null")) + u',' + s(source) +
        QStringLiteral(" from 收款流水"));
}

void CashJournal::record(const JournalEntry& entry) {
    // Each part becomes one row sharing kind, contract, party, note and source. The party is
    // looked up once for all the parts.
    const auto parts = tenderParts(entry.amount, entry.tender);
    if (parts.empty()) return;
    const QString party = entry.party.isEmpty() ? partyOf(entry.contract) : entry.party;
    for (const auto& [method, amount] : parts)
        append(entry.kind, entry.contract, party, amount, method, entry.note, entry.source, 0);
}

db::Money CashJournal::reverse(const QString& contract, const QString& source, const QStringList& kinds,
                               const QString& note) {
    currentShift();  // the journal's turn first: no other workstation reverses the same rows meanwhile
    auto s = [this](const QString& v) { return sqlString(session_, v); };
    // A source takes precedence: when one is given, the contract is not part of the condition.
    QString where =
        source.isEmpty() ? QStringLiteral("j.合同号=") + s(contract) : QStringLiteral("j.来源=") + s(source);
    if (!kinds.isEmpty()) {
        QStringList quoted;
        for (const QString& kind : kinds) quoted << s(kind);
        where += QStringLiteral(" and j.类别 in (") + quoted.join(u',') + u')';
    }
    db::Dataset rows(&session_.connection());
    // Picks only original rows (冲销 null) that no other row names in 冲销, so a second call over the
    // same rows reverses nothing.
    rows.open(
        QStringLiteral(
            "select j.序号,j.类别,j.合同号,j.客户,j.金额,j.付款方式,j.来源 from 收款流水 j where ") +
        where +
        QStringLiteral(" and j.冲销 is null and not exists (select 1 from 收款流水 r where r.冲销=j.序号) "
                       "order by j.序号"));
    db::Money total;
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        const db::Money stored = rows.field(4).asMoney();
        // Each reversal copies the row's kind, contract, party, method and source, replaces the
        // note, negates the amount and names the row's 序号 in 冲销. Example: rows of 1000 现金 and 300
        // by card give rows of -1000 and -300, and a return of 1300.
        total += stored;
        append(rows.field(1).asString(), rows.field(2).asString(), rows.field(3).asString(), -stored,
               rows.field(5).asString(), note, rows.field(6).asString(), rows.field(0).asInteger());
    }
    return total;
}

void CashJournal::giveBack(const QString& contract, const QString& takenKind, const QString& backKind,
                           db::Money amount, const QString& note) {
    if (amount.isZero()) return;
    db::Dataset taken(&session_.connection());
    // Nets every row of takenKind for the contract per method, reversals included, in the order
    // the methods were first used. Methods that net to 0 are skipped.
    taken.open(QStringLiteral("select 付款方式,") + session_.bast().NullSum(QStringLiteral("金额")) +
               QStringLiteral(" from 收款流水 where 合同号=") + sqlString(session_, contract) +
               QStringLiteral(" and 类别=") + sqlString(session_, takenKind) +
               QStringLiteral(" group by 付款方式 order by min(序号)"));
    db::Money sum;
    std::vector<std::pair<QString, db::Money>> parts;
    for (int r = 0; r < taken.recordCount(); ++r) {
        taken.moveTo(r);
        const db::Money part = taken.field(1).asMoney();
        if (part.isZero()) continue;
        parts.emplace_back(taken.field(0).asString(), part);
        sum += part;
    }
    // The give-back is split by method only when it matches the net taken exactly. Example: 800
    // cash and 200 card give back 1000 as -800 and -200, but a give-back of 600 becomes a single
    // -600 cash row.
    if (sum != amount) parts = {{kCash, amount}};
    const QString party = partyOf(contract);
    for (const auto& [method, part] : parts)
        append(backKind, contract, party, -part, method, note, QString(), 0);
}

std::vector<std::pair<QString, db::Money>> CashJournal::partsOf(const QString& source) {
    db::Dataset rows(&session_.connection());
    // Rows that are reversals are left out, while rows already reversed are still listed with
    // their original amounts.
    rows.open(QStringLiteral("select 付款方式,金额 from 收款流水 where 来源=") + sqlString(session_, source) +
              QStringLiteral(" and 冲销 is null order by 序号"));
    std::vector<std::pair<QString, db::Money>> parts;
    for (int r = 0; r < rows.recordCount(); ++r) {
        rows.moveTo(r);
        parts.emplace_back(rows.field(0).asString(), rows.field(1).asMoney());
    }
    return parts;
}

}  // namespace rental
