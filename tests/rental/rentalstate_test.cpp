/*
 * Tests the rental state rules in two layers. First, the pure rule functions (acceptedStates,
 * stateAfter, allows, parseState and stateText) are checked against a table, needing no database.
 * Then RentalStates::move is run against real rows for each engine. There the stored state is
 * checked inside the update statement itself, so a refused move leaves the row as it was and
 * throws StateConflict.
 */
#include "rental/rentalstate.h"

#include <gtest/gtest.h>

#include "support/sessiontest.h"

using namespace rental;

namespace {

// The transitions of a rental: which state each event accepts and where it leads.
TEST(RentalStateRules, EventsAcceptAndLeadTo) {
    using S = RentalState;
    using E = RentalEvent;
    // One row per event: accepted must match acceptedStates in the same order, and after[i] is
    // what stateAfter gives for accepted[i], where nullopt means it gives no new state.
    struct Case {
        E event;
        QList<S> accepted;
        QList<std::optional<S>> after;  // per accepted state
    };
    const Case cases[] = {
        {E::Installment, {S::Unsettled, S::Partial, S::OnAccount}, {S::Partial, S::Partial, S::OnAccount}},
        {E::ReturnSettled, {S::Unsettled, S::Partial}, {S::Settled, S::Settled}},
        {E::ReturnOnAccount, {S::Unsettled, S::Partial}, {S::OnAccount, S::OnAccount}},
        {E::OnAccountSettled, {S::OnAccount}, {S::Settled}},
        {E::Renewal, {S::Unsettled, S::Partial, S::OnAccount}, {std::nullopt, std::nullopt, std::nullopt}},
        {E::Modification, {S::Unsettled, S::Partial, S::OnAccount}, {std::nullopt, std::nullopt, std::nullopt}},
        {E::Deletion, {S::Partial, S::Settled}, {std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        // QList equality compares order as well as members; the event's number is streamed so a
        // failing case can be told apart.
        EXPECT_EQ(acceptedStates(c.event), c.accepted) << int(c.event);
        for (int i = 0; i < c.accepted.size(); ++i) EXPECT_EQ(stateAfter(c.event, c.accepted[i]), c.after[i]);
    }
    // Settled is not among Modification's accepted states, yet allows returns true for it when the
    // third argument is true.
    EXPECT_TRUE(allows(E::Modification, S::Settled, true));
    // RentOut is not in the table; from Unsettled it leads back to Unsettled.
    EXPECT_EQ(stateAfter(E::RentOut, S::Unsettled), S::Unsettled);
    // Each of the four state texts must parse and print back to the same text.
    for (const char* text : {"未结算", "部分结算", "挂帐", "已结算"})
        EXPECT_EQ(stateText(*parseState(QString::fromUtf8(text))), QString::fromUtf8(text));
    // A text that is only part of several state names parses to nothing, so matching is on the
    // whole text.
    EXPECT_FALSE(parseState(QStringLiteral("结算")));
}

class RentalStatesTest : public SessionTest {
  protected:
    void rental(const QString& contract, const QString& state) {
        conn().execute(QStringLiteral("insert into [车辆出租] ([合同号],[车牌号],[状态]) values (") + s(contract) +
                       "," + s("京A1/") + "," + s(state) + ")");
    }
    // Gives an empty string when no row has the contract, because QStringList::value(0) on an
    // empty list returns a default QString.
    QString stateOf(const QString& contract) {
        return rows("select 状态 from 车辆出租 where 合同号=" + s(contract)).value(0);
    }
};

// The stored state is checked in the statement: a move from a state the event does not accept changes
// nothing and says why; an installment keeps an on-account rental on account.
TEST_P(RentalStatesTest, MoveChecksTheStoredState) {
    rental("2026121200001", "未结算");
    rental("2026121200002", "挂帐");
    rental("2026121200003", "已结算");
    RentalStates states(*session);

    // The third argument is an assignment applied in the same update: 实收金额 goes from 0 to 100
    // while the state moves to 部分结算.
    states.move("2026121200001", RentalEvent::Installment, "[实收金额]=[实收金额]+100");
    EXPECT_EQ(stateOf("2026121200001"), "部分结算");
    // Per the table, an installment on 挂帐 (OnAccount) leads back to OnAccount.
    states.move("2026121200002", RentalEvent::Installment);
    EXPECT_EQ(stateOf("2026121200002"), "挂帐");

    try {
        states.move("2026121200003", RentalEvent::ReturnSettled, "[实收金额]=5");
        FAIL() << "a settled rental was returned";
    } catch (const StateConflict& e) {
        // The message names the contract and the state it found stored.
        EXPECT_EQ(e.message(), "合同号为[2026121200003]的租车记录当前状态为[已结算]，不能进行此操作！");
    }
    // A contract with no row at all is refused the same way as one in a wrong state.
    EXPECT_THROW(states.move("2026121200009", RentalEvent::Renewal), StateConflict);
    // A further condition is part of the check.
    EXPECT_THROW(states.move("2026121200001", RentalEvent::ReturnSettled, QString(), "[租金总计]>0"),
                 StateConflict);
    // The fresh row has no 实际还车时间, so this condition holds and the move goes through; with no
    // assignment given, the 100 from the installment stays.
    states.move("2026121200001", RentalEvent::ReturnSettled, QString(), "[实际还车时间] is null");
    EXPECT_EQ(stateOf("2026121200001"), "已结算");
    EXPECT_EQ(rows("select 实收金额 from 车辆出租 where 合同号=" + s("2026121200001")), QStringList{"100"});
}

KT_BOTH_ENGINES(RentalStatesTest);

}  // namespace
