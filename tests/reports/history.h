#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/commandmap.h"
#include "data/commandregistry.h"
#include "platform/db/money.h"
#include "reports/period.h"
#include "reports/reportsscreens.h"
#include "support/sessiontest.h"

// A small counter history around Friday 2024-03-15 (the fake clock's today), written straight into the
// tables the statistics read: rentals settled, on account, still out and paid in stages, installments,
// reservations, violation deposits taken, deducted and refunded, extra income and expense, fuel, servicing,
// repairs, insurance, violations, accidents and ranking counters, with the edges that matter: times of day on
// the last day, rows without a date, the first day of the week and of the month, amounts to the
// ten-thousandth. The expected figures are computed here from the same records, independently of the
// program's statements.
namespace history {

struct Rental {
    const char* contract;
    const char* kind;  // "普通" or "会员"
    const char* party;
    const char* plates;
    const char* state;
    const char* deposit;
    const char* received;
    bool staged;
    const char* registered;
    const char* returned;  // nullptr: still out
};
struct Installment {
    const char* contract;
    const char* day;
    const char* amount;
};
struct Reservation {
    const char* deposit;
    const char* registered;
};
struct ViolationDeposit {
    const char* contract;
    const char* taken;
    const char* amount;
    const char* deducted;
    bool processed;
    const char* processedOn;  // nullptr: no day
};
struct Extra {
    const char* day;
    const char* kind;  // "支出" or "收入"
    const char* amount;
    const char* plate;
};
enum class Register { Fuel, Servicing, Repair };
struct RegisterCost {
    Register kind;
    const char* plate;
    const char* registered;
    const char* day;  // 加油日期 / 保养日期 / 维修日期
    const char* amount;
};
struct Insurance {
    const char* plate;
    const char* day;
    const char* amount;
};
struct Penalty {  // 违章登记 (罚款金额) or 事故登记 (保外差额)
    bool accident;
    const char* plate;
    const char* registered;
    const char* amount;
};
struct RankingRow {
    const char* plate;
    const char* day;  // nullptr: no day
    int count;
    double hours;
    const char* rent;
};
struct Party {
    bool member;
    const char* number;
    const char* name;
};

extern const std::vector<const char*> kVehicles;
extern const std::vector<Party> kParties;
extern const std::vector<Rental> kRentals;
extern const std::vector<Installment> kInstallments;
extern const std::vector<Reservation> kReservations;
extern const std::vector<ViolationDeposit> kViolationDeposits;
extern const std::vector<Extra> kExtras;
extern const std::vector<RegisterCost> kRegisterCosts;
extern const std::vector<Insurance> kInsurances;
extern const std::vector<Penalty> kPenalties;
extern const std::vector<RankingRow> kRankingRows;

inline const QDate kToday(2024, 3, 15);
db::Money money(const char* text);

// The eighteen account figures of the period (all records without one).
std::array<db::Money, 18> accountFigures(const std::optional<reports::DayRange>& range);

struct CostLine {
    QString plate;
    std::array<db::Money, 5> costs;  // fuel, servicing, repairs, insurance, extra expense
};
// The vehicle cost lines in their order; a "to" day counts whole.
std::vector<CostLine> vehicleCosts(const std::optional<reports::DayRange>& range,
                                   const std::optional<QString>& plate = std::nullopt);

struct VehicleRank {
    QString plate;
    qint64 count;
    double hours;
    db::Money rent;
};
// After the clean-up of rows whose count fell below one.
std::vector<VehicleRank> vehicleRanking(const std::optional<reports::DayRange>& range);

struct PartyRank {
    QString number;
    QString name;
    qint64 rentals;
    db::Money amount;
};
std::vector<PartyRank> partyRanking(bool members, const std::optional<reports::DayRange>& range,
                                    bool byAmount);

}  // namespace history

// A session test on a database holding the history.
class HistoryTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        insertHistory();
    }
    void insertHistory();
    // Writes one row; values are SQL literals of the program's dialect.
    void insertRow(const QString& table, const QStringList& columns, const QStringList& values);
    QString text(const char* value) const {
        return value ? s(QString::fromUtf8(value)) : QStringLiteral("null");
    }
    QString date(const char* value) const {
        return value ? d(QString::fromUtf8(value)) : QStringLiteral("null");
    }
    QString boolean(bool value) const { return value ? trueLiteral() : falseLiteral(); }

    // Runs a command of the main window as the main window does (its preset, its caption, shown modally);
    // the script drives the screen while it is shown.
    template <class Screen>
    void runCommand(const QString& name, std::function<void(Screen&)> script) {
        CommandRegistry registry(*session, nullptr);
        for (CommandEntry& e : mainWindowCommands()) registry.add(std::move(e));
        registerReportsScreens(registry);
        fakes.modal->push<Screen>(std::move(script));
        EXPECT_TRUE(registry.run(name)) << name.toStdString();
        EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    }
    void setToday(const QDate& day) { fakes.clock->set(QDateTime(day, QTime(10, 30))); }
};
