/*
 * Reads and writes the records behind the booking screens. Parties come from 客户档案 or 会员档案 as
 * chosen by 客户类型, vehicles from 车辆档案, and status and mileage changes go through VehicleStatuses.
 * saveWithNextNumber runs a save in a transaction with a freshly drawn number and draws again when
 * that number is already stored. The number-list helpers fill a combo box with the first numbers
 * of a statement. As the operator types, they offer numbers whose own text, plate list or party
 * name starts with the typed text.
 */
#include "rental/rentalrecords.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTreeWidget>

#include "data/lookups.h"
#include "data/numberdraw.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "rental/rentalstate.h"

namespace rental {

namespace {

// A save that keeps losing its number to other workstations gives up after this many draws.
constexpr int kNumberDraws = 50;

// Returns empty text when the column is absent.
QString text(db::Dataset& query, const char* column) {
    const int index = query.fieldIndex(QString::fromUtf8(column));
    return index < 0 ? QString() : query.field(index).asString();
}

// Looks for the number only in 合同号 of the given table; any stored row counts.
bool numberStored(Session& session, const QString& table, const QString& number) {
    db::Dataset query(&session.connection());
    query.open(QStringLiteral("select [合同号] from [") + table + QStringLiteral("] where [合同号]=") +
               sqlString(session, number));
    return !query.isEmpty();
}

}  // namespace

QStringList platesOf(const QString& plateList) {
    return Lookups::SplitPlates(plateList);
}

std::optional<PartyKind> partyKindOf(const QString& partyType) {
    // The type is trimmed before comparing, so padded stored types still match; any other text has
    // no kind.
    const QString t = partyType.trimmed();
    if (t == ordinaryParty()) return PartyKind::Customer;
    if (t == memberParty()) return PartyKind::Member;
    return std::nullopt;
}

QString partyTypeText(PartyKind kind) {
    // Any kind other than Member maps to the ordinary type.
    return kind == PartyKind::Member ? memberParty() : ordinaryParty();
}

QString partyTable(PartyKind kind) {
    return kind == PartyKind::Member ? QStringLiteral("会员档案") : QStringLiteral("客户档案");
}

QString partyKeyColumn(PartyKind kind) {
    return kind == PartyKind::Member ? QStringLiteral("会员编号") : QStringLiteral("客户编号");
}

RentalRecord rentalRecordOf(db::Dataset& row) {
    RentalRecord r;
    r.contract = text(row, "合同号");
    r.partyType = text(row, "客户类型");
    r.partyKind = partyKindOf(r.partyType);
    r.partyNumber = text(row, "客户编号");
    r.plateText = text(row, "车牌号");
    r.plates = platesOf(r.plateText);
    // The drivers column is split with the same splitter as the plates.
    r.drivers = platesOf(text(row, "司机"));
    return r;
}

QString plateList(const QStringList& plates) {
    QString out;
    // Each plate is followed by '/', so {A, B} gives "A/B/" and an empty list gives empty text.
    for (const QString& plate : plates) out += plate + QLatin1Char('/');
    return out;
}

std::optional<PartyRecord> readParty(Session& session, const QString& partyType, const QString& number) {
    const std::optional<PartyKind> kind = partyKindOf(partyType);
    // An unrecognised type returns no party without running a query.
    if (!kind) return std::nullopt;
    db::Dataset query(&session.connection());
    query.open(QStringLiteral("select * from [") + partyTable(*kind) + QStringLiteral("] where [") +
               partyKeyColumn(*kind) + QStringLiteral("]=") + sqlString(session, number));
    if (query.isEmpty()) return std::nullopt;
    query.first();
    PartyRecord party;
    // The key column differs per table (会员编号 or 客户编号) and is read by name rather than through
    // text().
    party.number = query.fieldByName(partyKeyColumn(*kind)).asString();
    party.name = text(query, "姓名");
    party.sex = text(query, "性别");
    party.idKind = text(query, "证件");
    party.idNumber = text(query, "证件号码");
    party.phone = text(query, "联系电话");
    party.mail = text(query, "电子信箱");
    return party;
}

std::optional<PartyRecord> readParty(Session& session, const RentalRecord& rental) {
    return readParty(session, rental.partyType, rental.partyNumber);
}

void showParty(QTreeWidget* list, const std::optional<PartyRecord>& party) {
    list->clear();
    if (!party) return;
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, party->number);
    item->setText(1, party->name);
    item->setText(2, party->sex);
    item->setText(3, party->idKind);
    item->setText(4, party->idNumber);
}

