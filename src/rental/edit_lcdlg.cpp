/*
 * Modifies a stored rental. LoadClick reads one 车辆出租 row by contract number into four tabs (lease
 * terms, party, vehicles, guarantor); the party, vehicle and driver pickers report back through
 * this dialog as their PickerCaller. loaded_ and loadedState_ record the contract and state the
 * screen loaded, and saving uses them rather than the number box. SaveClick checks the inputs and
 * listed mileages, builds a ModificationDraft and passes it to storeModification, then refreshes a
 * linked list screen, offers handover sheets for swapped vehicles, and either closes or clears for
 * another contract. Mileages are typed into a hidden line edit placed over the clicked row's 当前里程
 * cell.
 */
#include "rental/edit_lcdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/addcusdlg.h"
#include "rental/chosecardlg.h"
#include "rental/chosecusdlg.h"
#include "rental/contractchanges.h"
#include "rental/handoverdlg.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"

namespace {

// Index of 客户信息, the second tab added.
constexpr int kPartyPage = 1;
// Index of 当前里程 in the vehicle list's headers.
constexpr int kMileageColumn = 3;
const QString kSingle = QStringLiteral("单车租赁");
const QString kMulti = QStringLiteral("多车租赁");

// A box for an amount that may also be left blank (a blank box keeps the stored amount).
QLineEdit* optionalAmountBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    // The pattern admits digits with at most one dot and also blank or a lone ".", so amounts are
    // checked again with amountOf on save.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), box));
    return box;
}

// Each logical column takes two grid columns: column 0 puts the label at 0 and the input at 1,
// which leaves grid column 2 free for the time boxes placed beside them.
void labelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* input, int span = 1) {
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 2 * column);
    grid->addWidget(input, row, 2 * column + 1, 1, span);
}

QDateTime moment(const ui::DateBox* date, const ui::TimeBox* time) {
    // An empty time box counts as midnight, so a date alone gives that day at 00:00.
    return QDateTime(date->value(), time->value().isValid() ? time->value() : QTime(0, 0));
}

// An invalid time from the row leaves both boxes blank.
void showMoment(const QDateTime& value, ui::DateBox* date, ui::TimeBox* time) {
    date->setValue(value.isValid() ? value.date() : QDate());
    time->setValue(value.isValid() ? value.time() : QTime());
}

}  // namespace

