/*
 * Renews a rental contract: the operator loads a 车辆出租 contract that is not settled, sees its
 * party, vehicles and terms read-only, enters a new return time and a renewal rent (computed from
 * the vehicles' rates or typed), and stores it through rental::storeRenewal. loaded_ holds the
 * loaded contract number or the text "NO" when none is loaded, and renewed_ holds what the last
 * save returned. While renewed_ is set the renewal inputs stay locked, the rent no longer
 * recomputes and 凭证 prints that renewal. Each load, and each refused load, clears renewed_ and
 * unlocks the inputs.
 */
#include "rental/carreletdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
#include "platform/db/fieldtype.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/contractchanges.h"
#include "rental/rentalprints.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"

namespace {

// The group box is added to the outer column and owns the grid it returns, so callers only fill
// the grid.
QGridLayout* group(QWidget* parent, QVBoxLayout* into, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    into->addWidget(box);
    return new QGridLayout(box);
}

// Logical column n takes two grid columns, the label at 2n and the input at 2n+1; column 1 thus
// fills grid columns 2 and 3, and a widget added at grid column 2 beside a column-0 pair sits
// right of its input.
void labelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* input) {
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 2 * column);
    grid->addWidget(input, row, 2 * column + 1);
}

// A null amount reads as 0; others are shown rounded to whole yuan, so 1234.56 shows as the
// rounded whole number.
QString wholeText(db::Dataset& row, const char* column) {
    const db::Field f = row.fieldByName(QString::fromUtf8(column));
    return QString::number((f.isNull() ? db::Money() : f.asMoney()).roundedYuan());
}

}  // namespace

