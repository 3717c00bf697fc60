/*
 * Stores rows under numbers the program draws, and keeps the per-kind, per-day counters that
 * contract numbers come from. NumberDraw::store first takes a PostgreSQL advisory lock named after
 * table.column. Inside a transaction that lock is scoped to the transaction; outside one, a guard
 * releases it. store then hands over to attempt, which writes the row and, on a unique violation
 * of that column, draws the next number until one is stored or the tries run out.
 * ContractNumbers::draw advances the counter row of a kind and day, creating it from largestStored
 * on the day's first draw, and reads it back. catchUp raises a counter to a number that reached
 * the tables by another path.
 */
#include "numberdraw.h"

#include <QSet>
#include <optional>

#include "data/bast.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "schema/schema.h"

// Holds the connection by reference, so a NumberDraw must not outlive it.
NumberDraw::NumberDraw(db::Connection& connection, const QString& table, const QString& column, Draw draw)
    : connection_(connection), table_(table), column_(column), draw_(std::move(draw)) {}

// The draw captures bast by reference and table, column and width by value, so bast must outlive
// the returned object; each call asks bast for a new key.
NumberDraw NumberDraw::nextKey(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    // Throws before anything is built, so store never runs without a connection.
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, table, column,
                      [&bast, table, column, width] { return bast.NextKey(table, column, width); });
}

// Same as nextKey, but each draw comes from NextDateSerial.
NumberDraw NumberDraw::nextDateSerial(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, table, column,
                      [&bast, table, column, width] { return bast.NextDateSerial(table, column, width); });
}

QString NumberDraw::store(const Write& write, const QString& first) const {
    // Other engines get no server lock; the write is tried directly.
    if (connection_.engine() != db::EngineKind::PostgreSQL) return attempt(write, first);
    // The turn of this number column: a lock of the server named after it, held to the end of the
    // transaction, or to the end of the write outside one.
    const QString key = QStringLiteral("hashtext('") +
                        QString(table_ + u'.' + column_).replace(u'\'', QStringLiteral("''")) +
                        QStringLiteral("')");
    // A transaction-scoped lock is freed by the server at commit or rollback, so no unlock is
    // issued on this path.
    if (connection_.inTransaction()) {
        connection_.executeNative(QStringLiteral("select pg_advisory_xact_lock(") + key + u')');
        return attempt(write, first);
    }
    // A session lock outlasts the write unless released, hence the guard below.
    connection_.executeNative(QStringLiteral("select pg_advisory_lock(") + key + u')');
    // The guard's destructor runs whether attempt returns or throws, so the lock is released on
    // both paths.
    struct Unlock {
        db::Connection& connection;
        QString key;
        // The error is caught here because an exception leaving a destructor during unwinding
        // would terminate the program.
        ~Unlock() {
            try {
                connection.executeNative(QStringLiteral("select pg_advisory_unlock(") + key + u')');
            } catch (const db::DbError& e) {
                // Ends with the connection at the latest; the write's own outcome stands.
                logging::warning(QStringLiteral("取号的锁没有释放：") + e.message());
            }
        }
    } unlock{connection_, key};
    return attempt(write, first);
}

// Tries number after number. A new try happens only when the write is refused for taking column_'s
// unique value, and a fresh draw is made only then.
QString NumberDraw::attempt(const Write& write, const QString& first) const {
    // Refused numbers, trimmed, so a draw that repeats one ends the loop instead of retrying it
    // forever.
    QSet<QString> tried;
    // A blank or whitespace-only first means a fresh draw; otherwise first is written untrimmed.
    QString number = first.trimmed().isEmpty() ? draw_() : first;
    for (int attempt = 1;; ++attempt) {
        try {
            std::optional<db::Savepoint> savepoint;
            // Each try gets its own savepoint, released only after write returns.
            if (connection_.inTransaction()) savepoint.emplace(connection_);
            write(number);
            if (savepoint) savepoint->release();
            return number;
        } catch (const db::DbError& e) {
            // Any other database error propagates unchanged on the first occurrence.
            if (!e.violatesUnique(column_)) throw;
            tried.insert(number.trimmed());
            // With kTries at 20, the 20th refusal draws nothing, next is empty and the error is
            // rethrown: at most 20 writes, 19 of them with redrawn numbers.
            const QString next = attempt < kTries ? draw_() : QString();
            // An empty draw, or a number already refused (compared trimmed), also ends the tries.
            if (next.isEmpty() || tried.contains(next.trimmed())) {
                logging::error(QStringLiteral("编号") + number +
                               QStringLiteral("已被使用，%1次取号都没有得到未用的编号").arg(attempt));
                // Rethrows the original unique-violation error, not a new one.
                throw;
            }
            logging::info(QStringLiteral("编号") + number + QStringLiteral("已被其他工作站使用，改用") +
                          next);
            number = next;
        }
    }
}

