#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {

// Every failure of the database layer: the engine's (or the layer's) message and the statement it concerns.
// The kind tells apart the failures a caller may answer differently on both engines.
class DbError : public std::runtime_error {
  public:
    enum class Kind {
        Other,
        // A unique index refused the row: another row holds the same value (SQLite "UNIQUE constraint
        // failed", PostgreSQL 23505).
        UniqueViolation,
        // Another workstation held a lock for longer than the connection waits (SQLite "database is
        // locked", PostgreSQL lock timeout, deadlock or serialization failure). Trying again later may work.
        Busy,
        // The database is open on other connections (PostgreSQL 55006), e.g. when it is to be replaced.
        InUse,
        // The server closed the session or cannot be reached. The message says what became of the action
        // (nothing stored, or not known); the connection opens a new session for the next action.
        ConnectionLost,
    };

    DbError(const QString& message, const QString& statement = QString(), Kind kind = Kind::Other)
        : std::runtime_error(compose(message, statement).toStdString()),
          message_(message),
          statement_(statement),
          kind_(kind) {}

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // Message and statement together, as shown to the operator and to support staff.
    QString fullText() const { return compose(message_, statement_); }

    Kind kind() const { return kind_; }
    bool isUniqueViolation() const { return kind_ == Kind::UniqueViolation; }

    // A unique violation: the table and the columns of the refusing index, as far as the engine names them
    // (empty when it does not).
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    DbError& setConstraint(const QString& table, const QStringList& columns) {
        table_ = table;
        columns_ = columns;
        return *this;
    }
    // True for a unique violation of an index over exactly this one column (names compared without regard
    // to case); also true when the engine did not name the columns.
    bool violatesUnique(const QString& column) const {
        if (kind_ != Kind::UniqueViolation) return false;
        if (columns_.isEmpty()) return true;
        return columns_.size() == 1 && columns_.front().compare(column, Qt::CaseInsensitive) == 0;
    }

  private:
    static QString compose(const QString& message, const QString& statement) {
        return statement.isEmpty() ? message : message + QStringLiteral("\nSQL: ") + statement;
    }
    QString message_;
    QString statement_;
    Kind kind_ = Kind::Other;
    QString table_;
    QStringList columns_;
};

}  // namespace db