Tfrmedit_lc::Tfrmedit_lc(Session& session, QWidget* parent) : ShownOnce(parent), session_(session) {
    setWindowTitle(QStringLiteral("租车信息修改"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    contractLabel = new QLabel(this);
    stateLabel = new QLabel(this);
    top->addWidget(new QLabel(QStringLiteral("合同号"), this));
    top->addWidget(contractLabel, 1);
    top->addWidget(new QLabel(QStringLiteral("当前状态"), this));
    top->addWidget(stateLabel, 1);
    layout->addLayout(top);

    pages = new QTabWidget(this);
    layout->addWidget(pages, 1);

    auto* leasePage = new QWidget(pages);
    auto* lease = new QGridLayout(leasePage);
    rateKindBox = new QComboBox(leasePage);
    rateKindBox->addItems(
        {QStringLiteral("时租"), QStringLiteral("日租"), QStringLiteral("月租"), QStringLiteral("年租")});
    // No rate kind is selected until a rental is loaded.
    rateKindBox->setCurrentIndex(-1);
    startDateBox = new ui::DateBox(leasePage);
    startTimeBox = new ui::TimeBox(leasePage);
    endDateBox = new ui::DateBox(leasePage);
    endTimeBox = new ui::TimeBox(leasePage);
    driverEdit = new QLineEdit(leasePage);
    driverButton = rental::makeButton(QStringLiteral("..."), leasePage);
    depositEdit = optionalAmountBox(leasePage);
    rentEdit = optionalAmountBox(leasePage);
    receivedEdit = optionalAmountBox(leasePage);
    actualDateBox = new ui::DateBox(leasePage);
    actualTimeBox = new ui::TimeBox(leasePage);
    remarkEdit = new QPlainTextEdit(leasePage);
    labelled(lease, 0, 0, QStringLiteral("租赁模式"), rateKindBox);
    labelled(lease, 1, 0, QStringLiteral("租车时间"), startDateBox);
    lease->addWidget(startTimeBox, 1, 2);
    labelled(lease, 2, 0, QStringLiteral("预定还车时间"), endDateBox);
    lease->addWidget(endTimeBox, 2, 2);
    labelled(lease, 3, 0, QStringLiteral("司机"), driverEdit);
    lease->addWidget(driverButton, 3, 2);
    labelled(lease, 4, 0, QStringLiteral("押金总计"), depositEdit);
    labelled(lease, 5, 0, QStringLiteral("租金总计"), rentEdit);
    labelled(lease, 6, 0, QStringLiteral("实收租金"), receivedEdit);
    labelled(lease, 7, 0, QStringLiteral("实际还车时间"), actualDateBox);
    lease->addWidget(actualTimeBox, 7, 2);
    labelled(lease, 8, 0, QStringLiteral("备注"), remarkEdit, 2);
    pages->addTab(leasePage, QStringLiteral("租赁参数"));

    auto* partyPage = new QWidget(pages);
    auto* party = new QGridLayout(partyPage);
    ordinaryRadio = new QRadioButton(QStringLiteral("普通客户"), partyPage);
    memberRadio = new QRadioButton(QStringLiteral("会员客户"), partyPage);
    ordinaryRadio->setChecked(true);
    partyNumberEdit = new QLineEdit(partyPage);
    partyList = rental::makeList(partyPage,
                                 {QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                  QStringLiteral("证件类型"), QStringLiteral("证件号码")});
    addPartyButton = rental::makeButton(QStringLiteral("添加"), partyPage);
    choosePartyButton = rental::makeButton(QStringLiteral("选择"), partyPage);
    party->addWidget(ordinaryRadio, 0, 0);
    party->addWidget(memberRadio, 0, 1);
    party->addWidget(new QLabel(QStringLiteral("客户编号"), partyPage), 0, 2);
    party->addWidget(partyNumberEdit, 0, 3);
    party->addWidget(partyList, 1, 0, 1, 4);
    party->addWidget(addPartyButton, 2, 2);
    party->addWidget(choosePartyButton, 2, 3);
    pages->addTab(partyPage, QStringLiteral("客户信息"));

    auto* vehiclePage = new QWidget(pages);
    auto* vehicles = new QGridLayout(vehiclePage);
    plateEdit = new QLineEdit(vehiclePage);
    vehicleList = rental::makeList(vehiclePage,
                                   {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                    QStringLiteral("当前里程"), QStringLiteral("日限里程")});
    chooseVehicleButton = rental::makeButton(QStringLiteral("选择"), vehiclePage);
    deleteVehicleButton = rental::makeButton(QStringLiteral("删除"), vehiclePage);
    singleRadio = new QRadioButton(kSingle, vehiclePage);
    multiRadio = new QRadioButton(kMulti, vehiclePage);
    singleRadio->setChecked(true);
    vehicles->addWidget(new QLabel(QStringLiteral("车牌号"), vehiclePage), 0, 0);
    vehicles->addWidget(plateEdit, 0, 1);
    vehicles->addWidget(singleRadio, 0, 2);
    vehicles->addWidget(multiRadio, 0, 3);
    vehicles->addWidget(vehicleList, 1, 0, 1, 4);
    vehicles->addWidget(chooseVehicleButton, 2, 2);
    vehicles->addWidget(deleteVehicleButton, 2, 3);
    mileageEdit = new QLineEdit(vehiclePage);
    mileageEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), mileageEdit));
    // Hidden until a vehicle row is clicked.
    mileageEdit->hide();
    pages->addTab(vehiclePage, QStringLiteral("车辆信息"));

    auto* guarantorPage = new QWidget(pages);
    auto* guarantor = new QGridLayout(guarantorPage);
    guarantorEdit = new QLineEdit(guarantorPage);
    guarantorPhoneEdit = new QLineEdit(guarantorPage);
    guarantorIdKindBox = new QComboBox(guarantorPage);
    guarantorIdKindBox->setEditable(true);
    guarantorIdKindBox->addItems(
        {QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证")});
    // Editable, so any 证件 text can be typed; it starts blank.
    guarantorIdKindBox->setEditText(QString());
    guarantorIdNumberEdit = new QLineEdit(guarantorPage);
    guarantorEmployerEdit = new QLineEdit(guarantorPage);
    labelled(guarantor, 0, 0, QStringLiteral("担保人"), guarantorEdit);
    labelled(guarantor, 1, 0, QStringLiteral("联系电话"), guarantorPhoneEdit);
    labelled(guarantor, 2, 0, QStringLiteral("证件"), guarantorIdKindBox);
    labelled(guarantor, 3, 0, QStringLiteral("证件号码"), guarantorIdNumberEdit);
    labelled(guarantor, 4, 0, QStringLiteral("所属单位"), guarantorEmployerEdit);
    pages->addTab(guarantorPage, QStringLiteral("担保人信息"));

    auto* bottom = new QHBoxLayout;
    numberEdit = new QLineEdit(this);
    loadButton = rental::makeButton(QStringLiteral("调出"), this);
    resetButton = rental::makeButton(QStringLiteral("重置"), this);
    saveButton = rental::makeButton(QStringLiteral("保存退出"), this);
    cancelButton = rental::makeButton(QStringLiteral("取消退出"), this);
    bottom->addWidget(new QLabel(QStringLiteral("合同号"), this));
    bottom->addWidget(numberEdit);
    bottom->addWidget(loadButton);
    bottom->addStretch();
    for (QPushButton* b : {resetButton, saveButton, cancelButton}) bottom->addWidget(b);
    layout->addLayout(bottom);

    // Clicks land on the viewport, so the filter is installed there to see them.
    vehicleList->viewport()->installEventFilter(this);
    // Removing rows or clearing the list hides the mileage box and drops mileageRow_, so the box
    // never writes into a deleted item.
    connect(vehicleList->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &Tfrmedit_lc::closeMileage);
    connect(vehicleList->model(), &QAbstractItemModel::modelAboutToBeReset, this, &Tfrmedit_lc::closeMileage);
    connect(numberEdit, &QLineEdit::returnPressed, this, &Tfrmedit_lc::LoadClick);
    connect(loadButton, &QPushButton::clicked, this, &Tfrmedit_lc::LoadClick);
    connect(ordinaryRadio, &QRadioButton::clicked, this, &Tfrmedit_lc::PartyKindClick);
    connect(memberRadio, &QRadioButton::clicked, this, &Tfrmedit_lc::PartyKindClick);
    connect(partyNumberEdit, &QLineEdit::returnPressed, this, &Tfrmedit_lc::PartyNumberReturn);
    connect(choosePartyButton, &QPushButton::clicked, this, &Tfrmedit_lc::ChoosePartyClick);
    connect(addPartyButton, &QPushButton::clicked, this, &Tfrmedit_lc::AddPartyClick);
    connect(plateEdit, &QLineEdit::returnPressed, this, &Tfrmedit_lc::PlateEditReturn);
    connect(chooseVehicleButton, &QPushButton::clicked, this, &Tfrmedit_lc::ChooseVehicleClick);
    connect(deleteVehicleButton, &QPushButton::clicked, this, &Tfrmedit_lc::DeleteVehicleClick);
    connect(singleRadio, &QRadioButton::clicked, this, &Tfrmedit_lc::RentalKindClick);
    connect(multiRadio, &QRadioButton::clicked, this, &Tfrmedit_lc::RentalKindClick);
    connect(mileageEdit, &QLineEdit::textChanged, this, &Tfrmedit_lc::MileageEditChange);
    connect(driverButton, &QPushButton::clicked, this, &Tfrmedit_lc::DriverClick);
    connect(pages, &QTabWidget::currentChanged, this, &Tfrmedit_lc::PageChange);
    connect(resetButton, &QPushButton::clicked, this, &Tfrmedit_lc::ResetClick);
    connect(saveButton, &QPushButton::clicked, this, &Tfrmedit_lc::SaveClick);
    connect(cancelButton, &QPushButton::clicked, this, &Tfrmedit_lc::CancelClick);
    resize(640, 560);
}

void Tfrmedit_lc::applyPreset(const ScreenPreset& preset) {
    // The only preset honoured drops the contract handed over, so the next showing loads nothing.
    if (!preset.clearContract) return;
    handedOver_.clear();
    contractLabel->clear();
}

void Tfrmedit_lc::done(int result) {
    // The driver list is closed before the dialog ends.
    if (driverList_) driverList_->close();
    QDialog::done(result);
}

void Tfrmedit_lc::formShow() {
    pages->setCurrentIndex(0);
    mileageEdit->hide();
    // Without a contract handed over, the screen keeps whatever it showed; with one, it loads it
    // as if typed and 调出 clicked.
    if (handedOver_.trimmed().isEmpty()) return;
    numberEdit->setText(handedOver_);
    LoadClick();
}

// ---------------------------------------------------------------------------------------------------------
// Load

void Tfrmedit_lc::emptyInputs() {
    contractLabel->clear();
    stateLabel->clear();
    rateKindBox->setCurrentIndex(-1);
    for (ui::DateBox* date : {startDateBox, endDateBox, actualDateBox}) date->clear();
    for (ui::TimeBox* time : {startTimeBox, endTimeBox, actualTimeBox}) time->clear();
    for (QLineEdit* box : {driverEdit, depositEdit, rentEdit, receivedEdit, partyNumberEdit, plateEdit,
                           guarantorEdit, guarantorPhoneEdit, guarantorIdNumberEdit, guarantorEmployerEdit})
        box->clear();
    guarantorIdKindBox->setEditText(QString());
    remarkEdit->clear();
    partyList->clear();
    vehicleList->clear();
    // Clearing these makes SaveClick do nothing until another contract is loaded.
    loaded_.clear();
    loadedState_.clear();
}

void Tfrmedit_lc::LoadClick() {
    const QString number = numberEdit->text().trimmed();
    // The lists are cleared first so a failed load leaves them empty.
    partyList->clear();
    vehicleList->clear();
    db::Dataset row(&session_.connection());
    row.open(QStringLiteral("select * from 车辆出租 where 合同号=") + sqlString(session_, number));
    if (row.isEmpty()) {
        // A blank number and an unknown number get different warnings; both clear the screen.
        session_.messages().warning(
            number.isEmpty() ? QStringLiteral("当前输入的合同号为空,请您填写正确的合同号!")
                             : QStringLiteral("未检索道合同号为[") + number + QStringLiteral("]的租赁信息!"));
        emptyInputs();
        numberEdit->setFocus();
        numberEdit->selectAll();
        return;
    }
    row.first();
    auto text = [&row](const char* column) {
        return row.fieldByName(QString::fromUtf8(column)).asString().trimmed();
    };
    const QString state = text("状态");
    const bool settled = state == rental::stateText(rental::RentalState::Settled);
    // A settled rental is shown only to a session with AllowModifyDelete.
    if (settled && !session_.AllowModifyDelete) {
        // Refused: nothing of it stays on the screen, so nothing of it can be saved.
        session_.messages().warning(QStringLiteral("该记录已结算,您没有权限修改!"));
        emptyInputs();
        return;
    }
    contractLabel->setText(number);
    stateLabel->setText(state);
    // The amount received and the actual return are editable only for a settled rental.
    for (QWidget* w : std::initializer_list<QWidget*>{receivedEdit, actualDateBox, actualTimeBox})
        w->setEnabled(settled);
    // A stored kind that is not one of the four items leaves no selection, so the draft's rate
    // kind is blank and not written.
    rateKindBox->setCurrentIndex(rateKindBox->findText(text("租赁模式")));
    driverEdit->setText(text("司机"));
    showMoment(row.fieldByName(QStringLiteral("租车时间")).asDateTime(), startDateBox, startTimeBox);
    showMoment(row.fieldByName(QStringLiteral("还车时间")).asDateTime(), endDateBox, endTimeBox);
    showMoment(row.fieldByName(QStringLiteral("实际还车时间")).asDateTime(), actualDateBox, actualTimeBox);
    depositEdit->setText(text("押金"));
    rentEdit->setText(text("租金总计"));
    receivedEdit->setText(text("实收金额"));
    // The remark keeps its spaces; the other texts are trimmed.
    remarkEdit->setPlainText(row.fieldByName(QStringLiteral("备注")).asString());
    guarantorEdit->setText(text("担保人"));
    guarantorIdKindBox->setEditText(text("证件"));
    guarantorIdNumberEdit->setText(text("证件号码"));
    guarantorPhoneEdit->setText(text("联系电话"));
    guarantorEmployerEdit->setText(text("所属单位"));

    const bool member = rental::partyKindOf(text("客户类型")) == rental::PartyKind::Member;
    (member ? memberRadio : ordinaryRadio)->setChecked(true);
    Lookups lookups(session_);
    lookups.LookupParty(partyList, text("客户编号"), true, member);
    (text("租赁类型") == kSingle ? singleRadio : multiRadio)->setChecked(true);
    lookups.LookupVehicles(vehicleList, text("车牌号"), false);
    // New customers can be added only as ordinary ones.
    addPartyButton->setEnabled(!member);
    // Set last, after the load has passed every check.
    loaded_ = number;
    loadedState_ = state;
}

void Tfrmedit_lc::ResetClick() {
    // Reloads the loaded contract if any, otherwise retries the typed number, dropping unsaved
    // edits.
    numberEdit->setText(contractLabel->text().isEmpty() ? numberEdit->text() : contractLabel->text());
    LoadClick();
}

// ---------------------------------------------------------------------------------------------------------
// Party and vehicles

bool Tfrmedit_lc::memberSelected() const {
    return memberRadio->isChecked();
}

void Tfrmedit_lc::PartyKindClick() {
    addPartyButton->setEnabled(ordinaryRadio->isChecked());
    // A party listed under the other kind no longer matches, so the list is emptied while the
    // party page is showing.
    if (pages->currentIndex() == kPartyPage) partyList->clear();
}

void Tfrmedit_lc::PartyNumberReturn() {
    const QString number = partyNumberEdit->text();
    if (number.trimmed().isEmpty()) return;
    // A number that finds a party lists it; otherwise the picker opens filtered by the typed
    // number.
    if (Lookups(session_).LookupParty(partyList, number, false, memberSelected())) return;
    Tfrmchosecus picker(session_, *this, number, this);
    session_.modal().exec(picker);
}

void Tfrmedit_lc::ChoosePartyClick() {
    Tfrmchosecus picker(session_, *this, QString(), this);
    session_.modal().exec(picker);
}

void Tfrmedit_lc::AddPartyClick() {
    if (!addPartyButton->isEnabled()) return;
    Tfrmaddcus entry(session_, *this, this);
    session_.modal().exec(entry);
}

// Called back by the customer picker and the customer entry with the chosen party.
void Tfrmedit_lc::partyChosen(const QString& number, bool member) {
    Lookups(session_).LookupParty(partyList, number, true, member);
}

void Tfrmedit_lc::PlateEditReturn() {
    const QString text = plateEdit->text();
    if (text.trimmed().isEmpty()) return;
    // In single mode a new vehicle replaces the listed one.
    if (singleRadio->isChecked()) vehicleList->clear();
    // The typed text need only be contained in a plate; if nothing is listed, the picker opens
    // with it as its filter.
    if (Lookups(session_).LookupVehicles(vehicleList, text, Lookups::PlateMatch::Contains, true)) return;
    Tfrmchosecar picker(session_, *this, text, this);
    session_.modal().exec(picker);
}

void Tfrmedit_lc::ChooseVehicleClick() {
    Tfrmchosecar picker(session_, *this, QString(), this);
    session_.modal().exec(picker);
}

void Tfrmedit_lc::vehicleChosen(const QString& plate) {
    // As in PlateEditReturn, single mode keeps one vehicle, but the picked plate must match
    // exactly.
    if (singleRadio->isChecked()) vehicleList->clear();
    Lookups(session_).LookupVehicles(vehicleList, plate, Lookups::PlateMatch::Exact, true);
}

void Tfrmedit_lc::DeleteVehicleClick() {
    if (vehicleList->topLevelItemCount() == 0) {
        session_.messages().error(QStringLiteral("没有可以删除的对象！"));
        return;
    }
    const QList<QTreeWidgetItem*> selected = vehicleList->selectedItems();
    if (selected.isEmpty()) {
        session_.messages().warning(QStringLiteral("请选中要删除的对象！"));
        return;
    }
    // Only the first selected row is deleted; its removal signal also hides the mileage box.
    delete selected.first();
}

void Tfrmedit_lc::RentalKindClick() {
    // Switching to single with more than one vehicle listed clears the list entirely rather than
    // guessing which to keep.
    if (singleRadio->isChecked() && vehicleList->topLevelItemCount() > 1) vehicleList->clear();
}

void Tfrmedit_lc::closeMileage() {
    mileageRow_ = nullptr;
    mileageEdit->hide();
}

bool Tfrmedit_lc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vehicleList->viewport() && event->type() == QEvent::MouseButtonPress)
        VehicleListMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QDialog::eventFilter(watched, event);
}

