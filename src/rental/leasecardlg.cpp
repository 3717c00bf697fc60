/*
 * The rent-out screen, built on BookingScreen. It adds a reservation lookup that prefills the
 * form, a remark, optional guarantor fields, an inline mileage editor over the vehicle list, and a
 * handover-sheet button that works once the rental is saved. Loading a reservation sets
 * reservationFlag_ and reservationNumber_. checkExtra sets conversionFlag_ only after the operator
 * confirms renting out the reserved vehicles, and only then does fillDraft put the reservation
 * number into the draft. afterStore and resetExtra clear these flags, so the next save starts
 * fresh. mileageRow_ points at the row whose mileage box is open; every path that removes rows or
 * closes the box sets it back to null.
 */
#include "rental/leasecardlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/counterlook.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/handoverdlg.h"
#include "rental/rentalprints.h"
#include "rental/rentalrecords.h"

namespace {

// The 当前里程 column, the same column ReservationLoadClick fills with the vehicle's mileage.
constexpr int kMileageColumn = 3;

BookingScreen::Kind rentOutKind() {
    return {QStringLiteral("车辆出租"),
            QStringLiteral("frmleasecar"),
            QStringLiteral("lease"),
            QStringLiteral("打印合同"),
            false,
            true};
}

}  // namespace

