// The figures of the statistics against the books: the history's totals computed independently, the same on
// both engines, and the index-friendly statements the screens run counting exactly what the statements as
// defined count.

#include <gtest/gtest.h>

#include "history.h"
#include "platform/db/dataset.h"
#include "reports/accountfigures.h"
#include "reports/statsql.h"

using reports::DayRange;
using reports::StatementForm;

namespace {

QString texts(const std::array<db::Money, 18>& figures) {
    QStringList out;
    for (size_t i = 0; i < figures.size(); ++i)
        out << reports::AccountFigures::labels()[static_cast<int>(i)] + QLatin1Char('=') +
                   figures[i].toString();
    return out.join(QStringLiteral(", "));
}

class StatisticsTest : public HistoryTest {
  protected:
    std::array<db::Money, 18> figures(const std::optional<DayRange>& range, StatementForm form) {
        return reports::computeAccountFigures(
                   conn(), reports::accountStatements(session->bast(), range, history::kToday, form))
            .values;
    }
    // The amount of one source of the account statistics: the sum of its statements' amounts.
    db::Money amountOf(const QStringList& statements) {
        db::Money sum;
        for (const QString& sql : statements) {
            db::Dataset q(&conn());
            q.open(sql);
            q.first();
            sum += q.field(0).asMoney();
        }
        return sum;
    }
    QStringList rowsOf(const QString& sql) { return amountRowTexts(conn(), sql); }
};

const std::optional<DayRange> kUnbounded;
const DayRange kTodayOnly{history::kToday, history::kToday};
const DayRange kWeek{QDate(2024, 3, 10), history::kToday};
const DayRange kMonth{QDate(2024, 3, 1), history::kToday};
const DayRange kFebruary{QDate(2024, 2, 1), QDate(2024, 2, 29)};

TEST_P(StatisticsTest, AccountFiguresBalanceTheBooks) {
    for (const std::optional<DayRange>& range :
         {std::optional<DayRange>(kTodayOnly), std::optional(kWeek), std::optional(kMonth),
          std::optional(kFebruary), kUnbounded}) {
        SCOPED_TRACE(range ? range->from.toString().toStdString() + " - " + range->to.toString().toStdString()
                           : std::string("all"));
        const std::array<db::Money, 18> expected = history::accountFigures(range);
        EXPECT_EQ(texts(figures(range, StatementForm::IndexFriendly)), texts(expected));
        // Profit is rent plus extra income minus expenses, whatever the deposits.
        EXPECT_EQ(expected[17], expected[0] + expected[8] - expected[16]);
    }
    // Anchors of today: 500 returned today + 120 of a rental still out + an installment of 500 (the
    // rental paid in stages and returned today adds nothing of its own).
    const std::array<db::Money, 18> today = figures(kTodayOnly, StatementForm::IndexFriendly);
    EXPECT_EQ(today[0], db::Money::fromYuan(1120));
    // 返还押金: 300 refunded today, 200 - 50 of a deposit processed without a day, the deposits of the two
    // rentals settled today (3000 and 2000).
    EXPECT_EQ(today[6], db::Money::fromYuan(5450));
    // An empty period: every figure 0.
    const std::array<db::Money, 18> none =
        figures(DayRange{QDate(2030, 1, 1), QDate(2030, 1, 31)}, StatementForm::IndexFriendly);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](db::Money m) { return m.isZero(); }))
        << texts(none).toStdString();
}

// The half-open ranges give what the date-only comparisons give, statement by statement, over periods whose
// ends fall on every edge of the history (first and last second of a day, rows without a date, today,
// the day after, an inverted period).
TEST_P(StatisticsTest, IndexFriendlyFormsCountAsDefined) {
    const QList<QDate> days = {QDate(2024, 1, 21), QDate(2024, 2, 29), QDate(2024, 3, 1),
                               QDate(2024, 3, 9),  QDate(2024, 3, 10), QDate(2024, 3, 14),
                               QDate(2024, 3, 15), QDate(2024, 3, 16)};
    int periods = 0;
    for (const QDate& from : days)
        for (const QDate& to : days) {
            if (from > to && from != QDate(2024, 3, 16)) continue;
            const DayRange range{from, to};
            SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " - " +
                         to.toString(Qt::ISODate).toStdString());
            const reports::AccountStatements defined =
                reports::accountStatements(session->bast(), range, history::kToday, StatementForm::AsDefined);
            const reports::AccountStatements friendly = reports::accountStatements(
                session->bast(), range, history::kToday, StatementForm::IndexFriendly);
            for (size_t i = 0; i < defined.size(); ++i)
                EXPECT_EQ(amountOf(friendly[i]).toString(), amountOf(defined[i]).toString()) << i;
            for (const std::optional<QString>& plate :
                 {std::optional<QString>(), std::optional<QString>("京A001")})
                EXPECT_EQ(rowsOf(reports::vehicleRankingSql(session->bast(), range, plate, history::kToday,
                                                            StatementForm::IndexFriendly)),
                          rowsOf(reports::vehicleRankingSql(session->bast(), range, plate, history::kToday,
                                                            StatementForm::AsDefined)));
            ++periods;
        }
    EXPECT_GT(periods, 30);
    // The history makes the comparison meaningful: today's figures differ from the day before's.
    EXPECT_NE(texts(figures(kTodayOnly, StatementForm::AsDefined)),
              texts(figures(DayRange{QDate(2024, 3, 14), QDate(2024, 3, 14)}, StatementForm::AsDefined)));
}