void Tfrmedit_lc::VehicleListMouseDown(const QPoint& point) {
    QTreeWidgetItem* item = vehicleList->itemAt(point);
    mileageRow_ = nullptr;  // no row while the box is filled
    if (!item) {
        mileageEdit->clear();
        mileageEdit->hide();
        return;
    }
    vehicleList->setCurrentItem(item);
    item->setSelected(true);
    mileageEdit->setText(item->text(kMileageColumn));
    // Set only after the text is filled, so later typing writes into this row.
    mileageRow_ = item;
    mileageEdit->show();
    // The box is moved over this row's 当前里程 cell.
    Lookups::PlaceEditorOverItem(vehicleList, mileageEdit, kMileageColumn);
    mileageEdit->setFocus();
}

void Tfrmedit_lc::MileageEditChange(const QString& text) {
    // Blank text is not written, so clearing "1200" key by key leaves the cell at "1".
    if (!mileageRow_ || text.trimmed().isEmpty()) return;
    mileageRow_->setText(kMileageColumn, text.trimmed());
}

void Tfrmedit_lc::DriverClick() {
    // Only one driver list at a time.
    if (driverList_) return;
    driverList_ = new Tfrmchosemotorman(session_, *this, this);
    driverList_->placeBeside(driverButton);
    // Stays disabled until the list reports driverListClosed.
    driverButton->setEnabled(false);
    driverList_->show();
}

