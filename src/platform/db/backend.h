#pragma once

// Engine backends of db::Connection. Internal to the database layer.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstring>
#include <vector>

#include "connectionstring.h"
#include "fieldtype.h"

namespace db {

// One stored value. Text lives in the result's arena; the embedded engine delivers integers and reals
// natively, the server delivers everything as text and the field's type class decides how it is read.
struct Cell {
    enum Kind : quint8 { Null, Int, Real, Text };
    Kind kind = Null;
    quint32 length = 0;
    union {
        qint64 i;
        double d;
        quint64 offset;
    };
    Cell() : i(0) {}
};

struct ResultColumn {
    QString name;
    QString baseTable;
    QString baseColumn;
    FieldType type = FieldType::Text;
    bool typeFromValues = false;  // computed SQLite column: type class taken from the first value
};

// A fully fetched result: row-major cells of the physical rows, and the order in which they are shown.
struct ResultBuffer {
    std::vector<ResultColumn> columns;
    std::vector<Cell> cells;
    std::vector<char> arena;
    std::vector<int> order;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int physicalRows() const { return columns.empty() ? 0 : static_cast<int>(cells.size() / columns.size()); }
    const Cell& cell(int physicalRow, int column) const {
        return cells[static_cast<size_t>(physicalRow) * columns.size() + column];
    }
    Cell& cell(int physicalRow, int column) { return cells[static_cast<size_t>(physicalRow) * columns.size() + column]; }
    // Appends an empty physical row and returns its index.
    int addRow() {
        cells.resize(cells.size() + columns.size());
        return physicalRows() - 1;
    }
    void setText(Cell& c, const char* data, size_t length) {
        c.kind = Cell::Text;
        c.length = static_cast<quint32>(length);
        c.offset = arena.size();
        arena.insert(arena.end(), data, data + length);
    }
    QByteArray textBytes(const Cell& c) const {
        return QByteArray::fromRawData(arena.data() + c.offset, static_cast<qsizetype>(c.length));
    }
    QString text(const Cell& c) const {
        return QString::fromUtf8(arena.data() + c.offset, static_cast<qsizetype>(c.length));
    }
};

// A parameter of a write-back statement, already converted to the column's storage form.
struct Param {
    enum Kind { Null, Int, Real, Text } kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray text;  // UTF-8
};

struct TableColumnInfo {
    QString name;  // as stored in the catalogue
    FieldType type = FieldType::Text;
};

struct TableInfo {
    QString name;
    QString key;  // primary key column; empty when the table has none
    std::vector<TableColumnInfo> columns;
    const TableColumnInfo* column(const QString& name) const {
        for (const auto& c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void open(const ConnectionSpec& spec) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString currentDatabase() const = 0;

    // One statement in the engine's text; returns the rows changed.
    virtual qint64 exec(const QString& sql) = 0;
    virtual qint64 exec(const QString& sql, const std::vector<Param>& params) = 0;
    // Several statements, as they stand.
    virtual void execScript(const QString& sql) = 0;
    // Fetches every row of a query into buffer (columns included).
    virtual void query(const QString& sql, const std::vector<Param>& params, ResultBuffer& buffer) = 0;
    // Runs an INSERT ... RETURNING <key> and gives the key.
    virtual qint64 insertReturningKey(const QString& sql, const std::vector<Param>& params) = 0;

    virtual const TableInfo& tableInfo(const QString& table) = 0;
    // The engine's quoted form of an identifier.
    virtual QString quoteName(const QString& name) const = 0;
    // Placeholder of the n-th parameter (1-based).
    virtual QString placeholder(int n) const = 0;

    virtual void useDatabase(const QString& database) = 0;
    virtual void dropDatabase(const QString& database) = 0;
    virtual void backupTo(const QString& file) = 0;
    virtual void restoreDatabase(const QString& database, const QString& file) = 0;
};

Backend* createSqliteBackend();
Backend* createPostgresBackend();

}  // namespace db
