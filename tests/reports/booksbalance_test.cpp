// The books balanced against a history made at the counter: every rental, payment, deposit, expense and
// register entry goes through its own screen as the operator would use it, the session clock set for each
// step. Beside it the test keeps its own ledger of what the operator entered; the account figures, the
// vehicle costs and the rankings must equal the ledger's totals, and both engines must give the same.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/accidentdlg.h"
#include "fleet/baoyangdlg.h"
#include "fleet/insuranceadlg.h"
#include "fleet/insurancedlg.h"
#include "fleet/maintaindlg.h"
#include "fleet/oildlg.h"
#include "fleet/peccancydlg.h"
#include "money/dealpfdlg.h"
#include "money/gjdlg.h"
#include "money/othermoneydlg.h"
#include "money/paybystagesdlg.h"
#include "money/paymentdlg.h"
#include "money/rentaldeletion.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"
#include "rental/carreletdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/leasecardlg.h"
#include "reports/accountfigures.h"
#include "reports/statsql.h"
#include "support/fakes.h"
#include "support/sessiontest.h"
#include "support/testdb.h"

using db::Money;
using reports::DayRange;

namespace {

Money m(const QString& text) {
    Money value;
    EXPECT_TRUE(Money::parse(text, &value)) << text.toStdString();
    return value;
}
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}
bool within(const QDate& day, const std::optional<DayRange>& range) {
    return !range || (day >= range->from && day <= range->to);
}

// What changed hands, as the operator entered it, each amount on the day the books count it: rent of a
// rental paid at once on the day it came back (also when it was settled later on account), each installment
// on its own day; a rental deposit when the rental was registered and given back when its vehicles came
// back (settled or on account); a violation deposit when taken, and what was kept or given back of it when processed.
class Ledger {
  public:
    struct Entry {
        int figure;  // the account figure it adds to (1..15)
        QDate day;
        Money amount;
        QString contract;  // the rental it belongs to, empty when deleting the rental leaves it
    };
    std::vector<Entry> entries;

    void add(int figure, const QDate& day, const QString& amount, const QString& contract = QString()) {
        entries.push_back({figure, day, m(amount), contract});
    }
    // A deleted rental takes its rent and deposit out of the books.
    void forget(const QString& contract) {
        std::erase_if(entries, [&](const Entry& e) { return e.contract == contract; });
    }
    std::array<Money, 18> figures(const std::optional<DayRange>& range) const {
        std::array<Money, 18> f{};
        for (const Entry& e : entries)
            if (within(e.day, range)) f[static_cast<size_t>(e.figure - 1)] += e.amount;
        auto at = [&](int n) -> Money& { return f[static_cast<size_t>(n - 1)]; };
        at(5) = at(2) + at(3) + at(4);
        at(16) = at(5) + at(1) + at(9);
        at(17) = at(10) + at(11) + at(12) + at(13) + at(14) + at(15) + at(8);
        at(18) = at(16) - at(17) - at(5);
        return f;
    }

