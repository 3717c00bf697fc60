#pragma once

#include <QString>
#include <memory>

#include "platform/db/money.h"
#include "platform/report/report.h"
#include "rental/contractchanges.h"

class Session;

// The documents the booking screens print, each filled from the stored rows (never from inputs edited after
// the save): the rental contract "车辆租赁合同", the reservation voucher "预租凭据" and the renewal voucher
// "续租凭据". Each throws db::DbError when its rows cannot be read.
namespace rental {

// The contract of a stored rental with the lessor's footer of 租赁合同 (empty fields without a footer row).
std::unique_ptr<report::FixedForm> rentalContract(Session& session, const QString& contract);

// The voucher of a stored reservation.
std::unique_ptr<report::FixedForm> reservationVoucher(Session& session, const QString& reservation);

// The voucher of a stored renewal: its rent, the agreed return it started from and the new one, with the
// party and the start of the stored rental.
std::unique_ptr<report::FixedForm> renewalVoucher(Session& session, const Renewal& renewal);

}  // namespace rental
