/*
 * Shows the day report for a chosen date. 开始统计 checks the 账目统计 right, builds the report and lists
 * its rows. Printing, export and the handover sheet all work from the stored report_, so they do
 * nothing until a run has succeeded. Every action runs through guarded, which hands failures to
 * runReportingFailures.
 */
#include "reports/dayreportdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/excelio.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"

namespace {
const QString kStatisticsRight = QStringLiteral("账目统计");
}

Tfrmdayreport::Tfrmdayreport(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("营业日报"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("营业日期："), this));
    DateBox1 = new ui::DateBox(this);
    DateBox1->setValue(session_.clock().today());
    top->addWidget(DateBox1);
    top->addStretch(1);
    outer->addLayout(top);
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(reports::dayReportHeaders());
    outer->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("开始统计"), this);
    BitBtn2 = new QPushButton(QStringLiteral("打印报表"), this);
    BitBtn3 = new QPushButton(QStringLiteral("EXCEL"), this);
    BitBtn4 = new QPushButton(QStringLiteral("打印交班单"), this);
    BitBtn5 = new QPushButton(QStringLiteral("关闭退出"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) {
        // No button becomes the dialog's default when it takes focus, so Enter does not press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmdayreport::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmdayreport::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmdayreport::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmdayreport::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns what runReportingFailures returns; the callers here ignore it.
bool Tfrmdayreport::guarded(const std::function<void()>& action) {
    return runReportingFailures(session_, action);
}

void Tfrmdayreport::BitBtn1Click() {
    if (!rights::require(session_, kStatisticsRight, rights::Action::Use)) return;
    // An empty date falls back to today, which is also shown in the box.
    if (DateBox1->isEmpty()) DateBox1->setValue(session_.clock().today());
    guarded([this] {
        // report_ changes only when dayReport returns. If it throws, the previous report and list
        // both stay.
        report_ = reports::dayReport(session_, DateBox1->value());
        ListView1->clear();
        for (const QStringList& row : reports::dayReportRows(*report_)) new QTreeWidgetItem(ListView1, row);
    });
}

void Tfrmdayreport::BitBtn2Click() {
    if (!report_) return;
    guarded([this] {
        const auto document = reports::dayReportDocument(session_, *report_);
        session_.report().preview(*document);
    });
}

void Tfrmdayreport::BitBtn3Click() {
    if (!report_) return;
    // The rows are built once. The callback turns row r into text-only cells, with no value part.
    const std::vector<QStringList> rows = reports::dayReportRows(*report_);
    guarded([&] {
        TExcelIo& excel = session_.excelIo();
        excel.Caption = QStringLiteral("营业日报 ") + report_->day.toString(QStringLiteral("yyyy-MM-dd"));
        excel.ExportGrid(reports::dayReportHeaders(), static_cast<int>(rows.size()), [&](int r) {
            std::vector<ExcelCell> cells;
            for (const QString& text : rows[static_cast<size_t>(r)]) cells.push_back({text, std::nullopt});
            return cells;
        });
    });
}

void Tfrmdayreport::BitBtn4Click() {
    if (!report_) return;
    QTreeWidgetItem* item = ListView1->currentItem();
    // Only a 班次 row selects a shift. Its id is the text before the first space in the name column,
    // as dayReportRows writes it.
    if (!item || item->text(0) != QStringLiteral("班次")) return;
    const qint64 id = item->text(1).section(u' ', 0, 0).toLongLong();
    // Every sheet with that id is previewed. An id not found in the report prints nothing.
    for (const money::ShiftSheet& s : report_->shifts)
        if (s.id == id)
            guarded([&] {
                const auto document = money::handoverSheetReport(session_, s);
                session_.report().preview(*document);
            });
}
