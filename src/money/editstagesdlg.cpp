/*
 * A dialog that edits the date and amount of one installment, starting from the values the list
 * showed. Saving checks the rental-work modify right, a non-empty date and a positive amount, then
 * calls money::Installments::change. The list is refreshed whether the row was changed or had
 * already gone.
 */
#include "money/editstagesdlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/rights.h"
#include "data/session.h"
#include "money/amounts.h"
#include "money/installments.h"
#include "money/rentalpanels.h"
#include "platform/ui/datebox.h"

Tfrmeditstages::Tfrmeditstages(Session& session, qint64 id, const QDate& day, const QString& amount,
                               ListScreen* list, QWidget* parent)
    : QDialog(parent), session_(session), id_(id), list_(list) {
    setWindowTitle(QStringLiteral("分期结算修改"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("可修改项目"), this);
    auto* form = new QFormLayout(group);
    DateBox1 = new ui::DateBox(group);
    DateBox1->setValue(day);
    Edit1 = new QLineEdit(amount, group);
    form->addRow(QStringLiteral("结算日期"), DateBox1);
    form->addRow(QStringLiteral("结算金额"), Edit1);
    outer->addWidget(group);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmeditstages::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmeditstages::BitBtn1Click() {
    // Permission is checked before any input, so nothing is validated or stored without the right.
    if (!rights::require(session_, rights::kRentalWork, rights::Action::Modify)) return;
    if (DateBox1->isEmpty()) {
        session_.messages().warning(QStringLiteral("结算日期不能为空！"));
        DateBox1->setFocus();
        return;
    }
    db::Money amount;
    // parsePositiveAmount refuses empty text, letters and negative amounts, and also zero.
    if (!money::parsePositiveAmount(Edit1->text(), &amount)) {
        session_.messages().warning(QStringLiteral("结算金额不能为空或小于等于零！"));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // found becomes false only when change returns no value, meaning the row was deleted
    // meanwhile. If runStoring fails, the code returns before found is read.
    bool found = true;
    if (!money::runStoring(session_, [&] {
            found = money::Installments(session_).change(id_, DateBox1->value(), amount).has_value();
        }))
        return;
    // The row no longer exists, so the dialog rejects rather than accept after refreshing the
    // list.
    if (!found) {
        session_.messages().error(QStringLiteral("该分期结算记录已不存在！"));
        if (list_) list_->refreshList();
        reject();
        return;
    }
    if (list_) list_->refreshList();
    session_.messages().information(QStringLiteral("操作完成！"));
    accept();
}
