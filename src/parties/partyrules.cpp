/*
 * Implements the rules shared by customers and members. The static helpers map a Kind to its
 * table, number column and rental 客户类型 text. named finds rental or reservation rows by number and
 * type, and canDelete and canRenumber warn and refuse when it finds any. blacklist and
 * askAndBlacklist set 黑名单 on a current row. convertToMember copies a customer into 会员档案 under a
 * drawn number, re-points the customer's rentals and reservations and deletes the customer row,
 * all inside one transaction.
 */
#include "partyrules.h"

#include "data/numberdraw.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"

QString PartyRules::table(Kind kind) {
    return kind == Kind::Customer ? QStringLiteral("客户档案") : QStringLiteral("会员档案");
}

QString PartyRules::numberColumn(Kind kind) {
    return kind == Kind::Customer ? QStringLiteral("客户编号") : QStringLiteral("会员编号");
}

QString PartyRules::typeText(Kind kind) {
    return kind == Kind::Customer ? QStringLiteral("普通") : QStringLiteral("会员");
}

// The number is drawn from the kind's own table and column, so customers and members are counted
// separately.
QString PartyRules::nextNumber(Kind kind) {
    return session_.bast().NextKey(table(kind), numberColumn(kind), 5);
}

// A rental table names a party by number and type together, so customer 00012 and member 00012
// never match each other. Both values go through sqlString, and the result is true when any row
// matches.
bool PartyRules::named(const QString& rentalTable, Kind kind, const QString& number) {
    db::Dataset query(&session_.connection());
    query.open(QStringLiteral("select * from [") + rentalTable + QStringLiteral("] where [客户编号]=") +
               sqlString(session_, number) + QStringLiteral(" and [客户类型]=") +
               sqlString(session_, typeText(kind)));
    return !query.isEmpty();
}

bool PartyRules::canDelete(Kind kind, const QString& number) {
    const QString who = kind == Kind::Customer ? QStringLiteral("该客户") : QStringLiteral("该会员");
    // Rentals are checked first: a party with both rentals and reservations gets only the rental
    // warning, and the reservation query is skipped.
    if (named(QStringLiteral("车辆出租"), kind, number)) {
        session_.messages().warning(who + QStringLiteral("尚有租车记录，为了保证数据的完整性，禁止删除！"));
        return false;
    }
    if (named(QStringLiteral("车辆预租"), kind, number)) {
        session_.messages().warning(who + QStringLiteral("尚有预租记录，为了保证数据的完整性，禁止删除！"));
        return false;
    }
    return true;
}

bool PartyRules::canRenumber(Kind kind, const QString& oldNumber) {
    // The && short-circuits, so the reservation table is queried only when no rental names the old
    // number.
    if (!named(QStringLiteral("车辆出租"), kind, oldNumber) &&
        !named(QStringLiteral("车辆预租"), kind, oldNumber))
        return true;
    session_.messages().warning(kind == Kind::Customer
                                    ? QStringLiteral("该客户尚有租车或预租记录，不能修改客户编号！")
                                    : QStringLiteral("该会员尚有租车或预租记录，不能修改会员编号！"));
    return false;
}

void PartyRules::blacklist(db::Dataset& row) {
    // If setting the flag or posting throws, the edit is cancelled before the exception is
    // rethrown, so the dataset does not stay in edit state holding the half-made change.
    row.edit();
    try {
        row.fieldByName(QStringLiteral("黑名单")).setBoolean(true);
        row.post();
    } catch (...) {
        row.cancel();
        throw;
    }
}

void PartyRules::askAndBlacklist(Kind kind, db::Dataset& list) {
    // A closed or empty list is refused before any field is read, because there is no current row
    // to take a number from.
    if (!list.isOpen() || list.isEmpty()) {
        session_.messages().error(QStringLiteral("数据为空，没有可以操作的对象！"));
        return;
    }
    // For example, number 00012 on a customer gives the question "您确信要将编号为[00012]的客户转入黑名单么？".
    const QString number = list.fieldByName(numberColumn(kind)).asString();
    const QString who = kind == Kind::Customer ? QStringLiteral("]的客户转入黑名单么？")
                                               : QStringLiteral("]的会员转入黑名单么？");
    if (!session_.messages().confirm(QStringLiteral("您确信要将编号为[") + number + who)) return;
    blacklist(list);
    session_.messages().information(QStringLiteral("操作完成!"));
}

void PartyRules::markBlacklisted(ui::Grid& grid) {
    // Rows whose 黑名单 is set are drawn with two colours: pure red and a pale pink (255, 225, 225).
    grid.setRowMark({QStringLiteral("黑名单"), QColor(Qt::red), QColor(255, 225, 225)});
}

QString PartyRules::convertToMember(db::Dataset& customer) {
    const QString oldNumber = customer.fieldByName(QStringLiteral("客户编号")).asString();
    const qint64 id = customer.fieldByName(QStringLiteral("ID")).asInteger();

    db::Connection& connection = session_.connection();
    // Every step up to commit runs inside this transaction. A throw at any step means commit is
    // never reached.
    db::Transaction transaction(connection);
    db::Dataset member(&connection);
    // Only the new row is needed: no member row is read.
    member.open(QStringLiteral("select * from 会员档案 where ID=0"));
    member.append();
    // Skipped columns: ID in any letter case, 会员编号, which is filled by the number draw below, and
    // any column the customer table lacks. Null values stay null instead of being converted.
    for (const db::FieldDef& def : member.fieldDefs()) {
        const QString& name = def.name;
        if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ||
            name == QStringLiteral("会员编号") || customer.fieldIndex(name) < 0)
            continue;
        const db::Field from = customer.fieldByName(name);
        db::Field to = member.fieldByName(name);
        if (from.isNull()) {
            to.setNull();
        } else {
            to.setValue(from.value());
        }
    }
    // A member number another workstation stores meanwhile is passed over.
    const QString number = NumberDraw(connection, table(Kind::Member), numberColumn(Kind::Member), [this] {
                               return nextNumber(Kind::Member);
                           }).store([&member](const QString& n) {
        member.fieldByName(QStringLiteral("会员编号")).setString(n);
        member.post();
    });

    // Only rows typed 普通 with the old number are changed, and type and number change in one
    // statement. For example, 普通/00012 becomes 会员/00031.
    const QString repoint = QStringLiteral(" set 客户类型=") + sqlString(session_, QStringLiteral("会员")) +
                            QStringLiteral(",客户编号=") + sqlString(session_, number) +
                            QStringLiteral(" where 客户类型=") + sqlString(session_, QStringLiteral("普通")) +
                            QStringLiteral(" and 客户编号=") + sqlString(session_, oldNumber);
    connection.execute(QStringLiteral("update 车辆出租") + repoint);
    connection.execute(QStringLiteral("update 车辆预租") + repoint);
    // The customer row is deleted by the ID read at the start. This is the last step before
    // commit.
    connection.execute(QStringLiteral("delete from [客户档案] where [ID]=") + QString::number(id));
    transaction.commit();
    return number;
}