    // Vehicle costs by the day of the cost: fuel, servicing, repairs, insurance, extra expense.
    struct Cost {
        QString plate;
        int column;
        QDate day;
        Money amount;
    };
    std::vector<Cost> costs;
    QStringList vehicleCosts(const std::optional<DayRange>& range) const {
        std::map<QString, std::array<Money, 5>> byPlate;
        for (const Cost& c : costs)
            if (within(c.day, range)) byPlate[c.plate][static_cast<size_t>(c.column)] += c.amount;
        std::vector<std::pair<QString, std::array<Money, 5>>> lines(byPlate.begin(), byPlate.end());
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList out;
        for (const auto& [plate, values] : lines) {
            QStringList cells{plate};
            for (Money v : values) cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // Ranking counters per vehicle and return day.
    struct Counters {
        int count = 0;
        double hours = 0;
        Money rent;
    };
    std::map<std::pair<QString, QDate>, Counters> ranking;
    QStringList vehicleRanking(const std::optional<DayRange>& range) const {
        std::map<QString, Counters> byPlate;
        for (const auto& [key, c] : ranking) {
            if (c.count < 1 || c.hours < 1 || !within(key.second, range)) continue;  // cleaned up first
            Counters& sum = byPlate[key.first];
            sum.count += c.count;
            sum.hours += c.hours;
            sum.rent += c.rent;
        }
        QStringList out;
        for (const auto& [plate, c] : byPlate)
            out << QStringList{plate, QString::number(c.count), Money::fromDouble(c.hours).toString(),
                               c.rent.toString()}
                       .join(u'|');
        return out;
    }

    // The parties' rentals by registration day, with what each has received.
    struct Rental {
        bool member;
        QString party;
        QDate registered;
        Money received;
    };
    std::map<QString, Rental> rentals;
    std::map<QString, QString> names;
    QStringList partyRanking(bool members, const std::optional<DayRange>& range, bool byAmount) const {
        std::map<QString, std::pair<int, Money>> byParty;
        for (const auto& [contract, r] : rentals)
            if (r.member == members && within(r.registered, range)) {
                ++byParty[r.party].first;
                byParty[r.party].second += r.received;
            }
        std::vector<std::pair<QString, std::pair<int, Money>>> lines(byParty.begin(), byParty.end());
        std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
            return byAmount ? a.second.second > b.second.second : a.second.first > b.second.first;
        });
        QStringList out;
        for (const auto& [party, totals] : lines)
            out << QStringList{party, names.at(party), QString::number(totals.first),
                               totals.second.toString()}
                       .join(u'|');
        return out;
    }
};

// One counter on one engine: a fresh database, the scripted services, a settings file with the violation
// deposit switched on at 500 a vehicle, and the operator 张会计 who may modify and delete.
class Counter {
  public:
    explicit Counter(db::EngineKind engine) : database_(engine) {
        session = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        attachSession(*session, database_.connectionString(), engine);
        session->AllowModifyDelete = true;
        session->setOperator(QStringLiteral("张会计"));
        const QString settings = dir_.filePath(QStringLiteral("sysini.ini"));
        QFile file(settings);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        session->ini().SetIniFilePath(settings);
        session->ini().WriteBool(QStringLiteral("SYS"), QStringLiteral("PFLAG"), true);
        session->ini().WriteString(QStringLiteral("SYS"), QStringLiteral("PFM"), QStringLiteral("500"));
    }

    db::Connection& conn() { return database_.connection(); }
    QString s(const QString& value) const { return sqlString(*session, value); }
    void setClock(const QDateTime& now) { fakes.clock->set(now); }
    // The messages since the last call.
    QStringList takeMessages() {
        const QStringList texts = fakes.messages->texts();
        fakes.messages->clear();
        return texts;
    }

    FakeServices fakes;
    std::unique_ptr<Session> session;

  private:
    TestDatabase database_;
    QTemporaryDir dir_;
};

// The history, made through the screens on one counter and written into the ledger as it goes.
class History {
  public:
    History(Counter& counter, Ledger& ledger) : c_(counter), l_(ledger) {}

    void run();

  private:
    Session& session() { return *c_.session; }

    void vehicle(const QString& plate) {
        c_.conn().execute(
            "insert into [车辆档案] ([车牌号],[车型],[车名],[颜色],[状态],[日租价格],[租车押金],[里程],"
            "[日限里程],[超里程罚金]) values (" +
            c_.s(plate) + "," + c_.s("轿车") + "," + c_.s("捷达") + "," + c_.s("白色") + "," + c_.s("待租") +
            ",200,1000,10000,200,1.5)");
    }
    void party(bool member, const QString& number, const QString& name) {
        c_.conn().execute(QStringLiteral("insert into [") + (member ? "会员档案" : "客户档案") + "] ([" +
                          (member ? "会员编号" : "客户编号") + "],[姓名],[性别],[证件],[证件号码]) values (" +
                          c_.s(number) + "," + c_.s(name) + "," + c_.s("男") + "," + c_.s("身份证") + "," +
                          c_.s("110101199001010011") + ")");
        l_.names[number] = name;
    }

