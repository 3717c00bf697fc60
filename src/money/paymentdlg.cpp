#include "money/paymentdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/iniio.h"
#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/installments.h"
#include "money/onaccountvoucher.h"
#include "money/rankingcounters.h"
#include "money/rentalpanels.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"

using db::Money;
using rental::RentalEvent;

const QString Tfrmpayment::kContractListSql =
    QStringLiteral("select [合同号] from [车辆出租] where [状态]=%1 or [状态]=%2 order by [合同号]");
const QString Tfrmpayment::kBadReceivedText = QStringLiteral("实收金额必须是不小于零的数字，请您重新填写！");

namespace {

const QString kNotFound = QStringLiteral("没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！");
const QString kAlreadySettled = QStringLiteral("该合同号所属的租赁合同已经结算，无需再次结算！");
const QString kOnAccount = QStringLiteral("该合同号所属的租赁合同已经还车挂帐，请通过挂帐结算办理结算！");
const QString kAlreadyReturned = QStringLiteral("该合同号所属的租赁合同车辆已经归还，不能再次还车！");
const QString kDepositRequired = QStringLiteral("当前系统启用了违章押金功能,押金不能为0或空值!");
const QString kNoRow = QStringLiteral("结算失败！重新输入合同号！");
const QString kStoreFailed = QStringLiteral("数据库发生异常导致操作失败！");
const QString kRankingFailed = QStringLiteral("车辆租赁排名记录失败！");
const QString kDone = QStringLiteral("操作完成！");
const QString kRentalListSql = QStringLiteral("select * from [车辆出租] order by [ID]");

std::optional<Money> optionalMoney(const db::Field& field) {
    if (field.isNull()) return std::nullopt;
    return field.asMoney();
}

}  // namespace

Tfrmpayment::Tfrmpayment(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("还车结算"));
    auto* outer = new QVBoxLayout(this);

    // Contract and actual return time.
    auto* top = new QHBoxLayout;
    const money::ContractEntry entry =
        money::addContractEntry(top, this, QStringLiteral("合同号"), [this] { SpeedButton1Click(); });
    ComboBox1 = entry.box;
    SpeedButton1 = entry.button;
    top->addSpacing(20);
    CheckBox1 = new QCheckBox(QStringLiteral("实际还车时间"), this);
    top->addWidget(CheckBox1);
    DateBox1 = new ui::DateBox(this);
    top->addWidget(DateBox1);
    TimeEdit1 = new QTimeEdit(this);
    TimeEdit1->setDisplayFormat(QStringLiteral("hh:mm"));
    top->addWidget(TimeEdit1);
    top->addStretch(1);
    contractLabel = new QLabel(contract_, this);
    contractLabel->hide();
    top->addWidget(contractLabel);
    outer->addLayout(top);

    customerBox = new money::CustomerInfoBox(this);
    outer->addWidget(customerBox);

    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehiclesLayout = new QVBoxLayout(vehicles);
    ListView1 = rental::makeList(
        vehicles, {QStringLiteral("车牌号"), QStringLiteral("初始里程"), QStringLiteral("日限里程"),
                   QStringLiteral("当前里程"), QStringLiteral("罚金")});
    ListView1->viewport()->installEventFilter(this);
    vehiclesLayout->addWidget(ListView1);
    Edit1 = new QLineEdit(vehicles);  // over the 当前里程 cell, outside the layout
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit1));
    Edit1->hide();
    outer->addWidget(vehicles, 1);

    leaseBox = new money::LeaseInfoBox(this);
    auto* leaseGrid = qobject_cast<QGridLayout*>(leaseBox->layout());
    fineTotalEdit = money::amountBox(leaseBox, true);
    const int fineRow = leaseGrid->rowCount();
    leaseGrid->addWidget(new QLabel(QStringLiteral("罚金总计"), leaseBox), fineRow, 0);
    leaseGrid->addWidget(fineTotalEdit, fineRow, 1);
    outer->addWidget(leaseBox);

    auto* amounts = new QGroupBox(QStringLiteral("结算信息"), this);
    auto* grid = new QGridLayout(amounts);
    dueEdit = money::amountBox(amounts, true);
    writeOffEdit = money::amountBox(amounts, true);
    receivedEdit = money::amountBox(amounts, false);
    money::addPairsInLine(amounts,
                          {{"租金总计", dueEdit}, {"抹零金额", writeOffEdit}, {"实收金额", receivedEdit}});
    CheckBox2 = new QCheckBox(QStringLiteral("违章押金"), amounts);
    depositEdit = money::amountBox(amounts, false);
    grid->addWidget(CheckBox2, 1, 0);
    grid->addWidget(depositEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注"), amounts), 2, 0);
    remarkEdit = new QPlainTextEdit(amounts);
    remarkEdit->setMaximumHeight(60);
    grid->addWidget(remarkEdit, 2, 1, 1, 5);
    outer->addWidget(amounts);

    BitBtn1 = new QPushButton(QStringLiteral("还车结算"), this);
    BitBtn2 = new QPushButton(QStringLiteral("还车挂帐"), this);
    BitBtn3 = new QPushButton(QStringLiteral("打印单据"), this);
    BitBtn4 = new QPushButton(QStringLiteral("退出"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2, BitBtn3, BitBtn4});

    connect(CheckBox1, &QCheckBox::clicked, this, &Tfrmpayment::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &Tfrmpayment::CheckBox2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &Tfrmpayment::Edit1Change);
    connect(receivedEdit, &QLineEdit::textChanged, this, &Tfrmpayment::receivedChange);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmpayment::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmpayment::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmpayment::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmpayment::BitBtn4Click);
    resize(760, 640);
}

