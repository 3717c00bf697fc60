/*
 * Runs the vehicle return. The operator loads an unsettled or partly settled rental, enters each
 * vehicle's odometer reading in the list, can fill in check-in sheets, and then either settles now
 * (BitBtn1) or puts the rental on account (BitBtn2). SpeedButton1Click builds a money::ReturnDraft
 * in loaded_. Every reading, sheet or deposit change goes through recomputeDue, which refreshes
 * fines, 租金总计 and the suggested 实收金额. store hands a copy of the draft to money::storeReturn and
 * keeps what the receipt or voucher needs; afterReturn then clears loaded_. editedRow_ marks the
 * row Edit1 is editing, and that row can only be left through confirmReading.
 */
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
#include <utility>

#include "data/iniio.h"
#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/onaccountvoucher.h"
#include "money/rentalpanels.h"
#include "money/settlement.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/counterlook.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkeys.h"
#include "rental/handover.h"
#include "rental/handoverdlg.h"
#include "rental/mileage.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"
#include "rental/tenderbox.h"

using db::Money;

// %1 and %2 are filled by fillContracts with the Unsettled and Partial state texts, the only
// states this dialog returns.
const QString Tfrmpayment::kContractListSql =
    QStringLiteral("select [合同号] from [车辆出租] where [状态]=%1 or [状态]=%2 order by [合同号]");
const QString Tfrmpayment::kBadReceivedText = QStringLiteral("实收金额必须是不小于零的数字，请您重新填写！");

namespace {

const QString kNotFound = QStringLiteral("没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！");
const QString kAlreadySettled = QStringLiteral("该合同号所属的租赁合同已经结算，无需再次结算！");
const QString kOnAccount = QStringLiteral("该合同号所属的租赁合同已经还车挂帐，请通过挂帐结算办理结算！");
const QString kAlreadyReturned = QStringLiteral("该合同号所属的租赁合同车辆已经归还，不能再次还车！");
const QString kDepositRequired = QStringLiteral("当前系统启用了违章押金功能,押金不能为0或空值!");
const QString kDone = QStringLiteral("操作完成！");
// The statement the attached rental list is reopened with after a return is stored.
const QString kRentalListSql = QStringLiteral("select * from [车辆出租] order by [ID]");

// A null column stays empty rather than becoming zero. recomputeDue later reads an empty amount as
// zero through value_or.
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
    // Hidden mirror of contract_, which resetLoaded sets to "NO" when nothing is loaded.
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
    // Presses on the viewport reach eventFilter before the list handles them, so leaving an
    // unconfirmed row can be refused.
    ListView1->viewport()->installEventFilter(this);
    ListView1->setMinimumHeight(ListView1->fontMetrics().height() * 7);
    vehiclesLayout->addWidget(ListView1);
    // Edit1 floats over the kCurrent cell, placed by PlaceEditorOverItem. The validator accepts
    // only digits and dots, including empty text.
    Edit1 = new QLineEdit(vehicles);  // over the 当前里程 cell, outside the layout
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit1));
    Edit1->hide();
    auto* handoverRow = new QHBoxLayout;
    differencesLabel = new QLabel(vehicles);
    differencesLabel->setWordWrap(true);
    handoverRow->addWidget(differencesLabel, 1);
    handoverButton = rental::makeButton(QStringLiteral("交验单"), vehicles);
    handoverButton->setEnabled(false);
    handoverRow->addWidget(handoverButton, 0, Qt::AlignTop);
    vehiclesLayout->addLayout(handoverRow);
    outer->addWidget(vehicles, 1);

    leaseBox = new money::LeaseInfoBox(this);
    // The fine total is appended as a new row below whatever the lease grid already holds.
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
    // The remark under the deposit and the tender, two lines high.
    grid->addWidget(new QLabel(QStringLiteral("备注"), amounts), 2, 0);
    remarkEdit = new QPlainTextEdit(amounts);
    remarkEdit->setFixedHeight(remarkEdit->fontMetrics().lineSpacing() * 2 + 12);
    grid->addWidget(remarkEdit, 2, 1, 1, 5);
    tenderBox = new TenderBox(session_, amounts);
    grid->addWidget(tenderBox, 1, 2, 1, 4);  // beside the violation deposit
    outer->addWidget(amounts);

    // Enter in a box never presses a button; Enter on a focused button does.
    BitBtn1 = rental::makeButton(QStringLiteral("还车结算"), this);
    BitBtn2 = rental::makeButton(QStringLiteral("还车挂帐"), this);
    BitBtn3 = rental::makeButton(QStringLiteral("打印单据"), this);
    BitBtn4 = rental::makeButton(QStringLiteral("退出"), this);
    money::addButtonRow(outer, {BitBtn1, BitBtn2, BitBtn3, BitBtn4});

    connect(CheckBox1, &QCheckBox::clicked, this, &Tfrmpayment::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &Tfrmpayment::CheckBox2Click);
    connect(Edit1, &QLineEdit::textChanged, this, &Tfrmpayment::Edit1Change);
    connect(receivedEdit, &QLineEdit::textChanged, this, &Tfrmpayment::receivedChange);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmpayment::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmpayment::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmpayment::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmpayment::BitBtn4Click);
    connect(handoverButton, &QPushButton::clicked, this, &Tfrmpayment::handoverClick);
    // The odometer by keyboard: Enter, F2, Space or a digit on a row opens the box over its 当前里程.
    ui::editCellsByKeys(
        ListView1, Edit1,
        [this](int row) {
            // Returning false keeps the editor off this row. Pressing the key on the row already
            // being edited keeps it open. Moving away from another row first needs that row's
            // reading confirmed.
            QTreeWidgetItem* item = ListView1->topLevelItem(row);
            if (!item || !loaded_) return false;
            if (item == editedRow_) return true;
            if (editedRow_ && !confirmReading(ListView1->indexOfTopLevelItem(editedRow_))) return false;
            // Cleared so a typed digit starts a fresh reading.
            Edit1->clear();
            openEditor(item);
            return true;
        },
        [this](int) { return closeEditor(); });
    resize(760, 680);
}

