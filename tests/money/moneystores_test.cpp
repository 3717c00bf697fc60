// Installments and violation deposits stored without a screen: what each action stored, its refusals, and
// two workstations acting on the same rental or deposit at once. The amount rules on their own first.

#include <QDir>
#include <atomic>
#include <latch>
#include <thread>

#include "money/installments.h"
#include "money/violationdeposits.h"
#include "moneytest.h"
#include "platform/db/dberror.h"
#include "rental/rentalstate.h"

namespace {

using db::Money;
using money::DepositHandling;
using money::DepositRefused;

Money yuan(const char* text) {
    Money m;
    // Fails the test when the text cannot be parsed, and returns m whatever the parse left in it.
    EXPECT_TRUE(Money::parse(QString::fromUtf8(text), &m)) << text;
    return m;
}

// Each case checks the count of amounts, their sum, and rent total minus that sum. The remainder
// may be negative, for example 500 - 600 = -100. Amounts are exact to 0.0001.
TEST(InstallmentFigures, CountPaidAndWhatRemains) {
    struct Case {
        const char* rentTotal;
        std::vector<const char*> installments;
        int count;
        const char* paid;
        const char* remaining;
    };
    const Case cases[] = {
        {"500", {}, 0, "0", "500"},
        {"500", {"100.25", "50"}, 2, "150.25", "349.75"},
        {"500", {"300", "200"}, 2, "500", "0"},
        {"500", {"600"}, 1, "600", "-100"},  // a payment above the balance is accepted
        {"0", {"0.0001"}, 1, "0.0001", "-0.0001"},
    };
    for (const Case& c : cases) {
        std::vector<Money> amounts;
        for (const char* a : c.installments) amounts.push_back(yuan(a));
        const money::InstallmentFigures f = money::installmentFigures(yuan(c.rentTotal), amounts);
        EXPECT_EQ(f.count, c.count) << c.rentTotal << " " << c.paid;
        EXPECT_EQ(f.paid, yuan(c.paid)) << c.paid;
        EXPECT_EQ(f.remaining, yuan(c.remaining)) << c.remaining;
    }
}

TEST(ViolationDepositRules, ProposalOutcomeAndRefusals) {
    // The proposed deposit is count times unit: 2 × 300 = 600 and 3 × 150.5 = 451.5. A count of 0
    // gives Money().
    EXPECT_EQ(money::violationDepositFor(2, yuan("300")), yuan("600"));
    EXPECT_EQ(money::violationDepositFor(3, yuan("150.5")), yuan("451.5"));
    EXPECT_EQ(money::violationDepositFor(0, yuan("300")), Money());

    struct Case {
        DepositHandling handling;
        const char* paid;
        const char* deduction;
        const char* kept;
        const char* returned;
    };
    // A refund returns all that was paid, whatever the deduction. A deduction keeps the deducted
    // amount and returns the rest, for example 600 - 150 = 450.
    const Case outcomes[] = {
        {DepositHandling::Refund, "600", "600", "0", "600"},  // the amount box shows the paid amount
        {DepositHandling::Deduct, "600", "150", "150", "450"},
        {DepositHandling::Deduct, "600", "600", "600", "0"},
        {DepositHandling::Deduct, "600", "0.01", "0.01", "599.99"},
    };
    for (const Case& c : outcomes) {
        const money::DepositOutcome o = money::depositOutcome(c.handling, yuan(c.paid), yuan(c.deduction));
        EXPECT_EQ(o.kept, yuan(c.kept)) << c.deduction;
        EXPECT_EQ(o.returned, yuan(c.returned)) << c.deduction;
    }

    using R = DepositRefused::Reason;
    // Zero or negative deductions are refused as NoDeduction, and any amount over what was paid,
    // even 600.0001, as MoreThanPaid. Exactly 600 is accepted.
    EXPECT_EQ(money::deductionRefusal(yuan("600"), yuan("0")), R::NoDeduction);
    EXPECT_EQ(money::deductionRefusal(yuan("600"), yuan("-1")), R::NoDeduction);
    EXPECT_EQ(money::deductionRefusal(yuan("600"), yuan("600.0001")), R::MoreThanPaid);
    EXPECT_EQ(money::deductionRefusal(yuan("600"), yuan("600")), std::nullopt);
}

class MoneyStoresTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        // The rows below are not built when the base setup failed fatally.
        if (HasFatalFailure()) return;
        customer("00001", "张三");
        vehicle("京A1001");
    }
    // Builds a second session on the same database and engine, so changes or races can come from
    // another workstation.
    std::unique_ptr<Session> workstation() {
        auto other = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        attachSession(*other, database().connectionString(), GetParam());
        other->OperatorName = QStringLiteral("柜台");
        return other;
    }
    QString rentalRow(const QString& contract = QStringLiteral("2024031000001")) {
        return one("select 实收金额,分期结算,状态 from 车辆出租 where 合同号=" + s(contract));
    }
    // Assumes exactly one deposit row.
    qint64 depositId() { return one("select id from 违章押金").toLongLong(); }
};

