/*
 * The shared ranking screen lays out the period group, a line for subclass choices, tabs holding a
 * grid over its own dataset and a bar chart, and the buttons. Subclasses call openRanking with
 * their SQL and then drawChart. openRanking records the period text that was counted, and the
 * printed report uses that text, so the report matches the rows even if the controls changed
 * afterwards.
 */
#include "reports/rankingscreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"

namespace {

// The bar chart shows at most this many rows.
constexpr int kChartBars = 10;

}  // namespace

RankingScreen::RankingScreen(Session& session, Config config, QWidget* parent)
    : StatisticsScreen(session, config.caption, {QStringLiteral("%1 (%2)"), QString()}, parent),
      config_(std::move(config)),
      query_(std::make_unique<db::Dataset>(&session.connection())) {
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("选择统计日期"), this);
    auto* dates = new QHBoxLayout(GroupBox1);
    makePeriod(GroupBox1, dates);
    dates->addStretch(1);
    layout->addWidget(GroupBox1);
    choiceLine_ = new QHBoxLayout;
    layout->addLayout(choiceLine_);

    PageControl1 = new QTabWidget(this);
    DBGrid1 = new ui::Grid(PageControl1);
    DBGrid1->setColumns(config_.columns);
    DBGrid1->setDataset(query_.get());
    DBGrid1->setFooter(config_.footer);
    Chart1 = new ui::BarChart(PageControl1);
    Chart1->setTitle(config_.chartTitle);
    PageControl1->addTab(DBGrid1, QStringLiteral("列表统计"));
    PageControl1->addTab(Chart1, QStringLiteral("视图统计"));
    layout->addWidget(PageControl1, 1);
    layout->addLayout(makeButtons());
    resize(720, 520);
}

// The grid is a child widget and is destroyed after query_, so it is detached first to avoid
// holding a dangling dataset during its own destruction.
RankingScreen::~RankingScreen() {
    DBGrid1->setDataset(nullptr);
}

QString RankingScreen::currentPeriodText() const {
    return period->periodText(QStringLiteral("所有历史记录"));
}

// Before any successful count, or after a failed one, the report shows whatever the controls hold
// at that moment.
QString RankingScreen::periodText() const {
    return countedPeriod_.value_or(currentPeriodText());
}

// The dataset is closed before reopening. On a database error the chart and the remembered period
// are cleared and the message is shown.
bool RankingScreen::openRanking(const QString& sql) {
    try {
        query_->close();
        query_->open(sql);
    } catch (const db::DbError& e) {
        Chart1->clear();
        countedPeriod_.reset();
        session().messages().error(e.fullText());
        return false;
    }
    // The period is recorded only after a successful open, taken from the controls as they were
    // when counting.
    countedPeriod_ = currentPeriodText();
    return true;
}

// A closed dataset or a missing field gives an empty bar list, which clears the chart. With 25
// rows, only rows 0 to 9 become bars.
void RankingScreen::drawChart(const QString& labelField, const QString& valueField) {
    std::vector<ui::BarChart::Bar> bars;
    const int label = query_->fieldIndex(labelField);
    const int value = query_->fieldIndex(valueField);
    if (query_->isOpen() && label >= 0 && value >= 0)
        for (int row = 0; row < query_->recordCount() && row < kChartBars; ++row)
            bars.push_back({query_->text(row, label), query_->number(row, value)});
    Chart1->setBars(bars);
}

// The report reads the same dataset as the grid, so it prints the rows in their current sort
// order.
std::unique_ptr<report::ListReport> RankingScreen::buildReport() {
    auto list = std::make_unique<report::ListReport>(config_.reportTitle);
    list->setPrintDate(session().clock().today());
    list->setPeriodText(periodText());
    for (const report::Column& c : config_.reportColumns) list->addColumn(c);
    list->setDataset(query_.get());
    return list;
}

void RankingScreen::Button2Click() {
    const std::unique_ptr<report::ListReport> list = buildReport();
    session().report().preview(*list);
}