Tfrmpayment::~Tfrmpayment() = default;

void Tfrmpayment::showEvent(QShowEvent* event) {
    // Tab order is arranged once, on the first show, when every widget exists.
    if (!tabsArranged_) {
        tabsArranged_ = true;
        ui::arrangeTabOrder(this);
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// ListView1MouseDown decides first. If it refused to leave the edited row, the press is swallowed
// so the list's own selection does not move.
bool Tfrmpayment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* before = editedRow_;
        ListView1MouseDown(position);
        // A reading left to correct keeps its row: the press does not reach the list.
        if (before && editedRow_ == before && ListView1->itemAt(position) != before) return true;
    }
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

// Every programmatic show resets the dialog and rereads the deposit and daily-distance settings.
void Tfrmpayment::FormShow() {
    ComboBox1->setEditText(QString());
    fillContracts();
    resetLoaded();
    BitBtn3->setEnabled(false);
    CheckBox1->setChecked(false);
    // Called directly because setChecked does not emit clicked, and the date and time boxes must
    // follow the box.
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
    dailyDistance_ = rental::dailyDistanceSetting(session_.ini());
    CheckBox2->setEnabled(depositOn_);
    // When the deposit function is on, it starts ticked.
    CheckBox2->setChecked(depositOn_);
    depositEdit->setEnabled(depositOn_);
    if (!depositOn_) depositEdit->setText(QStringLiteral("0"));
    ComboBox1->setFocus();
    if (!openOn_.isEmpty()) {
        // A contract queued in openOn_ is loaded once; std::exchange empties it so a later show
        // does not load it again.
        ComboBox1->setEditText(std::exchange(openOn_, QString()));
        SpeedButton1Click();
    }
}

// Drops the draft and the open editor. BitBtn3 is left to the callers, which each disable it.
void Tfrmpayment::resetLoaded() {
    loaded_.reset();
    contract_ = QStringLiteral("NO");
    contractLabel->setText(contract_);
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    handoverButton->setEnabled(false);
    differencesLabel->clear();
    editedRow_ = nullptr;
    Edit1->hide();
}

void Tfrmpayment::refuseLoad() {
    ComboBox1->setFocus();
    ComboBox1->lineEdit()->selectAll();
    resetLoaded();
    BitBtn3->setEnabled(false);
}

// Refusals are checked in order: settled, then on account, then a return time already recorded.
// Each shows a message and clears any earlier load.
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

        // Clears the previous draft, its editor and its rows before the new rental fills them.
        resetLoaded();
        BitBtn3->setEnabled(false);
        const rental::RentalRecord record = rental::rentalRecordOf(q);
        money::ReturnDraft l;
        l.contract = typed;
        l.plateText = record.plateText;
        l.start = q.fieldByName(QStringLiteral("租车时间")).asDateTime();
        l.agreedReturn = q.fieldByName(QStringLiteral("还车时间")).asDateTime();
        l.rentTotal = optionalMoney(q.fieldByName(QStringLiteral("租金总计")));
        l.received = optionalMoney(q.fieldByName(QStringLiteral("实收金额")));
        l.dailyDistance = dailyDistance_;

        remarkEdit->setPlainText(Lookups(session_).RentalRemark(typed));
        customerBox->showParty(session_, record.partyType, record.partyNumber);
        ListView1->clear();
        // Every vehicle of the rental, as the return frees and counts them.
        for (const QString& plate : record.plates) {
            money::ReturnVehicle v;
            v.plate = plate;
            db::Dataset car(&session_.connection());
            car.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") +
                     sqlString(session_, v.plate));
            QString mileageText, limitText;
            // A plate missing from 车辆档案 still gets a row with blank mileage and limit, and still
            // counts as a vehicle of the draft, so the deposit counts it too.
            if (!car.isEmpty()) {
                car.first();
                const db::Field mileage = car.fieldByName(QStringLiteral("里程"));
                // A null 里程 leaves v.mileage at its default.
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

        // loaded_ must be set before setDepositAmount and recomputeDue: both read it, and
        // recomputeDue does nothing without it.
        loaded_ = std::move(l);
        contract_ = typed;
        contractLabel->setText(contract_);
        setDepositAmount();
        recomputeDue();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
        handoverButton->setEnabled(true);
        showHandoverDifferences();
        // On to the odometer of the first vehicle.
        if (ListView1->topLevelItemCount() > 0) {
            ListView1->setCurrentItem(ListView1->topLevelItem(0));
            ListView1->setFocus();
        }
    });
}

