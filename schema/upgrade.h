#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/fieldtype.h"

namespace db {
class Connection;
}

// Schema versions. A database records the version of its schema in the table 数据库版本 (one row, column
// 版本); a database made before versions existed has no such table and counts as version 0. When the
// program starts on a database of an older version it applies the missing upgrade steps in order, each in
// its own transaction together with the new version number, so that a database is always at one version
// and never half-upgraded. A database of a newer version than the program is refused.
namespace schema {

// What an upgrade step works with. The statements run inside the step's transaction.
class Upgrade {
  public:
    explicit Upgrade(db::Connection& connection) : connection_(connection) {}
    db::Connection& connection() { return connection_; }
    db::EngineKind engine() const;

    // Runs engine text that both engines understand, or each engine its own.
    void run(const QString& sql);
    void run(const QString& sqlite, const QString& postgres);
    // Refuses the step (and so the upgrade) when a value occurs more than once in table.column. Each table
    // and column is checked before the step changes anything, and all duplicates found are reported together:
    // "表[客户档案]的[客户编号]：00001（2条）、…".
    void requireUnique(const std::vector<std::pair<QString, QString>>& columns);
    // Refuses the step when a stored value breaks a condition the step is about to impose: each check is a
    // column, the table's key and the condition the column's values must meet (in the server's SQL); all rows
    // that break one are reported together, by table, key and value: "表[额外收支]的[金额]：id=1（NaN）、…".
    struct ColumnCheck {
        QString table;
        QString key;
        QString column;
        QString condition;
    };
    void requireValid(const std::vector<ColumnCheck>& checks);
    // PostgreSQL: whether a constraint of this name exists.
    bool hasConstraint(const QString& name);
    // Replaces the plain index of the schema generator on table.column by a unique one of the same name.
    void makeIndexUnique(const QString& table, const QString& column);

  private:
    db::Connection& connection_;
};

struct UpgradeStep {
    QString description;  // for the log: what the step changes
    std::function<void(Upgrade&)> apply;
};

// The steps, in order: step i (from 0) brings a database from version i to version i + 1.
const std::vector<UpgradeStep>& upgradeSteps();
// The version of the schema this program works with (the number of steps); new databases are made at it.
int currentVersion();

// The version recorded in the database; 0 when it has no version table. Throws db::DbError.
int storedVersion(db::Connection& connection);
// The statements that create the version table at the current version (part of a new database's schema).
QStringList versionTableStatements();

struct UpgradeResult {
    int from = 0;     // the version found at the start
    int to = 0;       // the version at the end
    int applied = 0;  // the steps this workstation applied; the others another workstation applied meanwhile
    bool changed() const { return from != to; }
    // Another workstation did (some of) the work while this one waited for its turn.
    bool foundDone() const { return to - from > applied; }
};

// Brings the database to currentVersion(). Several workstations may start at once: each step takes the
// database's write lock and reads the version again, so a step is applied once. Throws db::DbError with a
// Chinese message for the operator when the database is newer than the program, or when a step cannot be
// applied (for instance duplicate numbers); the database then stays at the last version completed.
UpgradeResult upgradeDatabase(db::Connection& connection);

// Makes again every generated object of the current version (schema.h, generatedObjects) that the database
// does not hold (an index or a guard dropped by hand or by another tool), in one transaction, in turn with
// other workstations, each logged. Returns the objects made ("索引ix_…（表[…]）"); throws db::DbError, and
// makes none, when one cannot be made (a unique index over values stored twice meanwhile, named).
QStringList restoreMissingObjects(db::Connection& connection);

// The tables that upgrade steps create: a database of an older version may lack them.
QStringList tablesMadeByUpgrades();

// The message shown for a database newer than the program.
QString newerDatabaseText(int stored, int current);

}  // namespace schema
