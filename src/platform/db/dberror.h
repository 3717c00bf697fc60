#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: the engine's (or the layer's) message and the statement it concerns.
class DbError : public std::runtime_error {
  public:
    DbError(const QString& message, const QString& statement = QString())
        : std::runtime_error(compose(message, statement).toStdString()),
          message_(message),
          statement_(statement) {}

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // Message and statement together, as shown to the operator and to support staff.
    QString fullText() const { return compose(message_, statement_); }

  private:
    static QString compose(const QString& message, const QString& statement) {
        return statement.isEmpty() ? message : message + QStringLiteral("\nSQL: ") + statement;
    }
    QString message_;
    QString statement_;
};

}  // namespace db
