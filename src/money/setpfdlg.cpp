/*
 * Dialog that reads and writes the violation deposit switch (PFLAG) and amount (PFM) in the SYS
 * section of the session's ini settings. FormShow loads both whenever the program shows the
 * dialog. CheckBox1Click keeps the amount box enabled only while the switch is on. BitBtn1Click
 * checks rights and the amount, writes both keys and accepts. Ini errors are reported to the
 * operator; if reading fails, the box falls back to off and "-1".
 */
#include "money/setpfdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/iniio.h"
#include "data/rights.h"
#include "data/session.h"
#include "money/rentalpanels.h"
#include "platform/db/money.h"

const QString TfrmSet_PF::kAmountRequired = QStringLiteral("启用违章押金功能时,违章押金金额必须大于0!");
const QString TfrmSet_PF::kNotANumber = QStringLiteral("违章押金金额必须是数字!");

namespace {
const QString kSection = QStringLiteral("SYS");
}

TfrmSet_PF::TfrmSet_PF(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("设置为违章押金"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("详细设置"), this);
    auto* grid = new QGridLayout(group);
    CheckBox1 = new QCheckBox(QStringLiteral("启用违章押金设置"), group);
    grid->addWidget(CheckBox1, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("指定违章押金金额"), group), 1, 0);
    Edit1 = new QLineEdit(group);
    Edit1->setAlignment(Qt::AlignRight);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元/车"), group), 1, 2);
    outer->addWidget(group);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2});
    // clicked is emitted only when the user toggles the box, not by setChecked, which is why
    // FormShow calls CheckBox1Click itself.
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmSet_PF::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSet_PF::BitBtn1Click);
    // Cancel closes the dialog without writing anything.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSet_PF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the dialog is restored
    // after being minimized, so only a show started by the program reloads the settings and
    // discards unsaved edits.
    if (!event->spontaneous()) FormShow();
}

void TfrmSet_PF::FormShow() {
    bool on = false;
    // "-1" stays in the box when PFM cannot be read or parsed.
    QString amount = QStringLiteral("-1");
    try {
        TIniIo& ini = session_.ini();
        on = ini.ReadBool(kSection, QStringLiteral("PFLAG"));
        db::Money value;
        if (db::Money::parse(ini.ReadString(kSection, QStringLiteral("PFM")), &value))
            amount = value.toString();
    } catch (const IniError& e) {
        session_.messages().error(e.message());
    }
    CheckBox1->setChecked(on);
    Edit1->setText(amount);
    // Brings the enabled state of the amount box in line with the switch that was just set.
    CheckBox1Click();
    if (on)
        Edit1->setFocus();
    else
        CheckBox1->setFocus();
}

void TfrmSet_PF::CheckBox1Click() {
    Edit1->setEnabled(CheckBox1->isChecked());
}

void TfrmSet_PF::BitBtn1Click() {
    // The rights check comes before any validation, so a user without 系统管理 use rights gets no
    // amount messages and nothing is written.
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Use)) return;
    db::Money amount;
    // The amount must be a number even when the switch is off, because both keys are always
    // written; focus moves only if the box is enabled, since a disabled widget cannot take focus.
    if (!db::Money::parse(Edit1->text(), &amount)) {
        session_.messages().warning(kNotANumber);
        if (Edit1->isEnabled()) Edit1->setFocus();
        return;
    }
    const bool on = CheckBox1->isChecked();
    // A default Money is the zero compared against, so with the switch on, zero or a negative
    // amount is refused.
    if (on && amount <= db::Money()) {
        session_.messages().warning(kAmountRequired);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    try {
        TIniIo& ini = session_.ini();
        ini.WriteBool(kSection, QStringLiteral("PFLAG"), on);
        ini.WriteString(kSection, QStringLiteral("PFM"), amount.toString());
    } catch (const IniError& e) {
        session_.messages().error(e.message());
        // After a failed write the dialog stays open, so the operator can try again.
        return;
    }
    session_.messages().information(QStringLiteral("设置成功!"));
    accept();
}
