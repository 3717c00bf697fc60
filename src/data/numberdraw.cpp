#include "numberdraw.h"

#include <QSet>
#include <optional>

#include "data/bast.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"

NumberDraw::NumberDraw(db::Connection& connection, const QString& column, Draw draw)
    : connection_(connection), column_(column), draw_(std::move(draw)) {}

NumberDraw NumberDraw::nextKey(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, column,
                      [&bast, table, column, width] { return bast.NextKey(table, column, width); });
}

NumberDraw NumberDraw::nextDateSerial(TBast& bast, const QString& table, const QString& column, int width) {
    db::Connection* connection = bast.AdoConnection();
    if (!connection) throw db::DbError(QStringLiteral("没有数据库连接"));
    return NumberDraw(*connection, column,
                      [&bast, table, column, width] { return bast.NextDateSerial(table, column, width); });
}

QString NumberDraw::store(const Write& write, const QString& first) const {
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
