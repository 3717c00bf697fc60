/*
 * Builds the list of open reservations over the table named by kReservations, with the shared
 * editing switched off. Two inserted buttons open the reservation and cancellation dialogs, each
 * of which is told to reload this list, and each runs through the session's modal runner.
 */
#include "reports/bleasefinddlg.h"

#include <QPushButton>

#include "data/session.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"

namespace {

const QString kReservations = QStringLiteral("车辆预租");

}  // namespace

ListScreenConfig Tfrmbleasefind::config() {
    ListScreenConfig c = reservationConfig(kReservations, QStringLiteral("预租车辆查询"),
                                           QStringLiteral("预租车辆记录明细"), "登记日期");
    c.editing = false;
    c.reportTitle = QStringLiteral("车辆预租报表");
    return c;
}

Tfrmbleasefind::Tfrmbleasefind(Session& session, QWidget* parent)
    : RentalQueryScreen(session, config(), kReservations, reservationRecord("登记日期"), parent) {
    reserveButton = insertButton(QStringLiteral("预租"));
    cancelButton = insertButton(QStringLiteral("预租撤消"));
    connect(reserveButton, &QPushButton::clicked, this, &Tfrmbleasefind::ReserveClick);
    connect(cancelButton, &QPushButton::clicked, this, &Tfrmbleasefind::CancelClick);
}

Tfrmbleasefind::~Tfrmbleasefind() = default;

void Tfrmbleasefind::ReserveClick() {
    Tfrmblease screen(session(), this);
    screen.setListToReload(this);
    session().modal().exec(screen);
}

void Tfrmbleasefind::CancelClick() {
    // Cancelling acts on an existing record. With an empty list it stops here with an error before
    // any dialog is built.
    if (!hasRecords()) {
        session().messages().error(QStringLiteral("数据为空，没有可以执行操作的数据！"));
        return;
    }
    Tfrmbleasecancel screen(session(), this);
    screen.setListToReload(this);
    session().modal().exec(screen);
}
