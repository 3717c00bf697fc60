/*
 * A dialog that settles rentals in the on-account state. Showing it fills the contract box with
 * on-account rentals and unloads. A search loads one such rental into the customer, vehicle, lease
 * and amount boxes and keeps its amount received in received_. Settling parses the amounts, reads
 * the tender for the money handed over now, calls money::settleOnAccount and keeps a ReceiptPart
 * for printing. received_ marks a loaded, unsettled rental; unload and a successful settlement
 * both reset it, so one load allows one settlement.
 */
#include "money/gjdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/rentalpanels.h"
#include "money/settlement.h"
#include "platform/db/dataset.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"
#include "rental/tenderbox.h"

using db::Money;

const QString Tfrmgj::kBadAmountsText =
    QStringLiteral("续付金额、抹零金额和实收金额必须是数字，抹零金额和实收金额不能小于零！");
// A reference to money's text, so this screen and money show the same wording.
const QString& Tfrmgj::kLessThanPaidText = money::kLessThanPaidText;

namespace {

// The same state text filters both the contract list and the load query, so only on-account
// rentals can be picked or loaded.
const QString kOnAccount = rental::stateText(rental::RentalState::OnAccount);

}  // namespace

Tfrmgj::Tfrmgj(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("挂帐结算"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const money::ContractEntry entry =
        money::addContractEntry(top, this, QStringLiteral("合同号"), [this] { SpeedButton1Click(); });
    ComboBox1 = entry.box;
    SpeedButton1 = entry.button;
    top->addStretch(1);
    // Hidden mirror of contract_, which loadedContract also returns.
    contractLabel = new QLabel(contract_, this);
    contractLabel->hide();
    top->addWidget(contractLabel);
    outer->addLayout(top);

    customerBox = new money::CustomerInfoBox(this);
    outer->addWidget(customerBox);
    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehiclesLayout = new QVBoxLayout(vehicles);
    ListView1 =
        rental::makeList(vehicles, {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                    QStringLiteral("颜色"), QStringLiteral("状态")});
    vehiclesLayout->addWidget(ListView1);
    outer->addWidget(vehicles, 1);
    leaseBox = new money::LeaseInfoBox(this);
    outer->addWidget(leaseBox);

    auto* amounts = new QGroupBox(this);
    auto* grid = new QGridLayout(amounts);
    rentTotalEdit = money::amountBox(amounts, true);
    payEdit = money::amountBox(amounts, false);
    writeOffEdit = money::amountBox(amounts, false);
    receivedEdit = money::amountBox(amounts, false);
    money::addPairsInLine(amounts, {{"租金总计", rentTotalEdit},
                                    {"续付金额", payEdit},
                                    {"抹零金额", writeOffEdit},
                                    {"实收金额", receivedEdit}});
    grid->addWidget(new QLabel(QStringLiteral("备注"), amounts), 1, 0);
    remarkEdit = new QPlainTextEdit(amounts);
    remarkEdit->setMaximumHeight(60);
    grid->addWidget(remarkEdit, 1, 1, 1, 7);
    tenderBox = new TenderBox(session_, amounts);
    grid->addWidget(tenderBox, 2, 0, 1, 8);
    outer->addWidget(amounts);

    BitBtn1 = new QPushButton(QStringLiteral("挂帐结算"), this);
    BitBtn2 = new QPushButton(QStringLiteral("打印单据"), this);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2, BitBtn3});
    // The write-off starts at 0, so a settlement without rounding needs no typing there.
    writeOffEdit->setText(QStringLiteral("0"));

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmgj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmgj::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 600);
}

Tfrmgj::~Tfrmgj() = default;

void Tfrmgj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show from the program reloads; a window-system show (restore) keeps the loaded
    // rental.
    if (!event->spontaneous()) FormShow();
}

void Tfrmgj::fillContracts() {
    money::runGuarded(session_, [this] {
        rental::fillNumberBox(ComboBox1, session_,
                              QStringLiteral("select [合同号] from [车辆出租] where [状态]=") +
                                  sqlString(session_, kOnAccount) + QStringLiteral(" order by [合同号]"));
    });
}

void Tfrmgj::unload() {
    // "NO" marks nothing loaded. stored_ is kept, but the print button is disabled.
    contract_ = QStringLiteral("NO");
    contractLabel->setText(contract_);
    received_.reset();
    tenderBox->reset();
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
}

void Tfrmgj::FormShow() {
    ComboBox1->setFocus();
    ComboBox1->setEditText(QString());
    fillContracts();
    unload();
}

