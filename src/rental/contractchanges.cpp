/*
 * Stores renewals and modifications of a 车辆出租 row. Each builds SQL text with sqlString and
 * sqlDate, then hands a SET clause plus an extra WHERE condition to RentalStates::move, which
 * writes the row only in a state that allows the event. All writes run inside one db::Transaction
 * whose commit is the last database step, so a throw anywhere before it skips the commit.
 * storeRenewal rereads the row after a StateConflict to choose the refusal. storeModification also
 * frees and rents out vehicles, books deposit and payment differences in the cash journal, and
 * reports which vehicles were swapped.
 */
#include "rental/contractchanges.h"

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/cashjournal.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"

namespace rental {

namespace {

// Text to second precision, passed to sqlDate for the session's SQL dialect.
QString timestampText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// "[column]=<time>", or "[column] is null" for no time.
QString sameTime(Session& session, const char* column, const QDateTime& t) {
    // The column name in square brackets, as every statement here writes it.
    const QString name = QStringLiteral("[") + QString::fromUtf8(column) + QStringLiteral("]");
    // "is null" is needed because comparing with "=" never matches a NULL column, so a rental
    // loaded with no agreed return would otherwise never be found.
    return t.isValid() ? name + QStringLiteral("=") + sqlDate(session, timestampText(t))
                       : name + QStringLiteral(" is null");
}

// The two columns a renewal changes, as stored.
struct StoredRenewal {
    QDateTime agreedReturn;
    db::Money rentTotal;
};

// Empty when no row has this contract; a NULL 还车时间 reads as an invalid time and a NULL 租金总计 as a
// default Money.
std::optional<StoredRenewal> readRenewal(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    row.open(QStringLiteral("select [还车时间],[租金总计] from [车辆出租] where [合同号]=") +
             sqlString(session, contract));
    if (row.isEmpty()) return std::nullopt;
    row.first();
    const db::Field rent = row.field(1);
    return StoredRenewal{row.field(0).isNull() ? QDateTime() : row.field(0).asDateTime(),
                         rent.isNull() ? db::Money() : rent.asMoney()};
}

const QString kBeforeAgreedReturn =
    QStringLiteral("您输入的日期在合同到期之前，此日期无需续租，请您重新输入！");

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Renewal

db::Money renewalRent(const QString& rateKind, const std::vector<Lookups::RentRates>& vehicles,
                      const QDateTime& agreedReturn, const QDateTime& newReturn) {
    // Starts at the default Money, so the first positive rent replaces it.
    db::Money total;
    for (const Lookups::RentRates& rates : vehicles) {
        const db::Money rent = Lookups::RentFor(rateKind, rates, agreedReturn, newReturn);
        // Example with rents -10 then 50: the total becomes -10, and since -10 is not above the
        // default the next step replaces it with 50 instead of giving 40. With 120 then 80 the
        // totals are 120 and 200, each passed through roundedYuan.
        total = db::Money::fromYuan((total > db::Money() ? total + rent : rent).roundedYuan());
    }
    return total;
}

Renewal storeRenewal(Session& session, const RenewalDraft& draft) {
    // Checked against the loaded return before touching the database; since the test is ">", a new
    // return equal to the loaded one passes.
    if (draft.loadedReturn.isValid() && draft.loadedReturn > draft.newReturn)
        throw RenewalRefused(RenewalRefused::Reason::BeforeAgreedReturn, kBeforeAgreedReturn);
    // Zero rent passes; only a negative amount is refused.
    if (draft.rent < db::Money()) throw Refusal(QStringLiteral("续租金必须是有效的数字！"));

    db::Transaction transaction(session.connection());
    try {
        // The rent was computed from the loaded agreed return: the row is written only while it still
        // holds that return and a renewable state.
        RentalStates(session).move(
            draft.contract, RentalEvent::Renewal,
            QStringLiteral("[还车时间]=") + sqlDate(session, timestampText(draft.newReturn)) +
                QStringLiteral(",[租金总计]=") + session.bast().NullNumber(QStringLiteral("[租金总计]")) +
                QStringLiteral("+") + draft.rent.toString(),
            sameTime(session, "还车时间", draft.loadedReturn));
    } catch (const StateConflict&) {
        // Inside the catch the row is read again to learn why the guarded update matched nothing.
        const std::optional<RentalState> state = RentalStates(session).stateOf(draft.contract);
        const std::optional<StoredRenewal> stored = readRenewal(session, draft.contract);
        // A rental gone, no longer renewable or missing its row rethrows the original
        // StateConflict unchanged.
        if (!state || !allows(RentalEvent::Renewal, *state) || !stored) throw;
        // The stored return moved past the requested one since loading, so the request now falls
        // before the agreed return.
        if (stored->agreedReturn.isValid() && stored->agreedReturn > draft.newReturn)
            throw RenewalRefused(RenewalRefused::Reason::BeforeAgreedReturn, kBeforeAgreedReturn);
        // Otherwise the stored return differs from the loaded one but still lies at or before the
        // new return: another renewal happened in between.
        throw RenewalRefused(RenewalRefused::Reason::RenewedMeanwhile,
                             QStringLiteral("合同号为[") + draft.contract +
                                 QStringLiteral("]的租车合同已在别处续租，请您重新调出合同后再续租！"));
    }
    // Read back before commit so the result holds the 租金总计 the database summed; with no row found
    // it falls back to the draft's return and a default total.
    const std::optional<StoredRenewal> stored = readRenewal(session, draft.contract);
    transaction.commit();
    return Renewal{draft.contract, draft.loadedReturn, stored ? stored->agreedReturn : draft.newReturn,
                   draft.rent, stored ? stored->rentTotal : db::Money()};
}

// ---------------------------------------------------------------------------------------------------------
// Lease modification

QString modifiedRentalKind(bool singleSelected, int listedVehicles) {
    // Examples: option off and 1 vehicle gives 单车租赁; option off and 3 vehicles gives 多车租赁; option
    // on and 3 vehicles gives 单车租赁.
    return singleSelected || listedVehicles == 1 ? QStringLiteral("单车租赁") : QStringLiteral("多车租赁");
}

Modification storeModification(Session& session, const ModificationDraft& draft) {
    QStringList set;
    // A text that is blank after trimming is left out of the SET clause; a written text is stored
    // trimmed.
    auto text = [&](const char* column, const QString& value) {
        if (!value.trimmed().isEmpty())
            set << QStringLiteral("[") + QString::fromUtf8(column) + QStringLiteral("]=") +
                       sqlString(session, value.trimmed());
    };
    // An absent amount is left out; a present one is written even when zero.
    auto amount = [&](const char* column, const std::optional<db::Money>& value) {
        if (value)
            set << QStringLiteral("[") + QString::fromUtf8(column) + QStringLiteral("]=") + value->toString();
    };
    // An invalid time is left out, so a blank date box keeps the stored time.
    auto when = [&](const char* column, const QDateTime& t) {
        if (t.isValid())
            set << QStringLiteral("[") + QString::fromUtf8(column) + QStringLiteral("]=") +
                       sqlDate(session, timestampText(t));
    };
    text("租赁模式", draft.rateKind);
    text("司机", draft.drivers);
    amount("押金", draft.deposit);
    amount("租金总计", draft.rent);
    amount("实收金额", draft.received);
    text("备注", draft.remark);
    when("租车时间", draft.start);
    when("还车时间", draft.agreedReturn);
    when("实际还车时间", draft.actualReturn);
    // Party kind and number are written together, only when a party is listed.
    if (!draft.partyNumber.isEmpty()) {
        set << QStringLiteral("[客户类型]=") +
                   sqlString(session, draft.member ? memberParty() : ordinaryParty());
        set << QStringLiteral("[客户编号]=") + sqlString(session, draft.partyNumber);
    }
    // Rental kind and plate list are likewise written together, only when a vehicle is listed.
    if (!draft.plates.isEmpty()) {
        set << QStringLiteral("[租赁类型]=") +
                   sqlString(session, modifiedRentalKind(draft.singleSelected, int(draft.plates.size())));
        set << QStringLiteral("[车牌号]=") + sqlString(session, plateList(draft.plates));
    }
    text("担保人", draft.guarantor);
    text("证件", draft.guarantorIdKind);
    text("证件号码", draft.guarantorIdNumber);
    text("联系电话", draft.guarantorPhone);
    text("所属单位", draft.guarantorEmployer);

    // Only a rental whose loaded state parses as Unsettled has its vehicles moved.
    const bool unsettled = parseState(draft.loadedState) == RentalState::Unsettled;
    db::Transaction transaction(session.connection());
    VehicleStatuses vehicles(session);
    QStringList formerPlates;
    if (unsettled) {
        // The rental's former vehicles are free before the listed ones are taken.
        db::Dataset former(&session.connection());
        former.open(QStringLiteral("select [车牌号] from [车辆出租] where [合同号]=") +
                    sqlString(session, draft.contract));
        if (!former.isEmpty()) {
            former.first();
            // A vehicle both stored and still listed is freed here and rented out again below, so
            // keeping a vehicle never conflicts with this rental itself.
            formerPlates = platesOf(former.field(0).asString());
            vehicles.release(formerPlates);
        }
    }
    // A changed deposit or amount received is money handed over or back: the difference goes into the cash
    // journal (the amount received of a rental paid in stages follows its installments, which have theirs).
    db::Money formerDeposit, formerReceived;
    bool inStages = false;
    {
        // Read before the update so the journal differences are against the values as they stood;
        // NULL columns count as the default Money.
        db::Dataset stored(&session.connection());
        stored.open(QStringLiteral("select [押金],[实收金额],[分期结算] from [车辆出租] where [合同号]=") +
                    sqlString(session, draft.contract));
        if (!stored.isEmpty()) {
            stored.first();
            if (!stored.field(0).isNull()) formerDeposit = stored.field(0).asMoney();
            if (!stored.field(1).isNull()) formerReceived = stored.field(1).asMoney();
            inStages = stored.field(2).asBoolean();
        }
    }
    // The state the screen loaded must still be the stored one: the vehicle moves depend on it.
    RentalStates(session).move(draft.contract, RentalEvent::Modification, set.join(QLatin1Char(',')),
                               QStringLiteral("[状态]=") + sqlString(session, draft.loadedState.trimmed()));
    // Mileages are paired with plates by index; QStringList::value gives an empty string for an
    // index past its end.
    for (int i = 0; i < draft.plates.size(); ++i)
        vehicles.setMileage(draft.plates.at(i), draft.mileages.value(i));
    // A VehicleTaken thrown here comes before the commit, so the edited row is not committed
    // either.
    if (unsettled) vehicles.rentOut(draft.plates);
    CashJournal cash(session);
    const QString note = QStringLiteral("修改租车合同");
    // Example: stored deposit 500 and new 800 records +300; new 300 records -200. record is called
    // even when the difference is zero.
    if (draft.deposit)
        cash.record({journal::kRentalDeposit,
                     draft.contract,
                     QString(),
                     *draft.deposit - formerDeposit,
                     {},
                     note,
                     QString()});
    // A rental paid in stages records no rent difference here.
    if (draft.received && !inStages)
        cash.record({journal::kRent,
                     draft.contract,
                     QString(),
                     *draft.received - formerReceived,
                     {},
                     note,
                     QString()});
    transaction.commit();
    // The state reported is the loaded one, since a modification does not change it.
    Modification done{draft.contract, draft.loadedState.trimmed(), unsettled, {}, {}};
    // Example: former plates A, B and listed B, C give swappedIn A and swappedOut C; nothing is
    // reported when the rental was not unsettled or no plate is listed.
    if (unsettled && !draft.plates.isEmpty()) {
        for (const QString& plate : formerPlates)
            if (!draft.plates.contains(plate)) done.swappedIn << plate;
        for (const QString& plate : draft.plates)
            if (!formerPlates.contains(plate)) done.swappedOut << plate;
    }
    return done;
}

}  // namespace rental
