/*
 * Builds the day report. dayReport sums the day's cash journal, collects the sheets of the shifts
 * shiftsOn returns, computes the account figures for the same one-day range, and sets each line of
 * lineDefs against its figure. It then reads the day's journal rows, plus two further queries, to
 * collect explanations, each a signed part of one line's difference. dayReportRows flattens all of
 * this into five-column rows, adding 其他差额 wherever explanations leave a remainder, and
 * dayReportDocument prints those rows.
 */
#include "reports/dayreport.h"

#include <QDateTime>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "rental/cashjournal.h"
#include "reports/accountfigures.h"

namespace reports {

namespace {

namespace kinds = rental::journal;

// Second-precision text, passed to sqlDate to form the statements' day bounds.
QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A journal line: its label, the kinds it sums, whether the journal's amounts are negated (money paid
// out, which the figure counts positive), and the figure.
struct LineDef {
    const char* label;
    QStringList kinds;
    bool out;
    int figure;  // 0: no figure
};

// The order here is the order of the 对账 rows, and lineOf returns the first line that lists a kind.
// 扣除押金 sums no kind, so its journal is 0 and its whole figure shows as difference. 退预租押金 has no
// figure, so its whole journal amount is difference.
const std::vector<LineDef>& lineDefs() {
    static const std::vector<LineDef> defs = {
        {"租金总计", {kinds::kRent, kinds::kOnAccount, kinds::kInstallment}, false, 1},
        {"租车押金", {kinds::kRentalDeposit}, false, 2},
        {"预租押金", {kinds::kReservationDeposit}, false, 3},
        {"违章押金", {kinds::kViolationDeposit}, false, 4},
        {"扣除押金", {}, false, 6},
        {"返还押金", {kinds::kRentalDepositBack, kinds::kViolationDepositBack}, true, 7},
        {"退预租押金", {kinds::kReservationDepositBack}, true, 0},
        {"额外收入", {kinds::kExtraIncome}, false, 9},
        {"额外支出", {kinds::kExtraExpense}, true, 8},
    };
    return defs;
}

const LineDef* lineOf(const QString& kind) {
    for (const LineDef& d : lineDefs())
        if (d.kinds.contains(kind)) return &d;
    return nullptr;
}

// For a line with out set, a journal amount of -200 becomes 200.
db::Money signedFor(const LineDef& d, db::Money amount) {
    return d.out ? -amount : amount;
}

struct JournalRow {
    qint64 serial = 0;
    QString kind, contract, note;
    db::Money amount;
    bool reversal = false;  // takes back another row
    bool reversed = false;  // taken back by another row
};

}  // namespace

// Takes the difference of the last line with that label, then subtracts every explanation aimed at
// it. For example, a difference of 300 with explanations of 200 and 50 leaves 50.
db::Money DayReport::unexplained(const QString& line) const {
    db::Money rest;
    for (const DayLine& l : lines)
        if (l.label == line) rest = l.difference();
    for (const DayExplanation& e : explanations)
        if (e.line == line) rest -= e.amount;
    return rest;
}

DayReport dayReport(Session& session, const QDate& day) {
    DayReport r;
    r.day = day;
    // The day runs from its start up to, but not including, the next day's start, so a row stamped
    // at midnight counts on the new day.
    const QString from = sqlDate(session, timeText(day.startOfDay()));
    const QString to = sqlDate(session, timeText(day.addDays(1).startOfDay()));
    const QString ofDay = QStringLiteral("时间>=") + from + QStringLiteral(" and 时间<") + to;
    r.totals = money::journalTotals(session, ofDay);
    money::Shifts shifts(session);
    for (qint64 id : shifts.shiftsOn(day))
        if (auto sheet = shifts.sheet(id)) r.shifts.push_back(*sheet);

    // The same day is both ends of the range, so the figures cover exactly this day.
    const AccountFigures figures = computeAccountFigures(
        session.connection(), accountStatements(session.bast(), DayRange{day, day}, session.clock().today(),
                                                StatementForm::IndexFriendly));
    for (const LineDef& d : lineDefs()) {
        // A line whose figure number is 0 is compared against zero.
        DayLine line{QString::fromUtf8(d.label), {}, d.figure ? figures[d.figure] : db::Money()};
        for (const auto& [kind, amount] : r.totals.byKind)
            if (d.kinds.contains(kind)) line.journal += signedFor(d, amount);
        r.lines.push_back(line);
    }

    // The day's rows that explain a difference, each read once with what it needs: whether it was taken
    // back or takes another back, whether its reservation is still held, and its rental's return.
    auto s = [&](const QString& v) { return sqlString(session, v); };
    db::Dataset rows(&session.connection());
    rows.open(
        QStringLiteral(
            "select j.序号,j.类别,j.合同号,j.备注,j.金额,j.冲销,(select count(*) from 收款流水 r where "
            "r.冲销=j.序号) as 已冲销,(select count(*) from 车辆预租 p where p.合同号=j.合同号) as 预租,"
            "c.实际还车时间,c.分期结算,c.ID from 收款流水 j left join 车辆出租 c on c.合同号=j.合同号 "
            "where j.") +
        ofDay + QStringLiteral(" order by j.序号"));
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.moveTo(i);
        JournalRow row;
        row.kind = rows.field(1).asString().trimmed();
        const LineDef* d = lineOf(row.kind);
        // Rows of kinds that no line sums take no part in any difference, so they are skipped.
        if (!d) continue;
        row.serial = rows.field(0).asInteger();
        row.contract = rows.field(2).asString().trimmed();
        row.note = rows.field(3).asString().trimmed();
        row.amount = rows.field(4).asMoney();
        // Field 5 holds the serial this row reverses; field 6 counts the rows that reverse this
        // one.
        row.reversal = !rows.field(5).isNull();
        row.reversed = rows.field(6).asInteger() > 0;
        const QString line = QString::fromUtf8(d->label);
        const QString contract = row.contract.isEmpty() ? QString() : QStringLiteral("合同") + row.contract;
        // A reversal and the row it takes back: the record they belong to is gone from the statistics (a
        // deleted rental or installment, a reservation turned into a rental).
        if (row.reversal || row.reversed) {
            r.explanations.push_back(
                {line,
                 (row.reversal ? QStringLiteral("冲销第%1条：").arg(rows.field(5).asInteger())
                               : QStringLiteral("已冲销：")) +
                     row.kind + u' ' + contract + (row.note.isEmpty() ? QString() : u' ' + row.note),
                 signedFor(*d, row.amount)});
            // A reversal pair is explained in full here and never reaches the reservation or
            // return rules below.
            continue;
        }
        // A reservation cancelled: its deposit left the statistics with it, and its refund has no figure.
        if (row.kind == kinds::kReservationDeposit || row.kind == kinds::kReservationDepositBack) {
            // Field 7 counts the reservations still held under the contract. The row is explained
            // only when none remains.
            if (rows.field(7).asInteger() == 0)
                r.explanations.push_back(
                    {line, QStringLiteral("预租撤消：") + contract, signedFor(*d, row.amount)});
            continue;
        }
        // Rent of a rental not paid in stages counts on the day of its return, which may be another day
        // (a return entered later, an amount on account settled later).
        if ((row.kind == kinds::kRent || row.kind == kinds::kOnAccount) && !rows.field(10).isNull() &&
            !rows.field(9).asBoolean()) {
            const QDate returned =
                rows.field(8).isNull() ? session.clock().today() : rows.field(8).asDateTime().date();
            if (returned != day)
                r.explanations.push_back({line,
                                          row.kind + u' ' + contract + QStringLiteral("：还车日期") +
                                              returned.toString(QStringLiteral("yyyy-MM-dd")),
                                          row.amount});
        }
    }
    // Rent taken on other days for rentals that the statistics count on this day.
    {
        db::Dataset later(&session.connection());
        // These rows count in this day's figure but not in its journal, so each is explained with
        // a negative amount. Rows that are themselves reversals are left out, and FalseLiteral
        // falls back to 0 when bast gives none.
        later.open(
            QStringLiteral(
                "select j.类别,j.合同号,j.金额,j.时间 from 收款流水 j join 车辆出租 c on c.合同号=j.合同号 "
                "where j.类别 in (") +
            s(kinds::kRent) + u',' + s(kinds::kOnAccount) + QStringLiteral(") and c.分期结算=") +
            session.bast().FalseLiteral().value_or(QStringLiteral("0")) +
            QStringLiteral(" and c.实际还车时间>=") + from + QStringLiteral(" and c.实际还车时间<") + to +
            QStringLiteral(" and not (j.") + ofDay + QStringLiteral(") and j.冲销 is null order by j.序号"));
        for (int i = 0; i < later.recordCount(); ++i) {
            later.moveTo(i);
            r.explanations.push_back({QStringLiteral("租金总计"),
                                      later.field(0).asString().trimmed() + QStringLiteral(" 合同") +
                                          later.field(1).asString().trimmed() + QStringLiteral("：收款日期") +
                                          later.field(3).asDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                                      -later.field(2).asMoney()});
        }
    }
    // Deposits kept: the statistics count them, the money stayed in the drawer.
    {
        db::Dataset kept(&session.connection());
        // Takes only handled violation deposits with a positive deduction, processed within the
        // day, with TrueLiteral falling back to 1. For example, 300 kept gives -300 against 扣除押金.
        kept.open(QStringLiteral("select 合同编号,扣除金额,扣除原因 from 违章押金 where 已处理=") +
                  session.bast().TrueLiteral().value_or(QStringLiteral("1")) +
                  QStringLiteral(" and 处理日期>=") + from + QStringLiteral(" and 处理日期<") + to +
                  QStringLiteral(" and 扣除金额>0 order by id"));
        for (int i = 0; i < kept.recordCount(); ++i) {
            kept.moveTo(i);
            r.explanations.push_back({QStringLiteral("扣除押金"),
                                      QStringLiteral("扣除违章押金：合同") +
                                          kept.field(0).asString().trimmed() + u' ' +
                                          kept.field(2).asString().trimmed(),
                                      -kept.field(1).asMoney()});
        }
    }
    return r;
}