Tfrmpayment::~Tfrmpayment() = default;

void Tfrmpayment::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool Tfrmpayment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonPress)
        ListView1MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QDialog::eventFilter(watched, event);
}

void Tfrmpayment::fillContracts() {
    money::runGuarded(session_, [this] {
        rental::fillNumberBox(
            ComboBox1, session_,
            kContractListSql.arg(sqlString(session_, rental::stateText(rental::RentalState::Unsettled)),
                                 sqlString(session_, rental::stateText(rental::RentalState::Partial))));
    });
}

void Tfrmpayment::FormShow() {
    ComboBox1->setEditText(QString());
    fillContracts();
    resetLoaded();
    BitBtn3->setEnabled(false);
    CheckBox1->setChecked(false);
    CheckBox1Click();
    // SYS/PFLAG and SYS/PFM: the violation deposit and its amount per vehicle. Without a readable settings
    // file the function is off.
    depositOn_ = false;
    depositPerVehicle_ = Money::fromYuan(-1);
    try {
        TIniIo& ini = session_.ini();
        depositOn_ = ini.ReadBool(QStringLiteral("SYS"), QStringLiteral("PFLAG"));
        Money perVehicle;
        if (Money::parse(ini.ReadString(QStringLiteral("SYS"), QStringLiteral("PFM")), &perVehicle))
            depositPerVehicle_ = perVehicle;
    } catch (const IniError&) {
        depositOn_ = false;
    }
    CheckBox2->setEnabled(depositOn_);
    CheckBox2->setChecked(depositOn_);
    depositEdit->setEnabled(depositOn_);
    if (!depositOn_) depositEdit->setText(QStringLiteral("0"));
    ComboBox1->setFocus();
}

void Tfrmpayment::resetLoaded() {
    loaded_.reset();
    contract_ = QStringLiteral("NO");
    contractLabel->setText(contract_);
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    editedRow_ = nullptr;
    Edit1->hide();
}

void Tfrmpayment::refuseLoad() {
    ComboBox1->setFocus();
    ComboBox1->lineEdit()->selectAll();
    resetLoaded();
    BitBtn3->setEnabled(false);
}

