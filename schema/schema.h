#pragma once

#include <QString>
#include <QStringList>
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
};

struct Index {
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;  // the hidden key of a keyless table is not listed here
    QString key;                  // key column; db::storage::kHiddenKeyColumn for the keyless tables
    std::vector<Index> indexes;
};

const std::vector<Table>& tables();
const Table* findTable(const QString& name);

// The name of a table's index: ix_<table>_<columns joined by "_">.
QString indexName(const QString& table, const Index& index);

// Statements that create the empty database: PostgreSQL domains first, then tables, then indexes, then the
// schema version table at the current version (see upgrade.h).
QStringList createStatements(db::EngineKind engine);
// Runs createStatements on an open, empty database.
void createSchema(db::Connection& connection);
// The rows a new database starts with: the first operator "超级管理员" with password "60314" and all eight
// menu permissions (the modify/delete permission comes from its column default).
void insertInitialData(db::Connection& connection);

// Creates a new embedded database file with the schema and the initial data. Refuses (returns false) when
// the file exists. Throws db::DbError on failure and removes the partial file.
bool createEmbeddedDatabase(const QString& file);
// Writes the server seed backup (schema and initial data in the layer's dump format).
void writeServerSeed(const QString& file);

}  // namespace schema