// A payment returns what it stored and what remains; a change and a deletion return the rental's amount
// received after them; an installment gone meanwhile changes nothing.
TEST_P(MoneyStoresTest, InstallmentsReturnWhatTheyStored) {
    rental(Rental{});
    money::Installments installments(*session);
    // pay returns the rental's new received amount and the figures: 500 - 100.25 leaves 399.75.
    const money::InstallmentPaid paid =
        installments.pay({QStringLiteral("2024031000001"), QDate(2024, 3, 11), yuan("100.25")});
    EXPECT_EQ(paid.received, yuan("100.25"));
    EXPECT_EQ(paid.figures.count, 1);
    EXPECT_EQ(paid.figures.remaining, yuan("399.75"));
    installments.pay({QStringLiteral("2024031000001"), QDate(2024, 3, 12), yuan("50")});
    EXPECT_EQ(rentalRow(), "150.25|True|部分结算");

    const qint64 first = one("select id from 分期结算 where 结算金额=100.25").toLongLong();
    // change returns the amount it replaced, 100.25, and the new received total, 80 + 50 = 130.
    const auto changed = installments.change(first, QDate(2024, 3, 13), yuan("80"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->amount, yuan("100.25"));
    EXPECT_EQ(changed->received, yuan("130"));
    // remove returns the deleted 80 and the received 50 left. On an id already gone, remove and
    // change return empty and store nothing.
    const auto removed = installments.remove(first);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->amount, yuan("80"));
    EXPECT_EQ(removed->received, yuan("50"));
    EXPECT_FALSE(installments.remove(first));
    EXPECT_FALSE(installments.change(first, QDate(2024, 3, 13), yuan("80")));
    EXPECT_EQ(rentalRow(), "50|True|部分结算");
}

// Refused with nothing stored: no amount, no date, and a rental another workstation settled since it was
// loaded. A rental on account stays on account.
TEST_P(MoneyStoresTest, AnInstallmentOnARentalSettledElsewhereIsRefused) {
    Rental onAccount;
    onAccount.state = "挂帐";
    rental(onAccount);
    money::Installments installments(*session);
    const QString contract = onAccount.contract;
    // A zero amount or an invalid date is refused before anything is stored.
    EXPECT_THROW(installments.pay({contract, QDate(2024, 3, 11), Money()}), rental::Refusal);
    EXPECT_THROW(installments.pay({contract, QDate(), yuan("10")}), rental::Refusal);
    installments.pay({contract, QDate(2024, 3, 11), yuan("10")});
    EXPECT_EQ(rentalRow(), "10|True|挂帐");

    // Settled on another workstation: the payment is refused.
    std::unique_ptr<Session> other = workstation();
    // The state is changed through the other session's connection, so this session's pay and
    // change meet the settled state and throw StateConflict.
    other->connection().execute("update 车辆出租 set 状态=" + s("已结算"));
    try {
        installments.pay({contract, QDate(2024, 3, 12), yuan("20")});
        ADD_FAILURE() << "stored";
    } catch (const rental::StateConflict& e) {
        EXPECT_EQ(e.message(), "合同号为[2024031000001]的租车记录当前状态为[已结算]，不能进行此操作！");
    }
    const qint64 id = one("select id from 分期结算").toLongLong();
    EXPECT_THROW(installments.change(id, QDate(2024, 3, 12), yuan("20")), rental::StateConflict);
    EXPECT_EQ(rows("select 结算金额 from 分期结算"), QStringList{"10"});
    // Only the 10 paid before stays stored, and the state set elsewhere is kept.
    EXPECT_EQ(rentalRow(), "10|True|已结算");
}

