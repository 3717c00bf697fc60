/*
 * A shared screen for booking vehicles to one party over a period, configured by a Kind that
 * supplies the caption, the print button text and whether the rate kind and the drivers can be
 * typed. The party comes from a typed number, a card, the party picker or a quick new entry. The
 * rate kind and period must pass checkPeriod before vehicles can be added. In automatic mode, each
 * added vehicle adds its deposit and estimated rent to the totals, and each removed vehicle
 * subtracts them. OkClick runs the shared checks and the subclass checks, builds a BookingDraft,
 * lets the subclass complete it, reads the tender and calls the subclass's store; after that, 确定
 * stays disabled and 重置 becomes 继续 until the next reset. lockTimer disables the period inputs once
 * per second whenever any vehicle is listed.
 */
#include "rental/bookingscreen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/addcusdlg.h"
#include "rental/chosecardlg.h"
#include "rental/chosecusdlg.h"
#include "rental/chosemotormandlg.h"
#include "rental/rentalrecords.h"
#include "rental/screenparts.h"
#include "rental/tenderbox.h"

using rental::makeAmountBox;
using rental::makeButton;
using rental::makeList;

namespace {

const QString kRateKindMissing = QStringLiteral("请您选择租赁模式！");
const QString kPeriodMissing = QStringLiteral("请您输入租赁起始日期和时间！");
const QString kPeriodWrong = QStringLiteral("您输入的起始日期有误，请您重新输入！");
const QString kStoreFailed = QStringLiteral("数据库发生异常，导致存储失败！");

// Totals are always shown as whole numbers, produced by roundedYuan.
QString wholeText(db::Money amount) {
    return QString::number(amount.roundedYuan());
}

}  // namespace

