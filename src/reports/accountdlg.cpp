/*
 * Shows account statistics for a chosen period: eighteen read-only figure boxes, a bar chart, and
 * a printable one-page form. Button1Click builds the statements for the period, computes all
 * figures in one call, and only then writes the boxes and chart. Button2Click builds the form from
 * the boxes' current text, so a printout shows whatever was last computed or cleared. Figures are
 * numbered from 1 in AccountFigures, while the Edit array is indexed from 0.
 */
#include "reports/accountdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dberror.h"
#include "platform/report/report.h"
#include "platform/ui/barchart.h"
#include "platform/ui/datebox.h"
#include "reports/statsql.h"

using reports::AccountFigures;

Tfrmaccount::Tfrmaccount(Session& session, QWidget* parent)
    : StatisticsScreen(session, QStringLiteral("账目统计"), {QStringLiteral("%1 %2"), QStringLiteral(" ")},
                       parent) {
    auto* layout = new QVBoxLayout(this);

    auto* dateLine = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("统计日期："), this);
    dateLine->addWidget(Label1);
    makePeriod(this, dateLine);
    dateLine->addStretch(1);
    layout->addLayout(dateLine);

    // Four rows of five boxes, the last row three.
    auto* figures = new QGridLayout;
    const QStringList& labels = AccountFigures::labels();
    // Each figure takes two grid columns, label then box. Figure index 7 goes to row 7/5 = 1,
    // columns 4 and 5; index 17 ends the fourth row in column 5.
    for (int i = 0; i < AccountFigures::kCount; ++i) {
        auto* box = new QLineEdit(QStringLiteral("0"), this);
        box->setReadOnly(true);
        // Object names run Edit1 to Edit18, one above the array index.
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
    layout->addLayout(makeButtons());
}

QLineEdit* Tfrmaccount::figureBox(const QString& label) const {
    // Matches the whole label exactly; an unknown label gives nullptr.
    const qsizetype at = AccountFigures::labels().indexOf(label);
    return at < 0 ? nullptr : Edit[static_cast<size_t>(at)];
}

// Every figure is computed before any box changes; a failing statement leaves every box and the chart
// empty and is reported, so that no mixture of old and new figures is ever shown.
void Tfrmaccount::Button1Click() {
    try {
        const reports::AccountStatements statements =
            reports::accountStatements(session().bast(), period->range(), session().clock().today(),
                                       reports::StatementForm::IndexFriendly);
        showFigures(reports::computeAccountFigures(session().connection(), statements));
    } catch (const db::DbError& e) {
        clearFigures();
        session().messages().error(e.fullText());
    }
}

void Tfrmaccount::showFigures(const AccountFigures& figures) {
    // figures is read with numbers 1 to 18, while box n sits at Edit[n − 1].
    for (int n = 1; n <= AccountFigures::kCount; ++n)
        Edit[static_cast<size_t>(n - 1)]->setText(AccountFigures::display(figures[n]));
    std::vector<ui::BarChart::Bar> bars;
    // Bars follow chartOrder, not box order, so figures 4, 6 and 7 come last in the chart.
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
    // Figure rows are 10 units apart from 34, so 18 rows end with the last row at 204, and the
    // print date goes at 210 + 6 = 216.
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
    // Each field is keyed by its figure label, the same name given to layout.field above, and
    // filled with the box's current text.
    for (int i = 0; i < AccountFigures::kCount; ++i)
        form->setField(AccountFigures::labels()[i], Edit[static_cast<size_t>(i)]->text());
    form->setField(QStringLiteral("打印日期"),
                   session().clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    return form;
}

void Tfrmaccount::Button2Click() {
    // The form is kept alive until preview returns.
    const std::unique_ptr<report::FixedForm> form = buildReport();
    session().report().preview(*form);
}
