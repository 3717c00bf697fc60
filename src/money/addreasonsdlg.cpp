/*
 * Edits the 违章 deduction reasons in a PresetGrid. 编辑完成 posts the grid and closes only if the post
 * succeeds. Every way of closing goes through done(), which drops pending edits and then calls the
 * owner's callback.
 */
#include "money/addreasonsdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "money/presetgrid.h"
#include "money/rentalpanels.h"

Tfrmaddreasons::Tfrmaddreasons(Session& session, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("编辑"));
    auto* outer = new QVBoxLayout(this);
    DBGrid1 = new PresetGrid(session, QStringLiteral("违章"), QStringLiteral("违章"),
                             QStringLiteral("扣除原因"), this);
    outer->addWidget(DBGrid1, 1);
    hintLabel = new QLabel(QStringLiteral("备注:down键:添加  Del键:删除  鼠标单击:修改"), this);
    outer->addWidget(hintLabel);
    BitBtn1 = new QPushButton(QStringLiteral("编辑完成"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmaddreasons::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 360);
}

void Tfrmaddreasons::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The grid is reloaded on each non-spontaneous show, so reopening the dialog drops nothing
    // stale.
    if (!event->spontaneous()) DBGrid1->reload();
}

void Tfrmaddreasons::BitBtn1Click() {
    if (DBGrid1->post()) accept();
}

// accept(), reject(), Esc and the window's close button all end here.
void Tfrmaddreasons::done(int result) {
    DBGrid1->cancelPending();
    if (onClose_) onClose_();
    QDialog::done(result);
}