void Tfrmpayment::SpeedButton1Click() {
    const QString typed = ComboBox1->currentText().trimmed();
    money::runGuarded(session_, [&] {
        db::Dataset q(&session_.connection());
        q.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sqlString(session_, typed));
        if (q.isEmpty()) {
            session_.messages().error(kNotFound);
            refuseLoad();
            return;
        }
        q.first();
        // Only a rental whose vehicles are still out can be returned.
        const auto state = rental::parseState(q.fieldByName(QStringLiteral("状态")).asString());
        QString refusal;
        if (state == rental::RentalState::Settled)
            refusal = kAlreadySettled;
        else if (state == rental::RentalState::OnAccount)
            refusal = kOnAccount;
        else if (!q.fieldByName(QStringLiteral("实际还车时间")).isNull())
            refusal = kAlreadyReturned;
        if (!refusal.isEmpty()) {
            session_.messages().information(refusal);
            refuseLoad();
            return;
        }

        resetLoaded();
        BitBtn3->setEnabled(false);
        Loaded l;
        l.contract = typed;
        l.plates = q.fieldByName(QStringLiteral("车牌号")).asString();
        l.start = q.fieldByName(QStringLiteral("租车时间")).asDateTime();
        l.agreedReturn = q.fieldByName(QStringLiteral("还车时间")).asDateTime();
        l.rentTotal = q.fieldByName(QStringLiteral("租金总计")).asMoney();
        l.rentTotalNull = q.fieldByName(QStringLiteral("租金总计")).isNull();
        l.received = q.fieldByName(QStringLiteral("实收金额")).asMoney();
        l.receivedNull = q.fieldByName(QStringLiteral("实收金额")).isNull();

        remarkEdit->setPlainText(Lookups(session_).RentalRemark(typed));
        customerBox->showParty(session_, q.fieldByName(QStringLiteral("客户类型")).asString(),
                               q.fieldByName(QStringLiteral("客户编号")).asString());
        ListView1->clear();
        // The vehicles the ranking counters count at the return.
        for (const QString& plate : money::RankingCounters::platesOf(l.plates)) {
            Vehicle v;
            v.plate = plate;
            db::Dataset car(&session_.connection());
            car.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") +
                     sqlString(session_, v.plate));
            QString mileageText, limitText;
            if (!car.isEmpty()) {
                car.first();
                const db::Field mileage = car.fieldByName(QStringLiteral("里程"));
                if (!mileage.isNull()) v.mileage = mileage.asInteger();
                v.dailyLimit = car.fieldByName(QStringLiteral("日限里程")).asFloat();
                v.rate = optionalMoney(car.fieldByName(QStringLiteral("超里程罚金")));
                mileageText = mileage.asString();
                limitText = car.fieldByName(QStringLiteral("日限里程")).asString();
            }
            new QTreeWidgetItem(ListView1,
                                {v.plate, mileageText, limitText, QStringLiteral("0"), QStringLiteral("0")});
            l.vehicles.push_back(v);
        }
        leaseBox->showRental(q);
        fineTotalEdit->setText(QStringLiteral("0"));

        loaded_ = std::move(l);
        contract_ = typed;
        contractLabel->setText(contract_);
        setDepositAmount();
        recomputeDue();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
    });
}

void Tfrmpayment::setDepositAmount() {
    if (depositOn_) {
        depositEdit->setEnabled(true);
        const int vehicles = loaded_ ? static_cast<int>(loaded_->vehicles.size()) : 0;
        depositEdit->setText((depositPerVehicle_ * vehicles).toString());
    } else {
        depositEdit->setText(QStringLiteral("0"));
        depositEdit->setEnabled(false);
    }
}

void Tfrmpayment::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    DateBox1->setEnabled(on);
    TimeEdit1->setEnabled(on);
    if (on) {
        const QDateTime now = session_.clock().now();
        DateBox1->setValue(now.date());
        TimeEdit1->setTime(QTime(now.time().hour(), now.time().minute()));
    } else {
        DateBox1->clear();
        TimeEdit1->setTime(QTime(0, 0));
    }
}

void Tfrmpayment::CheckBox2Click() {
    if (CheckBox2->isChecked()) {
        setDepositAmount();
    } else {
        depositEdit->setText(QStringLiteral("0"));
        depositEdit->setEnabled(false);
    }
}

void Tfrmpayment::ListView1MouseDown(const QPoint& position) {
    QTreeWidgetItem* item = ListView1->itemAt(position);
    editedRow_ = nullptr;
    Edit1->clear();
    if (!item) {
        Edit1->hide();
        return;
    }
    ListView1->setCurrentItem(item);
    item->setSelected(true);
    Lookups::PlaceEditorOverItem(ListView1, Edit1, kCurrent);
    editedRow_ = item;
    Edit1->setFocus();
}

int Tfrmpayment::allowanceDays() const {
    if (!loaded_ || !loaded_->start.isValid()) return 0;
    const QDateTime now = session_.clock().now();
    const QDateTime& agreed = loaded_->agreedReturn;
    const QDateTime until = !agreed.isValid() || agreed >= now ? now : agreed;
    const qint64 days = loaded_->start.secsTo(until) / 86400;
    return days <= 0 ? 1 : static_cast<int>(days);
}

