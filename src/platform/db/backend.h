#pragma once

// Engine backends of db::Connection. Internal to the database layer.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "connectionstring.h"
#include "fieldtype.h"

namespace db {

// One value of a result, as read. The embedded engine delivers integers and reals natively; the server
// delivers text, and the field's type class decides how it is read. Text points into memory the result
// owns or keeps alive.
struct Cell {
    enum Kind : quint8 { Null, Int, Real, Text };
    Kind kind = Null;
    quint32 length = 0;
    union {
        qint64 i = 0;
        double d;
        const char* text;
    };
    static Cell null() { return Cell(); }
    static Cell ofInt(qint64 v) {
        Cell c;
        c.kind = Int;
        c.i = v;
        return c;
    }
    static Cell ofReal(double v) {
        Cell c;
        c.kind = Real;
        c.d = v;
        return c;
    }
    static Cell ofText(const char* data, size_t length) {
        Cell c;
        c.kind = Text;
        c.length = static_cast<quint32>(length);
        c.text = data;
        return c;
    }
};

struct ResultColumn {
    QString name;
    QString baseTable;
    QString baseColumn;
    FieldType type = FieldType::Text;
    bool typeFromValues = false;  // computed SQLite column: type class taken from the first value
};

// Rows that stay in an engine's own result (the server's), read in place.
class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual Cell cell(int row, int column) const = 0;
};

// A fully fetched result. Each physical row is either read in place from a RowSource or stored as one
// compact record in the result's memory blocks: a kind byte per column, then the offsets of the values,
// then the values (8 bytes for numbers, the bytes of a text). A changed row gets a new record. Blocks are
// never moved, and reset() keeps them, so reopening a list reuses the memory of the last result.
struct ResultBuffer {
    static constexpr size_t kBlock = 256 * 1024;

    std::vector<ResultColumn> columns;
    std::vector<int> order;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int physicalRows() const { return static_cast<int>(records_.size()); }

    Cell cell(int row, int column) const {
        const char* record = records_[row];
        if (!record) return source_->cell(row, column);
        const size_t n = columns.size();
        Cell c;
        c.kind = static_cast<Cell::Kind>(static_cast<quint8>(record[column]));
        if (c.kind == Cell::Null) return c;
        quint32 begin, end;
        const char* offsets = record + alignedKinds(n);
        std::memcpy(&begin, offsets + 4 * column, 4);
        std::memcpy(&end, offsets + 4 * (column + 1), 4);
        const char* value = offsets + 4 * (n + 1) + begin;
        switch (c.kind) {
            case Cell::Int:
                std::memcpy(&c.i, value, 8);
                break;
            case Cell::Real:
                std::memcpy(&c.d, value, 8);
                break;
            default:
                c.text = value;
                c.length = end - begin;
        }
        return c;
    }

    // Appends a row holding these values (text is copied); returns its index.
    int addRow(const Cell* cells) {
        records_.push_back(storeRecord(cells));
        return physicalRows() - 1;
    }
    int addNullRow() {
        std::vector<Cell> nulls(columns.size());
        return addRow(nulls.data());
    }
    void replaceRow(int row, const Cell* cells) { records_[row] = storeRecord(cells); }
    // Rows [0, rows) are read from source, which the result keeps.
    void setSource(std::shared_ptr<RowSource> source, int rows) {
        source_ = std::move(source);
        records_.assign(static_cast<size_t>(rows), nullptr);
    }

    // More rows of the source, after those there are: [rows(), rows).
    void extendSource(int rows) {
        if (rows > physicalRows()) records_.resize(static_cast<size_t>(rows), nullptr);
    }

    // Empties the result but keeps its memory.
    void reset() {
        columns.clear();
        order.clear();
        records_.clear();
        source_.reset();
        block_ = 0;
        next_ = nullptr;
        left_ = 0;
    }

    static QByteArray textBytes(const Cell& c) {
        return QByteArray::fromRawData(c.text, static_cast<qsizetype>(c.length));
    }
    static QString text(const Cell& c) { return QString::fromUtf8(c.text, static_cast<qsizetype>(c.length)); }

  private:
    static size_t alignedKinds(size_t n) { return (n + 3) & ~size_t(3); }

    const char* storeRecord(const Cell* cells) {
        const size_t n = columns.size();
        size_t data = 0;
        for (size_t c = 0; c < n; ++c) {
            if (cells[c].kind == Cell::Int || cells[c].kind == Cell::Real) data += 8;
            if (cells[c].kind == Cell::Text) data += cells[c].length;
        }
        const size_t head = alignedKinds(n) + 4 * (n + 1);
        char* record = allocate(head + data);
        char* offsets = record + alignedKinds(n);
        char* values = record + head;
        quint32 at = 0;
        for (size_t c = 0; c < n; ++c) {
            record[c] = static_cast<char>(cells[c].kind);
            std::memcpy(offsets + 4 * c, &at, 4);
            switch (cells[c].kind) {
                case Cell::Int:
                    std::memcpy(values + at, &cells[c].i, 8);
                    at += 8;
                    break;
                case Cell::Real:
                    std::memcpy(values + at, &cells[c].d, 8);
                    at += 8;
                    break;
                case Cell::Text:
                    if (cells[c].length) std::memcpy(values + at, cells[c].text, cells[c].length);
                    at += cells[c].length;
                    break;
                case Cell::Null:
                    break;
            }
        }
        std::memcpy(offsets + 4 * n, &at, 4);
        return record;
    }

    // 4-aligned memory from the blocks.
    char* allocate(size_t size) {
        size = (size + 3) & ~size_t(3);
        while (size > left_) {
            if (block_ == blocks_.size()) {
                const size_t bytes = std::max(kBlock, size);
                blocks_.emplace_back(std::unique_ptr<char[]>(new char[bytes]), bytes);
            }
            next_ = blocks_[block_].first.get();
            left_ = blocks_[block_].second;
            ++block_;
        }
        char* at = next_;
        next_ += size;
        left_ -= size;
        return at;
    }

    std::vector<const char*> records_;  // per physical row; null: read from source_
    std::shared_ptr<RowSource> source_;
    std::vector<std::pair<std::unique_ptr<char[]>, size_t>> blocks_;
    size_t block_ = 0;  // next block to write into
    char* next_ = nullptr;
    size_t left_ = 0;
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
    bool unique = false;  // a unique index of this column alone (other than the key's)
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

    // Starts a transaction that writes: SQLite takes the write lock at once ("begin immediate").
    virtual void beginTransaction() = 0;
    // Whether the engine has a transaction open, however it was begun (the layer or a "begin" statement).
    virtual bool transactionOpen() const = 0;
    // Server connections (see Connection::checkServer); the embedded engine has no session to lose.
    virtual bool checkServer() { return true; }
    virtual void setReachabilityListener(std::function<void(bool, const QString&)>) {}
    // Longest wait for another connection's lock; see Connection::setLockWait.
    virtual void setLockWait(int milliseconds) = 0;
    virtual bool hasTable(const QString& name) = 0;

    virtual void useDatabase(const QString& database) = 0;
    virtual void dropDatabase(const QString& database) = 0;
    virtual void backupTo(const QString& file, const std::function<void(const QString&)>& tableDone) = 0;
    virtual void restoreDatabase(const QString& database, const QString& file,
                                 const QStringList& mayLack) = 0;
    // A value the database's triggers read for this connection (see Connection::setSessionValue); kept
    // across reconnections.
    virtual void setSessionValue(const QString& name, const QString& value) = 0;
};

Backend* createSqliteBackend();
Backend* createPostgresBackend();

}  // namespace db