QStringList dayReportHeaders() {
    return {QStringLiteral("项目"), QStringLiteral("名称"), QStringLiteral("收款流水"),
            QStringLiteral("账目统计"), QStringLiteral("差额")};
}

std::vector<QStringList> dayReportRows(const DayReport& r) {
    std::vector<QStringList> rows;
    auto m = [](db::Money v) { return v.toString(2); };
    for (const auto& [kind, amount] : r.totals.byKind)
        rows.push_back({QStringLiteral("按类别"), kind, m(amount), {}, {}});
    for (const auto& [method, amount] : r.totals.byMethod)
        rows.push_back({QStringLiteral("按付款方式"), method, m(amount), {}, {}});
    for (const money::ShiftSheet& s : r.shifts)
        rows.push_back({QStringLiteral("班次"),
                        QStringLiteral("%1 %2 %3").arg(s.id).arg(s.workstation, s.openedBy),
                        QStringLiteral("应有现金 ") + m(s.expectedCash),
                        s.counted ? QStringLiteral("实点现金 ") + m(*s.counted) : QStringLiteral("未交班"),
                        s.counted ? m(s.difference()) : QString()});
    for (const DayLine& l : r.lines)
        rows.push_back({QStringLiteral("对账"), l.label, m(l.journal), m(l.statistics), m(l.difference())});
    for (const DayExplanation& e : r.explanations)
        rows.push_back({QStringLiteral("差额说明"), e.line, e.text, {}, m(e.amount)});
    // The 其他差额 rows follow all explanations: one for each line with a nonzero remainder.
    for (const DayLine& l : r.lines)
        if (!r.unexplained(l.label).isZero())
            rows.push_back({QStringLiteral("差额说明"),
                            l.label,
                            QStringLiteral("其他差额"),
                            {},
                            m(r.unexplained(l.label))});
    return rows;
}

std::unique_ptr<report::ListReport> dayReportDocument(Session& session, const DayReport& r) {
    auto doc = std::make_unique<report::ListReport>(QStringLiteral("营业日报"));
    doc->setPrintDate(session.clock().today());
    doc->setPeriodText(r.day.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("营业日期："));
    const double widths[] = {24, 60, 40, 34, 26};
    const QStringList headers = dayReportHeaders();
    for (int i = 0; i < headers.size(); ++i)
        doc->addColumn(QString(), headers.at(i), widths[i],
                       i >= 3 ? report::Align::Right : report::Align::Left);
    doc->setRows(dayReportRows(r));
    // The totals line carries only the journal's overall total.
    doc->setTotalsLine({QStringLiteral("合计"), QString(), r.totals.total.toString(2), QString(), QString()});
    return doc;
}

}  // namespace reports
