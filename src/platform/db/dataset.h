#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "fieldtype.h"
#include "money.h"

namespace db {

class Connection;
class Dataset;
struct ResultBuffer;
struct Param;
class WindowSource;

// One visible column of a dataset.
struct FieldDef {
    QString name;  // as the engine names it (alias included)
    FieldType type = FieldType::Text;
    QString baseTable;  // table and column the value comes from; empty for computed columns
    QString baseColumn;
};

// Access to one column of a dataset's current row (like a TField). Reads see the pending value while the
// row is being edited or appended.
class Field {
  public:
    Field(Dataset* dataset, int column) : dataset_(dataset), column_(column) {}

    const FieldDef& def() const;
    const QString& name() const { return def().name; }
    FieldType type() const { return def().type; }

    bool isNull() const;
    // Text as an operator would read it: dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss" (the time is
    // left out at midnight), money and floats in plain decimal without trailing zeros, booleans
    // "True"/"False", null as "".
    QString asString() const;
    // Numbers are read as what they are; a number the result type cannot hold throws DbError.
    qint64 asInteger() const;  // rounded; 0 for null or a value that is not a number
    double asFloat() const;
    Money asMoney() const;  // rounded to ten-thousandths
    bool asBoolean() const;
    QDateTime asDateTime() const;  // invalid for null
    QDate asDate() const;
    QVariant value() const;  // null QVariant for null; QString, qlonglong, double, bool or QDateTime

    // Assignments are kept as given and converted to the column's type when the row is posted; a value the
    // column cannot take fails the post. Only valid while the dataset is in Edit or Insert state.
    void setValue(const QVariant& value);
    void setString(const QString& text) { setValue(QVariant(text)); }
    void setNull() { setValue(QVariant()); }
    void setInteger(qint64 v) { setValue(QVariant(v)); }
    void setMoney(Money v);
    void setBoolean(bool v) { setValue(QVariant(v)); }
    void setDateTime(const QDateTime& v) { setValue(QVariant(v)); }
    void setDate(const QDate& v) { setValue(QVariant(v.startOfDay())); }

  private:
    Dataset* dataset_;
    int column_;
};

// A static, fully fetched result of one statement (like a TADOQuery with a static cursor): navigation,
// fields by name and position, and append/edit/post/cancel/delete written back to the base table by its key.
class Dataset : public QObject {
    Q_OBJECT
  public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }
    void setSql(const QString& programSql);
    const QString& sql() const { return sql_; }

    // Lists over a long history read what they show: a windowed dataset reads the first window of the
    // statement's rows, counts them when the rows past it are asked for, and reads a window of rows around
    // those asked for, more as they are asked for (rows in sequence in
    // growing windows, so that a report or a loop over every row reads each once). The engine keeps the
    // statement's order, made total by the result's keys, and sorts by sortBy(). A statement whose rows
    // have no key (sums, groups), or that limits its rows itself, is fetched whole as before.
    // Takes effect at the next open().
    void setWindowed(bool windowed, int windowRows = kWindowRows);
    // True while the open result is read in windows.
    bool isWindowed() const;
    static constexpr int kWindowRows = 200;
    // The rows the engine has delivered to this dataset since it was opened (a whole result, or the
    // windows read so far).
    qint64 rowsFetched() const;
    // The engine statements run for the result since the last open() (the first window; later the count,
    // more windows are not listed, the footer's sums), for the log and the benchmarks.
    const QStringList& statementsRun() const { return statementsRun_; }

    // Runs the statement (translated) and fetches every row (or the first window of a windowed
    // dataset). Throws DbError; the dataset is then closed.
    void open();
    void open(const QString& programSql) {
        setSql(programSql);
        open();
    }
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Every row of the result; a windowed result whose first window was full asks the engine to count them
    // here the first time (which may throw DbError).
    int recordCount() const;
    // The rows known without asking the engine again: every row, or the first window while the count has
    // not been asked for (countPending()).
    int rowsKnown() const;
    bool countPending() const { return countPending_; }
    bool isEmpty() const { return rowsKnown() == 0; }
    // Current row, 0-based; -1 when there is none.
    int recNo() const { return current_; }
    void first();
    void last();
    void next();   // past the last row sets eof and stays on the last row
    void prior();  // before the first row sets bof and stays on the first row
    void moveTo(int row);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    int fieldCount() const { return static_cast<int>(defs_.size()); }
    const FieldDef& fieldDef(int column) const { return defs_.at(column); }
    const std::vector<FieldDef>& fieldDefs() const { return defs_; }
    // Case-insensitive; the first column of that name; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // Throws DbError when there is no such field.
    Field fieldByName(const QString& name);
    Field field(int column) { return Field(this, column); }

