/*
 * Builds the installment settlement dialog and drives it in three steps. SpeedButton1Click loads a
 * rental by contract number into the customer, vehicle and lease panels and the installment
 * figures. BitBtn1Click checks the date, amount and tender and stores one payment. BitBtn2Click
 * prints the receipt of what was stored. contract_ is set only after a rental has loaded
 * completely, and settlement reads it rather than the combo box, so editing the box after a load
 * does not change which contract is paid. stored_ outlives clearShown, so the receipt stays
 * printable while BitBtn2 is enabled.
 */
#include "money/paybystagesdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/installments.h"
#include "money/rentalpanels.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"
#include "rental/tenderbox.h"

using db::Money;

Tfrmpaybystages::Tfrmpaybystages(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("分期结算"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const money::ContractEntry entry =
        money::addContractEntry(top, this, QStringLiteral("合 同 号"), [this] { SpeedButton1Click(); });
    ComboBox1 = entry.box;
    SpeedButton1 = entry.button;
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("结算日期"), this));
    DateBox1 = new ui::DateBox(this);
    top->addWidget(DateBox1);
    top->addStretch(1);
    outer->addLayout(top);

    customerBox = new money::CustomerInfoBox(this);
    outer->addWidget(customerBox);
    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehiclesLayout = new QVBoxLayout(vehicles);
    ListView1 = rental::makeList(vehicles, {QStringLiteral("车牌号")});
    vehiclesLayout->addWidget(ListView1);
    outer->addWidget(vehicles, 1);
    leaseBox = new money::LeaseInfoBox({true, true}, this);
    outer->addWidget(leaseBox);

    auto* figures = new QGroupBox(QStringLiteral("结算信息"), this);
    countEdit = money::amountBox(figures, true);
    paidEdit = money::amountBox(figures, true);
    balanceEdit = money::amountBox(figures, true);
    // amountEdit alone is made with false; it is the box BitBtn1Click reads as this payment.
    amountEdit = money::amountBox(figures, false);
    money::addPairsInLine(figures, {{"付款次数", countEdit},
                                    {"已结金额", paidEdit},
                                    {"应付余款", balanceEdit},
                                    {"本次结算", amountEdit}});
    outer->addWidget(figures);
    tenderBox = new TenderBox(session_, this);
    outer->addWidget(tenderBox);

    BitBtn1 = new QPushButton(QStringLiteral("结算"), this);
    BitBtn2 = new QPushButton(QStringLiteral("打印单据"), this);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2, BitBtn3});

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmpaybystages::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmpaybystages::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 600);
}

Tfrmpaybystages::~Tfrmpaybystages() = default;

// Only non-spontaneous shows, the ones the program asks for, reset the form; a re-expose by the
// window system keeps what is on screen.
void Tfrmpaybystages::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Resets everything tied to a loaded rental and disables BitBtn1, so settlement needs a fresh
// successful load. stored_ and BitBtn2 are left to the callers.
void Tfrmpaybystages::clearShown() {
    contract_.clear();
    plates_.clear();
    customerBox->clear();
    leaseBox->clear();
    ListView1->clear();
    for (QLineEdit* e : {countEdit, paidEdit, balanceEdit, amountEdit}) e->setText(QStringLiteral("0"));
    BitBtn1->setEnabled(false);
}

void Tfrmpaybystages::FormShow() {
    clearShown();
    BitBtn2->setEnabled(false);
    ComboBox1->setEditText(QString());
    // The contract list offers every rental whose state is not Settled.
    money::runGuarded(session_, [this] {
        rental::fillNumberBox(ComboBox1, session_,
                              QStringLiteral("select 合同号 from 车辆出租 where 状态<>") +
                                  sqlString(session_, rental::stateText(rental::RentalState::Settled)));
    });
    DateBox1->setValue(session_.clock().today());
}

void Tfrmpaybystages::SpeedButton1Click() {
    // Read before clearShown; trimmed so stray spaces around the number do not make the query
    // miss.
    const QString number = ComboBox1->currentText().trimmed();
    // Clearing first means any early return below leaves nothing loaded and BitBtn1 disabled.
    clearShown();
    BitBtn2->setEnabled(false);
    money::runGuarded(session_, [&] {
        db::Dataset q(&session_.connection());
        q.open(QStringLiteral("select * from 车辆出租 where 合同号=") + sqlString(session_, number));
        if (q.isEmpty()) {
            session_.messages().error(
                QStringLiteral("没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！"));
            // This return leaves only the lambda; contract_ stays empty.
            return;
        }
        q.first();
        if (rental::parseState(q.fieldByName(QStringLiteral("状态")).asString()) ==
            rental::RentalState::Settled) {
            session_.messages().warning(QStringLiteral("该合同记录已经全部结算！"));
            return;
        }
        // plates_ keeps the raw plate text for the receipt. Only plates that readVehicles finds
        // get a row.
        plates_ = q.fieldByName(QStringLiteral("车牌号")).asString();
        for (const rental::VehicleRecord& v : rental::readVehicles(session_, Lookups::SplitPlates(plates_)))
            if (v.found) new QTreeWidgetItem(ListView1, {v.plate});
        customerBox->showParty(session_, q.fieldByName(QStringLiteral("客户类型")).asString(),
                               q.fieldByName(QStringLiteral("客户编号")).asString());
        leaseBox->showRental(q);
        leaseBox->contractEdit->setText(number);
        const money::Installments::Figures f = money::Installments(session_).figuresOf(number);
        countEdit->setText(QString::number(f.count));
        paidEdit->setText(f.paid.toString(2));
        // Remaining balance is 租金总计 minus what the installments have paid, e.g. 3000.00 − 1200.00
        // shows 1800.00.
        balanceEdit->setText((q.fieldByName(QStringLiteral("租金总计")).asMoney() - f.paid).toString(2));
        // Set last, so a non-empty contract_ means every step above succeeded.
        contract_ = number;
        BitBtn1->setEnabled(true);
        ComboBox1->setFocus();
        ComboBox1->lineEdit()->selectAll();
    });
}

void Tfrmpaybystages::BitBtn1Click() {
    // Checks run in order: date, then a positive amount, then a loaded contract. Focus goes to the
    // first box that fails.
    if (DateBox1->isEmpty()) {
        session_.messages().warning(QStringLiteral("请输入结算日期！"));
        DateBox1->setFocus();
        return;
    }
    Money amount;
    if (!money::parsePositiveAmount(amountEdit->text(), &amount)) {
        session_.messages().warning(QStringLiteral("请输入结算金额！"));
        amountEdit->setFocus();
        return;
    }
    if (contract_.isEmpty()) {
        session_.messages().warning(QStringLiteral("请输入合同号，调出合同信息！"));
        ComboBox1->setFocus();
        ComboBox1->lineEdit()->selectAll();
        return;
    }
    rental::Tender tender;
    // The tender must account for the amount; if it does not, nothing is stored.
    if (!tenderBox->read(amount, &tender)) return;
    // On a failed store everything stays as entered, so the operator can retry.
    if (!money::runStoring(session_, [&] {
            money::Installments(session_).pay({contract_, DateBox1->value(), amount, tender});
        }))
        return;
    tenderBox->reset();
    // Keeps what the receipt needs. BitBtn1 is then disabled so the same payment cannot be stored
    // twice without reloading.
    stored_ = money::ReceiptPart{contract_, plates_, amount.toString()};
    session_.messages().information(QStringLiteral("操作完成！"));
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
}

void Tfrmpaybystages::BitBtn2Click() {
    // Prints only after a payment has been stored.
    if (stored_) money::RentReceipt::print(session_, *stored_);
}