void Tfrmpayment::setDepositAmount() {
    if (depositOn_) {
        depositEdit->setEnabled(true);
        const int vehicles = loaded_ ? static_cast<int>(loaded_->vehicles.size()) : 0;
        // The deposit is the per-vehicle amount times the number of vehicles in the draft, e.g.
        // 500 yuan and 2 vehicles give 1000.
        depositEdit->setText((depositPerVehicle_ * vehicles).toString());
    } else {
        depositEdit->setText(QStringLiteral("0"));
        depositEdit->setEnabled(false);
    }
}

void Tfrmpayment::CheckBox1Click() {
    // Unticked, the return time falls back to the session clock each time actualReturnTime is
    // read. Ticked, it starts at the current minute.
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

// A press elsewhere than the edited row first needs that row's reading confirmed. A press on empty
// space closes the editor, and a press on a row opens it there.
void Tfrmpayment::ListView1MouseDown(const QPoint& position) {
    QTreeWidgetItem* item = ListView1->itemAt(position);
    // Leaving a row: its reading must be plausible or confirmed first.
    if (editedRow_ && item != editedRow_ && !confirmReading(ListView1->indexOfTopLevelItem(editedRow_)))
        return;
    editedRow_ = nullptr;
    Edit1->clear();
    if (!item) {
        Edit1->hide();
        return;
    }
    openEditor(item);
}

// Does not touch the text; callers clear it or fill it first.
void Tfrmpayment::openEditor(QTreeWidgetItem* item) {
    ListView1->setCurrentItem(item);
    item->setSelected(true);
    Lookups::PlaceEditorOverItem(ListView1, Edit1, kCurrent);
    editedRow_ = item;
    Edit1->setFocus();
}

// Closing is refused while the edited row's reading is neither plausible nor confirmed.
bool Tfrmpayment::closeEditor() {
    if (editedRow_ && !confirmReading(ListView1->indexOfTopLevelItem(editedRow_))) return false;
    editedRow_ = nullptr;
    Edit1->hide();
    return true;
}

// Empty or unparsable text changes nothing. Each accepted edit clears readingConfirmed, so a
// changed reading is questioned again.
void Tfrmpayment::Edit1Change(const QString& text) {
    if (!loaded_ || !editedRow_ || text.trimmed().isEmpty()) return;
    Money value;
    if (!Money::parse(text, &value)) return;
    const int row = ListView1->indexOfTopLevelItem(editedRow_);
    if (row < 0 || row >= static_cast<int>(loaded_->vehicles.size())) return;
    money::ReturnVehicle& v = loaded_->vehicles[static_cast<size_t>(row)];
    // Dividing the parsed units by kScale drops any fraction, e.g. "12345.6" becomes 12345.
    v.reading = value.units() / Money::kScale;  // a whole number of kilometres
    v.readingConfirmed = false;
    recomputeDue();
}

// Asks money::unconfirmedReading about this row alone through a one-vehicle copy of the draft; a
// negative result means nothing to ask. On yes the reading is marked confirmed and the amounts are
// recomputed. On no the editor reopens with the reading selected. With nothing loaded or a row out
// of range, it returns true so callers go on.
bool Tfrmpayment::confirmReading(int row) {
    if (!loaded_ || row < 0 || row >= static_cast<int>(loaded_->vehicles.size())) return true;
    loaded_->returned = actualReturnTime();
    money::ReturnDraft one = *loaded_;
    one.vehicles = {loaded_->vehicles[static_cast<size_t>(row)]};
    QString question;
    if (money::unconfirmedReading(one, &question) < 0) return true;
    if (session_.messages().confirm(question)) {
        loaded_->vehicles[static_cast<size_t>(row)].readingConfirmed = true;
        recomputeDue();
        return true;
    }
    openEditor(ListView1->topLevelItem(row));
    Edit1->setText(QString::number(loaded_->vehicles[static_cast<size_t>(row)].reading));
    Edit1->selectAll();
    return false;
}

// Callers check loaded_ first. Returns false when any reading is refused, or when a confirmation
// changed due_, so the operator sees the new amounts before pressing again.
bool Tfrmpayment::confirmReadings() {
    loaded_->returned = actualReturnTime();
    const Money due = due_;
    for (int row = 0; row < static_cast<int>(loaded_->vehicles.size()); ++row)
        if (!confirmReading(row)) return false;
    // A fine that only now counts changes the amounts: the operator checks them before acting again.
    return due_ == due;
}

void Tfrmpayment::showReadings() {
    const std::vector<Money> fines = money::finesOf(*loaded_, session_.clock().now());
    // Bounded by both sizes so a short fine list cannot run past the rows.
    for (size_t i = 0; i < loaded_->vehicles.size() && i < fines.size(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(static_cast<int>(i));
        if (!item) continue;
        item->setText(kCurrent, QString::number(money::readingTaken(loaded_->vehicles[i])));
        item->setText(kFine, money::wholeYuanText(fines[i]));
    }
}

void Tfrmpayment::recomputeDue() {
    if (!loaded_) return;
    loaded_->returned = actualReturnTime();
    showReadings();
    Money fines = money::handoverCharges(*loaded_);
    // Fines are the handover charges plus each vehicle's fine, both taken from the draft at the
    // current return time.
    for (Money fine : money::finesOf(*loaded_, session_.clock().now())) fines += fine;
    due_ =
        money::dueAtReturn(loaded_->rentTotal.value_or(Money()), fines, loaded_->received.value_or(Money()));
    fineTotalEdit->setText(money::wholeYuanText(fines));
    dueEdit->setText(due_.toString());
    // Suggests the whole amount due, or zero when it is negative. Setting the text runs
    // receivedChange, which then shows a write-off of 0.
    receivedEdit->setText((due_.isNegative() ? Money() : due_).toString());
}

void Tfrmpayment::receivedChange() {
    Money received;
    // A write-off appears only when the received amount parses and is below due_.
    if (!money::parseAmount(receivedEdit->text(), &received) || due_ <= received) {
        writeOffEdit->setText(QStringLiteral("0"));
        return;
    }
    writeOffEdit->setText(money::writeOff(due_, received).toString());
}

// Times are cut to whole minutes. The clock is used when the box is unticked or its date is empty.
QDateTime Tfrmpayment::actualReturnTime() const {
    if (CheckBox1->isChecked() && !DateBox1->isEmpty()) {
        const QTime t = TimeEdit1->time();
        return QDateTime(DateBox1->value(), QTime(t.hour(), t.minute()));
    }
    const QDateTime now = session_.clock().now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

void Tfrmpayment::BitBtn1Click() {
    // Checks run in order: rights, a loaded rental, the deposit, the readings, then the received
    // amount. The first failure stops the settlement.
    if (!rights::requireRentalWork(session_)) return;
    ComboBox1->setFocus();
    if (!loaded_) {
        session_.messages().error(money::kNoRentalText);
        return;
    }
    std::optional<Money> deposit;
    if (depositOn_ && CheckBox2->isChecked()) {
        Money amount;
        if (!money::parsePositiveAmount(depositEdit->text(), &amount)) {
            session_.messages().warning(kDepositRequired);
            depositEdit->setFocus();
            // Puts back the computed deposit after an unusable entry.
            setDepositAmount();
            return;
        }
        deposit = amount;
    }
    if (!confirmReadings()) return;
    Money received;
    if (!money::parseAmount(receivedEdit->text(), &received)) {
        session_.messages().warning(kBadReceivedText);
        receivedEdit->setFocus();
        receivedEdit->selectAll();
        return;
    }
    if (!store(money::ReturnDraft::Kind::Settle, received, deposit)) return;
    afterReturn(PrintMode::Receipt);
}

void Tfrmpayment::BitBtn2Click() {
    if (!rights::requireRentalWork(session_)) return;
    ComboBox1->setFocus();
    if (!loaded_) {
        session_.messages().error(money::kNoRentalText);
        return;
    }
    if (!confirmReadings()) return;
    // On account stores zero received and no deposit, and reads no tender.
    if (!store(money::ReturnDraft::Kind::OnAccount, Money(), std::nullopt)) return;
    afterReturn(PrintMode::Voucher);
}

bool Tfrmpayment::store(money::ReturnDraft::Kind kind, Money received, std::optional<Money> deposit) {
    // Works on a copy, so a refused store leaves loaded_ as it was for another try.
    money::ReturnDraft draft = *loaded_;
    draft.kind = kind;
    draft.returned = actualReturnTime();
    draft.receivedNow = received;
    draft.violationDeposit = deposit;
    draft.remark = remarkEdit->toPlainText();
    // A tender is read only when settling; on account has no money to account for.
    if (kind == money::ReturnDraft::Kind::Settle && !tenderBox->read(received, &draft.tender)) return false;
    const money::ReturnOutcome outcome = money::storeReturn(session_, draft);
    if (!outcome.stored) {
        session_.messages().error(outcome.refusal);
        return false;
    }
    tenderBox->reset();
    const money::StoredReturn& stored = *outcome.stored;
    storedContract_ = stored.contract;
    // The rent receipt part carries the handover charges as detail. A deposit part exists only
    // when the stored return has a violation deposit.
    storedRent_ = money::ReceiptPart{stored.contract, stored.plateText, stored.received.toString()};
    storedRent_->detail = money::handoverChargesText(draft.sheets);
    storedDeposit_.reset();
    if (stored.violationDeposit)
        storedDeposit_ = money::ReceiptPart{stored.contract, stored.plateText,
                                            stored.violationDeposit->toString(), QStringLiteral("违章押金")};
    return true;
}

void Tfrmpayment::afterReturn(PrintMode mode) {
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    BitBtn3->setEnabled(true);
    // Clearing the draft disables a second store of the same return; contractLabel keeps the
    // stored contract.
    loaded_.reset();
    editedRow_ = nullptr;
    Edit1->hide();
    if (rentalList_) rentalList_->reopen(kRentalListSql);
    session_.messages().information(kDone);
    printMode_ = mode;
    fillContracts();
}

void Tfrmpayment::BitBtn3Click() {
    // storedContract_ is set only by a successful store.
    if (storedContract_.isEmpty()) return;  // nothing stored yet
    if (printMode_ == PrintMode::Receipt) {
        if (storedRent_) money::RentReceipt::print(session_, *storedRent_, storedDeposit_);
        return;
    }
    // Voucher mode builds the on-account voucher from the database by contract and previews it; if
    // none is built, nothing happens.
    money::runGuarded(session_, [this] {
        const std::unique_ptr<report::FixedForm> voucher =
            money::OnAccountVoucher::build(session_, storedContract_);
        if (voucher) session_.report().preview(*voucher);
    });
}

void Tfrmpayment::handoverClick() {
    if (!loaded_ || loaded_->vehicles.empty()) return;
    QTreeWidgetItem* current = ListView1->currentItem();
    // Works on the current row, or the first row when none is current.
    const int row = current ? std::max(0, ListView1->indexOfTopLevelItem(current)) : 0;
    const money::ReturnVehicle& vehicle = loaded_->vehicles[static_cast<size_t>(row)];
    std::vector<rental::HandoverSheet>& sheets = loaded_->sheets;
    auto known = std::find_if(sheets.begin(), sheets.end(),
                              [&](const rental::HandoverSheet& s) { return s.plate == vehicle.plate; });
    std::optional<rental::HandoverSheet> sheet;
    // A sheet already filled in this draft is reopened; otherwise a new check-in sheet is started
    // from the database.
    if (known != sheets.end())
        sheet = *known;
    else
        money::runGuarded(session_, [&] {
            sheet = rental::startSheet(session_, loaded_->contract, vehicle.plate, rental::HandoverKind::In);
        });
    if (!sheet) return;
    // A reading already entered prefills the sheet's mileage; zero leaves the sheet's own value.
    if (const qint64 reading = money::readingTaken(vehicle)) sheet->mileage = reading;
    Tfrmhandover screen(session_, *sheet, this, Tfrmhandover::Use::ForReturn);
    // Nothing changes when the sheet dialog is cancelled or the draft is gone.
    if (session_.modal().exec(screen) != QDialog::Accepted || !loaded_) return;
    if (known != sheets.end())
        *known = screen.sheet();
    else
        sheets.push_back(screen.sheet());
    showHandoverDifferences();
    // Sheet charges count as fines, so the amounts are recomputed.
    recomputeDue();
}

void Tfrmpayment::showHandoverDifferences() {
    QStringList lines;
    if (loaded_) {
        money::runGuarded(session_, [&] {
            for (const money::ReturnVehicle& v : loaded_->vehicles) {
                auto sheet = std::find_if(loaded_->sheets.begin(), loaded_->sheets.end(),
                                          [&](const rental::HandoverSheet& s) { return s.plate == v.plate; });
                const auto out =
                    rental::loadSheet(session_, loaded_->contract, v.plate, rental::HandoverKind::Out);
                // A vehicle without a check-in sheet shows only whether its check-out sheet
                // exists.
                if (sheet == loaded_->sheets.end()) {
                    lines << v.plate + (out ? QStringLiteral("：未填收车交验单")
                                            : QStringLiteral("：无出车交验单"));
                    continue;
                }
                QStringList found;
                // Differences come from comparing the check-out sheet with this one; damage and
                // refuel charges are added when not zero.
                if (out) found = rental::compareSheets(*out, *sheet).lines();
                if (!sheet->damageCharge.isZero())
                    found << QStringLiteral("损伤费 %1元").arg(sheet->damageCharge.toString(2));
                if (!sheet->refuelCharge.isZero())
                    found << QStringLiteral("加油费 %1元").arg(sheet->refuelCharge.toString(2));
                lines << v.plate + QStringLiteral("：") +
                             (found.isEmpty() ? QStringLiteral("与出车时一致")
                                              : found.join(QStringLiteral("；")));
            }
        });
    }
    differencesLabel->setText(lines.join(QLatin1Char('\n')));
}

void Tfrmpayment::BitBtn4Click() {
    close();
}
