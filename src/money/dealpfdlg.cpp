/*
 * A dialog that refunds or deducts a violation deposit that is still held, looked up by contract
 * number. Showing it (FormShow) fills the contract list with unprocessed deposits, clears the
 * screen, searches a preset contract if one was given, and refills the reasons. A search
 * (SpeedButton1Click) stores the deposit's key in id_ and its paid amount in paid_, fills the
 * display boxes and switches to refund mode. Confirming (BitBtn1Click) checks the mode, reason and
 * amount, reads the tender for the amount going back and hands everything to
 * money::ViolationDeposits. clearShown resets id_ and paid_, and closing the dialog refreshes the
 * deposit list.
 */
#include "money/dealpfdlg.h"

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
#include "data/session.h"
#include "data/sqltext.h"
#include "money/addreasonsdlg.h"
#include "money/amounts.h"
#include "money/rentalpanels.h"
#include "money/violationdeposits.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/rentalrecords.h"
#include "rental/screenparts.h"
#include "rental/tenderbox.h"

// Picking an item with exactly this text opens the reasons editor (ComboBox2Select), so a 违章 row
// with the same text would also open the editor.
const QString Tfrm_dealPF::kEditReasons = QStringLiteral("编辑原因");
const QString Tfrm_dealPF::kAlreadyProcessed = QStringLiteral("当前违章押金记录已处理!");
const QString Tfrm_dealPF::kMoreThanPaid = QStringLiteral("扣除金额不能大于交纳金额!");
const QString Tfrm_dealPF::kNotANumber = QStringLiteral("处理金额必须是数字!");

Tfrm_dealPF::Tfrm_dealPF(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("违章押金处理"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Enter in the contract box searches; Enter in the reason box only ends the reason.
    const money::ContractEntry entry =
        money::addContractEntry(top, this, QStringLiteral("合 同 号"), [this] { SpeedButton1Click(); });
    ComboBox1 = entry.box;
    SpeedButton1 = entry.button;
    outer->addLayout(top);

    auto* info = new QGroupBox(QStringLiteral("押金信息"), this);
    auto* grid = new QGridLayout(info);
    contractEdit = rental::makeDisplay(info);
    paidDateEdit = rental::makeDisplay(info);
    paidEdit = rental::makeDisplay(info);
    nameEdit = rental::makeDisplay(info);
    sexEdit = rental::makeDisplay(info);
    typeEdit = rental::makeDisplay(info);
    // Pairs are placed two to a grid row: row i / 2, label column (i % 2) * 2, box one column to
    // its right. For example, i = 3 (性别) goes to row 1, label column 2, box column 3. So the left
    // column reads 合同编号, 交纳日期, 交纳金额 and the right column reads 姓名, 性别, 类型.
    const std::pair<const char*, QLineEdit*> shown[] = {{"合同编号:", contractEdit}, {"姓名:", nameEdit},
                                                        {"交纳日期:", paidDateEdit}, {"性别:", sexEdit},
                                                        {"交纳金额:", paidEdit},     {"类型:", typeEdit}};
    int i = 0;
    for (const auto& [label, box] : shown) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), info), i / 2, (i % 2) * 2);
        grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    outer->addWidget(info);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("处理金额:"), this), 0, 0);
    amountEdit = new QLineEdit(this);
    amountEdit->setAlignment(Qt::AlignRight);
    form->addWidget(amountEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("扣除原因:"), this), 1, 0);
    ComboBox2 = new QComboBox(this);
    // Editable, but with NoInsert, so a typed reason is never added to the list. BitBtn1Click
    // reads it through currentText.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(ComboBox2, 1, 1);
    outer->addLayout(form);
    auto* kind = new QGroupBox(QStringLiteral("处理方式"), this);
    auto* kindLayout = new QHBoxLayout(kind);
    RadioButton1 = new QRadioButton(QStringLiteral("返还"), kind);
    RadioButton2 = new QRadioButton(QStringLiteral("扣除"), kind);
    kindLayout->addWidget(RadioButton1);
    kindLayout->addWidget(RadioButton2);
    outer->addWidget(kind);
    tenderBox = new TenderBox(session_, this);
    outer->addWidget(tenderBox);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2});

    connect(RadioButton1, &QRadioButton::clicked, this, &Tfrm_dealPF::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tfrm_dealPF::RadioButton2Click);
    // activated fires only when the user picks an item, so the clear and refill in ComboBox2Select
    // do not trigger it again.
    connect(ComboBox2, &QComboBox::activated, this, &Tfrm_dealPF::ComboBox2Select);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrm_dealPF::BitBtn1Click);
    // Cancel goes through reject and then done, so the list is refreshed on cancel as well.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_dealPF::~Tfrm_dealPF() = default;