void Tfrmedit_lc::driversChosen(const QString& names) {
    driverEdit->setText(names);
}

void Tfrmedit_lc::driverListClosed() {
    driverButton->setEnabled(true);
}

void Tfrmedit_lc::PageChange(int page) {
    // The driver list closes on a page change unless the party page becomes current.
    if (driverList_ && page != kPartyPage) driverList_->close();
}

// ---------------------------------------------------------------------------------------------------------
// Save

bool Tfrmedit_lc::checkInputs() {
    // Refused only when both dates are given and the agreed return lies before the start; each
    // time defaults to midnight.
    if (!startDateBox->isEmpty() && !endDateBox->isEmpty() &&
        moment(endDateBox, endTimeBox) < moment(startDateBox, startTimeBox)) {
        session_.messages().error(QStringLiteral("您输入的起始日期有误，请您重新输入！"));
        pages->setCurrentIndex(0);
        startDateBox->setFocus();
        return false;
    }
    const std::pair<QLineEdit*, const char*> amounts[] = {{depositEdit, "押金总计必须是有效的数字！"},
                                                          {rentEdit, "租金总计必须是有效的数字！"},
                                                          {receivedEdit, "实收租金必须是有效的数字！"}};
    for (const auto& [box, text] : amounts) {
        db::Money amount;
        // A blank box is allowed and keeps the stored amount.
        if (box->text().trimmed().isEmpty() || rental::amountOf(box, &amount)) continue;
        session_.messages().error(QString::fromUtf8(text));
        pages->setCurrentIndex(0);
        box->setFocus();
        return false;
    }
    return true;
}