std::vector<VehicleRecord> readVehicles(Session& session, const QStringList& plates) {
    std::vector<VehicleRecord> vehicles;
    db::Dataset query(&session.connection());
    // Runs one lookup per plate on a reused dataset. The result has one entry per input plate, in
    // input order, duplicates included.
    for (const QString& plate : plates) {
        query.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + sqlString(session, plate));
        VehicleRecord v;
        // A plate not on file keeps the plate as given and found stays false; a found plate takes
        // the spelling stored in 车牌号.
        v.plate = plate;
        if (!query.isEmpty()) {
            query.first();
            v.found = true;
            v.plate = text(query, "车牌号");
            v.type = text(query, "车型");
            v.name = text(query, "车名");
            v.color = text(query, "颜色");
            v.status = text(query, "状态");
            v.mileage = text(query, "里程");
            v.dailyLimit = text(query, "日限里程");
            v.picture = text(query, "图片路径").trimmed();
        }
        vehicles.push_back(v);
        query.close();
    }
    return vehicles;
}

VehicleTaken::VehicleTaken(const QString& plate)
    : std::runtime_error(plate.toStdString()),
      plate_(plate),
      message_(QStringLiteral("车牌号为[") + plate +
               QStringLiteral("]的车辆已经被租出，本次操作没有保存，请您选择其他车辆！")) {}

void VehicleStatuses::take(const QStringList& plates, const QString& status) {
    for (const QString& plate : plates) {
        // The update itself is the test: it changes the row only while the status is not the
        // rented one, and a NULL status counts as not rented.
        const qint64 changed = session_.connection().execute(
            QStringLiteral("update [车辆档案] set [状态]=") + sqlString(session_, status) +
            QStringLiteral(" where [车牌号]=") + sqlString(session_, plate) +
            QStringLiteral(" and ([状态] is null or [状态]<>") + sqlString(session_, vehicleRented()) +
            QStringLiteral(")"));
        // Zero changed rows means the plate is not on file or is already rented. Plates earlier in
        // the list stay updated unless the surrounding transaction is rolled back.
        if (changed == 0) throw VehicleTaken(plate);
    }
}

void VehicleStatuses::rentOut(const QStringList& plates) {
    take(plates, vehicleRented());
}

void VehicleStatuses::reserve(const QStringList& plates) {
    // A reserved vehicle passes the same test, so it can be reserved again; only the rented status
    // blocks.
    take(plates, vehicleReserved());
}

void VehicleStatuses::release(const QStringList& plates) {
    // Unconditional: every listed plate becomes available, whatever its status.
    for (const QString& plate : plates)
        session_.connection().execute(QStringLiteral("update [车辆档案] set [状态]=") +
                                      sqlString(session_, vehicleAvailable()) +
                                      QStringLiteral(" where [车牌号]=") + sqlString(session_, plate));
}

void VehicleStatuses::releaseReserved(const QStringList& plates) {
    // Only vehicles still reserved return to available, so one rented out in the meantime keeps
    // its status.
    for (const QString& plate : plates)
        session_.connection().execute(
            QStringLiteral("update [车辆档案] set [状态]=") + sqlString(session_, vehicleAvailable()) +
            QStringLiteral(" where [车牌号]=") + sqlString(session_, plate) + QStringLiteral(" and [状态]=") +
            sqlString(session_, vehicleReserved()));
}