    struct Booking {
        bool member = false;
        QString party;
        QStringList plates;
        QDateTime start;
        QDateTime end;
        QString rent;
        QString deposit;
    };
    static void fill(BookingScreen& s, const Booking& b) {
        if (b.member) s.memberRadio->click();
        s.numberEdit->setText(b.party);
        s.NumberEditReturn();
        if (s.rateKindBox->isEditable())
            s.rateKindBox->setEditText(QStringLiteral("日租"));
        else
            s.rateKindBox->setCurrentIndex(s.rateKindBox->findText(QStringLiteral("日租")));
        s.startDateBox->setValue(b.start.date());
        s.startTimeBox->setValue(b.start.time());
        s.endDateBox->setValue(b.end.date());
        s.endTimeBox->setValue(b.end.time());
        if (b.plates.size() > 1) s.multiRadio->setChecked(true);
        for (const QString& plate : b.plates) {
            s.plateEdit->setText(plate);
            s.PlateEditReturn();
        }
        s.manualCalcRadio->click();
        s.rentEdit->setText(b.rent);
        s.depositEdit->setText(b.deposit);
        s.handlerEdit->setText(QStringLiteral("李四"));
    }
    // 车辆出租 at the start of the rental; a reservation number rents out what was reserved.
    QString rentOut(const Booking& b, const QString& reservation = QString()) {
        c_.setClock(b.start);
        Tfrmleasecar s(session());
        s.FormShow();
        if (reservation.isEmpty()) {
            fill(s, b);
        } else {
            s.reservationBox->setEditText(reservation);
            s.ReservationLoadClick();
            s.manualCalcRadio->click();
            s.rentEdit->setText(b.rent);
            s.depositEdit->setText(b.deposit);
            c_.fakes.messages->answer({true});
        }
        s.OkClick();
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("租车成功！"));
        const QString contract = s.savedNumber();
        l_.add(2, b.start.date(), b.deposit, contract);
        l_.rentals[contract] = {b.member, b.party, b.start.date(), Money()};
        return contract;
    }
    QString reserve(const Booking& b, const QDateTime& now) {
        c_.setClock(now);
        Tfrmblease s(session());
        s.FormShow();
        fill(s, b);
        s.OkClick();
        EXPECT_FALSE(c_.takeMessages().join(u',').contains(QStringLiteral("失败")));
        l_.add(3, now.date(), b.deposit, s.savedNumber());
        return s.savedNumber();
    }
    void cancelReservation(const QString& number, const QDateTime& now) {
        c_.setClock(now);
        Tfrmbleasecancel s(session());
        s.FormShow();
        s.numberBox->setEditText(number);
        s.LoadClick();
        c_.fakes.messages->answer({true, false});
        s.OkClick();
        c_.takeMessages();
        l_.forget(number);
    }
    // 分期结算: a payment on the day.
    void pay(const QString& contract, const QString& amount, const QDateTime& now) {
        c_.setClock(now);
        Tfrmpaybystages f(session());
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.DateBox1->setValue(now.date());
        f.amountEdit->setText(amount);
        f.BitBtn1Click();
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("操作完成！"));
        l_.add(1, now.date(), amount, contract);
        l_.rentals[contract].received += m(amount);
    }
    void renew(const QString& contract, const QDateTime& until, const QString& rent, const QDateTime& now) {
        c_.setClock(now);
        Tfrmcarrelet f(session());
        f.FormShow();
        f.contractBox->setEditText(contract);
        f.LoadClick();
        f.newDateBox->setValue(until.date());
        f.newTimeBox->setValue(until.time());
        f.manualCalcRadio->click();
        f.renewalRentEdit->setText(rent);
        f.RenewClick();
        EXPECT_FALSE(c_.takeMessages().join(u',').contains(QStringLiteral("失败")));
    }
    // 租赁修改: the amounts typed over the stored ones; an empty text keeps the stored value.
    void modify(const QString& contract, const QString& rent, const QString& deposit, const QString& received,
                const QDateTime& now) {
        c_.setClock(now);
        Tfrmedit_lc f(session());
        f.setContract(contract);
        f.FormShow();
        if (!rent.isEmpty()) f.rentEdit->setText(rent);
        if (!deposit.isEmpty()) f.depositEdit->setText(deposit);
        if (!received.isEmpty()) f.receivedEdit->setText(received);
        c_.fakes.messages->answer({false});
        f.SaveClick();
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("数据修改成功!是否继续进行修改操作?"));
    }

    struct Return {
        QString contract;
        QDateTime now;
        QStringList readings;      // one per vehicle, empty: none taken
        QString received;          // empty: on account
        QString violationDeposit;  // empty: none
    };
    // 还车结算 or 还车挂帐, the actual return time being the moment of the return; returns the amount due.
    QString giveBack(const Return& r) {
        c_.setClock(r.now);
        Tfrmpayment f(session());
        f.show();
        f.ComboBox1->setEditText(r.contract);
        f.SpeedButton1Click();
        EXPECT_EQ(f.loadedContract(), r.contract);
        f.CheckBox1->click();
        for (int row = 0; row < r.readings.size(); ++row) {
            if (r.readings[row].isEmpty()) continue;
            QTreeWidgetItem* item = f.ListView1->topLevelItem(row);
            QTest::mouseClick(f.ListView1->viewport(), Qt::LeftButton, {},
                              f.ListView1->visualItemRect(item).center());
            QTest::keyClicks(f.Edit1, r.readings[row]);
        }
        const QString due = f.dueEdit->text();
        if (r.received.isEmpty()) {
            f.BitBtn2Click();
        } else {
            if (r.violationDeposit.isEmpty())
                f.CheckBox2->click();
            else
                f.depositEdit->setText(r.violationDeposit);
            f.receivedEdit->setText(r.received);
            f.BitBtn1Click();
        }
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("操作完成！"));
        return due;
    }
    // 挂帐结算 of a rental returned on account.
    void settleOnAccount(const QString& contract, const QString& received, const QString& writeOff,
                         const QDateTime& now) {
        c_.setClock(now);
        Tfrmgj f(session());
        f.show();
        f.ComboBox1->setEditText(contract);
        f.SpeedButton1Click();
        f.receivedEdit->setText(received);
        f.writeOffEdit->setText(writeOff);
        f.BitBtn1Click();
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("挂帐结算成功!"));
    }
    // 违章押金处理: an empty amount refunds the whole deposit.
    void processDeposit(const QString& contract, const QString& deducted, const QDateTime& now) {
        c_.setClock(now);
        Tfrm_dealPF f(session());
        f.setContract(contract);
        f.show();
        if (!deducted.isEmpty()) {
            f.RadioButton2->click();
            f.amountEdit->setText(deducted);
            f.ComboBox2->setEditText(QStringLiteral("违停"));
            c_.fakes.messages->answer({true});
        }
        c_.fakes.messages->answer({false});
        f.BitBtn1Click();
        c_.takeMessages();
    }
    void extra(bool income, const QString& amount, const QString& plate, const QDateTime& now) {
        c_.setClock(now);
        Tfrmothermoney f(session());
        f.show();
        (income ? f.RadioButton2 : f.RadioButton1)->setChecked(true);
        f.Edit1->setText(amount);
        f.ComboBox1->setEditText(QStringLiteral("杂项"));
        f.ComboBox2->setEditText(plate);
        c_.fakes.messages->answer({false});
        f.BitBtn1Click();
        c_.takeMessages();
        l_.add(income ? 9 : 8, now.date(), amount);
        if (!income && !plate.isEmpty()) l_.costs.push_back({plate, 4, now.date(), m(amount)});
    }

    // The register screens, each record registered on the clock's day.
    template <class Screen>
    void registerEntry(const QString& plate, const QDateTime& now,
                       const std::vector<std::pair<const char*, QString>>& texts,
                       const std::vector<std::pair<const char*, QDate>>& days) {
        c_.setClock(now);
        Screen screen(session());
        screen.show();
        screen.ToolButton1Click();
        screen.plateBox->setEditText(plate);
        for (const auto& [column, text] : texts) {
            const QString name = QString::fromUtf8(column);
            if (auto* box = screen.template inputAs<QComboBox>(name))
                box->setEditText(text);
            else
                screen.template inputAs<QLineEdit>(name)->setText(text);
        }
        for (const auto& [column, day] : days)
            screen.template inputAs<ui::DateBox>(QString::fromUtf8(column))->setValue(day);
        screen.ToolButton4Click();
        EXPECT_EQ(c_.takeMessages().last(), QStringLiteral("数据成功保存！"));
    }
    void insure(const QString& plate, const QDate& from, const QString& premium, const QDateTime& now) {
        c_.setClock(now);
        Tfrminsurance screen(session());
        screen.show();
        c_.fakes.modal->push<Tfrminsurancea>([&](Tfrminsurancea& e) {
            e.ComboBox1->setEditText(plate);
            e.Edit1->setText(QStringLiteral("PD-") + plate);
            e.Edit2->setText(QStringLiteral("商业险"));
            e.Edit3->setText(QStringLiteral("500000"));
            e.Edit4->setText(premium);
            e.DateBox1->setValue(from);
            e.DateBox2->setValue(from.addYears(1).addDays(-1));
            e.SaveExitClick();
        });
        screen.AddClick();
        c_.takeMessages();
        l_.add(13, from, premium);
        l_.costs.push_back({plate, 3, from, m(premium)});
    }

    // A return counts one rental and its hours for every vehicle on the day it came back.
    void count(const QStringList& plates, const QDateTime& start, const QDateTime& returned, Money rent) {
        for (const QString& plate : plates) {
            Ledger::Counters& c = l_.ranking[{plate, returned.date()}];
            ++c.count;
            c.hours += start.secsTo(returned) / 3600.0;
            c.rent += Money::fromUnits(rent.units() / plates.size());
        }
    }

    Counter& c_;
    Ledger& l_;
};

