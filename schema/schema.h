#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/db/fieldtype.h"

namespace db {
class Connection;
}

// The tables of the program, defined once; the DDL of both engines, the embedded database file and the
// server seed backup are generated from these definitions.
namespace schema {

enum class ColumnType { Auto, Integer, Float, Money, Boolean, Date, DateTime, Text, Memo };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0;         // text columns: maximum length, 0 for none
    QString defaultValue;  // SQL literal valid on both engines ("0", "1"); empty for none
    bool notNull = false;
    // A date column whose values are days without a time, whatever is written into it, so that lookups by
    // a day's literal find them: PostgreSQL "date"; SQLite triggers that cut a written time to
    // midnight.
    bool dayOnly = false;
    // Recorded in the audit trail when the table is audited; false for secrets (a password's hash).
    bool audited = true;
};

struct Index {
    QStringList columns;
    bool unique = false;
    // A partial index: the rows it holds (a condition in the text both engines take), and the word that
    // tells its name from the whole column's index.
    QString where;
    QString suffix;
};

struct Table {
    QString name;
    std::vector<Column> columns;  // the hidden key of a keyless table is not listed here
    QString key;                  // key column; db::storage::kHiddenKeyColumn for the keyless tables
    std::vector<Index> indexes;
    // Audited tables: every insert, update and delete is appended to the audit trail (audit.h), with the
    // contract number from this column when it has one.
    bool audited = false;
    QString contractColumn;
};

const std::vector<Table>& tables();

// The counters of the contract numbers: one row per kind (类别: 车辆出租 for rentals, 车辆预租 for
// reservations) and day (日期: yyyyMMdd) with the last counter drawn (末号).
inline constexpr const char* kContractCounterTable = "合同编号计数";
// The kinds of contract numbers, and the columns (table, column) that hold numbers of a kind: those a
// counter must never fall behind.
inline const QStringList& contractNumberKinds() {
    static const QStringList kinds = {QStringLiteral("车辆出租"), QStringLiteral("车辆预租")};
    return kinds;
}
const std::vector<std::pair<QString, QString>>& contractNumberColumns(const QString& kind);
const Table* findTable(const QString& name);

// The rentals still open (未结算, 部分结算), as the partial index on their agreed return holds them; a
// statement with this condition (to the letter) reads that index.
inline QString openRentalCondition() {
    return QStringLiteral("(状态='未结算' or 状态='部分结算')");
}

// The name of a table's index: ix_<table>_<columns joined by "_">[_<suffix>].
QString indexName(const QString& table, const Index& index);
// The statement that creates a table's index; ifMissing: one that leaves an existing index of the name alone.
// On the server its columns hold nulls first, as the program's dialect sorts them.
QString createIndex(const Table& table, const Index& index, bool ifMissing = false,
                    db::EngineKind engine = db::EngineKind::SQLite);

// The server's column types (PostgreSQL domains) and the checks that refuse what the embedded kind refuses:
// NaN amounts, amounts of more than 15 significant digits, dates outside the years 1 to 9999.
struct ServerDomain {
    QString name;
    QString base;   // the PostgreSQL type
    QString check;  // the condition on VALUE; empty for none
};
const std::vector<ServerDomain>& serverDomains();
QString serverCheckName(const ServerDomain& domain);
// The check of a column whose server type is no domain of ours (floats: finite; day-only dates: years 1 to
// 9999), on value (by default the column's name); empty for none. Part of the table's definition on the
// server.
QString serverColumnCheck(const Column& column, const QString& value = QString());
QString serverColumnCheckName(const Table& table, const Column& column);
// "+" between two texts joins them on the server, as in the program's dialect (the embedded kind's kt_add
// does the same).
QString serverTextPlusStatement();

// An object the schema generates besides its tables and domains, which a database at the program's version
// must hold: start-up makes again any that is missing (upgrade.h, restoreMissingObjects).
struct SchemaObject {
    // An object of another kind (a domain check, a trigger of the server) is listed by generatedObjects()
    // with its kind here and the catalogue query of restoreMissingObjects.
    enum class Kind { Index, Trigger, Constraint };
    Kind kind = Kind::Index;
    QString table;
    QString name;
    QString create;  // the statement that makes it
};
// The objects of the current version on this engine, in the order they are made: the indexes of the tables,
// then (SQLite) the value guards.
std::vector<SchemaObject> generatedObjects(db::EngineKind engine);

// Statements that create the empty database: PostgreSQL domains first, then tables, then the generated
// objects, then the schema version table at the current version (see upgrade.h).
QStringList createStatements(db::EngineKind engine);
// SQLite keeps any value in any column, where the server's column types refuse what they cannot hold and
// round what they store. The guards are triggers that give the embedded database the same rules: amounts
// rounded to ten-thousandths and below 10^15, dates in the stored form and valid, integers and booleans
// within the server's integer and smallint ranges, numbers finite, texts within their widths; a value the
// server would refuse fails the INSERT or UPDATE. They call the functions of platform/db/sqlitefunctions.h.
// createStatements(SQLite) ends with them; an existing database gets them from an upgrade step that runs
// sqliteGuardStatements() and then sqliteMendingStatements(), which passes every stored row through the
// guards (failing, and so reporting, on a stored value no guard can mend, such as an invalid date).
QStringList sqliteGuardStatements();
QStringList sqliteMendingStatements();
// The mending pass of one table: its guarded columns and the statement that assigns each to itself (a
// WHERE clause may be appended to pass only some rows).
struct Mending {
    QString table;
    QStringList columns;
    QString statement;
};
std::vector<Mending> sqliteMendings();
// The statements that add one table to an existing database: the table and its generated objects (indexes
// and, on the embedded kind, its value guards), for an upgrade step that brings a new table.
QStringList createTableStatements(const QString& table, db::EngineKind engine);
// The rows the lookup lists start with (the vehicle accessories and documents checked at handover), as
// statements valid on both engines; part of createStatements and of the step that brings the list.
QStringList initialLookupStatements();
// Runs createStatements on an open, empty database.
void createSchema(db::Connection& connection);

// The first operator "超级管理员" and the stored hash of its initial password "60314".
QString initialOperatorName();
QString initialOperatorPasswordHash();
// The rows a new database starts with: the first operator with its initial password (as a hash) and all eight
// menu permissions (the modify/delete permission comes from its column default).
void insertInitialData(db::Connection& connection);

// Creates a new embedded database file with the schema and the initial data. Refuses (returns false) when
// the file exists. Throws db::DbError on failure and removes the partial file.
bool createEmbeddedDatabase(const QString& file);
// Writes the server seed backup (schema and initial data in the layer's dump format).
void writeServerSeed(const QString& file);

}  // namespace schema