// Spontaneous show events come from the window system, such as a restore after minimising. Only a
// show from the program reloads the form, so a restore keeps what is loaded.
void Tfrm_dealPF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// accept and reject both end here, so the deposit list is refreshed whatever the outcome. With no
// list set, nothing is refreshed.
void Tfrm_dealPF::done(int result) {
    if (list_) list_->refreshList();
    QDialog::done(result);
}

// Forgets the loaded deposit along with the shown values, so BitBtn1Click refuses until a new
// search succeeds. The contract and reason boxes keep their text.
void Tfrm_dealPF::clearShown() {
    for (QLineEdit* e : {contractEdit, paidDateEdit, paidEdit, nameEdit, sexEdit, typeEdit, amountEdit})
        e->clear();
    id_.reset();
    paid_ = db::Money();
}

void Tfrm_dealPF::fillContracts() {
    money::runGuarded(session_, [this] {
        // Only unprocessed deposits are listed, newest contract number first. "0" stands in when
        // the backend gives no false literal.
        rental::fillNumberBox(ComboBox1, session_,
                              QStringLiteral("select 合同编号 from 违章押金 where 已处理=") +
                                  session_.bast().FalseLiteral().value_or(QStringLiteral("0")) +
                                  QStringLiteral(" order by 合同编号 desc"));
    });
}

void Tfrm_dealPF::fillReasons() {
    // Clearing first keeps repeated calls, such as after the reasons editor closes, from doubling
    // the list.
    ComboBox2->clear();
    money::runGuarded(session_, [this] {
        db::Dataset q(&session_.connection());
        q.open(QStringLiteral("select 违章 from 违章 order by 违章"));
        QStringList reasons;
        for (int r = 0; r < q.recordCount(); ++r) reasons << q.text(r, 0);
        ComboBox2->addItems(reasons);
    });
    // Added after the guarded query, so the editor entry is always last. Blanking the edit text
    // leaves no reason chosen.
    ComboBox2->addItem(kEditReasons);
    ComboBox2->setEditText(QString());
}

void Tfrm_dealPF::FormShow() {
    fillContracts();
    clearShown();
    ComboBox1->setEditText(QString());
    // The preset is searched after clearShown and before fillReasons, so reasons are reloaded
    // whether or not the search succeeds.
    if (!preset_.isEmpty()) {
        ComboBox1->setEditText(preset_);
        SpeedButton1Click();
    }
    fillReasons();
}

void Tfrm_dealPF::SpeedButton1Click() {
    // Cleared before the query, so a failed search leaves no earlier deposit loaded.
    clearShown();
    const QString number = ComboBox1->currentText().trimmed();
    money::runGuarded(session_, [&] {
        // A contract has one deposit as a rule; one still held is taken before processed ones.
        db::Dataset deposit(&session_.connection());
        deposit.open(
            QStringLiteral("select id,合同编号,交纳日期,交纳金额,已处理 from 违章押金 where 合同编号=") +
            sqlString(session_, number) + QStringLiteral(" order by 已处理,id"));
        if (deposit.isEmpty()) {
            session_.messages().warning(QStringLiteral("合同编号不存在,请检查是否输入正确!"));
            ComboBox1->setFocus();
            ComboBox1->lineEdit()->selectAll();
            return;
        }
        // Because of the ordering, a processed first row means no row for this contract is still
        // held.
        deposit.first();
        if (deposit.fieldByName(QStringLiteral("已处理")).asBoolean()) {
            session_.messages().information(kAlreadyProcessed);
            ComboBox1->setFocus();
            ComboBox1->lineEdit()->selectAll();
            return;
        }
        // id_ is set only after both checks pass, so only a held deposit can reach BitBtn1Click.
        id_ = deposit.fieldByName(QStringLiteral("id")).asInteger();
        paid_ = deposit.fieldByName(QStringLiteral("交纳金额")).asMoney();
        contractEdit->setText(deposit.fieldByName(QStringLiteral("合同编号")).asString());
        paidDateEdit->setText(deposit.fieldByName(QStringLiteral("交纳日期")).asString());
        paidEdit->setText(paid_.toString());

        // Customer details come from the rental with the same contract number. A failure here only
        // warns; the deposit stays loaded and can still be processed.
        db::Dataset rental(&session_.connection());
        rental.open(QStringLiteral("select 客户编号,客户类型 from 车辆出租 where 合同号=") +
                    sqlString(session_, number));
        bool found = false;
        if (!rental.isEmpty()) {
            rental.first();
            const QString type = rental.fieldByName(QStringLiteral("客户类型")).asString();
            const std::optional<rental::PartyRecord> party =
                rental::readParty(session_, type, rental.fieldByName(QStringLiteral("客户编号")).asString());
            if (party) {
                nameEdit->setText(party->name);
                sexEdit->setText(party->sex);
                typeEdit->setText(type);
                found = true;
            }
        }
        if (!found)
            session_.messages().warning(
                QStringLiteral("客户信息调用失败,可能该客户信息已经被删除或者被修改!"));
        // setChecked does not emit clicked, so the refund handler is called directly to set amount
        // and reason for that mode.
        RadioButton1->setChecked(true);
        RadioButton1Click();
    });
}

