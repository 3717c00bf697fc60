/*
 * Cancels a stored reservation from 车辆预租. The operator picks or types its 合同号, LoadClick reads the
 * row and shows its lease fields, party and vehicles, and OkClick runs cancelStored in one
 * transaction after a confirmation. loadFlag_ and reservation_ record what was loaded; formShow
 * and ResetClick clear them, and OkClick does nothing while either is missing. A ReservationGone
 * from the store resets the screen and refills the number list, while a database error leaves the
 * screen as it was. After a cancel, the attached list screen, if any, is reopened and the operator
 * chooses to cancel another or close.
 */
#include "rental/bleasecanceldlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/rights.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/bookingstore.h"
#include "rental/rentalrecords.h"
#include "rental/screenparts.h"

Tfrmbleasecancel::Tfrmbleasecancel(Session& session, QWidget* parent) : ShownOnce(parent), session_(session) {
    setWindowTitle(QStringLiteral("预租撤消"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    numberBox = new QComboBox(this);
    numberBox->setEditable(true);
    // Typed numbers are never added to the list, which is filled only from 车辆预租 by fillNumberList.
    numberBox->setInsertPolicy(QComboBox::NoInsert);
    loadButton = rental::makeButton(QStringLiteral("调出"), this);
    top->addWidget(new QLabel(QStringLiteral("预租编号"), this));
    top->addWidget(numberBox, 1);
    top->addWidget(loadButton);
    layout->addLayout(top);

    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehiclesLayout = new QVBoxLayout(vehicles);
    vehicleList =
        rental::makeList(vehicles, {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                    QStringLiteral("颜色"), QStringLiteral("状态")});
    vehiclesLayout->addWidget(vehicleList);
    layout->addWidget(vehicles, 1);
    auto* parties = new QGroupBox(QStringLiteral("客户信息"), this);
    auto* partiesLayout = new QVBoxLayout(parties);
    partyList =
        rental::makeList(parties, {QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                   QStringLiteral("证件类型"), QStringLiteral("证件号码")});
    partiesLayout->addWidget(partyList);
    layout->addWidget(parties);

    auto* lease = new QGroupBox(QStringLiteral("租赁信息"), this);
    auto* grid = new QGridLayout(lease);
    int cell = 0;
    // Places a label and its read-only box three to a row: cell n goes to grid row n/3, with the
    // label in column 2*(n%3) and the box beside it. For example, 租车时间 is cell 3, so it lands in
    // row 1, columns 0 and 1.
    auto display = [&](const QString& label) {
        QLineEdit* box = rental::makeDisplay(lease);
        grid->addWidget(new QLabel(label, lease), cell / 3, 2 * (cell % 3));
        grid->addWidget(box, cell / 3, 2 * (cell % 3) + 1);
        ++cell;
        return box;
    };
    typeEdit = display(QStringLiteral("客户类型"));
    kindEdit = display(QStringLiteral("租赁类型"));
    rateKindEdit = display(QStringLiteral("租赁模式"));
    startEdit = display(QStringLiteral("租车时间"));
    endEdit = display(QStringLiteral("还车时间"));
    depositEdit = display(QStringLiteral("已交押金"));
    layout->addWidget(lease);

    const std::vector<QPushButton*> buttons = rental::addButtonRow(
        layout, this, {QStringLiteral("确定"), QStringLiteral("重置"), QStringLiteral("退出")});
    okButton = buttons[0];
    resetButton = buttons[1];
    exitButton = buttons[2];

    connect(loadButton, &QPushButton::clicked, this, &Tfrmbleasecancel::LoadClick);
    // Pressing Enter in the number box loads the reservation just as 调出 does.
    connect(numberBox->lineEdit(), &QLineEdit::returnPressed, this, &Tfrmbleasecancel::LoadClick);
    connect(okButton, &QPushButton::clicked, this, &Tfrmbleasecancel::OkClick);
    connect(resetButton, &QPushButton::clicked, this, &Tfrmbleasecancel::ResetClick);
    connect(exitButton, &QPushButton::clicked, this, &Tfrmbleasecancel::ExitClick);
    resize(620, 520);
}

void Tfrmbleasecancel::fillNumberList() {
    rental::fillNumberBox(numberBox, session_,
                          QStringLiteral("select [合同号] from [车辆预租] order by [合同号]"));
}

void Tfrmbleasecancel::formShow() {
    fillNumberList();
    numberBox->setEditText(QString());
    // Each showing starts with nothing loaded, so 确定 has no effect until LoadClick finds a row.
    loadFlag_ = false;
    reservation_.clear();
}

void Tfrmbleasecancel::LoadClick() {
    loadFlag_ = true;
    const QString typed = numberBox->currentText().trimmed();
    db::Dataset row(&session_.connection());
    row.open(QStringLiteral("select * from [车辆预租] where [合同号]=") + sqlString(session_, typed));
    // When no row is found, the typed text is selected so it can be corrected, and reservation_ is
    // not changed.
    if (row.isEmpty()) {
        session_.messages().error(
            QStringLiteral("没有查询到拥有该编号的预租合同，请您核对合同号是否输入正确！"));
        numberBox->setFocus();
        numberBox->lineEdit()->selectAll();
        return;
    }
    row.first();
    // reservation_ takes the text only after a row is found. cancelStored uses this value, not the
    // combo box, so editing the box after loading does not change what gets cancelled.
    reservation_ = typed;
    auto text = [&row](const char* column) { return row.fieldByName(QString::fromUtf8(column)).asString(); };
    typeEdit->setText(text("客户类型"));
    kindEdit->setText(text("租赁类型"));
    rateKindEdit->setText(text("租赁模式"));
    startEdit->setText(text("租车时间"));
    endEdit->setText(text("还车时间"));
    depositEdit->setText(text("押金"));
    // The party is read with the type and number from the stored row, not from the screen texts.
    rental::showParty(partyList, rental::readParty(session_, text("客户类型"), text("客户编号")));
    rental::showVehicles(vehicleList, rental::readVehicles(session_, rental::platesOf(text("车牌号"))));
    okButton->setFocus();
}

void Tfrmbleasecancel::ResetClick() {
    numberBox->setEditText(QString());
    for (QLineEdit* box : {typeEdit, kindEdit, rateKindEdit, startEdit, endEdit, depositEdit}) box->clear();
    vehicleList->clear();
    partyList->clear();
    loadFlag_ = false;
    reservation_.clear();
}

// Copies the stored reservation into 预租撤消, frees its vehicles that are still reserved and deletes it: one
// transaction, from the stored row (not from the texts on the screen).
void Tfrmbleasecancel::cancelStored() {
    // Every step up to commit() runs inside this transaction; an exception thrown before commit
    // leaves without committing.
    db::Transaction transaction(session_.connection());
    db::Dataset row(&session_.connection());
    row.open(QStringLiteral("select * from [车辆预租] where [合同号]=") + sqlString(session_, reservation_));
    // A reservation that has disappeared since loading ends the cancel with ReservationGone, which
    // OkClick reports before resetting the screen.
    if (row.isEmpty()) throw rental::ReservationGone(reservation_);
    row.first();
    db::Dataset copy(&session_.connection());
    // The where 1=0 query returns no rows but gives the 预租撤消 columns, so one new row can be
    // appended.
    copy.open(QStringLiteral("select * from [预租撤消] where 1=0"));
    copy.append();
    // The listed columns are copied value by value from the stored row, including null values;
    // only 撤消日期 and 操作员 are set fresh.
    for (const char* column : {"合同号", "客户编号", "客户类型", "车牌号", "租赁类型", "租赁模式", "租车时间",
                               "还车时间", "司机", "押金", "经手人"}) {
        const QString name = QString::fromUtf8(column);
        copy.fieldByName(name).setValue(row.fieldByName(name).value());
    }
    copy.fieldByName(QStringLiteral("撤消日期")).setDate(session_.clock().today());
    copy.fieldByName(QStringLiteral("操作员")).setString(session_.OperatorName);
    copy.post();
    // The deposit goes back to the customer.
    rental::CashJournal(session_).giveBack(
        reservation_, rental::journal::kReservationDeposit, rental::journal::kReservationDepositBack,
        row.fieldByName(QStringLiteral("押金")).isNull() ? db::Money()
                                                         : row.fieldByName(QStringLiteral("押金")).asMoney(),
        QString());
    rental::VehicleStatuses(session_).releaseReserved(
        rental::platesOf(row.fieldByName(QStringLiteral("车牌号")).asString()));
    // Deleting zero rows means the reservation went away between the read and the delete, so
    // ReservationGone is thrown and nothing is committed.
    if (session_.connection().execute(QStringLiteral("delete  from [车辆预租] where [合同号]=") +
                                      sqlString(session_, reservation_)) == 0)
        throw rental::ReservationGone(reservation_);
    transaction.commit();
}

void Tfrmbleasecancel::OkClick() {
    // The rental-work right is checked before anything else, even before the loaded state.
    if (!rights::requireRentalWork(session_)) return;
    // Nothing loaded: nothing to cancel.
    if (!loadFlag_ || reservation_.trimmed().isEmpty()) return;
    // Declining the confirmation does more than abort: it also clears the loaded reservation.
    if (!session_.messages().confirm(QStringLiteral("确定要将取消该预租吗？"))) {
        ResetClick();
        return;
    }
    try {
        cancelStored();
    } catch (const rental::ReservationGone& e) {
        session_.messages().error(e.message());
        ResetClick();
        fillNumberList();
        return;
    } catch (const db::DbError&) {
        session_.messages().error(QStringLiteral("数据库发生异常，导致存储失败！"));
        return;
    }
    // list_ is set only through setListToReload; without it no list is reopened.
    if (list_) list_->reopen(QStringLiteral("select * from [车辆预租] order by [ID]"));
    const bool more = session_.messages().confirm(QStringLiteral("是够继续进行预租取消操作？"));
    // The number list is refilled whatever the answer, so the cancelled number no longer appears
    // in it.
    fillNumberList();
    if (!more) {
        accept();
        return;
    }
    ResetClick();
}

void Tfrmbleasecancel::ExitClick() {
    reject();
}
