/*
 * Builds the ranking configuration for members or walk-in customers from a PartyKind. The number
 * column, caption and report heading depend on the kind; the other columns are shared. The
 * constructor adds two exclusive radio buttons to the base screen's choice line. Button1Click
 * counts through partyRankingSql for the period and the chosen order, then draws the chart, and
 * FormShow runs it once when the screen appears. RadioGroupClick only re-sorts the rows already
 * fetched and redraws.
 */
#include "reports/partyranking.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"

namespace {

RankingScreen::Config partyRanking(reports::PartyKind kind) {
    const bool members = kind == reports::PartyKind::Member;
    const QString number = members ? QStringLiteral("会员编号") : QStringLiteral("客户编号");
    // One money pattern is shared by the amount column and its footer sum so that both display
    // alike.
    const QString money = QStringLiteral("￥,0.00;-￥,0.00");
    RankingScreen::Config c;
    c.caption = members ? QStringLiteral("会员租赁排名") : QStringLiteral("散客租赁排名");
    c.chartTitle = c.caption;
    c.columns = {{number},
                 {QStringLiteral("姓名")},
                 {QStringLiteral("租车次数总计")},
                 {QStringLiteral("消费金额总计"), QString(), 0, ui::ColumnKind::Currency, money}};
    // The footer puts the text 合计: under the number, counts names as people, and sums rentals and
    // amounts.
    c.footer = {{number, ui::FooterItem::Kind::Text, QStringLiteral("合计:")},
                {QStringLiteral("姓名"), ui::FooterItem::Kind::Count, QStringLiteral("0人")},
                {QStringLiteral("租车次数总计"), ui::FooterItem::Kind::Sum, QStringLiteral("0次")},
                {QStringLiteral("消费金额总计"), ui::FooterItem::Kind::Sum, money}};
    c.reportTitle = c.caption;
    // Report column widths are 35, 40, 35 and 40, and the name heading reads 会员姓名 or 客户姓名
    // depending on the kind.
    c.reportColumns = {
        {number, number, 35},
        {QStringLiteral("姓名"), members ? QStringLiteral("会员姓名") : QStringLiteral("客户姓名"), 40},
        {QStringLiteral("租车次数总计"), QStringLiteral("租车次数总计"), 35, report::Align::Right},
        {QStringLiteral("消费金额总计"), QStringLiteral("消费金额总计"), 40, report::Align::Right,
         report::Format::Money}};
    return c;
}

}  // namespace

PartyRankingScreen::PartyRankingScreen(Session& session, reports::PartyKind kind, QWidget* parent)
    : RankingScreen(session, partyRanking(kind), parent), kind_(kind) {
    // RadioButton1 starts checked, so order() gives ByRentals until the operator changes it.
    RadioButton1 = new QRadioButton(QStringLiteral("按租车次数排名"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("按消费金额排名"), this);
    RadioButton1->setChecked(true);
    // The group is parented to the screen and makes the two buttons exclusive, so exactly one
    // order applies.
    auto* group = new QButtonGroup(this);
    group->addButton(RadioButton1);
    group->addButton(RadioButton2);
    choiceLine()->addWidget(RadioButton1);
    choiceLine()->addWidget(RadioButton2);
    choiceLine()->addStretch(1);
    connect(RadioButton1, &QRadioButton::clicked, this, &PartyRankingScreen::RadioGroupClick);
    connect(RadioButton2, &QRadioButton::clicked, this, &PartyRankingScreen::RadioGroupClick);
}

// Any state other than RadioButton2 being checked counts as ranking by rentals.
reports::PartyOrder PartyRankingScreen::order() const {
    return RadioButton2->isChecked() ? reports::PartyOrder::ByAmount : reports::PartyOrder::ByRentals;
}

QString PartyRankingScreen::valueField() const {
    return order() == reports::PartyOrder::ByAmount ? QStringLiteral("消费金额总计")
                                                    : QStringLiteral("租车次数总计");
}

// The base FormShow runs first, so the first count uses whatever period it leaves in the controls.
void PartyRankingScreen::FormShow() {
    RankingScreen::FormShow();
    Button1Click();
}

void PartyRankingScreen::Button1Click() {
    Session& s = session();
    // When openRanking fails it has already reported the error and cleared the chart, so nothing
    // is drawn.
    if (openRanking(reports::partyRankingSql(s.bast(), kind_, period->range(), order())))
        drawChart(QStringLiteral("姓名"), valueField());
}

// Before any ranking has been opened there are no rows, and the click does nothing.
void PartyRankingScreen::RadioGroupClick() {
    db::Dataset& rows = query();
    if (!rows.isOpen()) return;
    // The rows are sorted in place by the chosen column without counting again; drawChart then
    // takes its first ten rows in the new order.
    rows.sortBy(rows.fieldIndex(valueField()), false);
    drawChart(QStringLiteral("姓名"), valueField());
}
