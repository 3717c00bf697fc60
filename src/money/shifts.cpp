/*
 * Reads and writes the 班次 rows of this workstation and totals the 收款流水 rows. Shifts finds the open
 * shift (this workstation's row with no 交班时间), opens one with a float, closes it by writing the
 * expected and the counted cash, and builds a ShiftSheet whose expected cash is the float plus the
 * cash of the shift's journal rows. journalTotals groups journal rows by kind and by payment
 * method and orders them by the journal's kind list and the 付款方式 table; handoverSheetReport turns
 * a sheet into the printed 交班单.
 */
#include "money/shifts.h"

#include <QDate>
#include <QStringList>

#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "rental/cashjournal.h"

namespace money {

const QString kShiftOpenText = QStringLiteral("本工作站已有未交班的班次，请先交班！");
const QString kNoOpenShiftText = QStringLiteral("本工作站没有未交班的班次！");
const QString kShiftClosedText = QStringLiteral("该班次已交班，不能再修改");

namespace {

QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Adds amount under name, keeping the order of `order` (names not in it go last, in the order met).
void addTo(std::vector<std::pair<QString, db::Money>>& list, const QString& name, db::Money amount) {
    // A linear search by name; a name seen for the first time is appended, so before sorting the
    // list is in the order names first appear.
    for (auto& [n, a] : list)
        if (n == name) {
            a += amount;
            return;
        }
    list.emplace_back(name, amount);
}

// Names missing from order get order.size() and so sort after every listed name; the stable sort
// keeps them in their first-met order, e.g. order {现金, 刷卡} turns [支票, 刷卡, 现金] into [现金, 刷卡, 支票].
void sortBy(std::vector<std::pair<QString, db::Money>>& list, const QStringList& order) {
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        const qsizetype ia = order.indexOf(a.first), ib = order.indexOf(b.first);
        return (ia < 0 ? order.size() : ia) < (ib < 0 ? order.size() : ib);
    });
}

}  // namespace

JournalTotals journalTotals(Session& session, const QString& where) {
    db::Dataset q(&session.connection());
    // where is appended as given after "where".
    q.open(QStringLiteral("select 类别,付款方式,sum(金额),count(*) from 收款流水 where ") + where +
           QStringLiteral(" group by 类别,付款方式"));
    JournalTotals t;
    // Each result row is one kind and method pair; its amount goes into both lists, so each list
    // sums to total; a null sum counts as 0 and count(*) adds the journal rows.
    for (int r = 0; r < q.recordCount(); ++r) {
        q.moveTo(r);
        const QString kind = q.field(0).asString().trimmed();
        const QString method = q.field(1).asString().trimmed();
        const db::Money amount = q.field(2).isNull() ? db::Money() : q.field(2).asMoney();
        addTo(t.byKind, kind, amount);
        addTo(t.byMethod, method, amount);
        t.total += amount;
        if (method == rental::kCash) t.cash += amount;
        t.rows += static_cast<int>(q.field(3).asInteger());
    }
    sortBy(t.byKind, rental::journal::kinds());
    QStringList methods;
    // Any exception while reading the methods leaves the list empty; cash is then prepended, so
    // cash still lists first and the other methods keep their first-met order.
    try {
        db::Dataset m(&session.connection());
        m.open(QStringLiteral("select 方式 from 付款方式 order by ID"));
        for (int r = 0; r < m.recordCount(); ++r) methods << m.text(r, 0).trimmed();
    } catch (const std::exception&) {
    }
    if (!methods.contains(rental::kCash)) methods.prepend(rental::kCash);
    sortBy(t.byMethod, methods);
    return t;
}

std::optional<qint64> Shifts::openShift() {
    db::Dataset q(&session_.connection());
    q.open(QStringLiteral("select ID from 班次 where 工作站=") +
           sqlString(session_, rental::CashJournal(session_).workstation()) +
           QStringLiteral(" and 交班时间 is null order by ID"));
    // With several open rows, the one with the lowest ID is taken.
    if (q.isEmpty()) return std::nullopt;
    q.first();
    return q.field(0).asInteger();
}

db::Money Shifts::proposedFloat() {
    db::Dataset q(&session_.connection());
    q.open(QStringLiteral("select 实点现金 from 班次 where 工作站=") +
           sqlString(session_, rental::CashJournal(session_).workstation()) +
           QStringLiteral(" and 交班时间 is not null order by ID desc"));
    if (q.isEmpty()) return {};
    q.first();
    // The last closed shift by ID; a null counted amount gives 0.
    return q.field(0).isNull() ? db::Money() : q.field(0).asMoney();
}

qint64 Shifts::open(db::Money cashFloat) {
    db::Transaction transaction(session_.connection());
    rental::CashJournal journal(session_);
    // The check and the insert share one transaction; the new key is then read back through
    // openShift, which now finds the new row, before the commit.
    if (openShift()) throw rental::Refusal(kShiftOpenText);
    session_.connection().execute(
        QStringLiteral("insert into 班次 (工作站,开班操作员,开班时间,备用金) values (") +
        sqlString(session_, journal.workstation()) + u',' + sqlString(session_, session_.OperatorName) +
        u',' + sqlDate(session_, timeText(session_.clock().now())) + u',' + sqlAmount(cashFloat) + u')');
    const qint64 id = *openShift();
    transaction.commit();
    return id;
}