void Tfrmpayment::Edit1Change(const QString& text) {
    if (!loaded_ || !editedRow_ || text.trimmed().isEmpty()) return;
    Money value;
    if (!Money::parse(text, &value)) return;
    const qint64 reading = value.units() / Money::kScale;  // a whole number of kilometres
    const int row = ListView1->indexOfTopLevelItem(editedRow_);
    if (row < 0 || row >= static_cast<int>(loaded_->vehicles.size())) return;
    Vehicle& v = loaded_->vehicles[static_cast<size_t>(row)];
    v.reading = v.mileage.value_or(0) < reading ? reading : 0;
    v.fine = Money();
    if (v.mileage && reading > 0) {
        const double allowance = v.dailyLimit * allowanceDays();
        const double distance = static_cast<double>(reading - *v.mileage);
        if (allowance < distance && v.rate)
            v.fine = Money::fromYuan(money::times(distance - allowance, *v.rate).roundedYuan());
    }
    editedRow_->setText(kCurrent, QString::number(v.reading));
    editedRow_->setText(kFine, money::wholeYuanText(v.fine));
    recomputeDue();
}

Money Tfrmpayment::fineTotal() const {
    Money total;
    if (loaded_)
        for (const Vehicle& v : loaded_->vehicles) total += v.fine;
    return total;
}

void Tfrmpayment::recomputeDue() {
    if (!loaded_) return;
    // What is still to be paid: the rent total and the fines, less what installments have paid already.
    const Money fines = fineTotal();
    due_ = loaded_->rentTotal + fines - loaded_->received;
    fineTotalEdit->setText(money::wholeYuanText(fines));
    dueEdit->setText(due_.toString());
    receivedEdit->setText((due_.isNegative() ? Money() : due_).toString());
}

void Tfrmpayment::receivedChange() {
    Money received;
    if (!money::parseAmount(receivedEdit->text(), &received) || due_ <= received) {
        writeOffEdit->setText(QStringLiteral("0"));
        return;
    }
    writeOffEdit->setText((due_ - received).toString());
}