namespace {

// Length of the yyyyMMdd prefix.
constexpr int kDayDigits = 8;

// Both engines and both dialects take these texts as they stand: names without brackets, strings in
// apostrophes (kinds and days hold neither apostrophes nor pattern characters).
QString quoted(const QString& text) {
    // Doubles embedded apostrophes and wraps the text in them.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Selects the counter row of one kind and one day.
QString counterCondition(const QString& kind, const QString& day) {
    return QStringLiteral(" where 类别=") + quoted(kind) + QStringLiteral(" and 日期=") + quoted(day);
}

// The counter of a number of the form yyyyMMdd + digits; -1 for anything else.
qint64 counterOf(const QString& number, const QString& day) {
    // Example: the day prefix followed by "00042" gives 42; the prefix alone fails the size test,
    // and so does the prefix followed by ten digits.
    const QString n = number.trimmed();
    if (!n.startsWith(day) || n.size() <= kDayDigits || n.size() > kDayDigits + 9) return -1;
    bool ok = false;
    const QStringView digits = QStringView(n).mid(kDayDigits);
    // Only plain digits pass, so signs or spaces that toLongLong might accept are refused.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return -1;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -1;
}

}  // namespace

// Scans every table and column that schema lists for kind. Numbers that do not parse give -1,
// which never lowers the starting 0.
qint64 ContractNumbers::largestStored(db::Connection& connection, const QString& kind, const QDate& day) {
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    qint64 largest = 0;
    for (const auto& [table, column] : schema::contractNumberColumns(kind)) {
        db::Dataset query(&connection);
        // LIKE narrows the rows to the day's prefix; counterOf then rejects anything that is not
        // prefix plus digits.
        query.open(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                   QStringLiteral(" where ") + column + QStringLiteral(" like ") + quoted(prefix + u'%'));
        for (int row = 0; row < query.recordCount(); ++row)
            largest = std::max(largest, counterOf(query.text(row, 0), prefix));
    }
    return largest;
}

QString ContractNumbers::draw(db::Connection& connection, const QString& kind, const QDate& day, int width) {
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    const QString table = QString::fromUtf8(schema::kContractCounterTable);
    const QString where = counterCondition(kind, prefix);
    // The counter is advanced before it is read, so the value returned is the new one.
    const QString advance = QStringLiteral("update ") + table + QStringLiteral(" set 末号=末号+1") + where;
    // execute returns the affected row count; 0 means the day has no counter row yet.
    if (connection.execute(advance) == 0) {
        // The first number of the day: the counter starts after any number of the day already stored. Two
        // workstations starting it at once store one row; the other one's insert does nothing.
        connection.executeNative(QStringLiteral("insert into ") + table +
                                 QStringLiteral(" (类别, 日期, 末号) values (") + quoted(kind) + u',' +
                                 quoted(prefix) + u',' +
                                 QString::number(largestStored(connection, kind, day)) +
                                 QStringLiteral(") on conflict (类别, 日期) do nothing"));
        // After the insert the advance must hit exactly one row. Example: largest stored counter
        // 7, so the row is inserted with 7 and advanced to 8.
        if (connection.execute(advance) != 1)
            throw db::DbError(QStringLiteral("合同号的计数没有找到：") + kind + u' ' + prefix, advance);
    }
    db::Dataset counter(&connection);
    // Read back on the same connection, so inside the caller's transaction this sees its own
    // update.
    counter.open(QStringLiteral("select 末号 from ") + table + where);
    if (counter.isEmpty()) throw db::DbError(QStringLiteral("合同号的计数没有找到：") + kind + u' ' + prefix);
    // Example: counter 42 with width 5 gives the prefix plus "00042". rightJustified never
    // truncates, so 123456 keeps all six digits.
    return prefix + QString::number(counter.field(0).asInteger()).rightJustified(width, u'0');
}

void ContractNumbers::catchUp(db::Connection& connection, const QString& kind, const QString& number) {
    // The prefix is the number's own first eight characters, so the startsWith test in counterOf
    // always holds; only its length and digit checks can reject.
    const QString prefix = number.trimmed().left(kDayDigits);
    const qint64 counter = counterOf(number, prefix);
    if (counter < 0) return;
    // The "末号<" condition only ever raises the counter. When the day has no counter row, nothing
    // is updated.
    connection.execute(QStringLiteral("update ") + QString::fromUtf8(schema::kContractCounterTable) +
                       QStringLiteral(" set 末号=") + QString::number(counter) +
                       counterCondition(kind, prefix) + QStringLiteral(" and 末号<") +
                       QString::number(counter));
}