BookingScreen::BookingScreen(Session& session, const Kind& kind, QWidget* parent)
    : ShownOnce(parent), session_(session), kind_(kind) {
    setWindowTitle(kind.caption);
    auto* layout = new QVBoxLayout(this);

    auto* calcGroup = new QGroupBox(QStringLiteral("租金、押金计算模式"), this);
    auto* calcLayout = new QHBoxLayout(calcGroup);
    autoCalcRadio = new QRadioButton(QStringLiteral("自动计算"), calcGroup);
    manualCalcRadio = new QRadioButton(QStringLiteral("手工输入"), calcGroup);
    calcLayout->addWidget(autoCalcRadio);
    calcLayout->addWidget(manualCalcRadio);
    autoCalcRadio->setChecked(true);
    // The calculation mode and the screen's own inputs above the party (the reservation box) share a line.
    auto* topLine = new QHBoxLayout;
    topLine->addWidget(calcGroup);
    topArea_ = new QVBoxLayout;
    topArea_->addStretch();
    topLine->addLayout(topArea_, 1);
    layout->addLayout(topLine);

    auto* partyGroup = new QGroupBox(QStringLiteral("客户信息"), this);
    auto* partyLayout = new QGridLayout(partyGroup);
    ordinaryRadio = new QRadioButton(QStringLiteral("普通客户"), partyGroup);
    memberRadio = new QRadioButton(QStringLiteral("会员客户"), partyGroup);
    ordinaryRadio->setChecked(true);
    numberLabel = new QLabel(QStringLiteral("客户编号"), partyGroup);
    numberEdit = new QLineEdit(partyGroup);
    readCardButton = makeButton(QStringLiteral("读卡[F2]"), partyGroup);
    partyList =
        makeList(partyGroup, {QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                              QStringLiteral("证件类型"), QStringLiteral("证件号码")});
    partyList->setMaximumHeight(60);
    addPartyButton = makeButton(QStringLiteral("添加"), partyGroup);
    choosePartyButton = makeButton(QStringLiteral("选择"), partyGroup);
    partyLayout->addWidget(new QLabel(QStringLiteral("客户类型"), partyGroup), 0, 0);
    partyLayout->addWidget(ordinaryRadio, 0, 1);
    partyLayout->addWidget(memberRadio, 0, 2);
    partyLayout->addWidget(numberLabel, 0, 3);
    partyLayout->addWidget(numberEdit, 0, 4);
    partyLayout->addWidget(readCardButton, 0, 5);
    partyLayout->addWidget(partyList, 1, 0, 1, 5);
    auto* partyButtons = new QVBoxLayout;
    partyButtons->addWidget(addPartyButton);
    partyButtons->addWidget(choosePartyButton);
    partyLayout->addLayout(partyButtons, 1, 5);
    layout->addWidget(partyGroup);

    auto* leaseGroup = new QGroupBox(QStringLiteral("租赁信息"), this);
    auto* leaseLayout = new QGridLayout(leaseGroup);
    singleRadio = new QRadioButton(QStringLiteral("单车租赁"), leaseGroup);
    multiRadio = new QRadioButton(QStringLiteral("多车租赁"), leaseGroup);
    singleRadio->setChecked(true);
    rateKindBox = new QComboBox(leaseGroup);
    rateKindBox->addItems(
        {QStringLiteral("时租"), QStringLiteral("日租"), QStringLiteral("月租"), QStringLiteral("年租")});
    // Only a Kind with rateKindTyped set lets the operator type the rate kind; otherwise it can
    // only be chosen from the list.
    if (kind.rateKindTyped) {
        rateKindBox->setEditable(true);
        // Typed text must stay on the way to one of the four kinds.
        rateKindBox->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("|时|时租|日|日租|月|月租|年|年租")), rateKindBox));
        rateKindBox->setEditText(QString());
    }
    // No rate kind is selected at the start, so checkPeriod refuses until one is chosen.
    rateKindBox->setCurrentIndex(-1);
    startDateBox = new ui::DateBox(leaseGroup);
    startTimeBox = new ui::TimeBox(leaseGroup);
    endDateBox = new ui::DateBox(leaseGroup);
    endTimeBox = new ui::TimeBox(leaseGroup);
    leaseLayout->addWidget(new QLabel(QStringLiteral("租赁类型"), leaseGroup), 0, 0);
    leaseLayout->addWidget(singleRadio, 0, 1);
    leaseLayout->addWidget(multiRadio, 0, 2);
    leaseLayout->addWidget(new QLabel(QStringLiteral("租赁模式"), leaseGroup), 0, 3);
    leaseLayout->addWidget(rateKindBox, 0, 4);
    leaseLayout->addWidget(new QLabel(QStringLiteral("租车时间 从"), leaseGroup), 1, 0);
    leaseLayout->addWidget(startDateBox, 1, 1);
    leaseLayout->addWidget(startTimeBox, 1, 2);
    leaseLayout->addWidget(new QLabel(QStringLiteral("到"), leaseGroup), 1, 3);
    leaseLayout->addWidget(endDateBox, 1, 4);
    leaseLayout->addWidget(endTimeBox, 1, 5);
    layout->addWidget(leaseGroup);

    auto* vehicleGroup = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehicleLayout = new QGridLayout(vehicleGroup);
    plateEdit = new QLineEdit(vehicleGroup);
    vehicleList =
        makeList(vehicleGroup, {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                QStringLiteral("当前里程"), QStringLiteral("日限里程")});
    chooseVehicleButton = makeButton(QStringLiteral("选择"), vehicleGroup);
    deleteVehicleButton = makeButton(QStringLiteral("删除"), vehicleGroup);
    vehicleLayout->addWidget(new QLabel(QStringLiteral("车牌号"), vehicleGroup), 0, 0);
    vehicleLayout->addWidget(plateEdit, 0, 1);
    vehicleLayout->addWidget(vehicleList, 1, 0, 1, 2);
    vehicleButtons_ = new QVBoxLayout;
    vehicleButtons_->addWidget(chooseVehicleButton);
    vehicleButtons_->addWidget(deleteVehicleButton);
    vehicleButtons_->addStretch();
    vehicleLayout->addLayout(vehicleButtons_, 1, 2);
    layout->addWidget(vehicleGroup, 1);

    auto* moneyGroup = new QGroupBox(this);
    auto* moneyLayout = new QGridLayout(moneyGroup);
    rentEdit = makeAmountBox(moneyGroup);
    driverEdit = new QLineEdit(moneyGroup);
    // Unless the Kind allows typing, the driver names come only from the driver list through
    // driversChosen.
    driverEdit->setReadOnly(!kind.driverTyped);
    driverButton = makeButton(QStringLiteral("..."), moneyGroup);
    depositEdit = makeAmountBox(moneyGroup);
    handlerEdit = new QLineEdit(moneyGroup);
    registeredBox = new ui::DateBox(moneyGroup);
    operatorLabel = new QLabel(moneyGroup);
    moneyLayout->addWidget(new QLabel(QStringLiteral("租金总计"), moneyGroup), 0, 0);
    moneyLayout->addWidget(rentEdit, 0, 1);
    moneyLayout->addWidget(new QLabel(QStringLiteral("司机"), moneyGroup), 0, 2);
    moneyLayout->addWidget(driverEdit, 0, 3);
    moneyLayout->addWidget(driverButton, 0, 4);
    moneyLayout->addWidget(new QLabel(QStringLiteral("押金"), moneyGroup), 1, 0);
    moneyLayout->addWidget(depositEdit, 1, 1);
    moneyLayout->addWidget(new QLabel(QStringLiteral("经手人"), moneyGroup), 1, 2);
    moneyLayout->addWidget(handlerEdit, 1, 3);
    moneyLayout->addWidget(new QLabel(QStringLiteral("登记日期"), moneyGroup), 2, 0);
    moneyLayout->addWidget(registeredBox, 2, 1);
    moneyLayout->addWidget(new QLabel(QStringLiteral("操作员"), moneyGroup), 2, 2);
    moneyLayout->addWidget(operatorLabel, 2, 3);
    tenderBox = new TenderBox(session_, moneyGroup);
    moneyLayout->addWidget(tenderBox, 3, 0, 1, 5);
    // The totals and the screen's own inputs below them (remark, guarantor) side by side.
    auto* bottomLine = new QHBoxLayout;
    bottomLine->addWidget(moneyGroup, 1);
    bottomArea_ = new QVBoxLayout;
    bottomLine->addLayout(bottomArea_, 1);
    layout->addLayout(bottomLine);

    const std::vector<QPushButton*> buttons = rental::addButtonRow(
        layout, this,
        {QStringLiteral("确定"), kind.printCaption, QStringLiteral("重置"), QStringLiteral("退出")});
    okButton = buttons[0];
    printButton = buttons[1];
    resetButton = buttons[2];
    exitButton = buttons[3];

    lockTimer = new QTimer(this);
    // The timer is started in formShow and stopped in done; each tick runs LockTimerTimer.
    lockTimer->setInterval(1000);

    connect(autoCalcRadio, &QRadioButton::clicked, this, &BookingScreen::CalcModeClick);
    connect(manualCalcRadio, &QRadioButton::clicked, this, &BookingScreen::CalcModeClick);
    connect(ordinaryRadio, &QRadioButton::clicked, this, &BookingScreen::PartyKindClick);
    connect(memberRadio, &QRadioButton::clicked, this, &BookingScreen::PartyKindClick);
    connect(numberEdit, &QLineEdit::returnPressed, this, &BookingScreen::NumberEditReturn);
    connect(readCardButton, &QPushButton::clicked, this, &BookingScreen::ReadCardClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &BookingScreen::ReadCardClick);
    connect(choosePartyButton, &QPushButton::clicked, this, &BookingScreen::ChoosePartyClick);
    connect(addPartyButton, &QPushButton::clicked, this, &BookingScreen::AddPartyClick);
    connect(plateEdit, &QLineEdit::returnPressed, this, &BookingScreen::PlateEditReturn);
    connect(chooseVehicleButton, &QPushButton::clicked, this, &BookingScreen::ChooseVehicleClick);
    connect(deleteVehicleButton, &QPushButton::clicked, this, &BookingScreen::DeleteVehicleClick);
    connect(lockTimer, &QTimer::timeout, this, &BookingScreen::LockTimerTimer);
    connect(driverButton, &QPushButton::clicked, this, &BookingScreen::DriverClick);
    connect(okButton, &QPushButton::clicked, this, &BookingScreen::OkClick);
    connect(printButton, &QPushButton::clicked, this, &BookingScreen::PrintClick);
    connect(resetButton, &QPushButton::clicked, this, &BookingScreen::ResetClick);
    connect(exitButton, &QPushButton::clicked, this, &BookingScreen::ExitClick);
    resize(1040, 660);
}

