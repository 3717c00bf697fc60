#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
class Dataset;
}  // namespace db
namespace ui {
class Clock;
class MessageService;
}  // namespace ui

enum TDBObject { pAccess = 0, pMSSQL = 1 };

// The pieces of SQL text that differ between the two database kinds (delimiters, boolean literals, null-safe
// wrappers, date truncation) and the generators of record keys and serial numbers. Access gets Jet text, SQL
// Server T-SQL text; the connection translates both for its engine.
class TBast {
  public:
    TBast(ui::Clock* clock, ui::MessageService* messages);

    db::Connection* AdoConnection() const { return connection_; }
    void SetAdoConnection(db::Connection* connection) { connection_ = connection; }

    TDBObject DBObject() const { return kind_; }
    // Stores the kind; for pAccess and pMSSQL also sets the two delimiters. Any other value keeps them.
    void SetDBObject(TDBObject kind);

    QString DateDelimiter() const { return dateDelimiter_; }
    QString StrDelimiter() const { return strDelimiter_; }
    // Nothing for a kind other than pAccess and pMSSQL.
    std::optional<QString> TrueLiteral() const;
    std::optional<QString> FalseLiteral() const;

    // x is the caller's expression; it is trimmed. Any kind but pAccess gets the SQL Server text.
    QString NullSum(const QString& x) const;
    QString NullCount(const QString& x) const;
    QString NullNumber(const QString& x) const;
    // x, or today (from the session's clock) where x is null.
    QString DateOrToday(const QString& x) const;
    // The day of DateOrToday(x): a date value on Access, text yyyy-MM-dd on SQL Server.
    QString DateOnly(const QString& x) const;
    // kind is "sum", "count", "num", "date" or "str" (exactly); nothing for any other word.
    std::optional<QString> NullSafe(const QString& x, const QString& kind) const;

    // The next numeric key of table.column, zero-padded on the left to width: one more than the largest value
    // of the column that is a whole decimal number ("1" when there is none). A failing query is reported and
    // counts as an empty table.
    QString NextKey(const QString& table, const QString& column, int width);
    // Today's next serial number "yyyyMMdd" + counter zero-padded to width: one more than the largest counter
    // of today's numbers in table.column. A failing query throws db::DbError.
    QString NextDateSerial(const QString& table, const QString& column, int width);

    // The query dialog belongs to the widget toolkit above this component: the list screen installs it on
    // first use (installQueryDialog in data/searchesdlg.h). It gets this component, for the connection and the dialect,
    // and the arguments of ShowQueryDialog.
    using QueryDialog = std::function<int(TBast& bast, const QString& tables, const QString& fields, int mode,
                                          db::Dataset* dataset, const QString& join)>;
    void SetQueryDialog(QueryDialog dialog) { queryDialog_ = std::move(dialog); }
    bool HasQueryDialog() const { return static_cast<bool>(queryDialog_); }
    // Shows the query dialog over tables for dataset. mode 0: fields are the columns left out of the choice;
    // mode 1: fields is the select list and join links the tables. "查询" replaces the dataset's SQL text and
    // reopens it. Returns the dialog's result; 0 (rejected) when no dialog is installed.
    int ShowQueryDialog(const QString& tables, const QString& fields, int mode, db::Dataset* dataset,
                        const QString& join);
    ui::Clock* clock() const { return clock_; }

  private:
    bool isAccess() const { return kind_ == pAccess; }
    QString today() const;

    ui::Clock* clock_;
    ui::MessageService* messages_;
    QueryDialog queryDialog_;
    db::Connection* connection_ = nullptr;
    TDBObject kind_ = pAccess;
    QString dateDelimiter_ = QStringLiteral("#");
    QString strDelimiter_ = QStringLiteral("\"");
};
