#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/db/money.h"

class QComboBox;
class QPoint;
class QTreeWidget;
class QWidget;
class Session;

namespace db {
class Dataset;
}

// A date-time text that EstimateRent cannot read.
class LookupError : public std::runtime_error {
  public:
    explicit LookupError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The lookups and record operations many screens share: parties and vehicles by number or plate with the
// blacklist and status checks, vehicle status updates, plate lists, rent estimates, deposits, amounts in
// capital numerals, rental remarks and the list-view conveniences of the editing screens. Each call runs its
// own short query on the session's connection unless a caller's dataset is named; messages go through the
// session.
//
// List views are QTreeWidgets in report style: the caption is column 0, sub-item i is column i + 1.
class Lookups {
  public:
    explicit Lookups(Session& session) : session_(session) {}

    // Finds a member (member true) or customer by number, exactly or as a substring. Returns true when the
    // entry is settled: the party was put as the list's only row (number, 姓名, 性别, 证件, 证件号码), or
    // nothing matched (reported). False for an empty number, several matches (the caller opens its picker),
    // or a blacklisted party (reported).
    bool LookupParty(QTreeWidget* list, const QString& number, bool exact, bool member);

    // Looks up each plate of a plate list and adds the vehicles (车牌号, 车型, 车名, 里程, 日限里程) to the
    // list. search true: substring match with the status checks (a reserved vehicle is asked about, a rented
    // one is refused and skipped). Returns false when a plate matches several vehicles (the caller opens its
    // picker); true otherwise, also when a plate matches nothing (reported) or is listed already (the scan
    // stops there). The plates added are appended to *added when given.
    bool LookupVehicles(QTreeWidget* list, const QString& plates, bool search, QStringList* added = nullptr);
    // The same with the match and the status checks chosen apart: a picker hands over the exact plate of
    // the row chosen (京A123 is not also 京A1234) and still wants the status checks.
    enum class PlateMatch { Contains, Exact };
    bool LookupVehicles(QTreeWidget* list, const QString& plates, PlateMatch match, bool statusChecks,
                        QStringList* added = nullptr);

    // Sets 状态 of every vehicle listed (by caption), in one transaction unless the caller holds one.
    void SetStatusOfListed(QTreeWidget* list, const QString& status);
    // Sets 状态 of every vehicle of a rental. False (reported "车辆状态更新失败!") when there is no such
    // rental.
    bool SetStatusOfContract(const QString& contract, const QString& status);

    // The captions of the list's rows as a plate list ("京A1/京B2/"); an empty list gives an empty text.
    static QString JoinPlates(const QTreeWidget* list);
    // The plates of a plate list (a stored 车牌号, or plates typed with "/" between them): the pieces between
    // "/", trimmed, the empty ones left out, in order, at most 100. The one reading of a plate list; the
    // rental screens reach it through rental::platesOf.
    static QStringList SplitPlates(const QString& plates);
    // The pieces of a text split at every "/", at most 255 (SplitItems[1..] of the login window); the
    // empty piece after a final "/" is not an item.
    static QStringList SplitSlashList(const QString& text);

    // True when no row of table has column = value (all three trimmed).
    bool ValueAbsent(const QString& table, const QString& column, const QString& value);
    // True when no customer (customer true) or member holds the number yet; otherwise the warning
    // "该编号已存在,系统将重新生成一个编号,请您重新保存数据!" and false.
    bool CheckNumberUnique(const QString& number, bool customer);
    // The absolute difference in hours, with fractions.
    static double HoursBetween(const QDateTime& a, const QDateTime& b);
    // Fills a pick list with every 车牌号 of 车辆档案 in ascending order.
    void FillPlateList(QComboBox* box);

    // The rent of one vehicle for a rate kind ("时租", "日租", "月租", "年租"; any other kind gives 0)
    // between two date-time texts: the hourly price times the hours, or the daily, monthly or yearly price
    // times the days, fractions included, in ten-thousandths of a yuan rounded half away from zero. The query
    // is left open on the vehicle's row; a null price or an unknown plate counts as 0. Throws LookupError for
    // a text that is not a date-time and db::DbError for a failing query.
    db::Money EstimateRent(const QString& plate, const QString& kind, db::Dataset& query, const QString& end,
                           const QString& start);
    // The vehicle prices of each rate kind, as 车辆档案 holds them (a null price is 0).
    struct RentRates {
        db::Money hourly, daily, monthly, yearly;  // 时租价格, 日租价格, 月租价格, 年租价格
    };
    // EstimateRent's arithmetic: the rent for a rate kind over the seconds from start to end (negative when
    // end comes first), rounded half away from zero to a ten-thousandth; 0 for any other kind.
    static db::Money RentFor(const QString& kind, const RentRates& rates, const QDateTime& start,
                             const QDateTime& end);
    // The prices of a vehicle (all 0 for an unknown plate), read into query.
    RentRates VehicleRates(const QString& plate, db::Dataset& query);
    // 租车押金 of the vehicle (0 when null or unknown), read into query.
    db::Money VehicleDeposit(const QString& plate, db::Dataset& query);

    // The amount in capital numerals as financial documents write it, rounded to the fen: zeros collapse
    // to one 零 (1005 -> 壹仟零伍圆整, 100010000 -> 壹亿零壹万圆整), 整 ends an amount without 角 and 分,
    // a zero 角 before 分 is 零 (10.01 -> 壹拾圆零壹分), and an amount below one yuan has no 圆 (0.05 ->
    // 伍分). A negative amount is written with "负" in front.
    static QString MoneyToChinese(db::Money amount);

    // 备注 of the rental; the empty text when there is no such rental. A remark that cannot be read throws
    // db::DbError (it is never taken for an empty one).
    QString RentalRemark(const QString& contract);
    // Stores the rental's 备注. False, with the error "备注存储失败！" (and the database's reason on a second
    // line when the statement failed), when it was not stored (a failing statement or no such rental).
    bool SetRentalRemark(const QString& contract, const QString& remark);

    // List-view conveniences for in-place editors (the editor is a sibling of the list view).
    static void PlaceEditorOverColumn(const QTreeWidget* list, QWidget* editor, int column);
    static bool PlaceEditorOverItem(const QTreeWidget* list, QWidget* editor, int column);
    // Sets sub-item `subItem` (column subItem + 1) of the row at point (viewport coordinates) to text, or to
    // fallback when text is empty. False when no row lies there.
    static bool SetSubItemAt(QTreeWidget* list, const QPoint& point, int subItem, const QString& text,
                             const QString& fallback);
    // True when the point (viewport coordinates) is on a row's check box.
    static bool HitsCheckBox(int x, int y, const QTreeWidget* list);

  private:
    QString s(const QString& value) const;
    void setVehicleStatus(const QString& plate, const QString& status);

    Session& session_;
};