bool VehicleStatuses::setMileage(const QString& plate, const QString& mileage) {
    const QString t = mileage.trimmed();
    // An empty reading is not an error and leaves the stored mileage unchanged.
    if (t.isEmpty()) return true;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // Non-numeric or negative text is refused without writing. The value is written through
    // QString::number, so only the parsed number reaches the statement.
    if (!ok || value < 0) return false;
    session_.connection().execute(QStringLiteral("update [车辆档案] set [里程]=") + QString::number(value) +
                                  QStringLiteral(" where [车牌号]=") + sqlString(session_, plate));
    return true;
}

QString saveWithNextNumber(Session& session, const QString& table, const std::function<void()>& before,
                           const std::function<void(const QString& number)>& write) {
    // Each attempt runs before, the draw and write inside one new transaction, so the effects of
    // before are redone on every draw.
    for (int draw = 1;; ++draw) {
        QString number;
        try {
            db::Transaction transaction(session.connection());
            if (before) before();
            // A failure before or during the draw leaves number empty, and such a failure is
            // always rethrown.
            number = ContractNumbers::draw(session.connection(), table, session.clock().today());
            write(number);
            transaction.commit();
            return number;
        } catch (const db::DbError&) {
            // Rolled back. A number stored already (by a path that passed the counter by) moves the counter
            // past it and the save draws again; any other failure is the caller's.
            if (number.isEmpty() || draw >= kNumberDraws || !numberStored(session, table, number)) throw;
            // Example: the draw returns N, write fails, and numberStored finds N already in the
            // table. catchUp then moves the counter past N and the loop draws again; once 50 draws
            // are reached, the error is rethrown instead.
            ContractNumbers::catchUp(session.connection(), table, number);
        }
    }
}

QStringList numberList(db::Connection& connection, const QString& sql) {
    db::Dataset query(&connection);
    query.open(sql);
    QStringList numbers;
    numbers.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row) numbers << query.text(row, 0);
    return numbers;
}

namespace {

// The parts of a number list's statement "select <column> from ... [order by ...]": the column and the
// statement without its order.
QString listedColumn(const QString& sql) {
    // Captures, case-insensitively and lazily, the text between the leading select and the first
    // from. "select [合同号] from [车辆出租]" gives "[合同号]"; a statement not of that shape gives empty
    // text.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).captured(1).trimmed();
}
QString withoutOrder(const QString& sql) {
    // Cuts at the last " order by " so the statement can be nested as derived table q; the outer
    // query applies its own order.
    const qsizetype order = sql.lastIndexOf(QStringLiteral(" order by "), -1, Qt::CaseInsensitive);
    return order < 0 ? sql : sql.left(order);
}

// Texts from `from` up to the last text starting with it, for an index range instead of a LIKE.
QString startsWith(Session& session, const QString& column, const QString& from) {
    // U+FFFF is the highest UTF-16 unit, so the range takes every text beginning with from. For
    // example, "AB" gives >= 'AB' and < 'AB' followed by U+FFFF.
    return column + QStringLiteral(">=") + sqlString(session, from) + QStringLiteral(" and ") + column +
           QLatin1Char('<') + sqlString(session, from + QChar(0xFFFF));
}

}  // namespace

QStringList matchingNumbers(Session& session, const QString& sql, const QString& typed, int limit) {
    const QString statement = matchingStatement(session, sql, typed, limit);
    return statement.isEmpty() ? QStringList() : numberList(session.connection(), statement);
}

