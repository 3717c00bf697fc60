/*
 * Computes vehicle costs. The constructor builds the condition panel and the list, and a
 * program-requested show fills the plate box. 开始统计 runs vehicleCostSql for the optional date range
 * and plate, turning each returned row into a line of five costs while summing each column. The
 * list then ends with two extra lines, the column totals and the grand total, which vehicleCount
 * leaves out. Printing and export read only what the list holds now, so they reflect the last run,
 * or nothing after clearing or a failure.
 */
#include "reports/carcostdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

#include "data/excelio.h"
#include "data/lookups.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "platform/ui/progresswindow.h"
#include "reports/statsql.h"

namespace {

// Cost field names, in list column order. kCosts must equal their count, and the header labels
// from the third column on follow the same order.
const char* const kCostColumns[] = {"加油费用", "保养费用", "维修费用", "保险费用", "额外支出"};
constexpr int kCosts = 5;

}  // namespace

Tfrmcarcost::Tfrmcarcost(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("车辆消耗统计"));
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("统计条件"), this);
    auto* conditions = new QVBoxLayout(GroupBox1);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("选择查询日期区间:"), GroupBox1));
    DateTimePicker1 = new ui::DateBox(GroupBox1);
    DateTimePicker2 = new ui::DateBox(GroupBox1);
    // Both dates start empty. An empty date makes the run cover all history, as Button1Click
    // shows.
    DateTimePicker1->clear();
    DateTimePicker2->clear();
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), GroupBox1));
    dates->addWidget(DateTimePicker2);
    dates->addSpacing(20);
    CheckBox1 = new QCheckBox(QStringLiteral("单车统计  车牌号:"), GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    // The plate box stays disabled until 单车统计 is checked, and CheckBox1Click keeps the two in
    // step.
    ComboBox1->setEnabled(false);
    ComboBox1->setMinimumWidth(120);
    dates->addWidget(CheckBox1);
    dates->addWidget(ComboBox1);
    dates->addStretch(1);
    conditions->addLayout(dates);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("开始统计"), GroupBox1);
    Button2 = new QPushButton(QStringLiteral("打印报表"), GroupBox1);
    Button3 = new QPushButton(QStringLiteral("excel导出"), GroupBox1);
    Button4 = new QPushButton(QStringLiteral("退    出"), GroupBox1);
    Button5 = new QPushButton(QStringLiteral("清空条件"), GroupBox1);
    buttons->addStretch(1);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5}) buttons->addWidget(b);
    conditions->addLayout(buttons);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("数据列表"), this);
    auto* listLayout = new QVBoxLayout(GroupBox2);
    ListView1 = new QTreeWidget(GroupBox2);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {"车牌号", "统计范围", "加油费用", "保养费用", "维修费用", "保险费用", "额外支出"});
    ListView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    listLayout->addWidget(ListView1);
    layout->addWidget(GroupBox2, 1);
    resize(860, 560);

    connect(CheckBox1, &QCheckBox::clicked, this, &Tfrmcarcost::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrmcarcost::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmcarcost::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrmcarcost::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tfrmcarcost::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tfrmcarcost::Button5Click);
}

void Tfrmcarcost::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program requests refills the plate list. Window-system shows, such as
    // restoring a minimised window, do not reload it.
    if (!event->spontaneous()) FormShow();
}

