#include "reports/accountdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dberror.h"
#include "platform/report/report.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "reports/statsql.h"

using reports::AccountFigures;

namespace {

QString dayWithWeekday(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + reports::weekdayName(day);
}

}  // namespace

Tfrmaccount::Tfrmaccount(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("账目统计"));
    auto* layout = new QVBoxLayout(this);

    auto* dateLine = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("统计日期："), this);
    dateLine->addWidget(Label1);
    period = std::make_unique<reports::PeriodControls>(this, dateLine);
    dateLine->addStretch(1);
    layout->addLayout(dateLine);

    // Four rows of five boxes, the last row three.
    auto* figures = new QGridLayout;
    const QStringList& labels = AccountFigures::labels();
    for (int i = 0; i < AccountFigures::kCount; ++i) {
        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setReadOnly(true);
        box->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        Edit[static_cast<size_t>(i)] = box;
        figures->addWidget(new QLabel(labels[i] + QStringLiteral("："), this), i / 5, (i % 5) * 2);
        figures->addWidget(box, i / 5, (i % 5) * 2 + 1);
    }
    layout->addLayout(figures);

    Chart1 = new ui::BarChart(this);
    Chart1->setTitle(QStringLiteral("账目总汇"));
    Chart1->setMinimumHeight(280);
    layout->addWidget(Chart1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("开始统计"), this);
    Button2 = new QPushButton(QStringLiteral("打印报表"), this);
    Button3 = new QPushButton(QStringLiteral("关闭退出"), this);
    for (QPushButton* b : {Button1, Button2, Button3}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tfrmaccount::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmaccount::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrmaccount::Button3Click);
}

void Tfrmaccount::applyPreset(const ScreenPreset& preset) {
    periodWord_ = preset.period;
    if (periodWord_ && !periodWord_->isEmpty()) setWindowTitle(*periodWord_);
}

void Tfrmaccount::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void Tfrmaccount::FormShow() {
    const QDate today = session_.clock().today();
    switch (reports::periodKindOf(periodWord_)) {
        case reports::PeriodKind::Today:
            period->showLabels(dayWithWeekday(today), QString(), today, today);
            break;
        case reports::PeriodKind::Week: {
            const QDate start = reports::weekStart(today);
            period->showLabels(dayWithWeekday(start), dayWithWeekday(today), start, today);
            break;
        }
        case reports::PeriodKind::Month:
            period->showLabels(today.toString(QStringLiteral("yyyy-MM-01 ")),
                               today.toString(QStringLiteral("yyyy-MM-dd ")), reports::monthStart(today),
                               today);
            Button1->setFocus();
            break;
        case reports::PeriodKind::History:
            period->showBoxes();
            break;
    }
}

QLineEdit* Tfrmaccount::figureBox(const QString& label) const {
    const qsizetype at = AccountFigures::labels().indexOf(label);
    return at < 0 ? nullptr : Edit[static_cast<size_t>(at)];
}

// Every figure is computed before any box changes; a failing statement leaves every box and the chart
// empty and is reported, so that no mixture of old and new figures is ever shown.
void Tfrmaccount::Button1Click() {
    try {
        const QStringList statements =
            reports::accountStatements(session_.bast(), period->range(), session_.clock().today(),
                                       reports::StatementForm::IndexFriendly);
        showFigures(reports::computeAccountFigures(session_.connection(), statements));
    } catch (const db::DbError& e) {
        clearFigures();
        session_.messages().error(e.fullText());
    }
}

void Tfrmaccount::showFigures(const AccountFigures& figures) {
    for (int n = 1; n <= AccountFigures::kCount; ++n)
        Edit[static_cast<size_t>(n - 1)]->setText(AccountFigures::display(figures[n]));
    std::vector<ui::BarChart::Bar> bars;
    for (int n : AccountFigures::chartOrder())
        bars.push_back({AccountFigures::labels()[n - 1], figures[n].toDouble()});
    Chart1->setBars(bars);
}

void Tfrmaccount::clearFigures() {
    for (QLineEdit* box : Edit) box->clear();
    Chart1->clear();
}

QString Tfrmaccount::periodText() const {
    return period->periodText(QStringLiteral("全部历史记录"));
}

std::unique_ptr<report::FixedForm> Tfrmaccount::buildReport() const {
    report::FormLayout layout(QStringLiteral("账目统计"));
    layout.text({0, 0, 190, 12}, QStringLiteral("账目统计"), 18, report::Align::Center).bold = true;
    layout.text({20, 20, 30, 8}, QStringLiteral("统计范围："), 11);
    layout.field({50, 20, 130, 8}, QStringLiteral("统计范围"), 11);
    double y = 34;
    for (int n : AccountFigures::chartOrder()) {
        const QString label = AccountFigures::labels()[n - 1];
        layout.text({40, y, 30, 8}, label + QStringLiteral("："), 11);
        layout.field({70, y, 60, 8}, label, 11, report::Align::Right);
        y += 10;
    }
    layout.text({20, y + 6, 30, 8}, QStringLiteral("打印日期："), 11);
    layout.field({50, y + 6, 60, 8}, QStringLiteral("打印日期"), 11);

    auto form = std::make_unique<report::FixedForm>(std::move(layout));
    form->setField(QStringLiteral("统计范围"), periodText());
    for (int i = 0; i < AccountFigures::kCount; ++i)
        form->setField(AccountFigures::labels()[i], Edit[static_cast<size_t>(i)]->text());
    form->setField(QStringLiteral("打印日期"),
                   session_.clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    return form;
}

void Tfrmaccount::Button2Click() {
    const std::unique_ptr<report::FixedForm> form = buildReport();
    session_.report().preview(*form);
}

void Tfrmaccount::Button3Click() {
    close();
}