Tfrmcarrelet::Tfrmcarrelet(Session& session, QWidget* parent) : ShownOnce(parent), session_(session) {
    setWindowTitle(QStringLiteral("车辆续租"));
    auto* layout = new QVBoxLayout(this);

    // The box is editable so a number can be typed as well as picked; Return in its line edit
    // loads just like 调出.
    QGridLayout* load = group(this, layout, QStringLiteral("租车合同调出"));
    contractBox = new QComboBox(this);
    contractBox->setEditable(true);
    loadButton = rental::makeButton(QStringLiteral("调出"), this);
    labelled(load, 0, 0, QStringLiteral("原合同号"), contractBox);
    load->addWidget(loadButton, 0, 2);

    QGridLayout* party = group(this, layout, QStringLiteral("客户信息"));
    partyNumberEdit = rental::makeDisplay(this);
    nameEdit = rental::makeDisplay(this);
    sexEdit = rental::makeDisplay(this);
    idKindEdit = rental::makeDisplay(this);
    idNumberEdit = rental::makeDisplay(this);
    typeEdit = rental::makeDisplay(this);
    labelled(party, 0, 0, QStringLiteral("客户编号"), partyNumberEdit);
    labelled(party, 0, 1, QStringLiteral("姓名"), nameEdit);
    labelled(party, 0, 2, QStringLiteral("性别"), sexEdit);
    labelled(party, 1, 0, QStringLiteral("证件"), idKindEdit);
    labelled(party, 1, 1, QStringLiteral("证件号"), idNumberEdit);
    labelled(party, 1, 2, QStringLiteral("类型"), typeEdit);

    auto* vehicles = new QGroupBox(QStringLiteral("车辆信息"), this);
    auto* vehiclesLayout = new QVBoxLayout(vehicles);
    vehicleList =
        rental::makeList(vehicles, {QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                    QStringLiteral("颜色"), QStringLiteral("状态")});
    vehiclesLayout->addWidget(vehicleList);
    // The vehicle group alone gets stretch 1, so extra window height goes to the vehicle list.
    layout->addWidget(vehicles, 1);

    QGridLayout* contract = group(this, layout, QStringLiteral("原合同信息"));
    startEdit = rental::makeDisplay(this);
    endEdit = rental::makeDisplay(this);
    depositEdit = rental::makeDisplay(this);
    rentEdit = rental::makeDisplay(this);
    kindEdit = rental::makeDisplay(this);
    rateKindEdit = rental::makeDisplay(this);
    labelled(contract, 0, 0, QStringLiteral("租车时间"), startEdit);
    labelled(contract, 0, 1, QStringLiteral("还车时间"), endEdit);
    labelled(contract, 1, 0, QStringLiteral("已交押金"), depositEdit);
    labelled(contract, 1, 1, QStringLiteral("租金总计"), rentEdit);
    labelled(contract, 2, 0, QStringLiteral("租赁类型"), kindEdit);
    labelled(contract, 2, 1, QStringLiteral("租赁模式"), rateKindEdit);

    QGridLayout* renewal = group(this, layout, QStringLiteral("续租信息"));
    newDateBox = new ui::DateBox(this);
    newTimeBox = new ui::TimeBox(this);
    renewalRentEdit = rental::makeAmountBox(this);
    // Read-only at first because 自动计算 starts checked; CalcModeClick switches it with the mode.
    renewalRentEdit->setReadOnly(true);
    autoCalcRadio = new QRadioButton(QStringLiteral("自动计算"), this);
    manualCalcRadio = new QRadioButton(QStringLiteral("手工输入"), this);
    autoCalcRadio->setChecked(true);
    labelled(renewal, 0, 0, QStringLiteral("续租至"), newDateBox);
    renewal->addWidget(newTimeBox, 0, 2);
    labelled(renewal, 1, 0, QStringLiteral("续租金"), renewalRentEdit);
    renewal->addWidget(autoCalcRadio, 1, 2);
    renewal->addWidget(manualCalcRadio, 1, 3);

    const std::vector<QPushButton*> buttons = rental::addButtonRow(
        layout, this, {QStringLiteral("续租"), QStringLiteral("凭证"), QStringLiteral("退出")});
    renewButton = buttons[0];
    voucherButton = buttons[1];
    exitButton = buttons[2];

    connect(loadButton, &QPushButton::clicked, this, &Tfrmcarrelet::LoadClick);
    connect(contractBox->lineEdit(), &QLineEdit::returnPressed, this, &Tfrmcarrelet::LoadClick);
    // Any edit of the date or the time recomputes the renewal rent, in either calculation mode;
    // NewReturnChange does nothing once a renewal is stored.
    connect(newDateBox, &ui::DateBox::valueChanged, this, &Tfrmcarrelet::NewReturnChange);
    connect(newTimeBox, &QLineEdit::textChanged, this, &Tfrmcarrelet::NewReturnChange);
    connect(autoCalcRadio, &QRadioButton::clicked, this, &Tfrmcarrelet::CalcModeClick);
    connect(manualCalcRadio, &QRadioButton::clicked, this, &Tfrmcarrelet::CalcModeClick);
    connect(renewButton, &QPushButton::clicked, this, &Tfrmcarrelet::RenewClick);
    connect(voucherButton, &QPushButton::clicked, this, &Tfrmcarrelet::VoucherClick);
    connect(exitButton, &QPushButton::clicked, this, &Tfrmcarrelet::ExitClick);
    resize(640, 620);
}

// Lists every contract whose state is not Settled, in number order; a number typed in the box is
// still checked again on load.
void Tfrmcarrelet::fillContractList() {
    rental::fillNumberBox(contractBox, session_,
                          QStringLiteral("select [合同号] from [车辆出租] where [状态]<>") +
                              sqlString(session_, rental::stateText(rental::RentalState::Settled)) +
                              QStringLiteral(" order by [合同号]"));
}

// The typed number is cleared and nothing counts as loaded, so 续租 and 凭证 stay disabled until a
// load succeeds.
void Tfrmcarrelet::formShow() {
    fillContractList();
    contractBox->setEditText(QString());
    loaded_ = QStringLiteral("NO");
    renewButton->setEnabled(false);
    voucherButton->setEnabled(false);
}

// After a failed load the previous contract is dropped, so 续租 is ignored until the next good load,
// and the typed number stays selected for correcting.
void Tfrmcarrelet::refuseLoad() {
    contractBox->setFocus();
    contractBox->lineEdit()->selectAll();
    loaded_ = QStringLiteral("NO");
    renewed_.reset();
    lockRenewal(false);
    renewButton->setEnabled(false);
    voucherButton->setEnabled(false);
}