void Tfrmcarcost::FormShow() {
    try {
        Lookups(session_).FillPlateList(ComboBox1);
        ComboBox1->setEditText(QString());
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
}

void Tfrmcarcost::CheckBox1Click() {
    ComboBox1->setEnabled(CheckBox1->isChecked());
    // Unchecking also empties the plate, so a later run cannot pick up a stale one.
    if (!CheckBox1->isChecked()) ComboBox1->setEditText(QString());
}

void Tfrmcarcost::Button1Click() {
    std::optional<QString> plate;
    if (CheckBox1->isChecked()) {
        // With 单车统计 checked, a plate is required. A blank one, or one of spaces only, warns and
        // returns focus to the box.
        plate = ComboBox1->currentText().trimmed();
        if (plate->isEmpty()) {
            session_.messages().warning(QStringLiteral("请您输车牌号!"));
            ComboBox1->setFocus();
            return;
        }
    }
    std::optional<reports::DayRange> range;
    QString periodText = QStringLiteral("所有历史记录");
    // A range is used only when both dates are set. With one or neither set, every record is
    // counted and the period column reads 所有历史记录.
    if (!DateTimePicker1->isEmpty() && !DateTimePicker2->isEmpty()) {
        range = reports::DayRange{DateTimePicker1->value(), DateTimePicker2->value()};
        periodText = DateTimePicker1->valueText() + QStringLiteral("至") + DateTimePicker2->valueText();
    }

    // The lines are built first and the list filled at the end; the progress window lives only for the
    // statement and the counting, so it is gone on every way out, messages included.
    std::vector<QStringList> lines;
    std::array<db::Money, kCosts> totals{};
    try {
        ui::ProgressWindow progress(progressText(), 0);
        db::Dataset query(&session_.connection());
        query.open(
            reports::vehicleCostSql(session_.bast(), range, plate, reports::StatementForm::IndexFriendly));
        const int rows = query.recordCount();
        // The row count becomes the progress maximum. With zero rows the loop never runs and the
        // empty warning follows.
        progress.setMaximum(rows);
        int costField[kCosts];
        for (int c = 0; c < kCosts; ++c) costField[c] = query.fieldIndex(QString::fromUtf8(kCostColumns[c]));
        const int plateField = query.fieldIndex(QStringLiteral("carnum"));
        for (int r = 0; r < rows; ++r) {
            QStringList line{query.text(r, plateField), periodText};
            for (int c = 0; c < kCosts; ++c) {
                const db::Money cost = query.money(r, costField[c]);
                // Each cost is added to its column's total as its line is built, so the totals
                // cover exactly the listed vehicles.
                totals[static_cast<size_t>(c)] += cost;
                line << display(cost);
            }
            lines.push_back(line);
            progress.advanceTo(r + 1);
        }
    } catch (const db::DbError& e) {
        // On failure the list is cleared, so no older result remains to be printed or exported.
        ListView1->clear();
        session_.messages().error(e.fullText());
        return;
    }
    ListView1->clear();
    if (lines.empty()) {
        session_.messages().warning(QStringLiteral("当前检索条件下,数据为空!"));
        return;
    }
    // The totals line leaves the plate blank and puts 合计 under the period column, followed by the
    // five column totals in order.
    QStringList sum{QString(), QStringLiteral("合计:")};
    db::Money grand;
    for (const db::Money& total : totals) {
        sum << display(total);
        grand += total;
    }
    lines.push_back(sum);
    // The grand total sits in the last column. For example, column totals 100, 50, 0, 0 and 25
    // give 175 there.
    lines.push_back(
        {QString(), QStringLiteral("总计支出:"), QString(), QString(), QString(), QString(), display(grand)});
    QList<QTreeWidgetItem*> items;
    for (const QStringList& line : lines) items << new QTreeWidgetItem(line);
    ListView1->addTopLevelItems(items);
}

int Tfrmcarcost::vehicleCount() const {
    // The last two lines are totals. An empty list would give -2, hence the clamp to 0. For
    // example, three vehicles make five lines and a count of 3.
    return std::max(0, ListView1->topLevelItemCount() - 2);
}

std::unique_ptr<report::ListReport> Tfrmcarcost::buildReport() const {
    auto list = std::make_unique<report::ListReport>(QStringLiteral("车辆支出统计"));
    list->setPrintDate(session_.clock().today(), QStringLiteral("打印日期:"));
    list->setPeriodText(QString());
    // One width per list column: seven entries for the seven header labels.
    const double widths[] = {26, 44, 24, 24, 24, 24, 24};
    for (int c = 0; c < ListView1->columnCount(); ++c)
        list->addColumn(QString(), ListView1->headerItem()->text(c), widths[c],
                        c < 2 ? report::Align::Left : report::Align::Right);
    std::vector<QStringList> rows;
    for (int r = 0; r < ListView1->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(r);
        QStringList cells;
        for (int c = 0; c < ListView1->columnCount(); ++c) cells << item->text(c);
        rows.push_back(cells);
    }
    list->setRows(std::move(rows));
    return list;
}

void Tfrmcarcost::Button2Click() {
    // Printing needs at least one vehicle line, which a cleared or never-run list lacks.
    if (vehicleCount() == 0) {
        session_.messages().warning(QStringLiteral("数据为空,没有可以打印的项目!"));
        return;
    }
    const std::unique_ptr<report::ListReport> list = buildReport();
    session_.report().preview(*list);
}

void Tfrmcarcost::Button3Click() {
    // Exports whatever the list holds, total lines included, with no emptiness check.
    session_.excelIo().ListViewToExcel(*ListView1);
}

void Tfrmcarcost::Button4Click() {
    close();
}

void Tfrmcarcost::Button5Click() {
    DateTimePicker1->clear();
    DateTimePicker2->clear();
    CheckBox1->setChecked(false);
    // The handler is called directly because setChecked does not emit clicked. The call disables
    // and empties the plate box.
    CheckBox1Click();
    ListView1->clear();
}
