#pragma once

// Engine backends of db::Connection. Internal to the database layer.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "connectionstring.h"
#include "fieldtype.h"

namespace db {

// One stored value. The embedded engine delivers integers and reals natively; the server delivers text,
// and the field's type class decides how it is read. Text points into memory the result owns (its own text
// blocks, or the server's result kept alive), so loading copies nothing twice. Trivial on purpose: rows are
// allocated without initialisation and every cell is written once.
struct Cell {
    enum Kind : quint8 { Null, Int, Real, Text };
    Kind kind;
    quint32 length;
    union {
        qint64 i;
        double d;
        const char* text;
    };
    void setNull() {
        kind = Null;
        length = 0;
        i = 0;
    }
};

struct ResultColumn {
    QString name;
    QString baseTable;
    QString baseColumn;
    FieldType type = FieldType::Text;
    bool typeFromValues = false;  // computed SQLite column: type class taken from the first value
};

// A fully fetched result: the cells of the physical rows in blocks of rows (never moved once written, so
// growing costs no copies), and the order in which the rows are shown.
struct ResultBuffer {
    static constexpr int kRowsPerBlockShift = 7;  // 128 rows: blocks stay below the allocator's mmap limit
    static constexpr int kRowsPerBlock = 1 << kRowsPerBlockShift;
    static constexpr size_t kTextBlock = 64 * 1024;

    std::vector<ResultColumn> columns;
    std::vector<int> order;

    int columnCount() const { return static_cast<int>(columns.size()); }
    int physicalRows() const { return rows_; }
    const Cell& cell(int row, int column) const {
        return blocks_[row >> kRowsPerBlockShift][(row & (kRowsPerBlock - 1)) * columns.size() + column];
    }
    Cell& cell(int row, int column) {
        return blocks_[row >> kRowsPerBlockShift][(row & (kRowsPerBlock - 1)) * columns.size() + column];
    }
    // Appends a physical row whose cells the caller must all write; returns its index.
    int addRawRow() {
        if ((rows_ & (kRowsPerBlock - 1)) == 0) {
            const size_t cellsPerBlock = static_cast<size_t>(kRowsPerBlock) * std::max<size_t>(columns.size(), 1);
            if (cellsPerBlock != cellsPerBlock_) {
                blocks_.clear();
                cellsPerBlock_ = cellsPerBlock;
            }
            const size_t block = static_cast<size_t>(rows_ >> kRowsPerBlockShift);
            if (block == blocks_.size()) blocks_.emplace_back(new Cell[cellsPerBlock]);
        }
        return rows_++;
    }
    // Appends a physical row of nulls.
    int addRow() {
        const int row = addRawRow();
        for (int c = 0; c < columnCount(); ++c) cell(row, c).setNull();
        return row;
    }
    // Copies text into the result's own blocks.
    void setText(Cell& c, const char* data, size_t length) {
        c.kind = Cell::Text;
        c.length = static_cast<quint32>(length);
        c.text = storeText(data, length);
    }
    // Text that lives in memory the result keeps alive by other means (keep()).
    static void setBorrowedText(Cell& c, const char* data, size_t length) {
        c.kind = Cell::Text;
        c.length = static_cast<quint32>(length);
        c.text = data;
    }
    // Keeps an engine's result alive as long as this buffer.
    void keep(std::shared_ptr<void> owner) { owners_.push_back(std::move(owner)); }

    // Empties the result but keeps its memory, so that reopening a list reuses it instead of asking the
    // system for fresh pages.
    void reset() {
        columns.clear();
        order.clear();
        owners_.clear();
        rows_ = 0;
        textBlock_ = 0;
        textNext_ = nullptr;
        textLeft_ = 0;
    }

    static QByteArray textBytes(const Cell& c) {
        return QByteArray::fromRawData(c.text, static_cast<qsizetype>(c.length));
    }
    static QString text(const Cell& c) { return QString::fromUtf8(c.text, static_cast<qsizetype>(c.length)); }

private:
    const char* storeText(const char* data, size_t length) {
        while (length > textLeft_) {
            if (textBlock_ == texts_.size()) {
                const size_t size = std::max(kTextBlock, length);
                texts_.emplace_back(std::unique_ptr<char[]>(new char[size]), size);
            }
            textNext_ = texts_[textBlock_].first.get();
            textLeft_ = texts_[textBlock_].second;
            ++textBlock_;
        }
        char* target = textNext_;
        if (length) std::memcpy(target, data, length);
        textNext_ += length;
        textLeft_ -= length;
        return target;
    }

    int rows_ = 0;
    size_t cellsPerBlock_ = 0;
    std::vector<std::unique_ptr<Cell[]>> blocks_;
    std::vector<std::pair<std::unique_ptr<char[]>, size_t>> texts_;
    size_t textBlock_ = 0;  // next block of texts_ to write into
    char* textNext_ = nullptr;
    size_t textLeft_ = 0;
    std::vector<std::shared_ptr<void>> owners_;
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