BookingScreen::~BookingScreen() {
    delete driverList_.data();  // never calls back into a screen being destroyed
}

// The driver list is closed and the timer stopped on every way out, whether accepted or rejected,
// before the dialog ends.
void BookingScreen::done(int result) {
    if (driverList_) driverList_->close();
    lockTimer->stop();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------------------
// Small pieces

QString BookingScreen::addToTotal(const QString& total, db::Money amount) {
    db::Money value;
    const bool number = db::Money::parse(total, &value);
    // A total that does not parse, or is not above zero, is replaced by the amount. For example,
    // "500" plus 300 gives "800", while "" or "-100" plus 300 gives "300".
    return wholeText(number && value > db::Money() ? value + amount : amount);
}

QString BookingScreen::subtractFromTotal(const QString& total, db::Money amount) {
    db::Money value;
    // A total that does not parse counts as zero, and the result is not limited at zero, so "200"
    // minus 300 gives "-100".
    if (!db::Money::parse(total, &value)) value = db::Money();
    return wholeText(value - amount);
}

bool BookingScreen::isRateKind(const QString& text) {
    static const QStringList kinds = {QStringLiteral("时租"), QStringLiteral("日租"), QStringLiteral("月租"),
                                      QStringLiteral("年租")};
    // Only the four whole kinds match exactly; partial or padded text does not count as a kind.
    return kinds.contains(text);
}

db::Money BookingScreen::totalValue(const QLineEdit* box) {
    db::Money value;
    // Text that does not parse counts as zero, and this zero is what draft stores for it.
    return db::Money::parse(box->text(), &value) ? value : db::Money();
}

QString BookingScreen::partyType() const {
    return memberRadio->isChecked() ? rental::memberParty() : rental::ordinaryParty();
}

QString BookingScreen::rateKind() const {
    return rateKindBox->currentText().trimmed();
}

QDateTime BookingScreen::startTime() const {
    return QDateTime(startDateBox->value(), startTimeBox->value());
}

QDateTime BookingScreen::endTime() const {
    return QDateTime(endDateBox->value(), endTimeBox->value());
}

bool BookingScreen::memberSelected() const {
    return memberRadio->isChecked();
}

void BookingScreen::refuse(QWidget* input, const QString& text, bool warning) {
    // warning chooses a warning message instead of an error. After the message, focus goes to the
    // input, and the text is selected when the input is a line edit or a DateBox.
    if (warning) {
        session_.messages().warning(text);
    } else {
        session_.messages().error(text);
    }
    if (!input) return;
    input->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->selectAll();
    if (auto* date = qobject_cast<ui::DateBox*>(input)) date->selectAll();
}

db::Money BookingScreen::rentOf(const QString& plate) {
    try {
        db::Dataset query;
        // The estimate uses the rate kind and period currently on screen. Because LockTimerTimer
        // disables those inputs while any vehicle is listed, the amount subtracted on delete
        // matches the amount added.
        return Lookups(session_).EstimateRent(plate, rateKind(), query, rental::minuteText(endTime()),
                                              rental::minuteText(startTime()));
    } catch (const LookupError&) {
        // A vehicle whose rent cannot be estimated adds and subtracts zero rent instead of
        // stopping the booking.
        return db::Money();
    }
}

void BookingScreen::addCharges(const QString& plate) {
    db::Dataset query;
    depositEdit->setText(addToTotal(depositEdit->text(), Lookups(session_).VehicleDeposit(plate, query)));
    rentEdit->setText(addToTotal(rentEdit->text(), rentOf(plate)));
}

void BookingScreen::subtractCharges(const QString& plate) {
    db::Dataset query;
    rentEdit->setText(subtractFromTotal(rentEdit->text(), rentOf(plate)));
    depositEdit->setText(
        subtractFromTotal(depositEdit->text(), Lookups(session_).VehicleDeposit(plate, query)));
}

void BookingScreen::emptyVehicles() {
    // Used when booking a single vehicle: the list and both totals start over before the next
    // vehicle is added.
    vehicleList->clear();
    rentEdit->setText(QStringLiteral("0"));
    depositEdit->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------------------
// Show, party, vehicles

void BookingScreen::formShow() {
    registeredBox->setValue(session_.clock().today());
    ordinaryRadio->setChecked(true);
    operatorLabel->setText(session_.OperatorName);
    depositEdit->setText(QStringLiteral("0"));
    printButton->setEnabled(false);
    showExtra();
    // choice_ comes from applyPreset. A valid preset start fills the start date and time.
    if (choice_.start.isValid()) {
        startDateBox->setValue(choice_.start.date());
        startTimeBox->setValue(choice_.start.time());
    }
    if (!choice_.plates.isEmpty()) {
        // More than one preset plate switches to multi-vehicle mode. Only the first plate is put
        // into plateEdit, and it is not looked up until Enter is pressed.
        if (choice_.plates.size() > 1) multiRadio->setChecked(true);
        plateEdit->setText(choice_.plates.first());
        // Focus goes to the rate kind, because checkPeriod must pass before the preset plate can
        // be added.
        rateKindBox->setFocus();
    }
    lockTimer->start();
}

void BookingScreen::applyPreset(const ScreenPreset& preset) {
    choice_ = preset.choice;
}

void BookingScreen::PartyKindClick() {
    // Changing the party type empties the number and the listed party. Members cannot be created
    // here, so 添加 is disabled for them.
    const bool member = memberRadio->isChecked();
    numberEdit->clear();
    partyList->clear();
    numberLabel->setText(member ? QStringLiteral("会员编号") : QStringLiteral("客户编号"));
    addPartyButton->setEnabled(!member);
}

void BookingScreen::NumberEditReturn() {
    const QString number = numberEdit->text();
    if (number.trimmed().isEmpty()) return;
    // When the lookup finds no match, the party picker opens filtered by the typed text.
    if (!Lookups(session_).LookupParty(partyList, number, false, memberSelected())) openPartyPicker(number);
}

void BookingScreen::ReadCardClick() {
    const card::CardReader::ReadResult read = session_.card().read();
    // Any status other than Ok shows the error. A successful read only fills and focuses the
    // number box; the lookup waits for Enter.
    if (read.status != card::CardReader::Status::Ok) {
        session_.messages().error(QStringLiteral("初始化失败！"));
        return;
    }
    numberEdit->setText(read.text);
    numberEdit->setFocus();
}

void BookingScreen::openPartyPicker(const QString& filter) {
    // The screen passes itself as the PickerCaller, and a pick comes back through partyChosen.
    Tfrmchosecus picker(session_, *this, filter, this);
    session_.modal().exec(picker);
}

void BookingScreen::ChoosePartyClick() {
    openPartyPicker(QString());
}

void BookingScreen::AddPartyClick() {
    if (!addPartyButton->isEnabled()) return;
    Tfrmaddcus entry(session_, *this, this);
    session_.modal().exec(entry);
}

void BookingScreen::partyChosen(const QString& number, bool member) {
    // A chosen party replaces whatever party was listed before.
    partyList->clear();
    numberEdit->setText(number);
    numberEdit->selectAll();
    Lookups(session_).LookupParty(partyList, number, true, member);
}

bool BookingScreen::checkPeriod() {
    if (!isRateKind(rateKind())) {
        refuse(rateKindBox, kRateKindMissing);
        return false;
    }
    // All four period inputs must hold a value. A TimeBox that is empty or holds no valid time
    // gives a null time and is refused here.
    if (startDateBox->isEmpty() || startTimeBox->value().isNull() || endDateBox->isEmpty() ||
        endTimeBox->value().isNull()) {
        refuse(startDateBox, kPeriodMissing);
        return false;
    }
    // The moments are compared, not only the days: a return before the start is no period.
    if (endTime() < startTime()) {
        // Equal moments pass. For example, a start at 10:00 with a return at 09:30 on the same day
        // is refused.
        refuse(startDateBox, kPeriodWrong);
        return false;
    }
    return true;
}

void BookingScreen::PlateEditReturn() {
    // The period is checked before any lookup, because the rent estimate for each added vehicle
    // depends on it.
    if (!checkPeriod()) return;
    const QString text = plateEdit->text();
    if (text.trimmed().isEmpty()) return;
    // In single mode the list and totals are emptied before the lookup, even if the lookup then
    // finds nothing.
    if (singleRadio->isChecked()) emptyVehicles();
    QStringList added;
    // A partial plate can match several vehicles. added receives only the plates newly listed, so
    // charges are added only for those.
    if (!Lookups(session_).LookupVehicles(vehicleList, text, Lookups::PlateMatch::Contains, true, &added)) {
        openVehiclePicker(text);
        return;
    }
    if (autoCalcRadio->isChecked())
        for (const QString& plate : added) addCharges(plate);
    plateEdit->selectAll();
}

void BookingScreen::openVehiclePicker(const QString& filter) {
    Tfrmchosecar picker(session_, *this, filter, this);
    session_.modal().exec(picker);
}

void BookingScreen::ChooseVehicleClick() {
    if (!checkPeriod()) return;
    openVehiclePicker(QString());
}

void BookingScreen::vehicleChosen(const QString& plate) {
    if (singleRadio->isChecked()) emptyVehicles();
    QStringList added;
    // A plate picked from the list is matched exactly, so only that vehicle is added.
    Lookups(session_).LookupVehicles(vehicleList, plate, Lookups::PlateMatch::Exact, true, &added);
    if (autoCalcRadio->isChecked())
        for (const QString& p : added) addCharges(p);
}

void BookingScreen::DeleteVehicleClick() {
    if (vehicleList->topLevelItemCount() == 0) {
        session_.messages().error(QStringLiteral("没有可以删除的对象！"));
        return;
    }
    const QList<QTreeWidgetItem*> selected = vehicleList->selectedItems();
    // With no selection, the last listed vehicle is removed. For example, with three vehicles and
    // none selected, the third one goes.
    QTreeWidgetItem* item = selected.isEmpty()
                                ? vehicleList->topLevelItem(vehicleList->topLevelItemCount() - 1)
                                : selected.first();
    const QString plate = item->text(0);
    delete item;
    // The plate is read before the item is deleted, so its charges can still be subtracted
    // afterwards.
    if (autoCalcRadio->isChecked()) subtractCharges(plate);
}

void BookingScreen::CalcModeClick() {
    // Both totals are zeroed on every mode click. Manual mode leaves 0 for the operator to type
    // over; automatic mode recomputes from every listed plate, discarding any typed amounts.
    rentEdit->setText(QStringLiteral("0"));
    depositEdit->setText(QStringLiteral("0"));
    if (!autoCalcRadio->isChecked()) return;
    for (int i = 0; i < vehicleList->topLevelItemCount(); ++i)
        addCharges(vehicleList->topLevelItem(i)->text(0));
}

void BookingScreen::LockTimerTimer() {
    // The rate kind, period and single/multi choice stay enabled only while no vehicle is listed,
    // so they cannot change under charges already added.
    const bool open = vehicleList->topLevelItemCount() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{rateKindBox, startDateBox, startTimeBox, endDateBox,
                                                      endTimeBox, singleRadio, multiRadio})
        w->setEnabled(open);
}

void BookingScreen::DriverClick() {
    // Only one driver list exists at a time. Its button stays disabled until driverListClosed
    // re-enables it.
    if (driverList_) return;
    driverList_ = new Tfrmchosemotorman(session_, *this, this);
    driverList_->placeBeside(driverButton);
    driverButton->setEnabled(false);
    driverList_->show();
}

void BookingScreen::driversChosen(const QString& names) {
    driverEdit->setText(names);
}

void BookingScreen::driverListClosed() {
    driverButton->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------------------
// Save, print, reset

bool BookingScreen::checkShared() {
    // The checks run in a fixed order: party, vehicle, period, registration date. The first
    // failure focuses the matching input.
    if (partyList->topLevelItemCount() == 0) {
        refuse(numberEdit, QStringLiteral("请您填写客户信息！"));
        return false;
    }
    if (vehicleList->topLevelItemCount() == 0) {
        refuse(plateEdit, QStringLiteral("请您选择车辆！"));
        return false;
    }
    if (!checkPeriod()) return false;
    if (registeredBox->isEmpty()) {
        refuse(registeredBox, QStringLiteral("请您输入登记日期！"));
        return false;
    }
    return true;
}

bool BookingScreen::checkAmount(QLineEdit* box, const QString& invalidText) {
    db::Money value;
    // Only parsing is checked; the value itself is thrown away, so zero and negative amounts pass.
    if (!db::Money::parse(box->text(), &value)) {
        refuse(box, invalidText);
        return false;
    }
    return true;
}

rental::BookingDraft BookingScreen::draft() const {
    rental::BookingDraft d;
    // The party is the first listed row, and checkShared has already ensured that one exists.
    d.partyNumber = partyList->topLevelItem(0)->text(0);
    d.partyType = partyType();
    d.rentalKind = singleRadio->isChecked() ? QStringLiteral("单车租赁") : QStringLiteral("多车租赁");
    d.rateKind = rateKind();
    d.start = startTime();
    d.end = endTime();
    d.drivers = driverEdit->text();
    d.deposit = totalValue(depositEdit);
    d.rent = totalValue(rentEdit);
    d.handler = handlerEdit->text();
    d.registered = registeredBox->value();
    d.operatorName = operatorLabel->text();
    for (int i = 0; i < vehicleList->topLevelItemCount(); ++i) {
        // Plates and mileages are appended together, so entry i of each belongs to the same
        // vehicle; the mileage comes from column 3, 当前里程.
        d.plates << vehicleList->topLevelItem(i)->text(0).trimmed();
        d.mileages << vehicleList->topLevelItem(i)->text(3);
    }
    return d;
}

void BookingScreen::OkClick() {
    if (!rights::requireRentalWork(session_)) return;
    // 确定 stays disabled after a store until reset, so the same booking cannot be stored twice.
    if (!okButton->isEnabled()) return;
    if (!checkShared() || !checkExtra()) return;
    rental::BookingDraft d = draft();
    // The subclass adds its own fields after the shared ones are set.
    fillDraft(d);
    // The tender is read against the deposit; a false return stops the save before anything is
    // stored.
    if (!tenderBox->read(d.deposit, &d.tender)) return;
    // Any of these errors keeps the screen as it is with 确定 still enabled, so the operator can
    // correct the input and retry.
    try {
        savedNumber_ = store(d);
    } catch (const rental::VehicleTaken& e) {
        session_.messages().error(e.message());
        return;
    } catch (const rental::ReservationGone& e) {
        session_.messages().error(e.message());
        return;
    } catch (const db::DbError&) {
        session_.messages().error(kStoreFailed);
        return;
    }
    // On success the screen changes state: printing is allowed, and resetting now continues with a
    // new booking.
    okButton->setEnabled(false);
    resetButton->setText(QStringLiteral("继续"));
    printButton->setEnabled(true);
    afterStore();
}

void BookingScreen::PrintClick() {
    // Printing needs a stored number. A database error while printing shows its full text.
    if (savedNumber_.isEmpty() || !printButton->isEnabled()) return;
    try {
        printSaved();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
}

void BookingScreen::ResetClick() {
    tenderBox->reset();
    singleRadio->setChecked(true);
    ordinaryRadio->setChecked(true);
    autoCalcRadio->setChecked(true);
    numberLabel->setText(QStringLiteral("客户编号"));
    addPartyButton->setEnabled(true);
    // The edit text is cleared only when the rate kind can be typed; clearing the index alone
    // leaves typed text in place.
    if (rateKindBox->isEditable()) rateKindBox->setEditText(QString());
    rateKindBox->setCurrentIndex(-1);
    startDateBox->clear();
    startTimeBox->clear();
    endDateBox->clear();
    endTimeBox->clear();
    numberEdit->clear();
    plateEdit->clear();
    driverEdit->clear();
    handlerEdit->clear();
    rentEdit->setText(QStringLiteral("0"));
    depositEdit->setText(QStringLiteral("0"));
    registeredBox->setValue(session_.clock().today());
    partyList->clear();
    // Once the vehicle list is empty, the next lockTimer tick re-enables the period inputs.
    vehicleList->clear();
    okButton->setEnabled(true);
    // resetExtra runs on every reset, while continueExtra runs only when resetting after a store.
    resetExtra();
    if (resetButton->text() == QStringLiteral("继续")) {
        resetButton->setText(QStringLiteral("重置"));
        printButton->setEnabled(false);
        savedNumber_.clear();
        continueExtra();
    }
}

void BookingScreen::ExitClick() {
    reject();
}