void Tfrmcarrelet::LoadClick() {
    const QString typed = contractBox->currentText().trimmed();
    db::Dataset row(&session_.connection());
    // The typed text is trimmed before the lookup; a number with no row is reported and goes to
    // refuseLoad.
    row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sqlString(session_, typed));
    if (row.isEmpty()) {
        session_.messages().error(
            QStringLiteral("没有查询到拥有该编号的租车合同，请您核对合同号是否输入正确！"));
        refuseLoad();
        return;
    }
    row.first();
    auto text = [&row](const char* column) {
        return row.fieldByName(QString::fromUtf8(column)).asString().trimmed();
    };
    // Settled contracts are refused here too, since a number can be typed that the filled list
    // leaves out.
    if (text("状态") == rental::stateText(rental::RentalState::Settled)) {
        session_.messages().information(QStringLiteral("该合同号所属的租赁合同已经结算，无法续租！"));
        refuseLoad();
        return;
    }
    const QString type = text("客户类型");
    // When no party record is found, the contract's own party number is still shown and the other
    // party fields are left empty.
    const std::optional<rental::PartyRecord> party = rental::readParty(session_, type, text("客户编号"));
    typeEdit->setText(rental::partyKindOf(type) == rental::PartyKind::Member ? QStringLiteral("会员")
                                                                             : QStringLiteral("普通客户"));
    partyNumberEdit->setText(party ? party->number : text("客户编号"));
    nameEdit->setText(party ? party->name : QString());
    sexEdit->setText(party ? party->sex : QString());
    idKindEdit->setText(party ? party->idKind : QString());
    idNumberEdit->setText(party ? party->idNumber : QString());
    startEdit->setText(rental::minuteText(row.fieldByName(QStringLiteral("租车时间")).asDateTime()));
    endEdit->setText(rental::minuteText(row.fieldByName(QStringLiteral("还车时间")).asDateTime()));
    depositEdit->setText(wholeText(row, "押金"));
    rentEdit->setText(wholeText(row, "租金总计"));
    kindEdit->setText(text("租赁类型"));
    rateKindEdit->setText(text("租赁模式"));
    rental::showVehicles(vehicleList, rental::readVehicles(session_, rental::platesOf(text("车牌号"))));
    // The agreed return is kept as read, a null one giving an invalid QDateTime, and passed
    // unchanged to the renewal draft as loadedReturn.
    const db::Field agreed = row.fieldByName(QStringLiteral("还车时间"));
    loadedReturn_ = agreed.isNull() ? QDateTime() : agreed.asDateTime();
    // The contract counts as loaded only after every field is filled; the recompute that follows
    // fills the rent for a return already entered.
    loaded_ = typed;
    renewed_.reset();
    lockRenewal(false);
    renewButton->setEnabled(true);
    voucherButton->setEnabled(false);
    NewReturnChange();
}

void Tfrmcarrelet::NewReturnChange() {
    if (renewed_) return;  // the stored renewal stays on the screen until the next load
    // The box is set to 0 before the checks, so each early return below (date or time missing,
    // agreed return not parsable) leaves 0 rather than an earlier figure.
    renewalRentEdit->setText(QStringLiteral("0"));
    if (newDateBox->isEmpty() || newTimeBox->value().isNull()) return;
    // From the agreed return as shown, to the minute.
    const QDateTime from = db::datetext::parse(endEdit->text().trimmed());
    // The start is the agreed return parsed back from its shown minute text, so any seconds in the
    // stored value play no part.
    if (!from.isValid()) return;
    db::Money total;
    try {
        db::Dataset query;
        Lookups lookups(session_);
        std::vector<Lookups::RentRates> rates;
        // One rate set per listed plate, in list order; any lookup or calculation that throws
        // leaves the total at 0.
        for (const QString& plate : rental::listedPlates(vehicleList))
            rates.push_back(lookups.VehicleRates(plate, query));
        total = rental::renewalRent(rateKindEdit->text(), rates, from,
                                    QDateTime(newDateBox->value(), newTimeBox->value()));
    } catch (const std::exception&) {
        total = db::Money();  // a rent that cannot be computed leaves 0
    }
    // The rent is shown rounded to whole yuan, matching the other totals on the screen.
    renewalRentEdit->setText(QString::number(total.roundedYuan()));
}