QString matchingStatement(Session& session, const QString& sql, const QString& typed, int limit) {
    const QString text = typed.trimmed();
    const QString column = listedColumn(sql);
    // Blank text or an unrecognised statement gives an empty statement, and matchingNumbers then
    // returns no numbers without running a query.
    if (text.isEmpty() || column.isEmpty()) return {};
    const QString number = QStringLiteral("q.") + column;
    // The rentals and reservations whose plate list or party's name starts with the text.
    QStringList of;
    // Builds three sub-queries per table: by plate list, by name in 客户档案 for ordinary parties, and
    // by name in 会员档案 for members, six in all.
    for (const char* table : {"车辆出租", "车辆预租"}) {
        const QString t = QString::fromUtf8(table);
        of << QStringLiteral("select [合同号] from [") + t + QStringLiteral("] where ") +
                  startsWith(session, QStringLiteral("[车牌号]"), text);
        of << QStringLiteral("select [合同号] from [") + t + QStringLiteral("] where [客户类型]=") +
                  sqlString(session, ordinaryParty()) +
                  QStringLiteral(" and [客户编号] in (select [客户编号] from [客户档案] where ") +
                  startsWith(session, QStringLiteral("[姓名]"), text) + QStringLiteral(")");
        of << QStringLiteral("select [合同号] from [") + t + QStringLiteral("] where [客户类型]=") +
                  sqlString(session, memberParty()) +
                  QStringLiteral(" and [客户编号] in (select [会员编号] from [会员档案] where ") +
                  startsWith(session, QStringLiteral("[姓名]"), text) + QStringLiteral(")");
    }
    // A row matches when its own number starts with the text or when it appears in any sub-query's
    // 合同号 list.
    QString where = QLatin1Char('(') + startsWith(session, number, text) + QLatin1Char(')');
    for (const QString& sub : of)
        where += QStringLiteral(" or ") + number + QStringLiteral(" in (") + sub + QLatin1Char(')');
    // Example: "select [合同号] from [车辆出租] order by [合同号]" becomes "select top <limit> q.[合同号] from
    // (select [合同号] from [车辆出租]) q where ... order by q.[合同号]".
    return QString(QStringLiteral("select top ") + QString::number(limit) + QLatin1Char(' ') + number +
                   QStringLiteral(" from (") + withoutOrder(sql) + QStringLiteral(") q where ") + where +
                   QStringLiteral(" order by ") + number);
}

void fillNumberBox(QComboBox* box, Session& session, const QString& sql) {
    // The drop-down holds the first numbers of the list; a long history is found by typing.
    const QString column = listedColumn(sql);
    // The top clause goes in after select by cutting sql at the first occurrence of the column.
    // Without a recognised column, the whole statement is listed.
    const QString first = column.isEmpty() ? sql
                                           : QStringLiteral("select top ") + QString::number(kNumberBoxRows) +
                                                 QLatin1Char(' ') + sql.mid(sql.indexOf(column));
    const QStringList numbers = numberList(session.connection(), first);
    // The edited text is saved before the list is replaced and set back afterwards, so what the
    // operator typed stays in an editable box.
    const QString edited = box->currentText();
    auto* model = qobject_cast<QStringListModel*>(box->model());
    // The box's model is reused when it is already a QStringListModel; otherwise a new one owned
    // by the box replaces it.
    if (!model) {
        model = new QStringListModel(box);
        box->setModel(model);
    }
    model->setStringList(numbers);
    if (box->isEditable()) box->setEditText(edited);
    if (!box->isEditable()) return;

    // Matches as the operator types: numbers, plates and party names, from the engine.
    QCompleter* completer = box->findChild<QCompleter*>(QStringLiteral("numberMatches"));
    if (!completer) {
        completer = new QCompleter(new QStringListModel(box), box);
        completer->setObjectName(QStringLiteral("numberMatches"));
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        box->setCompleter(completer);
    }
    // Drops the lambda of an earlier call before connecting the new one, so each edit runs a
    // single query with the current sql.
    QObject::disconnect(box->lineEdit(), &QLineEdit::textEdited, completer, nullptr);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, completer,
                     [box, completer, &session, sql](const QString& text) {
                         QStringList matches;
                         try {
                             matches = matchingNumbers(session, sql, text, kNumberMatches);
                         } catch (const db::DbError& e) {
                             logging::error(e.fullText());
                         }
                         static_cast<QStringListModel*>(completer->model())->setStringList(matches);
                         // The popup opens only when there are matches and the line still shows
                         // the text the matches were read for.
                         if (matches.isEmpty() || box->lineEdit()->text() != text) return;
                         completer->complete();
                     });
}

}  // namespace rental