QDateTime Tfrmpayment::actualReturnTime() const {
    if (CheckBox1->isChecked() && !DateBox1->isEmpty()) {
        const QTime t = TimeEdit1->time();
        return QDateTime(DateBox1->value(), QTime(t.hour(), t.minute()));
    }
    const QDateTime now = session_.clock().now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

void Tfrmpayment::BitBtn1Click() {
    ComboBox1->setFocus();
    if (!loaded_) {
        session_.messages().error(kNoRow);
        return;
    }
    std::optional<Money> deposit;
    if (depositOn_ && CheckBox2->isChecked()) {
        Money amount;
        if (!money::parsePositiveAmount(depositEdit->text(), &amount)) {
            session_.messages().warning(kDepositRequired);
            depositEdit->setFocus();
            setDepositAmount();
            return;
        }
        deposit = amount;
    }
    Money received;
    if (!money::parseAmount(receivedEdit->text(), &received)) {
        session_.messages().warning(kBadReceivedText);
        receivedEdit->setFocus();
        receivedEdit->selectAll();
        return;
    }
    if (!storeReturn(Action::Settle, received, deposit)) return;
    afterReturn(PrintMode::Receipt);
}

void Tfrmpayment::BitBtn2Click() {
    ComboBox1->setFocus();
    if (!loaded_) {
        session_.messages().error(kNoRow);
        return;
    }
    if (!storeReturn(Action::OnAccount, Money(), std::nullopt)) return;
    afterReturn(PrintMode::Voucher);
}

bool Tfrmpayment::storeReturn(Action action, Money received, std::optional<Money> deposit) {
    const Loaded& l = *loaded_;
    const bool settle = action == Action::Settle;
    const QDateTime returned = actualReturnTime();
    const Money fines = fineTotal();
    const Money due = l.rentTotal + fines - l.received;
    const Money newReceived = l.received + received;
    const QStringList plates = Lookups::SplitPlates(l.plates);
    const QString remark = remarkEdit->toPlainText().trimmed();
    db::Connection& connection = session_.connection();
    auto s = [this](const QString& v) { return sqlString(session_, v); };

    bool rankingStage = false;
    try {
        db::Transaction transaction(connection);
        {
            db::Dataset row(&connection);
            row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + s(l.contract));
            if (row.isEmpty()) {
                session_.messages().error(kNoRow);
                return false;
            }
        }
        // The rental: its amounts, its state and its return, only while it is still as loaded.
        QStringList sets;
        sets << QStringLiteral("[租金总计]=") + money::sqlAmount(l.rentTotal + fines)
             << QStringLiteral("[超里程罚金]=") + money::sqlAmount(fines)
             << QStringLiteral("[实际还车时间]=") +
                    sqlDate(session_, returned.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        if (settle) {
            const Money writeOff = due > received ? due - received : Money();
            sets << QStringLiteral("[抹零金额]=") + money::sqlAmount(writeOff)
                 << QStringLiteral("[实收金额]=") + money::sqlAmount(newReceived);
        } else {
            // What installments have paid stays received; the rest is on account.
            sets << QStringLiteral("[续交金额]=0") << QStringLiteral("[抹零金额]=0");
        }
        if (!remark.isEmpty()) sets << QStringLiteral("[备注]=") + s(remark);
        // Only while it is as loaded: not returned, the same vehicles and amounts.
        const QString unchanged =
            QStringLiteral("[实际还车时间] is null and [车牌号]=") + s(l.plates) + QStringLiteral(" and ") +
            money::stillHolds(QStringLiteral("[租金总计]"),
                              l.rentTotalNull ? std::nullopt : std::optional<Money>(l.rentTotal)) +
            QStringLiteral(" and ") +
            money::stillHolds(QStringLiteral("[实收金额]"),
                              l.receivedNull ? std::nullopt : std::optional<Money>(l.received));
        money::moveAsLoaded(session_, l.contract,
                            settle ? RentalEvent::ReturnSettled : RentalEvent::ReturnOnAccount,
                            sets.join(QLatin1Char(',')), unchanged);

        // The final payment of a rental paid in stages is one more installment.
        bool installments = false;
        {
            db::Dataset row(&connection);
            row.open(QStringLiteral("select [分期结算] from [车辆出租] where [合同号]=") + s(l.contract));
            installments = !row.isEmpty() && row.field(0).asBoolean();
        }
        if (settle && installments && !received.isZero())
            money::Installments(session_).insertRow(l.contract, session_.clock().today(), received);

        rental::VehicleStatuses vehicles(session_);
        vehicles.release(plates);
        if (settle)
            for (const Vehicle& v : l.vehicles)
                if (v.reading != 0) vehicles.setMileage(v.plate, QString::number(v.reading));

        // Ranking counters: every vehicle of the rental on the day it came back.
        rankingStage = true;
        const int n = static_cast<int>(l.vehicles.size());
        const std::vector<Money> shares = money::splitEvenly(settle ? newReceived : due, n);
        const double hours = money::RankingCounters::hoursOf(returned, l.start);
        money::RankingCounters counters(session_);
        for (int i = 0; i < n; ++i)
            counters.addReturn(l.vehicles[static_cast<size_t>(i)].plate, returned.date(), hours,
                               shares[static_cast<size_t>(i)]);
        rankingStage = false;

        if (settle && deposit)
            connection.execute(
                QStringLiteral(
                    "insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,经办人) values (") +
                s(l.contract) + QStringLiteral(",") + sqlDate(session_, session_.clock().today()) +
                QStringLiteral(",") + money::sqlAmount(*deposit) + QStringLiteral(",0,") +
                session_.bast().FalseLiteral().value_or(QStringLiteral("0")) + QStringLiteral(",") +
                s(session_.OperatorName) + QStringLiteral(")"));
        transaction.commit();
    } catch (const rental::StateConflict& conflict) {
        session_.messages().error(conflict.message());
        return false;
    } catch (const db::DbError& e) {
        session_.messages().error((rankingStage ? kRankingFailed : kStoreFailed) + QStringLiteral("\n") +
                                  e.message());
        return false;
    }

    storedContract_ = l.contract;
    storedRent_ = money::ReceiptPart{l.contract, l.plates, received.toString()};
    storedDeposit_.reset();
    if (settle && deposit)
        storedDeposit_ =
            money::ReceiptPart{l.contract, l.plates, deposit->toString(), QStringLiteral("违章押金")};
    return true;
}

void Tfrmpayment::afterReturn(PrintMode mode) {
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    BitBtn3->setEnabled(true);
    loaded_.reset();
    editedRow_ = nullptr;
    Edit1->hide();
    if (rentalList_) rentalList_->reopen(kRentalListSql);
    session_.messages().information(kDone);
    printMode_ = mode;
    fillContracts();
}

void Tfrmpayment::BitBtn3Click() {
    if (storedContract_.isEmpty()) return;  // nothing stored yet
    if (printMode_ == PrintMode::Receipt) {
        if (storedRent_) money::RentReceipt::print(session_, *storedRent_, storedDeposit_);
        return;
    }
    money::runGuarded(session_, [this] {
        const std::unique_ptr<report::FixedForm> voucher =
            money::OnAccountVoucher::build(session_, storedContract_);
        if (voucher) session_.report().preview(*voucher);
    });
}

void Tfrmpayment::BitBtn4Click() {
    close();
}
