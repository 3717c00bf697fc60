#include "numberdraw.h"

#include <QSet>
#include <optional>

#include "data/bast.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"

NumberDraw::NumberDraw(db::Connection& connection, const QString& table, const QString& column, Draw draw)
    : connection_(connection), table_(table), column_(column), draw_(std::move(draw)) {}

NumberDraw NumberDraw::nextKey(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, table, column,
                      [&bast, table, column, width] { return bast.NextKey(table, column, width); });
}

NumberDraw NumberDraw::nextDateSerial(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, table, column,
                      [&bast, table, column, width] { return bast.NextDateSerial(table, column, width); });
}

QString NumberDraw::store(const Write& write, const QString& first) const {
    if (connection_.engine() != db::EngineKind::PostgreSQL) return attempt(write, first);
    // The turn of this number column: a lock of the server named after it, held to the end of the
    // transaction, or to the end of the write outside one.
    const QString key = QStringLiteral("hashtext('") +
                        QString(table_ + u'.' + column_).replace(u'\'', QStringLiteral("''")) +
                        QStringLiteral("')");
    if (connection_.inTransaction()) {
        connection_.executeNative(QStringLiteral("select pg_advisory_xact_lock(") + key + u')');
        return attempt(write, first);
    }
    connection_.executeNative(QStringLiteral("select pg_advisory_lock(") + key + u')');
    struct Unlock {
        db::Connection& connection;
        QString key;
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

QString NumberDraw::attempt(const Write& write, const QString& first) const {
    QSet<QString> tried;
    QString number = first.trimmed().isEmpty() ? draw_() : first;
    for (int attempt = 1;; ++attempt) {
        try {
            std::optional<db::Savepoint> savepoint;
            if (connection_.inTransaction()) savepoint.emplace(connection_);
            write(number);
            if (savepoint) savepoint->release();
            return number;
        } catch (const db::DbError& e) {
            if (!e.violatesUnique(column_)) throw;
            tried.insert(number.trimmed());
            const QString next = attempt < kTries ? draw_() : QString();
            if (next.isEmpty() || tried.contains(next.trimmed())) {
                logging::error(QStringLiteral("编号") + number +
                               QStringLiteral("已被使用，%1次取号都没有得到未用的编号").arg(attempt));
                throw;
            }
            logging::info(QStringLiteral("编号") + number + QStringLiteral("已被其他工作站使用，改用") +
                          next);
            number = next;
        }
    }
}
