/*
 * Sets up BookingScreen as the reservation screen and fills in its hooks. A reservation needs a
 * deposit that parses and, when that deposit is zero, a confirmation. It is stored through
 * rental::storeReservation, the reservation list is reopened after the save, and the voucher is
 * printed for the saved number. saved_ is true only from a successful store until the next show or
 * reset.
 */
#include "rental/bleasedlg.h"

#include <QLineEdit>
#include <QRadioButton>

#include "data/listscreen.h"
#include "data/session.h"
#include "rental/rentalprints.h"

namespace {

BookingScreen::Kind reservationKind() {
    return {QStringLiteral("预租车辆"),
            QStringLiteral("frmblease"),
            QStringLiteral("blease"),
            QStringLiteral("打印凭据"),
            true,
            false};
}

}  // namespace

Tfrmblease::Tfrmblease(Session& session, QWidget* parent)
    : BookingScreen(session, reservationKind(), parent) {}

void Tfrmblease::showExtra() {
    saved_ = false;
}

bool Tfrmblease::checkExtra() {
    if (!checkAmount(depositEdit, QStringLiteral("押金必须是有效的数字！"))) return false;
    // A zero deposit is accepted only when the operator confirms; declining puts the focus back on
    // the deposit.
    if (totalValue(depositEdit).isZero() &&
        !session().messages().confirm(QStringLiteral("您尚未输入预租押金,是否要放弃输入押金的操作?"))) {
        depositEdit->setFocus();
        return false;
    }
    return true;
}

QString Tfrmblease::store(const rental::BookingDraft& draft) {
    return rental::storeReservation(session(), draft);
}

void Tfrmblease::afterStore() {
    saved_ = true;
    session().messages().information(QStringLiteral("预租成功！"));
    if (listToReload()) listToReload()->reopen(QStringLiteral("select * from [车辆预租] order by [ID]"));
}

void Tfrmblease::resetExtra() {
    saved_ = false;
}

void Tfrmblease::printSaved() {
    std::unique_ptr<report::FixedForm> voucher = rental::reservationVoucher(session(), savedNumber());
    session().report().preview(*voucher);
}