Tfrmleasecar::Tfrmleasecar(Session& session, QWidget* parent)
    : BookingScreen(session, rentOutKind(), parent) {
    auto* reservationLine = new QHBoxLayout;
    reservationBox = new QComboBox(this);
    reservationBox->setEditable(true);
    reservationButton = new QPushButton(QStringLiteral("调出"), this);
    reservationButton->setAutoDefault(false);
    reservationLine->addWidget(new QLabel(QStringLiteral("预租合同号"), this));
    reservationLine->addWidget(reservationBox, 1);
    reservationLine->addWidget(reservationButton);
    topArea()->addLayout(reservationLine);

    auto* remarkLine = new QHBoxLayout;
    remarkEdit = new QLineEdit(this);
    remarkLine->addWidget(new QLabel(QStringLiteral("备注"), this));
    remarkLine->addWidget(remarkEdit, 1);
    bottomArea()->addLayout(remarkLine);

    auto* guarantorGroup = new QGroupBox(this);
    auto* g = new QGridLayout(guarantorGroup);
    guarantorCheck = new QCheckBox(QStringLiteral("添加担保人"), guarantorGroup);
    guarantorEdit = new QLineEdit(guarantorGroup);
    guarantorIdKindBox = new QComboBox(guarantorGroup);
    guarantorIdKindBox->setEditable(true);
    guarantorIdKindBox->addItems(
        {QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证")});
    guarantorIdKindBox->setEditText(QString());
    guarantorIdNumberEdit = new QLineEdit(guarantorGroup);
    guarantorPhoneEdit = new QLineEdit(guarantorGroup);
    guarantorEmployerEdit = new QLineEdit(guarantorGroup);
    g->addWidget(guarantorCheck, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("担保人"), guarantorGroup), 0, 1);
    g->addWidget(guarantorEdit, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("证件"), guarantorGroup), 0, 3);
    g->addWidget(guarantorIdKindBox, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("证件号码"), guarantorGroup), 1, 1);
    g->addWidget(guarantorIdNumberEdit, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("联系电话"), guarantorGroup), 1, 3);
    g->addWidget(guarantorPhoneEdit, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("所属单位"), guarantorGroup), 2, 1);
    g->addWidget(guarantorEmployerEdit, 2, 2, 1, 3);
    bottomArea()->addWidget(guarantorGroup);

    // The box is a child of the list's parent, not of a row, and stays hidden until openMileage
    // places it over a row's mileage cell.
    mileageEdit = new QLineEdit(vehicleList->parentWidget());
    // Digits and dots are allowed while typing, but MileageEditChange writes only whole numbers,
    // so a reading with a dot never reaches the row.
    mileageEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), mileageEdit));
    mileageEdit->hide();
    // The viewport is watched so that a mouse press on the list opens or closes the mileage box;
    // see eventFilter.
    vehicleList->viewport()->installEventFilter(this);
    // A row leaving the list takes the open mileage box with it.
    auto closeMileage = [this] {
        mileageRow_ = nullptr;
        mileageEdit->hide();
    };
    // Without these, mileageRow_ would keep pointing at an item the list has deleted; removing any
    // row closes the box.
    connect(vehicleList->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, closeMileage);
    connect(vehicleList->model(), &QAbstractItemModel::modelAboutToBeReset, this, closeMileage);

    connect(reservationButton, &QPushButton::clicked, this, &Tfrmleasecar::ReservationLoadClick);
    connect(reservationBox->lineEdit(), &QLineEdit::returnPressed, this, &Tfrmleasecar::ReservationLoadClick);
    connect(guarantorCheck, &QCheckBox::clicked, this, &Tfrmleasecar::GuarantorClick);
    connect(mileageEdit, &QLineEdit::textChanged, this, &Tfrmleasecar::MileageEditChange);
    // A double click on a vehicle row removes that vehicle.
    connect(vehicleList, &QTreeWidget::itemDoubleClicked, this, [this] { DeleteVehicleClick(); });
    // The mileage by keyboard: Enter, Space or a digit on a row opens the box over its 当前里程 (F2 reads
    // the member card here).
    ui::editCellsByKeys(
        vehicleList, mileageEdit,
        [this](int row) {
            // No row, no editor. Asking again for the row already open keeps the text typed so far
            // instead of clearing it.
            QTreeWidgetItem* item = vehicleList->topLevelItem(row);
            if (!item) return false;
            if (item != mileageRow_) openMileage(item);
            return true;
        },
        [this](int) {
            mileageRow_ = nullptr;
            mileageEdit->hide();
            return true;
        },
        false);
    enableGuarantor(false);

    // Once the rental is saved, the handover sheet of each vehicle (optional: a counter may rent out
    // without).
    handoverButton = new QPushButton(QStringLiteral("交验单"), this);
    handoverButton->setAutoDefault(false);
    // Stays disabled until afterStore, because the sheet needs the saved contract number.
    handoverButton->setEnabled(false);
    vehicleButtonColumn()->insertWidget(2, handoverButton);
    printSheetsCheck = new QCheckBox(QStringLiteral("连同交验单"), this);
    printSheetsCheck->setToolTip(QStringLiteral("打印合同时同时打印已保存的车辆交验单"));
    vehicleButtonColumn()->insertWidget(3, printSheetsCheck);
    connect(handoverButton, &QPushButton::clicked, this, &Tfrmleasecar::HandoverClick);
}

bool Tfrmleasecar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vehicleList->viewport() && event->type() == QEvent::MouseButtonPress)
        VehicleListMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    return BookingScreen::eventFilter(watched, event);
}

void Tfrmleasecar::fillReservationList() {
    rental::fillNumberBox(reservationBox, session(),
                          QStringLiteral("select [合同号] from [车辆预租] order by [合同号]"));
}

void Tfrmleasecar::enableGuarantor(bool enabled) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{guarantorEdit, guarantorIdKindBox, guarantorIdNumberEdit,
                                         guarantorPhoneEdit, guarantorEmployerEdit})
        w->setEnabled(enabled);
}

void Tfrmleasecar::showExtra() {
    // Every showing starts without a reservation or guarantor, even if the screen was left
    // mid-entry.
    reservationNumber_.clear();
    reservationFlag_ = false;
    conversionFlag_ = false;
    fillReservationList();
    reservationBox->setEditText(QString());
    guarantorCheck->setChecked(false);
    enableGuarantor(false);
    // Opened on a reservation (the today board's reservation starting today): loaded as if typed.
    if (!choice().contract.isEmpty()) {
        reservationBox->setEditText(choice().contract);
        ReservationLoadClick();
    }
}

