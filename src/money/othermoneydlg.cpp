/*
 * Builds and runs the entry of one extra income or expense. The constructor lays out the inputs
 * and buttons. Each non-spontaneous show refills the preset remarks, resets the date to today and
 * refills the vehicle plates. Saving checks rights, amount and remark, reads the tender, and
 * stores one entry through storeExtraMoney; the operator then either closes the dialog or gets a
 * cleared form for another entry. Closing in any way refreshes the attached list screen first.
 */
#include "money/othermoneydlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/extramoney.h"
#include "money/rentalpanels.h"
#include "money/soidlg.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "rental/tenderbox.h"

Tfrmothermoney::Tfrmothermoney(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("额外收支"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("收支信息"), this);
    auto* grid = new QGridLayout(group);
    Edit1 = new QLineEdit(group);
    Edit1->setAlignment(Qt::AlignRight);
    DateBox1 = new ui::DateBox(group);
    Edit2 = new QLineEdit(group);
    ComboBox1 = new QComboBox(group);
    // The remark box takes free text but never adds it to its list, which holds only the presets
    // from 收支预制.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    auto* kinds = new QWidget(group);
    auto* kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("支出"), kinds);
    RadioButton2 = new QRadioButton(QStringLiteral("收入"), kinds);
    // Expense is the kind preselected.
    RadioButton1->setChecked(true);
    kindsLayout->addWidget(RadioButton1);
    kindsLayout->addWidget(RadioButton2);
    ComboBox2 = new QComboBox(group);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2->setMinimumContentsLength(10);
    // Label and input pairs are added one per grid row in this order. The tender box then spans
    // both columns of the next row, row 6.
    const std::pair<const char*, QWidget*> inputs[] = {{"金额", Edit1},     {"日期", DateBox1},
                                                       {"经手人", Edit2},   {"备注", ComboBox1},
                                                       {"收支类型", kinds}, {"涉及车辆", ComboBox2}};
    int row = 0;
    for (const auto& [label, input] : inputs) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), row, 0);
        grid->addWidget(input, row++, 1);
    }
    Tender1 = new TenderBox(session_, group);
    grid->addWidget(Tender1, row, 0, 1, 2);
    outer->addWidget(group);
    auto* buttons = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("预制收支备注信息"), this);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("确性"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    // None of the buttons is auto-default, so Enter in an input does not press 确性 or another
    // button.
    for (QPushButton* b : {BitBtn3, BitBtn1, BitBtn2}) b->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmothermoney::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmothermoney::BitBtn3Click);
}

void Tfrmothermoney::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system and leave the typed entry alone; only shows
    // the program causes reset the form.
    if (!event->spontaneous()) FormShow();
}

void Tfrmothermoney::done(int result) {
    // The list is refreshed on accept and reject alike, before the dialog closes.
    if (list_) list_->refreshList();
    QDialog::done(result);
}

void Tfrmothermoney::fillRemarks() {
    // The typed remark is kept across the clear and put back, so re-reading presets, also after
    // Tfrmsoi closes, does not lose it.
    const QString typed = ComboBox1->currentText();
    ComboBox1->clear();
    money::runGuarded(session_, [this] {
        db::Dataset q(&session_.connection());
        q.open(QStringLiteral("select * from 收支预制 "));
        const int column = q.fieldIndex(QStringLiteral("收支备注信息"));
        QStringList remarks;
        for (int r = 0; r < q.recordCount(); ++r) remarks << q.text(r, column);
        ComboBox1->addItems(remarks);
    });
    ComboBox1->setEditText(typed);
}

void Tfrmothermoney::FormShow() {
    fillRemarks();
    Edit1->setFocus();
    DateBox1->setValue(session_.clock().today());
    money::runGuarded(session_, [this] { Lookups(session_).FillPlateList(ComboBox2); });
    // The plate list is filled, then its edit text cleared so no vehicle is preselected.
    ComboBox2->setEditText(QString());
}

void Tfrmothermoney::BitBtn1Click() {
    // Without rental-work rights nothing is read or stored.
    if (!rights::requireRentalWork(session_)) return;
    const bool expense = RadioButton1->isChecked();
    // The stored kind is the caption of the chosen button, 支出 or 收入.
    const QString kind = expense ? RadioButton1->text() : RadioButton2->text();
    db::Money amount;
    // An amount that does not parse is refused with the message for the chosen kind, and focus
    // returns to the amount.
    if (!money::parseAmount(Edit1->text(), &amount)) {
        session_.messages().warning(expense ? QStringLiteral("请您填写支出金额！")
                                            : QStringLiteral("请您填写收入金额！"));
        Edit1->setFocus();
        return;
    }
    // An empty date is taken as today rather than refused.
    if (DateBox1->isEmpty()) DateBox1->setValue(session_.clock().today());
    const QString remark = ComboBox1->currentText().trimmed();
    if (remark.isEmpty()) {
        session_.messages().warning(QStringLiteral("请您填写备注信息！"));
        ComboBox1->setFocus();
        return;
    }
    rental::Tender tender;
    // A refused tender stops the save; every input keeps its value.
    if (!Tender1->read(amount, &tender)) return;
    const bool stored = money::runGuarded(session_, [&] {
        money::storeExtraMoney(session_, {DateBox1->value(), kind, amount, Edit2->text().trimmed(), remark,
                                          ComboBox2->currentText().trimmed(), tender});
    });
    // The store failed: the form stays as it is so the entry can be corrected or tried again.
    if (!stored) return;
    if (!session_.messages().confirm(QStringLiteral("数据保存成功!是否继续操作?"))) {
        accept();
        return;
    }
    // To continue: clear the inputs for the next entry, keeping the chosen kind and the preset
    // remarks.
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setEditText(QString());
    ComboBox2->setEditText(QString());
    DateBox1->setValue(session_.clock().today());
    Tender1->reset();
    Edit1->setFocus();
}

void Tfrmothermoney::BitBtn3Click() {
    Tfrmsoi presets(session_, this);
    // Presets edited in Tfrmsoi are re-read when it closes, so new remarks are offered at once.
    presets.setOnClose([this] { fillRemarks(); });
    session_.modal().exec(presets);
}