rental::ModificationDraft Tfrmedit_lc::draft() const {
    rental::ModificationDraft d;
    // The loaded contract, not the number box, which may have been edited since.
    d.contract = loaded_;
    d.loadedState = loadedState_;
    auto amount = [](const QLineEdit* box) -> std::optional<db::Money> {
        db::Money value;
        // An unreadable amount counts as not given; checkInputs refuses it before a draft is
        // built.
        if (box->text().trimmed().isEmpty() || !rental::amountOf(box, &value)) return std::nullopt;
        return value;
    };
    auto when = [](const ui::DateBox* date, const ui::TimeBox* time) {
        return date->isEmpty() ? QDateTime() : moment(date, time);
    };
    d.rateKind = rateKindBox->currentText();
    d.drivers = driverEdit->text();
    d.deposit = amount(depositEdit);
    d.rent = amount(rentEdit);
    d.received = amount(receivedEdit);
    d.remark = remarkEdit->toPlainText();
    d.start = when(startDateBox, startTimeBox);
    d.agreedReturn = when(endDateBox, endTimeBox);
    d.actualReturn = when(actualDateBox, actualTimeBox);
    // Only the first listed party is written; with none listed the stored party stays.
    if (partyList->topLevelItemCount() > 0) {
        d.member = memberRadio->isChecked();
        d.partyNumber = partyList->topLevelItem(0)->text(0);
    }
    d.plates = rental::listedPlates(vehicleList);
    // Mileages are collected by row, matching plates by index.
    for (int i = 0; i < vehicleList->topLevelItemCount(); ++i)
        d.mileages << vehicleList->topLevelItem(i)->text(kMileageColumn);
    d.singleSelected = singleRadio->isChecked();
    d.guarantor = guarantorEdit->text();
    d.guarantorIdKind = guarantorIdKindBox->currentText();
    d.guarantorIdNumber = guarantorIdNumberEdit->text();
    d.guarantorPhone = guarantorPhoneEdit->text();
    d.guarantorEmployer = guarantorEmployerEdit->text();
    return d;
}

