#include "reports/rankingscreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"

namespace {

constexpr int kChartBars = 10;

}  // namespace

RankingScreen::RankingScreen(Session& session, Config config, QWidget* parent)
    : QDialog(parent),
      session_(session),
      config_(std::move(config)),
      query_(std::make_unique<db::Dataset>(&session.connection())) {
    setWindowTitle(config_.caption);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("选择统计日期"), this);
    auto* dates = new QHBoxLayout(GroupBox1);
    period = std::make_unique<reports::PeriodControls>(GroupBox1, dates);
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("开始统计"), this);
    Button2 = new QPushButton(QStringLiteral("打印报表"), this);
    Button3 = new QPushButton(QStringLiteral("关闭退出"), this);
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(Button1, &QPushButton::clicked, this, &RankingScreen::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &RankingScreen::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &RankingScreen::Button3Click);
}

RankingScreen::~RankingScreen() {
    DBGrid1->setDataset(nullptr);
}

void RankingScreen::applyPreset(const ScreenPreset& preset) {
    periodWord_ = preset.period;
    if (periodWord_ && !periodWord_->isEmpty()) setWindowTitle(*periodWord_);
}

void RankingScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// A weekly period shows its days with their weekday names, "2024-03-10 (星期日)"; a monthly one the first
// day of the month and today.
void RankingScreen::FormShow() {
    const QDate today = session_.clock().today();
    auto withWeekday = [](const QDate& day) {
        return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" (") + reports::weekdayName(day) +
               QLatin1Char(')');
    };
    switch (reports::periodKindOf(periodWord_)) {
        case reports::PeriodKind::Week: {
            const QDate start = reports::weekStart(today);
            period->showLabels(withWeekday(start), withWeekday(today), start, today);
            break;
        }
        case reports::PeriodKind::Month:
            period->showLabels(today.toString(QStringLiteral("yyyy-MM-01")),
                               today.toString(QStringLiteral("yyyy-MM-dd")), reports::monthStart(today),
                               today);
            break;
        case reports::PeriodKind::Today:
            period->showLabels(today.toString(QStringLiteral("yyyy-MM-dd")), QString(), today, today);
            break;
        case reports::PeriodKind::History:
            period->showBoxes();
            break;
    }
}

QString RankingScreen::currentPeriodText() const {
    return period->periodText(QStringLiteral("所有历史记录"));
}

QString RankingScreen::periodText() const {
    return countedPeriod_.value_or(currentPeriodText());
}

bool RankingScreen::openRanking(const QString& sql) {
    try {
        query_->close();
        query_->open(sql);
    } catch (const db::DbError& e) {
        Chart1->clear();
        countedPeriod_.reset();
        session_.messages().error(e.fullText());
        return false;
    }
    countedPeriod_ = currentPeriodText();
    return true;
}

void RankingScreen::drawChart(const QString& labelField, const QString& valueField) {
    std::vector<ui::BarChart::Bar> bars;
    const int label = query_->fieldIndex(labelField);
    const int value = query_->fieldIndex(valueField);
    if (query_->isOpen() && label >= 0 && value >= 0)
        for (int row = 0; row < query_->recordCount() && row < kChartBars; ++row)
            bars.push_back({query_->text(row, label), query_->number(row, value)});
    Chart1->setBars(bars);
}

std::unique_ptr<report::ListReport> RankingScreen::buildReport() {
    auto list = std::make_unique<report::ListReport>(config_.reportTitle);
    list->setPrintDate(session_.clock().today());
    list->setPeriodText(periodText());
    for (const report::Column& c : config_.reportColumns) list->addColumn(c);
    list->setDataset(query_.get());
    return list;
}

void RankingScreen::Button2Click() {
    const std::unique_ptr<report::ListReport> list = buildReport();
    session_.report().preview(*list);
}

void RankingScreen::Button3Click() {
    close();
}