TEST_P(StatisticsTest, VehicleCostsPerVehicle) {
    auto expected = [](const std::optional<DayRange>& range, const std::optional<QString>& plate = {}) {
        QStringList out;
        for (const history::CostLine& line : history::vehicleCosts(range, plate)) {
            QStringList cells{line.plate};
            for (db::Money m : line.costs) cells << m.toString();
            out << cells.join(u'|');
        }
        return out;
    };
    auto actual = [&](const std::optional<DayRange>& range, const std::optional<QString>& plate = {},
                      StatementForm form = StatementForm::IndexFriendly) {
        return rowsOf(reports::vehicleCostSql(session->bast(), range, plate, form));
    };
    EXPECT_EQ(actual(kUnbounded), expected(kUnbounded));
    EXPECT_EQ(actual(kUnbounded).first(), QStringLiteral("京A001|450.25|0|0|2400|88.8"));
    EXPECT_EQ(actual(kMonth), expected(kMonth));
    // Plates holding either delimiter are written as one literal.
    for (const char* plate : {"京B'01", "京B\"02"})
        EXPECT_EQ(actual(kUnbounded, QString::fromUtf8(plate)),
                  expected(kUnbounded, QString::fromUtf8(plate)))
            << plate;
    EXPECT_TRUE(actual(kUnbounded, QStringLiteral("京A012")).isEmpty());
    // The month's last day counts whole: the fuel of 14:00 and the repair of 16:45 today, which a comparison
    // with the day's midnight leaves out.
    const QStringList between = actual(kMonth, {}, StatementForm::AsDefined);
    EXPECT_TRUE(actual(kMonth).contains(QStringLiteral("京A001|300.25|0|0|0|88.8")));
    EXPECT_TRUE(between.contains(QStringLiteral("京A001|0|0|0|0|88.8")));
    EXPECT_FALSE(between.join(u',').contains(QStringLiteral("京B\"02")));
}

TEST_P(StatisticsTest, RankingsCountAsDefined) {
    conn().execute(reports::rankingCleanupSql());
    for (const std::optional<DayRange>& range : {kUnbounded, std::optional(kWeek)}) {
        QStringList expected;
        for (const history::VehicleRank& v : history::vehicleRanking(range))
            expected << QStringList{v.plate, QString::number(v.count),
                                    db::Money::fromDouble(v.hours).toString(), v.rent.toString()}
                            .join(u'|');
        EXPECT_EQ(rowsOf(reports::vehicleRankingSql(session->bast(), range, {}, history::kToday,
                                                    StatementForm::IndexFriendly)),
                  expected);
        for (bool members : {true, false})
            for (bool byAmount : {false, true}) {
                QStringList parties;
                for (const history::PartyRank& p : history::partyRanking(members, range, byAmount))
                    parties << QStringList{p.number, p.name, QString::number(p.rentals), p.amount.toString()}
                                   .join(u'|');
                EXPECT_EQ(
                    rowsOf(reports::partyRankingSql(
                        session->bast(), members ? reports::PartyKind::Member : reports::PartyKind::Customer,
                        range, byAmount ? reports::PartyOrder::ByAmount : reports::PartyOrder::ByRentals)),
                    parties)
                    << members << byAmount;
            }
    }
    // The clean-up removed the emptied row only; the short rental's row stays.
    EXPECT_EQ(rows("select count(*) from 租赁排名 where 出租次数<1"), QStringList{"0"});
    EXPECT_EQ(rows("select 出租次数 from 租赁排名 where 车牌号=" + s("京A011")), QStringList{"1"});
}

}  // namespace

KT_BOTH_ENGINES(StatisticsTest);