ShiftSheet Shifts::close(db::Money counted, const QString& remark) {
    db::Transaction transaction(session_.connection());
    const std::optional<qint64> id = openShift();
    if (!id) throw rental::Refusal(kNoOpenShiftText);
    // The sheet is built before the update so the 应有现金 written is the float plus the journal cash
    // at the moment of closing.
    ShiftSheet s = *sheet(*id);
    const QDateTime now = session_.clock().now();
    const qint64 changed = session_.connection().execute(
        QStringLiteral("update 班次 set 交班操作员=") + sqlString(session_, session_.OperatorName) +
        QStringLiteral(",交班时间=") + sqlDate(session_, timeText(now)) + QStringLiteral(",应有现金=") +
        sqlAmount(s.expectedCash) + QStringLiteral(",实点现金=") + sqlAmount(counted) +
        QStringLiteral(",备注=") + sqlString(session_, remark.trimmed()) + QStringLiteral(" where ID=") +
        QString::number(*id) + QStringLiteral(" and 交班时间 is null"));
    if (changed != 1) throw rental::Refusal(kNoOpenShiftText);
    transaction.commit();
    // The returned sheet gets the closing values here instead of being read again.
    s.closedBy = session_.OperatorName;
    s.closed = now;
    s.counted = counted;
    return s;
}

std::optional<ShiftSheet> Shifts::sheet(qint64 id) {
    db::Dataset q(&session_.connection());
    q.open(QStringLiteral(
               "select 工作站,开班操作员,开班时间,备用金,交班操作员,交班时间,实点现金 from 班次 where ID=") +
           QString::number(id));
    if (q.isEmpty()) return std::nullopt;
    q.first();
    ShiftSheet s;
    s.id = id;
    s.workstation = q.field(0).asString();
    s.openedBy = q.field(1).asString();
    s.opened = q.field(2).asDateTime();
    s.cashFloat = q.field(3).isNull() ? db::Money() : q.field(3).asMoney();
    s.closedBy = q.field(4).asString();
    // closed stays invalid and counted empty while the shift is open.
    if (!q.field(5).isNull()) s.closed = q.field(5).asDateTime();
    if (!q.field(6).isNull()) s.counted = q.field(6).asMoney();
    s.totals = journalTotals(session_, QStringLiteral("班次=") + QString::number(id));
    // E.g. a float of 500.00 and 750.00 of cash journal rows give 1250.00 expected.
    s.expectedCash = s.cashFloat + s.totals.cash;
    return s;
}

std::vector<qint64> Shifts::shiftsOn(const QDate& day) {
    db::Dataset q(&session_.connection());
    // The day runs from its start up to, not including, the start of the next day.
    q.open(QStringLiteral("select ID from 班次 where 开班时间>=") +
           sqlDate(session_, timeText(day.startOfDay())) + QStringLiteral(" and 开班时间<") +
           sqlDate(session_, timeText(day.addDays(1).startOfDay())) + QStringLiteral(" order by ID"));
    std::vector<qint64> ids;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.moveTo(r);
        ids.push_back(q.field(0).asInteger());
    }
    return ids;
}

std::unique_ptr<report::ListReport> handoverSheetReport(Session& session, const ShiftSheet& s) {
    auto doc = std::make_unique<report::ListReport>(QStringLiteral("交班单"));
    doc->setPrintDate(session.clock().today());
    doc->setPeriodText(timeText(s.opened) + QStringLiteral(" 至 ") +
                           (s.closed.isValid() ? timeText(s.closed) : QStringLiteral("（未交班）")),
                       QStringLiteral("班次时间："));
    doc->addColumn(QString(), QStringLiteral("项目"), 50);
    doc->addColumn(QString(), QStringLiteral("名称"), 50);
    doc->addColumn(QString(), QStringLiteral("金额"), 40, report::Align::Right);
    std::vector<QStringList> rows;
    for (const auto& [kind, amount] : s.totals.byKind)
        rows.push_back({QStringLiteral("按类别"), kind, amount.toString(2)});
    for (const auto& [method, amount] : s.totals.byMethod)
        rows.push_back({QStringLiteral("按付款方式"), method, amount.toString(2)});
    doc->setRows(std::move(rows));
    doc->setTotalsLine({QStringLiteral("合计"), QString(), s.totals.total.toString(2)});
    doc->addClosingLine(QStringLiteral("班次：%1    工作站：%2").arg(s.id).arg(s.workstation));
    doc->addClosingLine(QStringLiteral("开班：") + s.openedBy + QStringLiteral("    交班：") + s.closedBy);
    doc->addClosingLine(QStringLiteral("备用金：") + s.cashFloat.toString(2));
    doc->addClosingLine(QStringLiteral("应有现金：") + s.expectedCash.toString(2));
    // Counted cash and difference stay blank while the shift is open.
    doc->addClosingLine(QStringLiteral("实点现金：") + (s.counted ? s.counted->toString(2) : QString()));
    doc->addClosingLine(QStringLiteral("差额：") + (s.counted ? s.difference().toString(2) : QString()));
    doc->addClosingLine(QStringLiteral("交班人签字：________________    接班人签字：________________"));
    return doc;
}

}  // namespace money