    // Any row's stored value, for grids and exports (row order as shown).
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;  // as Field::asString
    QVariant value(int row, int column) const;
    // Bulk reads for exports and sums: no QString or QVariant is built.
    // The stored UTF-8 text of a value held as text; false for null and for numbers stored as numbers.
    bool utf8(int row, int column, QByteArrayView* text) const;
    // A number as a double (money rounded to four places); 0 for null.
    double number(int row, int column) const;
    // A number as an exact amount (as Field::asMoney); 0 for null or a value that is no amount.
    Money money(int row, int column) const;
    // A date or date-time as its day and the seconds after midnight; false for null or a text that is no
    // date.
    bool dateParts(int row, int column, QDate* day, int* seconds) const;

    // Editing. append() adds a new row after the last one and makes it current; post() writes it (insert or
    // update by the base table's key, then reads the stored row back, keys and defaults included).
    void append();
    void edit();
    void post();
    void cancel();
    void deleteCurrent();  // deletes the current row from the database and from the result

    // Sort by one column (nulls first when ascending), rows of equal value keeping their order: of the
    // fetched rows, or by the engine for a windowed dataset (which then starts at its first row).
    void sortBy(int column, bool ascending);

    // Sums of columns over every row of the result, each exact to the ten-thousandth (a money column by
    // its amounts, other numbers rounded to four places): of the fetched rows, or the engine's aggregates
    // over the whole statement for a windowed dataset. Nulls count as nothing.
    std::vector<Money> sums(const std::vector<int>& columns);

  signals:
    void currentRowChanged(int row);
    // Rows were fetched, added, removed, changed or reordered.
    void rowsChanged();
    // The count of a windowed result came: rows from `before` on were added after the first window.
    void rowsCounted(int before);
    void stateChanged(db::Dataset::State state);

  private:
    friend class Field;
    void setCurrent(int row, bool notify = true);
    void setState(State state);
    void checkBrowseMode();  // posts a pending edit before the cursor moves
    void requireRow(const char* what) const;
    QVariant pendingOrStored(int column, bool* pending) const;
    void writeBack();
    void discardPending();
    int keyColumn(const QString& table, QString* keyName);
    QString singleBaseTable() const;
    void refetchRow(const QString& table, const QString& key, const Param& keyValue, int physical);
    bool openWindow(const QString& engineSql);
    void adopt(std::unique_ptr<ResultBuffer> buffer);
    std::vector<Money> rowSums(const std::vector<int>& columns);
    void completeCount();

    Connection* connection_ = nullptr;
    QString sql_;
    State state_ = State::Inactive;
    std::vector<FieldDef> defs_;
    std::vector<int> bufferColumn_;  // visible column -> result column (the hidden key is not visible)
    QHash<QString, int> nameIndex_;  // lower-case name -> first visible column of that name
    std::unique_ptr<ResultBuffer> buffer_;
    std::unique_ptr<ResultBuffer> spare_;  // the memory of the last result, reused by the next open
    std::vector<QVariant> pending_;        // per visible column while editing
    std::vector<bool> assigned_;
    bool windowed_ = false;
    int windowRows_ = kWindowRows;
    std::shared_ptr<WindowSource> window_;  // the open result's windows; null for a whole result
    bool countPending_ = false;
    QString countSql_;       // the count of a windowed result, run when asked for
    QString aggregateBase_;  // the windowed statement without its order, for the sums
    QString sortTerm_;       // the engine's sort of a windowed dataset ("3 asc nulls first")
    QStringList statementsRun_;
    qint64 wholeRows_ = 0;  // rows of a whole result
    int current_ = -1;
    int editRow_ = -1;  // row being edited, or the appended row
    bool eof_ = true;
    bool bof_ = true;
};

}  // namespace db
