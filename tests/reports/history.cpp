/*
 * Builds a fixed rental-business history, stores it in the database and works out by hand the
 * figures each report should give for it. The constant tables are the one source for both sides:
 * insertHistory writes every row into its database table through insertRow, while accountFigures,
 * vehicleCosts, vehicleRanking and partyRanking read the same rows in memory. All four take an
 * optional day range, where no range means all history and a missing day reads as kToday. The test
 * can then compare the database's reports with these expected values.
 */
#include "history.h"

#include <QDateTime>
#include <algorithm>
#include <map>

namespace history {

// vehicleCosts lists only plates from this table, so costs on other plates such as 京X999 reach
// accountFigures but never a cost line. Two plates carry a single and a double quote, and
// servicing and repair rows below use them.
const std::vector<const char*> kVehicles = {"京A001", "京A002", "京A003", "京A004", "京A005",
                                            "京A006", "京A007", "京A008", "京A009", "京A010",
                                            "京A011", "京A012", "京B'01", "京B\"02"};

// Members and customers are numbered separately, so 00001 appears on both sides; the member flag
// and a rental's kind tell them apart.
const std::vector<Party> kParties = {
    {true, "00001", "张三"},  {true, "00002", "李四"},  {true, "00003", "张三"},
    {false, "00001", "王五"}, {false, "00002", "赵六"},
};

// Fields are contract, kind, party number, slash-ended plates, state, deposit, received, staged,
// registered and returned; a null return day reads as today.
const std::vector<Rental> kRentals = {
    // returned today, settled
    {"2024031500001", "普通", "00001", "京A001/", "已结算", "3000", "500", false, "2024-03-15",
     "2024-03-15 10:00:00"},
    // paid in stages, returned today: its money counts by installment
    {"2024031100001", "会员", "00001", "京A002/", "已结算", "2000", "800", true, "2024-03-11",
     "2024-03-15 09:00:00"},
    // still out, something received: counts today
    {"2024031300001", "会员", "00002", "京A003/京A004/", "未结算", "1500", "120", false, "2024-03-13",
     nullptr},
    // the last second of the week's first day
    {"2024031000001", "普通", "00002", "京A005/", "已结算", "1000", "260.5", false, "2024-03-10",
     "2024-03-10 23:59:59"},
    // the last second before the week, on account
    {"2024030900001", "会员", "00001", "京A006/", "挂帐", "800", "0", false, "2024-03-09",
     "2024-03-09 23:59:59"},
    // the month's first moment
    {"2024022800001", "会员", "00003", "京A007/", "已结算", "500", "1000.3333", false, "2024-02-28",
     "2024-03-01 00:00:00"},
    {"2024020100001", "普通", "00001", "京A008/", "已结算", "600", "450", false, "2024-02-01",
     "2024-02-02 12:00:00"},
    // paid in stages, still out, registered with a time of day
    {"2024031400001", "会员", "00002", "京A009/", "部分结算", "700", "200", true, "2024-03-14 09:00:00",
     nullptr},
    // returned after today
    {"2024031500002", "普通", "00002", "京A010/", "已结算", "100", "99", false, "2024-03-15",
     "2024-03-16 00:00:00"},
    // a member number no member has
    {"2024031400002", "会员", "00009", "京A011/", "已结算", "0", "50", false, "2024-03-14",
     "2024-03-14 08:00:00"},
    {"2024012000001", "会员", "00001", "京A011/", "已结算", "0", "66", false, "2024-01-20",
     "2024-01-21 10:00:00"},
    {"2023120100001", "普通", "00002", "京A012/", "已结算", "0", "10", false, "2023-12-01",
     "2023-12-02 10:00:00"},
};

// Installments are summed by day alone, so the one whose contract matches no rental still adds 150
// to rent in a range holding 2024-02-10.
const std::vector<Installment> kInstallments = {
    {"2024031100001", "2024-03-12", "300"},
    {"2024031100001", "2024-03-15", "500"},
    {"2024031400001", "2024-03-14", "200"},
    {"2024013100001", "2024-02-10", "150"},
};

const std::vector<Reservation> kReservations = {
    {"800", "2024-03-15"}, {"400", "2024-03-10"}, {"250", "2024-02-20"}};

// Fields are contract, day taken, amount, deducted, processed and day processed.
const std::vector<ViolationDeposit> kViolationDeposits = {
    {"2024031500001", "2024-03-15", "500", "0", false, nullptr},
    {"2024020100001", "2024-02-20", "500", "120.5", true, "2024-03-12"},
    {"2024031000001", "2024-03-11", "300", "0", true, "2024-03-15"},
    {"2024022800001", "2024-03-01", "200", "50", true, nullptr},  // processed without a day: today
};

const std::vector<Extra> kExtras = {
    {"2024-03-15", "支出", "88.8", "京A001"}, {"2024-03-14", "收入", "500", "京A001"},
    {"2024-03-02", "支出", "120", ""},        {"2024-02-15", "支出", "60", "京A002"},
    {"2024-03-13", "支出", "40", "京X999"},
};

// The third field is the registration day, which accountFigures filters on; the fourth is the
// fuel, servicing or repair day, which vehicleCosts filters on.
const std::vector<RegisterCost> kRegisterCosts = {
    {Register::Fuel, "京A001", "2024-03-15", "2024-03-15 14:00:00", "300.25"},
    {Register::Fuel, "京A002", "2024-03-14", "2024-03-13", "200"},
    {Register::Fuel, "京A001", "2024-02-10", "2024-02-10", "150"},
    {Register::Fuel, "京X999", "2024-03-15", "2024-03-15", "70"},
    {Register::Servicing, "京A002", "2024-03-15", "2024-03-14", "180"},
    {Register::Servicing, "京B'01", "2024-03-05", "2024-03-05", "90"},
    {Register::Repair, "京A003", "2024-03-10", "2024-03-09", "1200"},
    {Register::Repair, "京B\"02", "2024-03-15", "2024-03-15 16:45:00", "330.3333"},
};

const std::vector<Insurance> kInsurances = {{"京A004", "2024-03-15", "2500"},
                                            {"京A001", "2023-03-15", "2400"}};

const std::vector<Penalty> kPenalties = {
    {false, "京A001", "2024-03-15", "200"},
    {false, "京A002", "2024-03-08", "100"},
    {true, "京A003", "2024-03-11", "1500.5"},
    {true, "京A005", "2024-01-05", "800"},
};

// Fields are plate, day, rental count, hours and rent; 京A001 appears three times, so
// vehicleRanking must merge rows.
const std::vector<RankingRow> kRankingRows = {
    {"京A001", "2024-03-10", 2, 48, "200"},
    {"京A002", "2024-03-11", 3, 72, "300"},
    {"京A003", "2024-03-12", 4, 96, "400"},
    {"京A004", "2024-03-13", 5, 120, "500"},
    {"京A005", "2024-03-14", 6, 144, "600"},
    {"京A006", "2024-03-15", 7, 168, "700"},
    {"京A007", "2024-03-15", 8, 192, "800"},
    {"京A008", "2024-03-09", 9, 216, "900"},
    {"京A009", "2024-03-01", 10, 240, "1000"},
    {"京A010", "2024-02-29", 11, 264, "1100.25"},
    {"京A011", "2024-03-14", 1, 0.5, "30"},  // one short rental: kept by the clean-up
    {"京A012", nullptr, 13, 26, "40"},       // no day: today
    {"京A001", "2024-02-05", 20, 72, "300"},
    {"京A001", "2024-03-15", 0, 5, "0"},  // lowered to nothing by a deletion: cleaned up
};

// Turns fixture text into db::Money through db::Money::parse and does not check the parse result.
db::Money money(const char* text) {
    db::Money m;
    db::Money::parse(QString::fromUtf8(text), &m);
    return m;
}

namespace {

// Text longer than ten characters is read as a date-time and only its date is kept, so "2024-03-14
// 09:00:00" counts on 2024-03-14.
QDate dayOf(const char* value) {
    if (!value) return kToday;
    const QString t = QString::fromUtf8(value);
    return t.size() > 10 ? QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date()
                         : QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

// Both bounds are inclusive, and a missing range lets every row through.
bool within(const std::optional<reports::DayRange>& range, const char* value) {
    if (!range) return true;
    const QDate day = dayOf(value);
    return range->from <= day && day <= range->to;
}

// Compares decoded text rather than pointers, so equal literals from different tables match.
bool same(const char* a, const char* b) {
    return QString::fromUtf8(a) == QString::fromUtf8(b);
}

}  // namespace

// Returns eighteen figures in a fixed order: rent, the three deposit kinds and their total,
// deducted, refunded, expense, income, fuel, repairs, servicing, insurance, fines, accidents,
// money in, money spent and a balance.
std::array<db::Money, 18> accountFigures(const std::optional<reports::DayRange>& range) {
    db::Money rent, rentalDeposits, reservationDeposits, violationDeposits, deducted, refunded, expense,
        income, fuel, repairs, servicing, insurance, fines, accidents;
    for (const Rental& r : kRentals) {
        // Staged rentals are left out here because their money arrives through the installment
        // loop below, by installment day.
        if (!r.staged && within(range, r.returned)) rent += money(r.received);
        // Deposits count on the registration day, so a rental still out has its deposit counted
        // but no refund.
        if (within(range, r.registered)) rentalDeposits += money(r.deposit);
        // Given back with the vehicles, settled or on account.
        if ((same(r.state, "已结算") || same(r.state, "挂帐")) && within(range, r.returned))
            refunded += money(r.deposit);
    }
    for (const Installment& i : kInstallments)
        if (within(range, i.day)) rent += money(i.amount);
    for (const Reservation& r : kReservations)
        if (within(range, r.registered)) reservationDeposits += money(r.deposit);
    for (const ViolationDeposit& v : kViolationDeposits) {
        if (within(range, v.taken)) violationDeposits += money(v.amount);
        // A processed deposit with no processing day counts as processed today. For the
        // 2024020100001 deposit, processed 2024-03-12, deducted gains 120.5 and refunded gains 500
        // − 120.5 = 379.5.
        if (v.processed && within(range, v.processedOn)) {
            deducted += money(v.deducted);
            refunded += money(v.amount) - money(v.deducted);
        }
    }
    for (const Extra& e : kExtras)
        if (within(range, e.day)) (same(e.kind, "支出") ? expense : income) += money(e.amount);
    for (const RegisterCost& c : kRegisterCosts) {
        // Register costs are filtered on their registration day here. The fuel row registered
        // 2024-03-14 for 2024-03-13 counts in a range of 2024-03-14 here, but not in vehicleCosts.
        if (!within(range, c.registered)) continue;
        (c.kind == Register::Fuel     ? fuel
         : c.kind == Register::Repair ? repairs
                                      : servicing) += money(c.amount);
    }
    for (const Insurance& i : kInsurances)
        if (within(range, i.day)) insurance += money(i.amount);
    // Accident rows add their amount to accidents, all others to fines.
    for (const Penalty& p : kPenalties)
        if (within(range, p.registered)) (p.accident ? accidents : fines) += money(p.amount);

    const db::Money deposits = rentalDeposits + reservationDeposits + violationDeposits;
    const db::Money spent = fuel + repairs + servicing + insurance + fines + accidents + expense;
    // Money in already holds deposits, so the last figure comes to rent + income − spent, and the
    // deposits cancel out.
    const db::Money in = deposits + rent + income;
    return {rent,
            rentalDeposits,
            reservationDeposits,
            violationDeposits,
            deposits,
            deducted,
            refunded,
            expense,
            income,
            fuel,
            repairs,
            servicing,
            insurance,
            fines,
            accidents,
            in,
            spent,
            in - spent - deposits};
}

// Builds one line per known vehicle, optionally only the given plate, with costs in slots 0 to 4:
// fuel, servicing, repairs, insurance and per-vehicle 支出 extras. Each cost is filtered on its own
// event day.
std::vector<CostLine> vehicleCosts(const std::optional<reports::DayRange>& range,
                                   const std::optional<QString>& plate) {
    std::vector<CostLine> lines;
    for (const char* v : kVehicles) {
        const QString vehicle = QString::fromUtf8(v);
        if (plate && *plate != vehicle) continue;
        CostLine line{vehicle, {}};
        for (const RegisterCost& c : kRegisterCosts)
            if (vehicle == QString::fromUtf8(c.plate) && within(range, c.day))
                line.costs[c.kind == Register::Fuel        ? 0
                           : c.kind == Register::Servicing ? 1
                                                           : 2] += money(c.amount);
        for (const Insurance& i : kInsurances)
            if (vehicle == QString::fromUtf8(i.plate) && within(range, i.day))
                line.costs[3] += money(i.amount);
        for (const Extra& e : kExtras)
            if (same(e.kind, "支出") && vehicle == QString::fromUtf8(e.plate) && within(range, e.day))
                line.costs[4] += money(e.amount);
        // Vehicles with no positive cost in any slot are dropped.
        if (std::any_of(line.costs.begin(), line.costs.end(), [](db::Money m) { return m > db::Money(); }))
            lines.push_back(line);
    }
    // The sort is stable, so lines whose costs compare equal keep kVehicles order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CostLine& a, const CostLine& b) { return a.costs > b.costs; });
    return lines;
}

// Merges ranking rows per plate, then orders by rental count, highest first.
std::vector<VehicleRank> vehicleRanking(const std::optional<reports::DayRange>& range) {
    // The ordered map makes ties in count come out in plate order after the stable sort.
    std::map<QString, VehicleRank> by;
    for (const RankingRow& r : kRankingRows) {
        // Rows with a count below one are skipped even if they hold hours, so 京A001's zero-count
        // row adds nothing. With no range, 京A001 sums to 2 + 20 = 22 rentals, 48 + 72 = 120 hours
        // and 500 rent.
        if (r.count < 1 || !within(range, r.day)) continue;
        VehicleRank& v = by[QString::fromUtf8(r.plate)];
        v.plate = QString::fromUtf8(r.plate);
        v.count += r.count;
        v.hours += r.hours;
        v.rent += money(r.rent);
    }
    std::vector<VehicleRank> out;
    for (const auto& [plate, v] : by) out.push_back(v);
    std::stable_sort(out.begin(), out.end(),
                     [](const VehicleRank& a, const VehicleRank& b) { return a.count > b.count; });
    return out;
}

// Counts rentals and sums received money per member or per customer, then orders by amount or by
// count, highest first.
std::vector<PartyRank> partyRanking(bool members, const std::optional<reports::DayRange>& range,
                                    bool byAmount) {
    std::vector<PartyRank> out;
    for (const Party& p : kParties) {
        if (p.member != members) continue;
        PartyRank rank{QString::fromUtf8(p.number), QString::fromUtf8(p.name), 0, {}};
        for (const Rental& r : kRentals) {
            // Both the kind and the party number must match, so customer 00001's rentals never
            // reach member 00001, and member number 00009 ranks nowhere.
            if (same(r.kind, members ? "会员" : "普通") == false || !same(r.party, p.number)) continue;
            // The registration is compared as stored: a time of day on the last day falls outside.
            QString stored = QString::fromUtf8(r.registered);
            // A bare day becomes midnight so it compares as a date-time.
            if (stored.size() == 10) stored += QStringLiteral(" 00:00:00");
            const QDateTime registered = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // Both bounds are midnight, so on the range's last day only a rental registered
            // exactly at midnight fits; 2024031400001 at 09:00 drops out of a range ending
            // 2024-03-14.
            if (range && (registered < range->from.startOfDay() || registered > range->to.startOfDay()))
                continue;
            ++rank.rentals;
            // Staged rentals add their received value here, not their installments.
            rank.amount += money(r.received);
        }
        if (rank.rentals > 0) out.push_back(rank);
    }
    // Stable, so ties keep kParties order; members 00001 and 00003 share a name but stay separate
    // rows.
    std::stable_sort(out.begin(), out.end(), [byAmount](const PartyRank& a, const PartyRank& b) {
        return byAmount ? a.amount > b.amount : a.rentals > b.rentals;
    });
    return out;
}

}  // namespace history

// Table and column names are wrapped in brackets, while values are joined as given, so each value
// must already be written as SQL.
void HistoryTest::insertRow(const QString& table, const QStringList& columns, const QStringList& values) {
    conn().execute(QStringLiteral("insert into [") + table + QStringLiteral("] ([") +
                   columns.join(QStringLiteral("],[")) + QStringLiteral("]) values (") + values.join(u',') +
                   QLatin1Char(')'));
}

// Writes every fixture table into the database tables that the expected-figure functions stand
// for.
void HistoryTest::insertHistory() {
    using namespace history;
    for (const char* v : kVehicles) insertRow("车辆档案", {"车牌号", "状态"}, {text(v), text("待租")});
    for (const Party& p : kParties)
        insertRow(p.member ? "会员档案" : "客户档案", {p.member ? "会员编号" : "客户编号", "姓名"},
                  {text(p.number), text(p.name)});
    for (const Rental& r : kRentals)
        insertRow("车辆出租",
                  {"合同号", "客户类型", "客户编号", "车牌号", "状态", "押金", "实收金额", "分期结算",
                   "登记日期", "实际还车时间"},
                  {text(r.contract), text(r.kind), text(r.party), text(r.plates), text(r.state), r.deposit,
                   r.received, boolean(r.staged), date(r.registered), date(r.returned)});
    for (const Installment& i : kInstallments)
        insertRow("分期结算", {"关联合同", "结算日期", "结算金额"},
                  {text(i.contract), date(i.day), i.amount});
    // Reservations have no contract field, so numbers are made as 20240315 plus a five-digit
    // counter: 2024031500001, 2024031500002 and 2024031500003.
    int reservation = 0;
    for (const Reservation& r : kReservations)
        insertRow("车辆预租", {"合同号", "押金", "登记日期"},
                  {s(QStringLiteral("20240315%1").arg(++reservation, 5, 10, QLatin1Char('0'))), r.deposit,
                   date(r.registered)});
    for (const ViolationDeposit& v : kViolationDeposits)
        insertRow("违章押金", {"合同编号", "交纳日期", "交纳金额", "扣除金额", "已处理", "处理日期"},
                  {text(v.contract), date(v.taken), v.amount, v.deducted, boolean(v.processed),
                   date(v.processedOn)});
    for (const Extra& e : kExtras)
        insertRow("额外收支", {"日期", "收支类型", "金额", "涉及车辆", "备注"},
                  {date(e.day), text(e.kind), e.amount, text(e.plate), text("备注")});
    for (const RegisterCost& c : kRegisterCosts) {
        // Each register kind goes to its own table; fuel and repair store the amount as 总费用,
        // servicing as 费用.
        switch (c.kind) {
            case Register::Fuel:
                insertRow("加油登记", {"车牌号", "登记日期", "加油日期", "总费用"},
                          {text(c.plate), date(c.registered), date(c.day), c.amount});
                break;
            case Register::Servicing:
                insertRow("车辆保养", {"车牌号", "登记日期", "保养日期", "费用"},
                          {text(c.plate), date(c.registered), date(c.day), c.amount});
                break;
            case Register::Repair:
                insertRow("维修登记", {"车牌号", "登记日期", "维修日期", "总费用"},
                          {text(c.plate), date(c.registered), date(c.day), c.amount});
                break;
        }
    }
    for (const Insurance& i : kInsurances)
        insertRow("车辆保险", {"上保车辆", "投保日期", "交纳保金"}, {text(i.plate), date(i.day), i.amount});
    // Accidents go to 事故登记 with the amount as 保外差额, other penalties to 违章登记 as 罚款金额.
    for (const Penalty& p : kPenalties)
        insertRow(p.accident ? "事故登记" : "违章登记",
                  {"车牌号", "登记日期", p.accident ? "保外差额" : "罚款金额"},
                  {text(p.plate), date(p.registered), p.amount});
    // The count and hours are written as plain numbers, so 0.5 hours stays fractional.
    for (const RankingRow& r : kRankingRows)
        insertRow("租赁排名", {"车牌号", "记录日期", "出租次数", "时长", "租金"},
                  {text(r.plate), date(r.day), QString::number(r.count), QString::number(r.hours), r.rent});
}
