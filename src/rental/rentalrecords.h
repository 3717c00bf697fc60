#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QComboBox;
class QTreeWidget;
class Session;

namespace db {
class Connection;
class Dataset;
}  // namespace db

// What the rental screens read and write around a rental: its party and vehicles, the vehicle statuses each
// booking sets (checked again in the statement that sets them), the day's contract numbers and the drop-downs
// of contract numbers.
namespace rental {

// 客户类型 of a rental or reservation.
inline QString ordinaryParty() {
    return QStringLiteral("普通");
}
inline QString memberParty() {
    return QStringLiteral("会员");
}

// The party a 客户类型 names: "普通" a walk-in customer (客户档案), "会员" a member (会员档案). Any other
// text names no party at all.
enum class PartyKind { Customer, Member };
std::optional<PartyKind> partyKindOf(const QString& partyType);  // the trimmed text
QString partyTypeText(PartyKind kind);                           // "普通" / "会员"
QString partyTable(PartyKind kind);                              // "客户档案" / "会员档案"
QString partyKeyColumn(PartyKind kind);                          // "客户编号" / "会员编号"

// The plates of a stored plate list: the pieces between "/", trimmed, the empty ones left out, in order, at
// most 100 (the one rule, Lookups::SplitPlates).
QStringList platesOf(const QString& plateList);
// Plates joined as a stored plate list: each followed by "/".
QString plateList(const QStringList& plates);

// A rental or reservation as every screen reads it: its number, party reference, plates and drivers.
struct RentalRecord {
    QString contract;                    // 合同号
    QString partyType;                   // 客户类型 as stored (shown as it is)
    std::optional<PartyKind> partyKind;  // what it names; nullopt: no party
    QString partyNumber;                 // 客户编号
    QString plateText;                   // 车牌号 as stored (printed as it is)
    QStringList plates;                  // platesOf(plateText)
    QStringList drivers;                 // 司机 read as a list
};
// The current row of a query on 车辆出租 or 车辆预租 (columns absent from the query stay empty).
RentalRecord rentalRecordOf(db::Dataset& row);

// A date-time as the rental screens show and print it.
inline QString minuteText(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

// A party of a rental: the number and the columns the screens show and print.
struct PartyRecord {
    QString number;
    QString name;      // 姓名
    QString sex;       // 性别
    QString idKind;    // 证件
    QString idNumber;  // 证件号码
    QString phone;     // 联系电话
    QString mail;      // 电子信箱
};
// Reads the party a 客户类型 and 客户编号 name: "select * from [会员档案] where [会员编号]=" s(number) for
// "会员", "select * from [客户档案] where [客户编号]=" s(number) for "普通". nullopt when there is no such
// party, and for any other 客户类型 (nothing is read then).
std::optional<PartyRecord> readParty(Session& session, const QString& partyType, const QString& number);
std::optional<PartyRecord> readParty(Session& session, const RentalRecord& rental);
// Makes the party the only row of a party list (number, 姓名, 性别, 证件, 证件号码); no party empties it.
void showParty(QTreeWidget* list, const std::optional<PartyRecord>& party);

// A vehicle of a rental as its lists show it.
struct VehicleRecord {
    QString plate;       // 车牌号
    QString type;        // 车型
    QString name;        // 车名
    QString color;       // 颜色
    QString status;      // 状态
    QString mileage;     // 里程
    QString dailyLimit;  // 日限里程
    QString picture;     // 图片路径
    bool found = false;  // false: no vehicle has the plate (only the plate is filled)
};
// Each plate read with "select * from [车辆档案] where [车牌号]=" s(plate), in order.
std::vector<VehicleRecord> readVehicles(Session& session, const QStringList& plates);

// A vehicle a booking cannot take any more: another workstation rented it out since it was listed, or it is
// no longer on record. message() is the operator's text and names the vehicle.
class VehicleTaken : public std::runtime_error {
  public:
    explicit VehicleTaken(const QString& plate);
    const QString& plate() const { return plate_; }
    const QString& message() const { return message_; }

  private:
    QString plate_;
    QString message_;
};

// The vehicle statuses the rental screens set, each statement checking the stored status itself. Run them
// inside the transaction of the whole action.
class VehicleStatuses {
  public:
    explicit VehicleStatuses(Session& session) : session_(session) {}

    // "租出" for each plate; throws VehicleTaken for the first that is rented out already (or gone).
    void rentOut(const QStringList& plates);
    // "预租" for each plate; throws VehicleTaken for the first that is rented out already (or gone).
    void reserve(const QStringList& plates);
    // "待租" for every plate.
    void release(const QStringList& plates);
    // "待租" for the plates that are still "预租" (a reservation's vehicles that were not taken).
    void releaseReserved(const QStringList& plates);
    // Stores a vehicle's mileage, a whole number; a blank mileage is not written. False (nothing written)
    // for a text that is not a whole number.
    bool setMileage(const QString& plate, const QString& mileage);

  private:
    void take(const QStringList& plates, const QString& status);
    Session& session_;
};

// Runs a save that draws the day's next contract number of table.合同号 (yyyyMMdd and a five-digit counter,
// from the counter of its kind: ContractNumbers) as one transaction: `before` runs first (the checked vehicle
// updates, which also make concurrent saves of the same vehicles wait for each other), then the number is
// drawn and `write` stores the rows with it. Should the number be stored already (the unique index refuses
// it), everything is rolled back, the counter moved past it and the save run again, so the operator never
// sees the clash. Returns the stored number.
// Exceptions of before and write (db::DbError, VehicleTaken, ...) roll back and propagate.
QString saveWithNextNumber(Session& session, const QString& table, const std::function<void()>& before,
                           const std::function<void(const QString& number)>& write);

// The first column of a query as texts (the contract numbers of a list).
QStringList numberList(db::Connection& connection, const QString& sql);
// The numbers of a list statement "select <number> from ... [order by ...]" (at most `limit`, in number
// order) that start with the typed text, or whose rental or reservation has a plate list or a party name
// that starts with it; each through the engine's indexes. Empty for an empty text.
QStringList matchingNumbers(Session& session, const QString& sql, const QString& typed, int limit);
// The statement matchingNumbers() runs; empty for an empty text.
QString matchingStatement(Session& session, const QString& sql, const QString& typed, int limit);
inline constexpr int kNumberBoxRows = 200;
inline constexpr int kNumberMatches = 50;
// Fills a drop-down with the first kNumberBoxRows numbers of the list statement sql, replacing its items and
// keeping its edit text, and, in an editable box, offers matchingNumbers() as the operator types (a long
// history is never read whole). Enter and the load button go on reading the box's text.
void fillNumberBox(QComboBox* box, Session& session, const QString& sql);

}  // namespace rental
