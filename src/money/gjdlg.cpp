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
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/installments.h"
#include "money/rentalpanels.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"

using db::Money;

const QString Tfrmgj::kBadAmountsText =
    QStringLiteral("续付金额、抹零金额和实收金额必须是数字，抹零金额和实收金额不能小于零！");
const QString Tfrmgj::kLessThanPaidText = QStringLiteral("实收金额不能少于该合同分期已付的金额%1元！");

namespace {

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
    outer->addWidget(amounts);

    BitBtn1 = new QPushButton(QStringLiteral("挂帐结算"), this);
    BitBtn2 = new QPushButton(QStringLiteral("打印单据"), this);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2, BitBtn3});
    writeOffEdit->setText(QStringLiteral("0"));

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmgj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmgj::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    resize(720, 600);
}

Tfrmgj::~Tfrmgj() = default;

void Tfrmgj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
    contract_ = QStringLiteral("NO");
    contractLabel->setText(contract_);
    received_.reset();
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
        plates_ = q.fieldByName(QStringLiteral("车牌号")).asString();
        std::vector<rental::VehicleRecord> vehicles =
            rental::readVehicles(session_, Lookups::SplitPlates(plates_));
        std::erase_if(vehicles, [](const rental::VehicleRecord& v) { return !v.found; });
        rental::showVehicles(ListView1, vehicles);
        leaseBox->showRental(q);
        const db::Field total = q.fieldByName(QStringLiteral("租金总计"));
        const db::Field deposit = q.fieldByName(QStringLiteral("押金"));
        const db::Field received = q.fieldByName(QStringLiteral("实收金额"));
        received_ = received.asMoney();
        rentTotalEdit->setText(total.asString());
        // Still to pay: the rent total less the deposit held and what installments have paid.
        payEdit->setText(
            total.isNull() || deposit.isNull()
                ? QStringLiteral("0")
                : money::wholeYuanText(total.asMoney() - deposit.asMoney() - received.asMoney()));
        receivedEdit->setText(total.asString());
        remarkEdit->setPlainText(Lookups(session_).RentalRemark(number));
        writeOffEdit->setFocus();
        writeOffEdit->selectAll();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(false);
    });
}

void Tfrmgj::BitBtn1Click() {
    if (!received_) {
        session_.messages().error(QStringLiteral("结算失败！重新输入合同号！"));
        return;
    }
    Money pay, writeOff, received;
    // 续付金额 is what remains after the deposit is set off: below zero when the deposit is larger.
    if (!Money::parse(payEdit->text(), &pay) || !money::parseAmount(writeOffEdit->text(), &writeOff) ||
        !money::parseAmount(receivedEdit->text(), &received)) {
        session_.messages().warning(kBadAmountsText);
        return;
    }
    const QString contract = contract_;
    const Money before = *received_;
    bool stored = false;
    const bool ran = money::runStoring(session_, [&] {
        db::Connection& connection = session_.connection();
        db::Transaction transaction(connection);
        db::Dataset row(&connection);
        row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sqlString(session_, contract));
        if (row.isEmpty()) {
            session_.messages().error(QStringLiteral("结算失败！重新输入合同号！"));
            return;
        }
        row.first();
        const bool installments = row.fieldByName(QStringLiteral("分期结算")).asBoolean();
        // The money received now; for a rental paid in stages it is one more installment.
        const Money now = received - before;
        if (installments && now.isNegative()) {
            session_.messages().warning(kLessThanPaidText.arg(before.toString()));
            receivedEdit->setFocus();
            return;
        }
        money::moveAsLoaded(
            session_, contract, rental::RentalEvent::OnAccountSettled,
            QStringLiteral("[续交金额]=") + money::sqlAmount(pay) + QStringLiteral(",[抹零金额]=") +
                money::sqlAmount(writeOff) + QStringLiteral(",[实收金额]=") + money::sqlAmount(received) +
                QStringLiteral(",[备注]=") + sqlString(session_, remarkEdit->toPlainText().trimmed()),
            money::stillHolds(QStringLiteral("[实收金额]"), before));
        if (installments && !now.isZero())
            money::Installments(session_).insertRow(contract, session_.clock().today(), now);
        transaction.commit();
        stored = true;
    });
    if (!ran || !stored) return;
    // The receipt is for the money handed over now; installments had their own receipts.
    stored_ = money::ReceiptPart{contract, plates_, (received - before).toString()};
    received_.reset();
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(true);
    session_.messages().information(QStringLiteral("挂帐结算成功!"));
    fillContracts();
}

void Tfrmgj::BitBtn2Click() {
    if (stored_) money::RentReceipt::print(session_, *stored_);
}
