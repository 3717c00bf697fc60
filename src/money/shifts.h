#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/money.h"
#include "rental/refusal.h"

class Session;
namespace report {
class ListReport;
}

// The shifts of a workstation's cash drawer (班次). A clerk opens a shift with the cash float found in the
// drawer (proposed: what the last shift of the workstation counted) and closes it by counting the cash; the
// handover sheet (交班单) shows the shift's journal by kind and by payment method, the cash expected, the
// cash counted and the difference. A closed shift is locked by the database: it cannot be reopened, changed
// or deleted and takes no more journal rows; a later correction is a reversal in the open shift. A money
// action on a workstation without an open shift opens one itself (rental/cashjournal.h).
namespace money {

extern const QString kShiftOpenText;    // "本工作站已有未交班的班次，请先交班！"
extern const QString kNoOpenShiftText;  // "本工作站没有未交班的班次！"
extern const QString kShiftClosedText;  // "该班次已交班，不能再修改"

// The amounts of a part of the journal, by kind and by method, each in the listing order.
struct JournalTotals {
    std::vector<std::pair<QString, db::Money>> byKind;
    std::vector<std::pair<QString, db::Money>> byMethod;
    db::Money total;
    db::Money cash;  // of the total: paid in cash
    int rows = 0;
};

struct ShiftSheet {
    qint64 id = 0;
    QString workstation;
    QString openedBy, closedBy;
    QDateTime opened, closed;  // closed invalid while open
    db::Money cashFloat;       // 备用金
    JournalTotals totals;
    db::Money expectedCash;            // the float and the cash of the journal
    std::optional<db::Money> counted;  // 实点现金, once closed
    db::Money difference() const { return counted.value_or(db::Money()) - expectedCash; }
};

class Shifts {
  public:
    explicit Shifts(Session& session) : session_(session) {}

    // The open shift of this workstation, if any.
    std::optional<qint64> openShift();
    // The float proposed for a new shift: the cash the last shift of the workstation counted (0 for none).
    db::Money proposedFloat();
    // Opens a shift. Refused (rental::Refusal, kShiftOpenText) while one is open here. Throws db::DbError.
    qint64 open(db::Money cashFloat);
    // Closes the open shift of this workstation with the cash counted, in one transaction, only while it is
    // still open; returns its sheet. Refused (kNoOpenShiftText) without one.
    ShiftSheet close(db::Money counted, const QString& remark = QString());
    // The sheet of any shift; nullopt when there is none with the key.
    std::optional<ShiftSheet> sheet(qint64 id);
    // The keys of the shifts opened on a day, in order.
    std::vector<qint64> shiftsOn(const QDate& day);

  private:
    Session& session_;
};

// The totals of the journal rows matching a condition (SQL on the journal's columns).
JournalTotals journalTotals(Session& session, const QString& where);

// The printed handover sheet, with the lines for the signatures of the clerk handing over and the one
// taking over.
std::unique_ptr<report::ListReport> handoverSheetReport(Session& session, const ShiftSheet& sheet);

}  // namespace money