void Tfrmcarrelet::lockRenewal(bool locked) {
    // Locking disables all five renewal inputs; the contract box and 调出 stay usable so another
    // contract can be loaded.
    for (QWidget* input : std::initializer_list<QWidget*>{newDateBox, newTimeBox, renewalRentEdit,
                                                          autoCalcRadio, manualCalcRadio})
        input->setEnabled(!locked);
}

void Tfrmcarrelet::CalcModeClick() {
    // After a save the mode cannot change, so the stored figure stays on screen.
    if (renewed_) return;
    const bool automatic = autoCalcRadio->isChecked();
    renewalRentEdit->setReadOnly(automatic);
    if (automatic) {
        NewReturnChange();
        return;
    }
    // Manual mode starts from 0 with the text selected, so the first keystroke replaces it.
    renewalRentEdit->setText(QStringLiteral("0"));
    renewalRentEdit->setFocus();
    renewalRentEdit->selectAll();
}

void Tfrmcarrelet::RenewClick() {
    // The rights check comes first; a click with no contract loaded then does nothing, without a
    // message.
    if (!rights::requireRentalWork(session_)) return;
    if (loaded_ == QStringLiteral("NO")) return;
    if (newDateBox->isEmpty() || newTimeBox->value().isNull()) {
        session_.messages().error(QStringLiteral("请您输入续租到期的日期和时间！"));
        newDateBox->setFocus();
        return;
    }
    db::Money rent;
    // Both a typed amount and a computed one must parse here; text that is not a number keeps the
    // focus on the rent box.
    if (!rental::amountOf(renewalRentEdit, &rent)) {
        session_.messages().error(QStringLiteral("续租金必须是有效的数字！"));
        renewalRentEdit->setFocus();
        return;
    }
    rental::RenewalDraft draft;
    draft.contract = loaded_;
    draft.loadedReturn = loadedReturn_;
    draft.newReturn = QDateTime(newDateBox->value(), newTimeBox->value());
    draft.rent = rent;
    try {
        // The catch clauses are tried in order and the first match wins; only a refusal for a
        // return before the agreed one moves the focus to the date.
        renewed_ = rental::storeRenewal(session_, draft);
    } catch (const rental::RenewalRefused& e) {
        session_.messages().error(e.message());
        if (e.reason() == rental::RenewalRefused::Reason::BeforeAgreedReturn) {
            newDateBox->setFocus();
            newDateBox->selectAll();
        }
        return;
    } catch (const rental::StateConflict& e) {
        session_.messages().error(e.message());
        return;
    } catch (const rental::Refusal& e) {
        session_.messages().error(e.message());
        return;
    } catch (const db::DbError&) {
        // Database errors get a general message here, while VoucherClick shows the error's full
        // text.
        session_.messages().error(QStringLiteral("数据库发生异常，造成该操作失败！"));
        return;
    }
    // What was stored is what the voucher prints: the inputs stay as saved until the next load.
    renewalRentEdit->setText(renewed_->rent.toString());
    lockRenewal(true);
    renewButton->setEnabled(false);
    voucherButton->setEnabled(true);
    // The list behind shows every rental again in ID order, and the contract box is refilled.
    if (list_) list_->reopen(QStringLiteral("select * from [车辆出租] order by [ID]"));
    fillContractList();
    session_.messages().information(QStringLiteral("操作完成！"));
}

void Tfrmcarrelet::VoucherClick() {
    // Both the button state and renewed_ are checked, so the slot does nothing without a stored
    // renewal even when called directly.
    if (!voucherButton->isEnabled() || !renewed_) return;
    try {
        std::unique_ptr<report::FixedForm> voucher = rental::renewalVoucher(session_, *renewed_);
        session_.report().preview(*voucher);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
}

// Closes with reject, storing nothing further; a renewal already saved stays stored.
void Tfrmcarrelet::ExitClick() {
    reject();
}