void History::run() {
    for (const char* plate : {"京A1001", "京A1002", "京A1003", "京A1004", "京A1005", "京A1006"})
        vehicle(QString::fromUtf8(plate));
    party(false, "00001", "张三");
    party(false, "00002", "李四");
    party(true, "H0001", "王会员");

    // 1: two days at 400, returned a day and a half late within the mileage allowed, 380 received (20
    // written off) and a violation deposit of 500 taken; a week later the received amount is corrected to
    // 390, and 200 of the deposit is kept.
    const QString r1 = rentOut({false, "00001", {"京A1001"}, at(8, 9), at(10, 9), "400", "1000"});
    EXPECT_EQ(giveBack({r1, at(11, 22, 30), {"10300"}, "380", "500"}), QStringLiteral("400"));
    l_.add(1, at(11, 22).date(), "380", r1);
    l_.add(7, at(11, 22).date(), "1000", r1);
    l_.add(4, at(11, 22).date(), "500");
    l_.rentals[r1].received = m("380");
    count({"京A1001"}, at(8, 9), at(11, 22, 30), m("380"));

    // 2: two vehicles, paid in stages, renewed by a day for 400 and returned two hours late with 150 of
    // fines for 京A1002 (900 km in four days of 200): the last 1250 is paid at the return.
    const QString r2 =
        rentOut({false, "00002", {"京A1002", "京A1003"}, at(9, 10), at(12, 10), "1200", "2000"});
    pay(r2, "300", at(10, 16));
    pay(r2, "200.5", at(12, 9));
    renew(r2, at(13, 10), "400", at(12, 9, 30));
    EXPECT_EQ(giveBack({r2, at(13, 12), {"10900", "10500"}, "1249.5", ""}), QStringLiteral("1249.5"));
    l_.add(1, at(13, 12).date(), "1249.5", r2);
    l_.add(7, at(13, 12).date(), "2000", r2);
    l_.rentals[r2].received += m("1249.5");
    count({"京A1002", "京A1003"}, at(9, 10), at(13, 12), m("1750"));

    // 3: a member's rental raised to 260 against a deposit of 1500 before the return, returned on account
    // and settled two days later with 250 and 10 written off: the rent counts on the day it came back.
    const QString r3 = rentOut({true, "H0001", {"京A1004"}, at(11, 9), at(12, 9), "200", "1000"});
    modify(r3, "260", "1500", "", at(11, 15));
    l_.forget(r3);
    l_.add(2, at(11, 9).date(), "1500", r3);
    EXPECT_EQ(giveBack({r3, at(12, 11), {}, "", ""}), QStringLiteral("260"));
    // The return counts the vehicle and its hours; the rent counts once it is received, on the return day.
    count({"京A1004"}, at(11, 9), at(12, 11), Money());
    settleOnAccount(r3, "250", "10", at(14, 10));
    l_.ranking[{"京A1004", at(12, 11).date()}].rent += m("250");
    l_.add(1, at(12, 11).date(), "250", r3);
    l_.add(7, at(12, 11).date(), "1500", r3);
    l_.rentals[r3].received = m("250");

    // 4: paid in stages, returned with a violation deposit of 300, and deleted the next day: its rent and
    // deposit leave the books and its counters the ranking; the violation deposit stays and is refunded.
    const QString r4 = rentOut({false, "00001", {"京A1005"}, at(12, 14), at(14, 14), "400", "1000"});
    pay(r4, "150", at(13, 9));
    EXPECT_EQ(giveBack({r4, at(14, 14), {""}, "250", "300"}), QStringLiteral("250"));
    count({"京A1005"}, at(12, 14), at(14, 14), m("400"));
    l_.add(1, at(14, 14).date(), "250", r4);
    l_.add(7, at(14, 14).date(), "1000", r4);
    l_.add(4, at(14, 14).date(), "300");
    // 5: the same vehicle again that afternoon for three and a half hours, a member paying 180 of 200: the
    // deletion below must leave this return's count and hours on the day they share.
    const QString r5 = rentOut({true, "H0001", {"京A1005"}, at(14, 15), at(15, 15), "200", "1000"});
    EXPECT_EQ(giveBack({r5, at(14, 18, 30), {""}, "180", ""}), QStringLiteral("200"));
    l_.add(1, at(14, 18).date(), "180", r5);
    l_.add(7, at(14, 18).date(), "1000", r5);
    l_.rentals[r5].received = m("180");
    count({"京A1005"}, at(14, 15), at(14, 18, 30), m("180"));

    c_.setClock(at(15, 9));
    money::deleteRental(session(), r4);
    l_.forget(r4);
    l_.rentals.erase(r4);
    Ledger::Counters& deleted = l_.ranking[{"京A1005", at(14, 14).date()}];
    --deleted.count;
    deleted.hours -= 48;  // its rent share stays with the vehicle's day
    processDeposit(r4, "", at(15, 10));
    l_.add(7, at(15, 10).date(), "300");

    // The first rental's deposit: 200 kept, 300 given back; its received amount corrected.
    processDeposit(r1, "200", at(14, 11));
    l_.add(6, at(14, 11).date(), "200");
    l_.add(7, at(14, 11).date(), "300");
    modify(r1, "", "", "390", at(14, 12));
    l_.forget(r1);
    l_.add(2, at(8, 9).date(), "1000", r1);
    l_.add(1, at(11, 22).date(), "390", r1);
    l_.add(7, at(11, 22).date(), "1000", r1);
    l_.rentals[r1].received = m("390");

    // Reservations: one cancelled, one still open, one rented out (still out, nothing paid yet).
    const QString cancelled =
        reserve({false, "00002", {"京A1006"}, at(16, 8), at(18, 8), "400", "800"}, at(10, 10));
    cancelReservation(cancelled, at(13, 16));
    reserve({true, "H0001", {"京A1006"}, at(20, 8), at(22, 8), "400", "600"}, at(14, 17));
    const QString booked =
        reserve({false, "00001", {"京A1003"}, at(14, 9), at(16, 9), "400", "500"}, at(13, 15));
    l_.forget(booked);
    const QString r6 = rentOut({false, "00001", {"京A1003"}, at(14, 9), at(16, 9), "420", "1000"}, booked);

    // Extra income and expense, one expense for a vehicle.
    extra(true, "150", "", at(9, 18));
    extra(false, "80.5", "京A1002", at(13, 18));
    extra(false, "45", "", at(15, 18));

    // The registers: counted in the accounts by the day registered, in the vehicle costs by the day of
    // the cost.
    registerEntry<Tfrmoil>("京A1002", at(13, 19),
                           {{"燃油类型", "93#"}, {"油料单价", "7.5"}, {"加油量", "40"}},
                           {{"加油日期", QDate(2024, 3, 8)}});
    l_.add(10, QDate(2024, 3, 13), "300");
    l_.costs.push_back({"京A1002", 0, QDate(2024, 3, 8), m("300")});
    registerEntry<Tfrmoil>("京A1001", at(15, 19),
                           {{"燃油类型", "93#"}, {"油料单价", "8.1"}, {"加油量", "25.5"}},
                           {{"加油日期", QDate(2024, 3, 15)}});
    l_.add(10, QDate(2024, 3, 15), "206.55");
    l_.costs.push_back({"京A1001", 0, QDate(2024, 3, 15), m("206.55")});
    registerEntry<Tfrmbaoyang>("京A1003", at(12, 19), {{"保养地点", "4S店"}, {"费用", "380"}},
                               {{"保养日期", QDate(2024, 3, 12)}});
    l_.add(12, QDate(2024, 3, 12), "380");
    l_.costs.push_back({"京A1003", 1, QDate(2024, 3, 12), m("380")});
    registerEntry<Tfrmmaintain>(
        "京A1004", at(14, 19),
        {{"维修厂", "城东修理厂"}, {"材料费", "100"}, {"修理费", "50"}, {"其他费用", "25.5"}},
        {{"维修日期", QDate(2024, 3, 9)}});
    l_.add(11, QDate(2024, 3, 14), "175.5");
    l_.costs.push_back({"京A1004", 2, QDate(2024, 3, 9), m("175.5")});
    insure("京A1005", QDate(2024, 3, 1), "3200.75", at(1, 10));
    insure("京A1006", QDate(2024, 3, 11), "1250.5", at(11, 10));
    registerEntry<Tfrmpeccancy>("京A1002", at(14, 20),
                                {{"原因", "闯红灯"}, {"责任人", "王五"}, {"罚款金额", "200"}},
                                {{"违章日期", QDate(2024, 3, 10)}});
    l_.add(14, QDate(2024, 3, 14), "200");
    registerEntry<Tfrmaccident>("京A1004", at(12, 20),
                                {{"事发地点", "三环路"},
                                 {"肇事人", "王五"},
                                 {"事故描述", "追尾"},
                                 {"车损费", "1000"},
                                 {"赔偿金", "500"},
                                 {"其他费用", "0"},
                                 {"罚款金额", "200"},
                                 {"保险赔偿", "1200"}},
                                {{"事发日期", QDate(2024, 3, 12)}});
    l_.add(15, QDate(2024, 3, 12), "500");

    EXPECT_FALSE(r6.isEmpty());
    c_.setClock(at(15, 21));
}