void Tfrm_dealPF::RadioButton1Click() {
    // Refund mode: the amount is the whole paid amount, locked, and the reason cannot be chosen.
    amountEdit->setText(paidEdit->text());
    amountEdit->setEnabled(false);
    ComboBox2->setEnabled(false);
}

void Tfrm_dealPF::RadioButton2Click() {
    // Deduct mode starts from the paid amount. It is selected so typing replaces it.
    amountEdit->setText(paidEdit->text());
    amountEdit->setEnabled(true);
    ComboBox2->setEnabled(true);
    amountEdit->setFocus();
    amountEdit->selectAll();
}

void Tfrm_dealPF::ComboBox2Select(int index) {
    if (ComboBox2->itemText(index) != kEditReasons) return;
    // Blanked so the editor item is not left as the chosen reason. The onClose callback refills
    // the list so edited reasons show.
    ComboBox2->setEditText(QString());
    Tfrmaddreasons reasons(session_, this);
    reasons.setOnClose([this] { fillReasons(); });
    session_.modal().exec(reasons);
}

void Tfrm_dealPF::BitBtn1Click() {
    const bool deduct = RadioButton2->isChecked();
    // The reason text is read in both modes and stored with the processing either way.
    const QString reason = ComboBox2->currentText().trimmed();
    if (deduct && reason.isEmpty() &&
        !session_.messages().confirm(QStringLiteral("没有选择或者填写扣除原因,是否放弃选择或者填写原因?"))) {
        ComboBox2->setFocus();
        return;
    }
    // A deposit must be loaded, and its contract must still be shown.
    if (!id_ || contractEdit->text().trimmed().isEmpty()) {
        session_.messages().warning(QStringLiteral("请选择或者输入合同编号,按回车键调出违章押金信息!"));
        ComboBox1->setFocus();
        return;
    }
    money::DepositProcessing processing;
    processing.id = *id_;
    processing.handling = deduct ? money::DepositHandling::Deduct : money::DepositHandling::Refund;
    processing.reason = reason;
    processing.day = session_.clock().today();
    if (deduct) {
        // Any text that db::Money::parse rejects ends here with kNotANumber.
        if (!db::Money::parse(amountEdit->text(), &processing.deduction)) {
            session_.messages().warning(kNotANumber);
            amountEdit->setFocus();
            return;
        }
        // Worked against paid_: with 500 paid, a deduction of 0 gives NoDeduction, 600 gives
        // MoreThanPaid, and 200 passes on to the confirmation.
        const auto refusal = money::deductionRefusal(paid_, processing.deduction);
        if (refusal == money::DepositRefused::Reason::NoDeduction) {
            session_.messages().warning(QStringLiteral("扣除状态下,金额不能为0!"));
            amountEdit->setFocus();
            return;
        }
        if (refusal == money::DepositRefused::Reason::MoreThanPaid) {
            session_.messages().warning(kMoreThanPaid);
            amountEdit->setFocus();
            amountEdit->selectAll();
            return;
        }
        if (!session_.messages().confirm(QStringLiteral("当前所要扣除的押金金额为") + amountEdit->text() +
                                         QStringLiteral("!如果无误请点[Yes]继续?"))) {
            amountEdit->setFocus();
            return;
        }
    }
    // The tender is read for the amount depositOutcome reports as returned for this handling. In
    // refund mode processing.deduction keeps its default. A false read stores nothing.
    if (!tenderBox->read(money::depositOutcome(processing.handling, paid_, processing.deduction).returned,
                         &processing.tender))
        return;
    // A DepositRefused exception means the row could not be processed, for example because it was
    // already handled. The loaded deposit is then stale, so it is cleared and the contract list
    // reloaded. When runGuarded returns false, the screen is left as it was.
    bool refused = false;
    if (!money::runGuarded(session_, [&] {
            try {
                money::ViolationDeposits(session_).process(processing);
            } catch (const money::DepositRefused& e) {
                refused = true;
                session_.messages().information(e.message());
            }
        }))
        return;
    if (refused) {
        clearShown();
        fillContracts();
        return;
    }
    // Continuing resets the dialog for the next contract. Otherwise accept closes it, and done
    // refreshes the list.
    if (session_.messages().confirm(QStringLiteral("操作完成!是否继续?"))) {
        clearShown();
        fillContracts();
        ComboBox1->setEditText(QString());
        return;
    }
    accept();
}