void Tfrmgj::SpeedButton1Click() {
    const QString number = ComboBox1->currentText().trimmed();
    money::runGuarded(session_, [&] {
        db::Dataset q(&session_.connection());
        q.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sqlString(session_, number) +
               QStringLiteral(" and [状态]=") + sqlString(session_, kOnAccount));
        // A failed search also unloads, so a rental loaded earlier cannot be settled under the new
        // number.
        if (q.isEmpty()) {
            session_.messages().error(
                QStringLiteral("没有查询到拥有该编号的挂帐租车合同，请您核对合同号是否输入正确！"));
            ComboBox1->setFocus();
            ComboBox1->lineEdit()->selectAll();
            unload();
            return;
        }
        q.first();
        contract_ = number;
        contractLabel->setText(contract_);
        customerBox->showParty(session_, q.fieldByName(QStringLiteral("客户类型")).asString(),
                               q.fieldByName(QStringLiteral("客户编号")).asString());
        const rental::RentalRecord record = rental::rentalRecordOf(q);
        plates_ = record.plateText;
        std::vector<rental::VehicleRecord> vehicles = rental::readVehicles(session_, record.plates);
        // Plates with no vehicle record are left out of the list.
        std::erase_if(vehicles, [](const rental::VehicleRecord& v) { return !v.found; });
        rental::showVehicles(ListView1, vehicles);
        leaseBox->showRental(q);
        const db::Field total = q.fieldByName(QStringLiteral("租金总计"));
        const db::Field received = q.fieldByName(QStringLiteral("实收金额"));
        received_ = received.asMoney();
        rentTotalEdit->setText(total.asString());
        // Still to pay: the rent total less what installments have paid, never below 0. The deposit went
        // back with the vehicles and is not set off.
        payEdit->setText(money::proposedPay(
            total.isNull() ? std::nullopt : std::optional<Money>(total.asMoney()), received.asMoney()));
        // 实收金额 starts at the full rent total. With a total of 3000 and 1000 already received, the
        // tender at settlement is asked for 3000 - 1000 = 2000 unless the operator changes it.
        receivedEdit->setText(total.asString());
        remarkEdit->setPlainText(Lookups(session_).RentalRemark(number));
        writeOffEdit->setFocus();
        writeOffEdit->selectAll();
        BitBtn1->setEnabled(true);
        // Printing stays off until this rental is settled.
        BitBtn2->setEnabled(false);
    });
}

void Tfrmgj::BitBtn1Click() {
    if (!rights::requireRentalWork(session_)) return;
    // No received_ means nothing is loaded, or the loaded rental was just settled.
    if (!received_) {
        session_.messages().error(money::kNoRentalText);
        return;
    }
    money::OnAccountDraft draft;
    // 续付金额 is a number as typed; 抹零金额 and 实收金额 are amounts not below zero.
    if (!Money::parse(payEdit->text(), &draft.pay) ||
        !money::parseAmount(writeOffEdit->text(), &draft.writeOff) ||
        !money::parseAmount(receivedEdit->text(), &draft.received)) {
        session_.messages().warning(kBadAmountsText);
        return;
    }
    // The contract and plates come from the load, not from the box, so editing the box after
    // loading does not change which rental is settled.
    draft.contract = contract_;
    draft.plateText = plates_;
    draft.receivedBefore = *received_;
    draft.remark = remarkEdit->toPlainText();
    // The tender covers only the difference from what installments already brought in.
    if (!tenderBox->read(draft.received - draft.receivedBefore, &draft.tender)) return;
    const money::OnAccountOutcome outcome = money::settleOnAccount(session_, draft);
    // Without a stored result, an amount refusal is a warning with focus on 实收金额; any other
    // refusal is shown as an error.
    if (!outcome.stored) {
        if (outcome.amountRefused) {
            session_.messages().warning(outcome.refusal);
            receivedEdit->setFocus();
        } else {
            session_.messages().error(outcome.refusal);
        }
        return;
    }
    // The receipt is for the money handed over now; installments had their own receipts.
    stored_ = money::ReceiptPart{outcome.stored->contract, outcome.stored->plateText,
                                 outcome.stored->paidNow.toString()};
    // Resetting blocks a second settlement of the same load. The refilled list drops the settled
    // contract.
    received_.reset();
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
    session_.messages().information(QStringLiteral("挂帐结算成功!"));
    fillContracts();
}

void Tfrmgj::BitBtn2Click() {
    // Prints only after a settlement on this screen.
    if (stored_) money::RentReceipt::print(session_, *stored_);
}