// What the statistics show on a counter, rendered as text, with the ledger's totals beside it.
struct Rendering {
    QStringList program;
    QStringList ledger;
};

QString figureText(const std::array<Money, 18>& figures) {
    QStringList out;
    for (size_t i = 0; i < figures.size(); ++i)
        out << reports::AccountFigures::labels()[static_cast<int>(i)] + QLatin1Char('=') +
                   figures[i].toString();
    return out.join(QStringLiteral(", "));
}

Rendering render(Counter& c, const Ledger& l) {
    Rendering out;
    const QDate today(2024, 3, 15);
    const std::optional<DayRange> periods[] = {std::nullopt, DayRange{QDate(2024, 3, 10), today},
                                               DayRange{QDate(2024, 3, 12), QDate(2024, 3, 12)},
                                               DayRange{QDate(2024, 3, 1), QDate(2024, 3, 9)}};
    c.conn().execute(reports::rankingCleanupSql());
    for (const std::optional<DayRange>& range : periods) {
        const QString name =
            range ? range->from.toString(Qt::ISODate) + QStringLiteral("..") + range->to.toString(Qt::ISODate)
                  : QStringLiteral("all");
        auto section = [&](const QString& what, const QStringList& program, const QStringList& ledger) {
            out.program << name + QLatin1Char(' ') + what << program;
            out.ledger << name + QLatin1Char(' ') + what << ledger;
        };
        const reports::AccountFigures figures = reports::computeAccountFigures(
            c.conn(), reports::accountStatements(c.session->bast(), range, today,
                                                 reports::StatementForm::IndexFriendly));
        section(QStringLiteral("accounts"), {figureText(figures.values)}, {figureText(l.figures(range))});
        section(QStringLiteral("vehicle costs"),
                amountRowTexts(c.conn(), reports::vehicleCostSql(c.session->bast(), range, std::nullopt,
                                                                 reports::StatementForm::IndexFriendly)),
                l.vehicleCosts(range));
        QStringList ranked =
            amountRowTexts(c.conn(), reports::vehicleRankingSql(c.session->bast(), range, {}, today,
                                                                reports::StatementForm::IndexFriendly));
        ranked.sort();  // equal counts come in the database's order
        section(QStringLiteral("vehicle ranking"), ranked, l.vehicleRanking(range));
        for (bool members : {false, true})
            for (bool byAmount : {false, true})
                section(QString::fromUtf8(members ? "members" : "customers") +
                            QString::fromUtf8(byAmount ? " by amount" : " by rentals"),
                        amountRowTexts(
                            c.conn(),
                            reports::partyRankingSql(
                                c.session->bast(),
                                members ? reports::PartyKind::Member : reports::PartyKind::Customer, range,
                                byAmount ? reports::PartyOrder::ByAmount : reports::PartyOrder::ByRentals)),
                        l.partyRanking(members, range, byAmount));
    }
    return out;
}

TEST(BooksBalanceTest, CounterHistoryBalancesOnBothEngines) {
    std::map<db::EngineKind, QStringList> shown;
    for (db::EngineKind engine : {db::EngineKind::SQLite, db::EngineKind::PostgreSQL}) {
        SCOPED_TRACE(engine == db::EngineKind::SQLite ? "SQLite" : "PostgreSQL");
        Counter counter(engine);
        Ledger ledger;
        History(counter, ledger).run();
        const Rendering r = render(counter, ledger);
        EXPECT_EQ(r.program.join(u'\n'), r.ledger.join(u'\n'));
        shown[engine] = r.program;
    }
    EXPECT_EQ(shown[db::EngineKind::SQLite].join(u'\n'), shown[db::EngineKind::PostgreSQL].join(u'\n'));
}

}  // namespace