// A deposit is taken held, then processed once: the deduction kept and the rest returned, checked against
// the stored amount paid; a second processing and a deposit deleted meanwhile are refused.
TEST_P(MoneyStoresTest, DepositsAreTakenAndProcessedOnce) {
    money::ViolationDeposits deposits(*session);
    EXPECT_THROW(deposits.take({"2024031000001", QDate(2024, 3, 14), Money(), "张会计"}), rental::Refusal);
    {
        // take runs inside a transaction the test commits before reading the row back.
        db::Transaction transaction(session->connection());
        deposits.take({"2024031000001", QDate(2024, 3, 14), yuan("600"), "张会计"});
        transaction.commit();
    }
    EXPECT_EQ(rows("select 合同编号,交纳日期,交纳金额,扣除金额,已处理,处理日期,经办人 from 违章押金"),
              QStringList{"2024031000001|2024-03-14|600|0|False||张会计"});
    const qint64 id = depositId();

    // 600.5 exceeds the stored 600 paid, so the request is refused as MoreThanPaid.
    money::DepositProcessing deduct{id, DepositHandling::Deduct, yuan("600.5"), "超速", QDate(2024, 3, 20)};
    auto refusedFor = [&](const money::DepositProcessing& p) -> std::optional<DepositRefused::Reason> {
        try {
            deposits.process(p);
        } catch (const DepositRefused& e) {
            return e.reason();
        }
        return std::nullopt;
    };
    EXPECT_EQ(refusedFor(deduct), DepositRefused::Reason::MoreThanPaid);
    deduct.deduction = Money();
    EXPECT_EQ(refusedFor(deduct), DepositRefused::Reason::NoDeduction);
    deduct.deduction = yuan("150");
    const money::DepositProcessed done = deposits.process(deduct);
    EXPECT_EQ(done.contract, "2024031000001");
    EXPECT_EQ(done.paid, yuan("600"));
    EXPECT_EQ(done.outcome.kept, yuan("150"));
    EXPECT_EQ(done.outcome.returned, yuan("450"));
    EXPECT_EQ(rows("select 扣除金额,已处理,处理日期,扣除原因 from 违章押金"),
              QStringList{"150|True|2024-03-20|超速"});

    // Processed already: a refund now is refused and changes nothing.
    EXPECT_EQ(refusedFor({id, DepositHandling::Refund, Money(), QString(), QDate(2024, 3, 21)}),
              DepositRefused::Reason::AlreadyProcessed);
    EXPECT_EQ(rows("select 扣除金额,处理日期 from 违章押金"), QStringList{"150|2024-03-20"});
    EXPECT_TRUE(deposits.remove(id));
    EXPECT_FALSE(deposits.remove(id));
    // After the deposit is deleted, processing is refused with the same AlreadyProcessed reason.
    EXPECT_EQ(refusedFor({id, DepositHandling::Refund, Money(), QString(), QDate(2024, 3, 21)}),
              DepositRefused::Reason::AlreadyProcessed);
}

// Two workstations process the same held deposit at the same moment, one refunding and one deducting:
// exactly one processing is stored, the other refused.
TEST_P(MoneyStoresTest, ConcurrentProcessingStoresOne) {
    std::vector<std::unique_ptr<Session>> sessions;
    sessions.push_back(workstation());
    sessions.push_back(workstation());
    // Ten rounds give the race several chances to interleave. Each round deletes the deposit rows
    // and takes a fresh held deposit.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        conn().execute("delete from 违章押金");
        {
            db::Transaction transaction(session->connection());
            money::ViolationDeposits(*session).take(
                {"2024031000001", QDate(2024, 3, 14), yuan("600"), "张会计"});
            transaction.commit();
        }
        const qint64 id = depositId();
        const money::DepositProcessing asked[] = {
            {id, DepositHandling::Refund, Money(), QString(), QDate(2024, 3, 20)},
            {id, DepositHandling::Deduct, yuan("100"), QStringLiteral("违停"), QDate(2024, 3, 20)}};
        std::atomic<int> stored = 0, refused = 0;
        // The latch releases both threads together, so the two processings overlap.
        std::latch start(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                try {
                    // Each thread uses its own session, so each processing goes through a separate
                    // connection.
                    money::ViolationDeposits(*sessions[size_t(i)]).process(asked[i]);
                    ++stored;
                } catch (const DepositRefused& e) {
                    EXPECT_EQ(e.reason(), DepositRefused::Reason::AlreadyProcessed);
                    ++refused;
                } catch (const db::DbError& e) {
                    ADD_FAILURE() << e.fullText().toStdString();
                }
            });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(refused, 1);
        const QString row = one("select 扣除金额,已处理 from 违章押金");
        // Either the refund (deduction 0) or the deduction of 100 was stored, never both.
        EXPECT_TRUE(row == "0|True" || row == "100|True") << row.toStdString();
    }
}

KT_BOTH_ENGINES(MoneyStoresTest);

}  // namespace
