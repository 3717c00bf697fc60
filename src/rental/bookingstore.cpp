/*
 * Writes a rent-out or a reservation through saveWithNextNumber, which gets the table name, one
 * callable that sets the vehicles' status and one that receives the new contract number and writes
 * the rows. writeCommon fills the columns both tables share, openForAppend prepares the single new
 * row, and the cash journal takes the deposit. A rent-out that converts a reservation also moves
 * the reservation's deposit over, releases the plates it did not take and deletes the reservation
 * inside the same save.
 */
#include "rental/bookingstore.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"

namespace rental {

namespace {

// The columns a rental and a reservation share.
void writeCommon(db::Dataset& row, const QString& number, const BookingDraft& d) {
    // Every text value is trimmed before it is written, so padding from the screen never reaches
    // the table; dates, times and money go through their typed setters as they are.
    auto set = [&row](const char* column, const QString& value) {
        row.fieldByName(QString::fromUtf8(column)).setString(value.trimmed());
    };
    set("合同号", number);
    set("客户编号", d.partyNumber);
    set("车牌号", plateList(d.plates));
    set("客户类型", d.partyType);
    set("租赁类型", d.rentalKind);
    set("租赁模式", d.rateKind);
    row.fieldByName(QStringLiteral("租车时间")).setDateTime(d.start);
    row.fieldByName(QStringLiteral("还车时间")).setDateTime(d.end);
    set("司机", d.drivers);
    row.fieldByName(QStringLiteral("押金")).setMoney(d.deposit);
    set("经手人", d.handler);
    row.fieldByName(QStringLiteral("登记日期")).setDate(d.registered);
    set("操作员", d.operatorName);
}

// A dataset ready to append to table without reading its rows.
void openForAppend(db::Dataset& row, const QString& table) {
    // The condition 1=0 matches no row, so the open reads only the table's columns, and append
    // then starts the one new row that post writes.
    row.open(QStringLiteral("select * from [") + table + QStringLiteral("] where 1=0"));
    row.append();
}

}  // namespace

// what() carries only the reservation number; message() carries the sentence for the operator,
// which names the number and says nothing was saved.
ReservationGone::ReservationGone(const QString& reservation)
    : std::runtime_error(reservation.toStdString()),
      message_(QStringLiteral("编号为[") + reservation +
               QStringLiteral("]的预租合同已被撤消或已租出，本次操作没有保存！")) {}

QString storeRentOut(Session& session, const BookingDraft& draft) {
    VehicleStatuses vehicles(session);
    // The first callable sets every listed plate 租出; the second writes the rental row and
    // everything after it under the number it is given.
    return saveWithNextNumber(
        session, QStringLiteral("车辆出租"), [&] { vehicles.rentOut(draft.plates); },
        [&](const QString& number) {
            db::Dataset row(&session.connection());
            openForAppend(row, QStringLiteral("车辆出租"));
            writeCommon(row, number, draft);
            row.fieldByName(QStringLiteral("租金总计")).setMoney(draft.rent);
            row.fieldByName(QStringLiteral("状态"))
                .setString(stateText(*stateAfter(RentalEvent::RentOut, RentalState::Unsettled)));
            auto set = [&row](const char* column, const QString& value) {
                row.fieldByName(QString::fromUtf8(column)).setString(value.trimmed());
            };
            set("担保人", draft.guarantor);
            set("证件", draft.guarantorIdKind);
            set("证件号码", draft.guarantorIdNumber);
            set("联系电话", draft.guarantorPhone);
            set("所属单位", draft.guarantorEmployer);
            set("备注", draft.remark);
            row.post();

            // mileages.value(i) yields an empty string when fewer mileages than plates are listed,
            // so a short list never reads past its end.
            for (int i = 0; i < draft.plates.size(); ++i)
                vehicles.setMileage(draft.plates.at(i), draft.mileages.value(i));
            CashJournal cash(session);
            // The reservation's deposit is reversed before the rental's is recorded, each note
            // naming the other contract, so a converted deposit is counted once.
            if (!draft.reservation.isEmpty())
                cash.reverse(draft.reservation, QString(), {journal::kReservationDeposit},
                             QStringLiteral("转入租车押金：") + number);
            cash.record(
                {journal::kRentalDeposit, number, QString(), draft.deposit, draft.tender,
                 draft.reservation.isEmpty() ? QString() : QStringLiteral("预租合同：") + draft.reservation,
                 QString()});

            if (draft.reservation.isEmpty()) return;
            db::Dataset reservation(&session.connection());
            reservation.open(QStringLiteral("select * from [车辆预租] where [合同号]=") +
                             sqlString(session, draft.reservation));
            // The reservation is looked up only after the rental row and journal entries are
            // written; throwing here inside the save leaves nothing stored, as the header states.
            if (reservation.isEmpty()) throw ReservationGone(draft.reservation);
            reservation.first();
            QStringList untaken;
            // Only reserved plates missing from the rental are released: a reservation of A and B
            // converted with only A releases B.
            for (const QString& plate :
                 platesOf(reservation.fieldByName(QStringLiteral("车牌号")).asString()))
                if (!draft.plates.contains(plate)) untaken << plate;
            vehicles.releaseReserved(untaken);
            session.connection().execute(QStringLiteral("delete from [车辆预租] where [合同号]=") +
                                         sqlString(session, draft.reservation));
        });
}

// Same shape as storeRentOut without rent, state, mileages, guarantor columns or reservation
// handling: reserve the plates, append the row, record the deposit.
QString storeReservation(Session& session, const BookingDraft& draft) {
    VehicleStatuses vehicles(session);
    return saveWithNextNumber(
        session, QStringLiteral("车辆预租"), [&] { vehicles.reserve(draft.plates); },
        [&](const QString& number) {
            db::Dataset row(&session.connection());
            openForAppend(row, QStringLiteral("车辆预租"));
            writeCommon(row, number, draft);
            row.post();
            CashJournal(session).record({journal::kReservationDeposit, number, QString(), draft.deposit,
                                         draft.tender, QString(), QString()});
        });
}

}  // namespace rental
