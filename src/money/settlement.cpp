/*
 * Money rules and the two storing actions of rental settlement. Small helpers derive the allowance
 * days, over-mileage fines, the amount due, the write-off and the ranking shares. storeReturn
 * combines them for a vehicle return that is either settled now or put on account, and
 * settleOnAccount records the later payment of an on-account rental. Each action runs in one
 * transaction: the rental row is changed through moveAsLoaded only while it still matches what the
 * screen loaded, then the cash journal, installments, vehicles, ranking counters, deposits and
 * handover sheets follow. The refusals and database failures they catch come back as a message in
 * the outcome.
 */
#include "money/settlement.h"

#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "money/amounts.h"
#include "money/installments.h"
#include "money/loadedrental.h"
#include "money/rankingcounters.h"
#include "money/violationdeposits.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/mileage.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"

using db::Money;

namespace money {

const QString kNoRentalText = QStringLiteral("结算失败！重新输入合同号！");
const QString kStoreFailedText = QStringLiteral("数据库发生异常导致操作失败！");
const QString kRankingFailedText = QStringLiteral("车辆租赁排名记录失败！");
// %1 is filled with the amount the contract had already received.
const QString kLessThanPaidText = QStringLiteral("实收金额不能少于该合同分期已付的金额%1元！");

namespace {

QString sql(Session& session, const QString& text) {
    return sqlString(session, text);
}

// The database's own text goes on a second line under the head message.
QString failure(const QString& head, const db::DbError& e) {
    return head + QStringLiteral("\n") + e.message();
}

bool paidInStages(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    row.open(QStringLiteral("select [分期结算] from [车辆出租] where [合同号]=") + sql(session, contract));
    // A missing rental counts as not paid in stages.
    return !row.isEmpty() && row.field(0).asBoolean();
}

bool rentalExists(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    row.open(QStringLiteral("select [合同号] from [车辆出租] where [合同号]=") + sql(session, contract));
    return !row.isEmpty();
}

// The money the customer hands over for the rental's rent: the one place each action records it. A
// rental paid in stages keeps every payment as an installment, the last one included; the journal row
// names that installment, so that its deletion is reversed.
void takeRentPayment(Session& session, const QString& contract, const QDate& day, Money amount,
                     const QString& kind, const rental::Tender& tender) {
    QString source;
    // The installment is added only for a non-zero amount on a staged rental; otherwise source
    // stays empty.
    if (!amount.isZero() && paidInStages(session, contract))
        source = installmentSource(Installments(session).insertRow(contract, day, amount));
    // The journal row is written for every call, including a zero amount.
    rental::CashJournal(session).record({kind, contract, QString(), amount, tender, QString(), source});
}

// The rental deposit given back with the vehicles.
void giveDepositBack(Session& session, const QString& contract) {
    db::Dataset row(&session.connection());
    row.open(QStringLiteral("select [押金] from [车辆出租] where [合同号]=") + sql(session, contract));
    // No rental row or a null 押金 means there is nothing to give back.
    if (row.isEmpty() || row.field(0).isNull()) return;
    rental::CashJournal(session).giveBack(contract, rental::journal::kRentalDeposit,
                                          rental::journal::kRentalDepositBack, row.field(0).asMoney(),
                                          QString());
}

double hoursOut(const QDateTime& returned, const QDateTime& start) {
    return Lookups::HoursBetween(returned, start);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Amount rules

int allowanceDays(const QDateTime& start, const QDateTime& agreedReturn, const QDateTime& now) {
    // Without a start time no days are allowed, so overMileageFine gives no fine.
    if (!start.isValid()) return 0;
    // until is the earlier of the agreed return and now; an open-ended rental counts up to now.
    const QDateTime until = !agreedReturn.isValid() || agreedReturn >= now ? now : agreedReturn;
    // Integer division drops partial days, and anything under one day counts as one. For example,
    // 47 hours gives 1 day and 71 hours gives 2.
    const qint64 days = start.secsTo(until) / 86400;
    return days <= 0 ? 1 : static_cast<int>(days);
}

Money overMileageFine(std::optional<qint64> mileageAtRentOut, double dailyLimit,
                      std::optional<Money> ratePerKilometre, qint64 reading, int allowanceDays) {
    // Without the rent-out mileage, a reading or a rate there is no fine.
    if (!mileageAtRentOut || reading <= 0 || !ratePerKilometre) return Money();
    const double allowance = dailyLimit * allowanceDays;
    const double distance = static_cast<double>(reading - *mileageAtRentOut);
    // A fine applies only when the distance strictly exceeds the allowance. For example, 200 km a
    // day over 3 days allows 600 km; 750 km driven at 1.50 per km gives 150 × 1.50 = 225.
    if (!(allowance < distance)) return Money();
    return Money::fromYuan(times(distance - allowance, *ratePerKilometre).roundedYuan());
}

Money dueAtReturn(Money rentTotal, Money fines, Money receivedBefore) {
    // The result is negative when more was received before than rent and fines together.
    return rentTotal + fines - receivedBefore;
}

Money writeOff(Money due, Money received) {
    // Only a shortfall is written off; paying more than is due writes off nothing.
    return due > received ? due - received : Money();
}

Money onAccountDebt(Money rentTotal, Money received) {
    const Money owed = rentTotal - received;
    // The debt never goes below zero when more was received than the rent total.
    return owed.isNegative() ? Money() : owed;
}

std::vector<Money> rankingShares(Money received, int vehicles) {
    return splitEvenly(received, vehicles);
}

QString proposedPay(const std::optional<Money>& rentTotal, Money received) {
    // With no rent total loaded, the proposal is "0"; otherwise it is the remaining debt as
    // whole-yuan text.
    if (!rentTotal) return QStringLiteral("0");
    return wholeYuanText(onAccountDebt(*rentTotal, received));
}

// ---------------------------------------------------------------------------------------------------------
// Return and settlement

namespace {

rental::ReadingCheck checkOf(const ReturnDraft& draft, const ReturnVehicle& v) {
    // A vehicle with no reading skips the plausibility check.
    if (v.reading <= 0) return {};
    return rental::checkReading(v.reading, v.mileage, hoursOut(draft.returned, draft.start),
                                draft.dailyDistance);
}

}  // namespace

qint64 readingTaken(const ReturnVehicle& vehicle) {
    // The reading counts only when it exceeds the rent-out mileage, which is 0 when unknown. For
    // example, a reading of 11950 against 12000 gives 0, so there is no fine and no odometer
    // update.
    return vehicle.mileage.value_or(0) < vehicle.reading ? vehicle.reading : 0;
}

std::vector<Money> finesOf(const ReturnDraft& draft, const QDateTime& now) {
    // One allowance applies to every vehicle of the rental.
    const int days = allowanceDays(draft.start, draft.agreedReturn, now);
    std::vector<Money> fines;
    // There is one entry per vehicle, in draft order. A vehicle whose reading is neither plausible
    // nor confirmed gets a zero fine.
    for (const ReturnVehicle& v : draft.vehicles)
        fines.push_back(checkOf(draft, v).plausible() || v.readingConfirmed
                            ? overMileageFine(v.mileage, v.dailyLimit, v.rate, readingTaken(v), days)
                            : Money());
    return fines;
}

int unconfirmedReading(const ReturnDraft& draft, QString* question) {
    for (size_t i = 0; i < draft.vehicles.size(); ++i) {
        const ReturnVehicle& v = draft.vehicles[i];
        const rental::ReadingCheck check = checkOf(draft, v);
        // The index of the first vehicle that fails lets the screen take the operator to it; -1
        // means every reading passed.
        if (check.plausible() || v.readingConfirmed) continue;
        if (question)
            *question = rental::readingQuestion(v.plate, v.reading, QStringLiteral("出车里程"), check);
        return static_cast<int>(i);
    }
    return -1;
}

Money handoverCharges(const ReturnDraft& draft) {
    Money charges;
    for (const rental::HandoverSheet& sheet : draft.sheets) charges += sheet.charges();
    return charges;
}

QString handoverChargesText(const std::vector<rental::HandoverSheet>& sheets) {
    Money damage, refuel;
    for (const rental::HandoverSheet& sheet : sheets) {
        damage += sheet.damageCharge;
        refuel += sheet.refuelCharge;
    }
    QStringList parts;
    if (!damage.isZero()) parts << QStringLiteral("车辆损伤费 %1元").arg(damage.toString(2));
    if (!refuel.isZero()) parts << QStringLiteral("加油费 %1元").arg(refuel.toString(2));
    // Empty when both sums are zero. For example, damage of 300 and no refuel gives only the 车辆损伤费
    // part.
    return parts.isEmpty() ? QString() : QStringLiteral("其中：") + parts.join(QStringLiteral("，"));
}

ReturnOutcome storeReturn(Session& session, const ReturnDraft& draft) {
    ReturnOutcome outcome;
    QString question;
    // An unconfirmed reading is refused before any database work starts.
    if (const int vehicle = unconfirmedReading(draft, &question); vehicle >= 0) {
        outcome.refusal = question;
        outcome.vehicle = vehicle;
        return outcome;
    }
    const bool settle = draft.kind == ReturnDraft::Kind::Settle;
    const QDate today = session.clock().today();
    // fines holds the handover charges plus every vehicle's mileage fine, and the stored rent
    // total adds this whole sum.
    Money fines = handoverCharges(draft);
    for (Money fine : finesOf(draft, session.clock().now())) fines += fine;
    const Money rentTotal = draft.rentTotal.value_or(Money());
    const Money receivedBefore = draft.received.value_or(Money());
    StoredReturn stored;
    stored.contract = draft.contract;
    stored.plateText = draft.plateText;
    stored.fines = fines;
    stored.handoverCharges = handoverCharges(draft);
    stored.due = dueAtReturn(rentTotal, fines, receivedBefore);
    // Only a settlement records the money received now, the write-off and the violation deposit.
    // On account, stored.received keeps its default, so receivedInTheEnd is what was received
    // before.
    if (settle) {
        stored.received = draft.receivedNow;
        stored.writeOff = writeOff(stored.due, draft.receivedNow);
        stored.violationDeposit = draft.violationDeposit;
    }
    const Money receivedInTheEnd = receivedBefore + stored.received;
    auto s = [&session](const QString& v) { return sql(session, v); };

    // This flag marks the ranking step, so a database failure there is reported with
    // kRankingFailedText instead of the general text.
    bool rankingStage = false;
    try {
        db::Transaction transaction(session.connection());
        // This check runs inside the transaction; returning here leaves the transaction
        // uncommitted.
        if (!rentalExists(session, draft.contract)) {
            outcome.refusal = kNoRentalText;
            return outcome;
        }
        // The rental: its amounts, its state and its return, only while it is still as loaded (not
        // returned, the same vehicles and amounts).
        QStringList sets;
        sets << QStringLiteral("[租金总计]=") + sqlAmount(rentTotal + fines)
             << QStringLiteral("[超里程罚金]=") + sqlAmount(fines)
             << QStringLiteral("[实际还车时间]=") +
                    sqlDate(session, draft.returned.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        if (settle)
            sets << QStringLiteral("[抹零金额]=") + sqlAmount(stored.writeOff)
                 << QStringLiteral("[实收金额]=") + sqlAmount(receivedInTheEnd);
        else  // what installments paid stays received; the rest is on account
            sets << QStringLiteral("[续交金额]=0") << QStringLiteral("[抹零金额]=0");
        if (!draft.remark.trimmed().isEmpty()) sets << QStringLiteral("[备注]=") + s(draft.remark.trimmed());
        // The update applies only while the rental has no return time and the same plates, rent
        // total and received amount as when loaded.
        const QString unchanged =
            QStringLiteral("[实际还车时间] is null and [车牌号]=") + s(draft.plateText) +
            QStringLiteral(" and ") + stillHolds(QStringLiteral("[租金总计]"), draft.rentTotal) +
            QStringLiteral(" and ") + stillHolds(QStringLiteral("[实收金额]"), draft.received);
        // A rental that no longer matches its loaded state surfaces as rental::StateConflict,
        // which is caught below.
        moveAsLoaded(session, draft.contract,
                     settle ? rental::RentalEvent::ReturnSettled : rental::RentalEvent::ReturnOnAccount,
                     sets.join(QLatin1Char(',')), unchanged);

        // Only a settlement takes rent now, and the call journals even a zero amount.
        if (settle)
            takeRentPayment(session, draft.contract, today, draft.receivedNow, rental::journal::kRent,
                            draft.tender);
        // The rental deposit goes back on both kinds of return.
        giveDepositBack(session, draft.contract);

        rental::VehicleStatuses vehicles(session);
        // Every plate of the rental is released, but the odometer is updated only on settlement
        // and only where a reading was taken.
        vehicles.release(rental::platesOf(draft.plateText));
        if (settle)
            for (const ReturnVehicle& v : draft.vehicles)
                if (readingTaken(v) != 0) vehicles.setMileage(v.plate, QString::number(readingTaken(v)));

        // Ranking counters: every vehicle of the rental on the day it came back, with the rent the rental
        // received in the end once it is settled.
        rankingStage = true;
        const int n = static_cast<int>(draft.vehicles.size());
        // On account the shares are zero now; settleOnAccount later adds the received total
        // through addLaterShare.
        const std::vector<Money> shares = rankingShares(settle ? receivedInTheEnd : Money(), n);
        const double hours = hoursOut(draft.returned, draft.start);
        RankingCounters counters(session);
        for (int i = 0; i < n; ++i)
            counters.addReturn(draft.vehicles[static_cast<size_t>(i)].plate, draft.returned.date(), hours,
                               shares[static_cast<size_t>(i)]);
        rankingStage = false;

        if (settle && draft.violationDeposit)
            ViolationDeposits(session).take({draft.contract, today, *draft.violationDeposit,
                                             session.OperatorName, draft.violationTender});
        // Each sheet is copied, so the draft's sheets keep their values; the copy gets the
        // contract, the return kind and the reading of its matching vehicle.
        for (rental::HandoverSheet sheet : draft.sheets) {
            sheet.contract = draft.contract;
            sheet.kind = rental::HandoverKind::In;
            // The odometer is entered once, on the return screen.
            for (const ReturnVehicle& v : draft.vehicles)
                if (v.plate == sheet.plate && readingTaken(v) != 0) sheet.mileage = readingTaken(v);
            rental::storeSheetIn(session, sheet);
        }
        transaction.commit();
    } catch (const rental::HandoverRefused& refusal) {
        outcome.refusal = refusal.message();
        return outcome;
    } catch (const rental::Refusal& refusal) {
        outcome.refusal = refusal.message();
        return outcome;
    } catch (const rental::StateConflict& conflict) {
        outcome.refusal = conflict.message();
        return outcome;
    } catch (const db::DbError& e) {
        outcome.refusal = failure(rankingStage ? kRankingFailedText : kStoreFailedText, e);
        return outcome;
    }
    // stored is filled in only after a commit, so any refusal leaves the outcome without it.
    outcome.stored = stored;
    return outcome;
}

// ---------------------------------------------------------------------------------------------------------
// On-account settlement

OnAccountOutcome settleOnAccount(Session& session, const OnAccountDraft& draft) {
    OnAccountOutcome outcome;
    // The money received now; for a rental paid in stages it is one more installment.
    const Money now = draft.received - draft.receivedBefore;
    try {
        db::Transaction transaction(session.connection());
        db::Dataset row(&session.connection());
        row.open(QStringLiteral("select * from [车辆出租] where [合同号]=") + sql(session, draft.contract));
        if (row.isEmpty()) {
            outcome.refusal = kNoRentalText;
            return outcome;
        }
        row.first();
        const bool installments = row.fieldByName(QStringLiteral("分期结算")).asBoolean();
        // Only a staged rental refuses a total below what was received before, and the refusal is
        // flagged as concerning the amount.
        if (installments && now.isNegative()) {
            outcome.refusal = kLessThanPaidText.arg(draft.receivedBefore.toString());
            outcome.amountRefused = true;
            return outcome;
        }
        const QDateTime start = row.fieldByName(QStringLiteral("租车时间")).asDateTime();
        const QDateTime returned = row.fieldByName(QStringLiteral("实际还车时间")).asDateTime();
        const QStringList plates = rental::platesOf(row.fieldByName(QStringLiteral("车牌号")).asString());
        row.close();

        // The update is guarded by 实收金额 still equalling receivedBefore; any change to it since
        // loading becomes a StateConflict.
        moveAsLoaded(session, draft.contract, rental::RentalEvent::OnAccountSettled,
                     QStringLiteral("[续交金额]=") + sqlAmount(draft.pay) + QStringLiteral(",[抹零金额]=") +
                         sqlAmount(draft.writeOff) + QStringLiteral(",[实收金额]=") +
                         sqlAmount(draft.received) + QStringLiteral(",[备注]=") +
                         sql(session, draft.remark.trimmed()),
                     stillHolds(QStringLiteral("[实收金额]"), draft.receivedBefore));
        takeRentPayment(session, draft.contract, session.clock().today(), now, rental::journal::kOnAccount,
                        draft.tender);

        // The rent the rental received in the end, on the day its return was counted.
        if (returned.isValid()) {
            const std::vector<Money> shares = rankingShares(draft.received, static_cast<int>(plates.size()));
            RankingCounters counters(session);
            for (int i = 0; i < plates.size(); ++i)
                counters.addLaterShare(plates.at(i), returned.date(), hoursOut(returned, start),
                                       shares[static_cast<size_t>(i)]);
        }
        transaction.commit();
    } catch (const rental::StateConflict& conflict) {
        outcome.refusal = conflict.message();
        return outcome;
    } catch (const db::DbError& e) {
        outcome.refusal = failure(kStoreFailedText, e);
        return outcome;
    }
    // The outcome reports only the money received in this step, which is the same value passed to
    // takeRentPayment.
    outcome.stored = StoredOnAccount{draft.contract, draft.plateText, now};
    return outcome;
}

}  // namespace money