void Tfrmleasecar::GuarantorClick() {
    enableGuarantor(guarantorCheck->isChecked());
}

// ---------------------------------------------------------------------------------------------------------
// Reservation

void Tfrmleasecar::ReservationLoadClick() {
    // The flag is set even when the lookup fails; checkExtra also needs reservationNumber_, which
    // only a found reservation sets.
    reservationFlag_ = true;
    const QString typed = reservationBox->currentText().trimmed();
    db::Dataset row(&session().connection());
    row.open(QStringLiteral("select * from [车辆预租] where [合同号]=") + sqlString(session(), typed));
    if (row.isEmpty()) {
        session().messages().error(
            QStringLiteral("没有查询到拥有该编号的预租合同，请您核对合同号是否输入正确！"));
        reservationBox->setFocus();
        reservationBox->lineEdit()->selectAll();
        return;
    }
    row.first();
    reservationNumber_ = typed;
    auto text = [&row](const char* column) {
        return row.fieldByName(QString::fromUtf8(column)).asString().trimmed();
    };
    const QString type = text("客户类型");
    // The reservation's customer type decides the member or ordinary radio, the number label, and
    // whether a party can be added.
    const bool member = rental::partyKindOf(type) == rental::PartyKind::Member;
    (member ? memberRadio : ordinaryRadio)->setChecked(true);
    numberLabel->setText(member ? QStringLiteral("会员编号") : QStringLiteral("客户编号"));
    addPartyButton->setEnabled(!member);
    (text("租赁类型") == QStringLiteral("多车租赁") ? multiRadio : singleRadio)->setChecked(true);
    // A rate kind not in the box gives index -1, which leaves the box with no selection.
    rateKindBox->setCurrentIndex(rateKindBox->findText(text("租赁模式")));
    const QDateTime start = row.fieldByName(QStringLiteral("租车时间")).asDateTime();
    const QDateTime end = row.fieldByName(QStringLiteral("还车时间")).asDateTime();
    startDateBox->setValue(start.date());
    startTimeBox->setValue(start.time());
    endDateBox->setValue(end.date());
    endTimeBox->setValue(end.time());
    driverEdit->setText(text("司机"));

    // The reservation's own party and vehicles, as they were reserved: no blacklist or status questions.
    rental::showParty(partyList, rental::readParty(session(), type, text("客户编号")));
    // The reserved vehicles replace the list; clearing it also closes any open mileage box through
    // the model signals connected in the constructor.
    vehicleList->clear();
    for (const rental::VehicleRecord& v : rental::readVehicles(session(), rental::platesOf(text("车牌号")))) {
        auto* item = new QTreeWidgetItem(vehicleList);
        item->setText(0, v.plate);
        item->setText(1, v.type);
        item->setText(2, v.name);
        item->setText(3, v.mileage);
        item->setText(4, v.dailyLimit);
    }

    const db::Field deposit = row.fieldByName(QStringLiteral("押金"));
    // A null deposit counts as zero; amounts are shown rounded to whole yuan.
    depositEdit->setText(QString::number((deposit.isNull() ? db::Money() : deposit.asMoney()).roundedYuan()));
    db::Money rent;
    // The rent is recomputed by rentOf for each reserved plate, not read from the reservation.
    for (int i = 0; i < vehicleList->topLevelItemCount(); ++i)
        rent += rentOf(vehicleList->topLevelItem(i)->text(0));
    rentEdit->setText(QString::number(rent.roundedYuan()));
    // With neither deposit nor rent, manual calculation is selected, so a zero rent is not refused
    // by checkExtra later.
    if (totalValue(depositEdit).isZero() && totalValue(rentEdit).isZero()) manualCalcRadio->setChecked(true);
    handlerEdit->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Mileage at rent-out

void Tfrmleasecar::VehicleListMouseDown(const QPoint& point) {
    // A press below the rows closes the box. Signals are blocked while clearing so
    // MileageEditChange does not run on the empty text.
    QTreeWidgetItem* item = vehicleList->itemAt(point);
    if (!item) {
        mileageRow_ = nullptr;
        mileageEdit->blockSignals(true);
        mileageEdit->clear();
        mileageEdit->blockSignals(false);
        mileageEdit->hide();
        return;
    }
    openMileage(item);
}

void Tfrmleasecar::openMileage(QTreeWidgetItem* item) {
    vehicleList->setCurrentItem(item);
    item->setSelected(true);
    mileageRow_ = item;
    // Without blocking, clearing would send empty text, which MileageEditChange treats as a
    // request to restore the archived mileage.
    mileageEdit->blockSignals(true);
    mileageEdit->clear();
    mileageEdit->blockSignals(false);
    mileageEdit->show();
    Lookups::PlaceEditorOverItem(vehicleList, mileageEdit, kMileageColumn);
    mileageEdit->setFocus();
}

void Tfrmleasecar::MileageEditChange(const QString& text) {
    if (!mileageRow_) return;
    const QString t = text.trimmed();
    // An emptied box restores the row's mileage from 车辆档案; if the vehicle is not found there, the
    // row keeps what it shows.
    if (t.isEmpty()) {
        db::Dataset query(&session().connection());
        query.open(
            QStringLiteral("select ") +
            session().bast().NullSafe(QStringLiteral("里程"), QStringLiteral("str")).value_or(QString()) +
            QStringLiteral(" from 车辆档案 where 车牌号=") + sqlString(session(), mileageRow_->text(0)));
        if (!query.isEmpty()) mileageRow_->setText(kMileageColumn, query.text(0, 0));
        return;
    }
    // Only a whole number above the listed mileage: the mileage can only be raised here.
    bool whole = false;
    const qint64 reading = t.toLongLong(&whole);
    if (!whole) return;
    bool listed = false;
    const qint64 current = mileageRow_->text(kMileageColumn).trimmed().toLongLong(&listed);
    // E.g. with 12000 listed, typing 13500 writes nothing for 1, 13, 135 and 1350, then writes
    // 13500. A cell that is not a number accepts any whole reading.
    if (listed && reading <= current) return;
    mileageRow_->setText(kMileageColumn, QString::number(reading));
}

// ---------------------------------------------------------------------------------------------------------
// Save

bool Tfrmleasecar::checkExtra() {
    // When a guarantor is added, all five fields are required; the first empty one is refused, and
    // refuse is given that field.
    if (guarantorCheck->isChecked()) {
        for (QWidget* input :
             std::initializer_list<QWidget*>{guarantorEdit, guarantorIdNumberEdit, guarantorEmployerEdit,
                                             guarantorPhoneEdit, guarantorIdKindBox}) {
            // The identity-kind box is editable, so its current text is what counts, not a list
            // index.
            const QString value = qobject_cast<QComboBox*>(input) ? guarantorIdKindBox->currentText()
                                                                  : qobject_cast<QLineEdit*>(input)->text();
            if (value.trimmed().isEmpty()) {
                refuse(input, QStringLiteral("担保人信息填写不全!"), true);
                return false;
            }
        }
    }
    if (!checkAmount(depositEdit, QStringLiteral("押金必须是有效的数字！"))) return false;
    // A zero deposit needs the operator's confirmation; declining returns focus to the deposit.
    if (totalValue(depositEdit).isZero() &&
        !session().messages().confirm(QStringLiteral("您尚未输入租车押金,是否要放弃输入押金的操作?"))) {
        depositEdit->setFocus();
        return false;
    }
    if (!checkAmount(rentEdit, QStringLiteral("租金必须是有效的数字！"))) return false;
    // A zero rent is refused under automatic calculation. Under manual calculation it needs
    // confirmation and is then written as "0".
    if (totalValue(rentEdit).isZero()) {
        if (autoCalcRadio->isChecked()) {
            refuse(rentEdit, QStringLiteral("请您输入租车租金！"), true);
            return false;
        }
        if (!session().messages().confirm(QStringLiteral("您尚未输入租车租金,是否要放弃输入租金的操作?"))) {
            rentEdit->setFocus();
            return false;
        }
        rentEdit->setText(QStringLiteral("0"));
    }
    // A database error while checking the listed mileages is reported as a failed save, and the
    // save stops.
    try {
        if (!rental::confirmListedMileages(session(), vehicleList, kMileageColumn)) return false;
    } catch (const db::DbError&) {
        session().messages().error(QStringLiteral("数据库发生异常，导致存储失败！"));
        return false;
    }
    // Declining to convert the reservation resets the whole screen, not only this step.
    if (reservationFlag_ && !reservationNumber_.trimmed().isEmpty()) {
        if (!session().messages().confirm(QStringLiteral("确定要将预租车辆租出吗？"))) {
            ResetClick();
            return false;
        }
        conversionFlag_ = true;
    }
    return true;
}

void Tfrmleasecar::fillDraft(rental::BookingDraft& draft) {
    draft.remark = remarkEdit->text();
    draft.guarantor = guarantorEdit->text();
    draft.guarantorIdKind = guarantorIdKindBox->currentText();
    draft.guarantorIdNumber = guarantorIdNumberEdit->text();
    draft.guarantorPhone = guarantorPhoneEdit->text();
    draft.guarantorEmployer = guarantorEmployerEdit->text();
    // The reservation number goes into the draft only for a confirmed conversion; otherwise the
    // draft gets an empty reservation.
    draft.reservation = conversionFlag_ ? reservationNumber_.trimmed() : QString();
}

QString Tfrmleasecar::store(const rental::BookingDraft& draft) {
    return rental::storeRentOut(session(), draft);
}

void Tfrmleasecar::HandoverClick() {
    // Needs a saved contract and at least one vehicle; without a current row, the first vehicle's
    // sheet opens.
    if (savedNumber().isEmpty() || vehicleList->topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = vehicleList->currentItem();
    if (!item) item = vehicleList->topLevelItem(0);
    rental::openHandoverSheet(session(), this, savedNumber(), item->text(0).trimmed(),
                              rental::HandoverKind::Out);
}

// After a save, the sheets become reachable, the list screen (if any) reloads, and the reservation
// flags are cleared so a further save is not taken as a conversion.
void Tfrmleasecar::afterStore() {
    handoverButton->setEnabled(true);
    if (listToReload()) listToReload()->reopen(QStringLiteral("select * from [车辆出租] order by [ID]"));
    reservationFlag_ = false;
    conversionFlag_ = false;
    session().messages().information(QStringLiteral("租车成功！"));
}

void Tfrmleasecar::resetExtra() {
    reservationNumber_.clear();
    reservationFlag_ = false;
    conversionFlag_ = false;
    remarkEdit->clear();
    guarantorEdit->clear();
    guarantorIdKindBox->setEditText(QString());
    guarantorIdNumberEdit->clear();
    guarantorPhoneEdit->clear();
    guarantorEmployerEdit->clear();
    reservationBox->setEditText(QString());
    guarantorCheck->setChecked(false);
    enableGuarantor(false);
    mileageRow_ = nullptr;
    // The mileage box is closed and the row pointer dropped together, as elsewhere.
    mileageEdit->hide();
    handoverButton->setEnabled(false);
}

void Tfrmleasecar::continueExtra() {
    // Reloads the reservation numbers and clears the typed one.
    fillReservationList();
    reservationBox->setEditText(QString());
}

// The contract is previewed first. Then, if the box is ticked, the stored sheets print too; a
// contract with no sheets prints nothing more.
void Tfrmleasecar::printSaved() {
    std::unique_ptr<report::FixedForm> contract = rental::rentalContract(session(), savedNumber());
    session().report().preview(*contract);
    if (printSheetsCheck->isChecked()) rental::printContractSheets(session(), savedNumber());
}
