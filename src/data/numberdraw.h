#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TBast;

namespace db {
class Connection;
}

// Stores a new row under a number the program draws (party numbers from NextKey, contract numbers from
// NextDateSerial), so that two workstations saving at the same moment never store one number twice. The
// number column has a unique index: the row is written with the number drawn, and when the database refuses
// it because another workstation stored that number first, the next number is drawn and the row written
// again. A failure of any other kind is thrown at once.
//
//     const QString contract =
//         NumberDraw::nextDateSerial(session.bast(), QStringLiteral("车辆出租"), QStringLiteral("合同号"), 5)
//             .store([&](const QString& number) {
//             rental.fieldByName(QStringLiteral("合同号")).setString(number);
//                                                 rental.post(); });
//
// Inside a transaction each try runs after a savepoint, so a refused try leaves the rest of the transaction
// as it was (a failed statement would otherwise spoil a PostgreSQL transaction). Outside one, write must
// consist of one statement (a dataset's post of one row), which a refusal leaves without effect.
// On the server, the workstations storing numbers of one column take turns, from the write to the end of
// the transaction (an SQLite file lets one writer at a time anyway): a number drawn again then follows
// every number stored before it, so a workstation that lost a race does not lose the next one as well.
// A number the operator typed is not for this class: its refusal is the operator's to answer.
class NumberDraw {
  public:
    using Draw = std::function<QString()>;
    using Write = std::function<void(const QString& number)>;
    // Numbers tried before giving up (the losing workstation normally needs one more).
    static constexpr int kTries = 20;

    // table.column: the number's column, whose unique violations mean "taken"; draw: gives the next number.
    NumberDraw(db::Connection& connection, const QString& table, const QString& column, Draw draw);
    // Drawn with TBast::NextKey / TBast::NextDateSerial over table.column.
    static NumberDraw nextKey(TBast& bast, const QString& table, const QString& column, int width);
    static NumberDraw nextDateSerial(TBast& bast, const QString& table, const QString& column, int width);

    // Writes the row with first (a number drawn earlier, e.g. the one the screen shows), or with a fresh
    // number when first is empty, drawing again while the number is taken. Returns the number stored.
    // Throws db::DbError: any failure but a taken number, or a taken number after kTries numbers (or when
    // the draw offers a number already tried); nothing of the tries is then stored.
    QString store(const Write& write, const QString& first = QString()) const;

  private:
    QString attempt(const Write& write, const QString& first) const;

    db::Connection& connection_;
    QString table_;
    QString column_;
    Draw draw_;
};

// The contract numbers of rentals and reservations: the day (yyyyMMdd) and a counter of five digits or more,
// drawn from the counters kept in the database (table 合同编号计数, one per kind and day). A number once
// drawn is never drawn again for its kind, whether its row is then deleted, cancelled, turned into a rental
// or never stored. The counter is advanced in the caller's transaction: two workstations never draw the same
// number (the second waits for the first one's transaction), and a save that is rolled back leaves no trace
// in the counter (its number may be drawn again, as nothing holds it).
class ContractNumbers {
  public:
    // kind: 车辆出租 or 车辆预租 (schema::contractNumberKinds). Throws db::DbError.
    static QString draw(db::Connection& connection, const QString& kind, const QDate& day, int width = 5);
    // After number was found stored already (by a path that passed the counter by): moves the counter of its
    // kind and day up to it, so that the next draw follows it.
    static void catchUp(db::Connection& connection, const QString& kind, const QString& number);
    // The largest counter of kind and day that the tables holding such numbers hold; 0 for none.
    static qint64 largestStored(db::Connection& connection, const QString& kind, const QDate& day);
};