void Tfrmedit_lc::SaveClick() {
    // Checked again at save time, since the session's rights are read anew here.
    if (loadedState_ == rental::stateText(rental::RentalState::Settled) && !session_.AllowModifyDelete) {
        session_.messages().warning(QStringLiteral("该记录已结算,您没有权限修改!"));
        return;
    }
    if (loaded_.isEmpty()) return;  // only a contract that was loaded (and allowed) is saved
    if (!checkInputs()) return;
    try {
        // A refusal of the listed mileages stops the save with nothing stored.
        if (!rental::confirmListedMileages(session_, vehicleList, kMileageColumn)) return;
    } catch (const db::DbError&) {
        session_.messages().error(QStringLiteral("数据库发生异常，导致存储失败！"));
        return;
    }
    rental::Modification done;
    try {
        done = rental::storeModification(session_, draft());
    } catch (const rental::StateConflict& e) {
        session_.messages().error(e.message());
        return;
    } catch (const rental::VehicleTaken& e) {
        session_.messages().error(e.message());
        return;
    } catch (const db::DbError&) {
        session_.messages().error(QStringLiteral("数据库发生异常，导致存储失败！"));
        return;
    }
    // A linked list screen is refreshed to show the stored changes.
    if (list_) list_->refreshList();
    swapSheets(done);
    // Declining closes the dialog; accepting clears the screen for another contract.
    if (!session_.messages().confirm(QStringLiteral("数据修改成功!是否继续进行修改操作?"))) {
        accept();
        return;
    }
    numberEdit->clear();
    numberEdit->setFocus();
    emptyInputs();
}

void Tfrmedit_lc::swapSheets(const rental::Modification& done) {
    if (done.swappedIn.isEmpty() && done.swappedOut.isEmpty()) return;
    // Vehicles that came back get a return sheet marked ForSwap; vehicles that went out get a
    // hand-out sheet.
    if (!session_.messages().confirm(QStringLiteral("车辆已更换，是否填写换车交验单？"))) return;
    for (const QString& plate : done.swappedIn)
        rental::openHandoverSheet(session_, this, done.contract, plate, rental::HandoverKind::In,
                                  Tfrmhandover::Use::ForSwap);
    for (const QString& plate : done.swappedOut)
        rental::openHandoverSheet(session_, this, done.contract, plate, rental::HandoverKind::Out);
}

void Tfrmedit_lc::CancelClick() {
    reject();
}
