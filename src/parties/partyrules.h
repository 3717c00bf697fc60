#pragma once

#include <QString>

class Session;

namespace db {
class Dataset;
}
namespace ui {
class Grid;
}

// The rules customers and members share: their tables and numbers, the guard that keeps a party named by a
// rental or a reservation, the blacklist, and the move of a customer into the member table.
class PartyRules {
  public:
    enum class Kind { Customer, Member };

    explicit PartyRules(Session& session) : session_(session) {}

    static QString table(Kind kind);         // "客户档案" / "会员档案"
    static QString numberColumn(Kind kind);  // "客户编号" / "会员编号"
    static QString typeText(Kind kind);      // 客户类型 of rentals: "普通" / "会员"

    // The next number of the kind: five digits, zero-padded, one more than the last.
    QString nextNumber(Kind kind);

    // The deletion guard: false, after the warning, when a rental (looked at first) or a reservation names
    // the party by number and type.
    bool canDelete(Kind kind, const QString& number);
    // The renumbering guard: false, after the warning, when a rental or a reservation names the party by
    // its old number (a new number would cut them off from it).
    bool canRenumber(Kind kind, const QString& oldNumber);

    // Sets 黑名单 of the dataset's current row and posts it. Throws db::DbError.
    static void blacklist(db::Dataset& row);
    // Marks the blacklisted parties of a list or picker over 客户档案 or 会员档案 as red rows (黑名单 need
    // not be a shown column); the columns stay as they are.
    static void markBlacklisted(ui::Grid& grid);
    // "列入黑名单" of the list screens: refuses an empty list, asks about the current party, sets the flag
    // and says so. Throws db::DbError (the row is left unchanged).
    void askAndBlacklist(Kind kind, db::Dataset& list);

    // Moves the customer on the dataset's current row into the member table under a new member number, in
    // one transaction: every column the member table shares with the customer table is copied (the number
    // and the key excepted), the customer's rentals and reservations are re-pointed to the member and the
    // customer row is deleted. Returns the new number. Throws db::DbError with nothing changed.
    QString convertToMember(db::Dataset& customer);

  private:
    bool named(const QString& table, Kind kind, const QString& number);

    Session& session_;
};
