#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "money/shifts.h"
#include "platform/db/money.h"

class Session;
namespace report {
class ListReport;
}

// The day report (营业日报): the day's cash journal summed by kind and by payment method, the day's shifts
// with their handover figures, and the journal set against the account statistics of the same day. The
// statistics count money by the days of the rental rows; the journal counts it when it changed hands. Each
// line shows both and their difference, and every row that explains a difference is named with its part of
// it (a deleted rental, a kept deposit, a cancelled reservation, a return settled on another day).
namespace reports {

struct DayLine {
    QString label;         // the statistics' figure it is set against
    db::Money journal;     // the journal's amount (money paid out counted positive where the figure does)
    db::Money statistics;  // the figure of the account statistics for the day
    db::Money difference() const { return journal - statistics; }
};

struct DayExplanation {
    QString line;      // the line whose difference it explains
    QString text;      // the row, for the operator
    db::Money amount;  // its part of that line's difference
};

struct DayReport {
    QDate day;
    money::JournalTotals totals;
    std::vector<money::ShiftSheet> shifts;
    std::vector<DayLine> lines;
    std::vector<DayExplanation> explanations;
    // A line's difference less the explanations of it: what no row explains.
    db::Money unexplained(const QString& line) const;
};

DayReport dayReport(Session& session, const QDate& day);

// The rows of the report as printed and exported: section, name and amounts.
std::vector<QStringList> dayReportRows(const DayReport& report);
QStringList dayReportHeaders();
std::unique_ptr<report::ListReport> dayReportDocument(Session& session, const DayReport& report);

}  // namespace reports
