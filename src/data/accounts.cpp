/*
 * Keeps operator passwords as hashes in 管理员 and throttles password guessing through 登录失败, one row
 * per wrong password. The login calls loginDelay before trying a password, then recordFailedLogin
 * or clearFailedLogins according to passwordMatches. waitAfterFailures turns the row count into
 * the wait. Every statement is built as text, with names quoted by sqlString in the session's
 * dialect.
 */
#include "data/accounts.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/dataset.h"
#include "schema/schema.h"

namespace accounts {
namespace {

const QString kInitialPassword = QStringLiteral("60314");

// The stored hash of the first operator named name; empty when there is none.
QString storedHash(Session& session, const QString& name) {
    db::Dataset query(&session.connection());
    query.open(QStringLiteral("select [密码] from [管理员] where [名称]=") + sqlString(session, name));
    return query.isEmpty() ? QString() : query.field(0).asString();
}

// Shared by loginDelay and clearFailedLogins, so the rows counted are exactly the rows deleted.
QString failuresWhere(Session& session, const QString& name) {
    return QStringLiteral(" from [登录失败] where [名称]=") + sqlString(session, name);
}

}  // namespace

QString operatorColumns() {
    return QStringLiteral(
        "[名称],[类型],[系统管理],[车辆管理],[人员管理],[租车管理],[系统查询],[账目统计],[排名统计],["
        "数据维护],"
        "[修改删除]");
}

int waitAfterFailures(int failures) {
    if (failures < kFreeAttempts) return 0;
    // Worked values: 5 failures give 2 s, 6 give 4, 8 give 16, 12 give 256, and 13 or more reach
    // the 300 s cap.
    const int doublings = failures - kFreeAttempts + 1;
    if (doublings >= 9) return kLongestWaitSeconds;  // 2^9 is past the cap already
    return std::min(1 << doublings, kLongestWaitSeconds);
}

LoginDelay loginDelay(Session& session, const QString& name) {
    db::Dataset query(&session.connection());
    query.open(QStringLiteral("select [时间]") + failuresWhere(session, name) +
               QStringLiteral(" order by [时间] desc"));
    LoginDelay delay;
    delay.failures = query.recordCount();
    const int wait = waitAfterFailures(delay.failures);
    if (wait == 0) return delay;
    // The rows are newest first, so the current record holds the last failure.
    const QDateTime last = query.fieldByName(QStringLiteral("时间")).asDateTime();
    // An unreadable time counts as the whole wait having passed, so no delay is imposed. Example:
    // 6 failures wait 4 s, and a last failure 1 s ago leaves 3.
    const qint64 passed = last.isValid() ? last.secsTo(session.clock().now()) : wait;
    // A clock set back shows a last failure in the future: the whole wait is still ahead.
    delay.seconds = static_cast<int>(std::clamp<qint64>(wait - std::max<qint64>(passed, 0), 0, wait));
    return delay;
}

QString loginDelayText(const LoginDelay& delay) {
    return QStringLiteral("该管理员已连续%1次输入错误的密码，请您%2秒后再登陆！")
        .arg(delay.failures)
        .arg(delay.seconds);
}

void recordFailedLogin(Session& session, const QString& name) {
    // The time is stored as text to the second, quoted by sqlDate for the dialect.
    session.connection().execute(
        QStringLiteral("insert into [登录失败] ([名称],[时间]) values (") + sqlString(session, name) +
        QLatin1Char(',') +
        sqlDate(session, session.clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) +
        QLatin1Char(')'));
}

void clearFailedLogins(Session& session, const QString& name) {
    session.connection().execute(QStringLiteral("delete") + failuresWhere(session, name));
}

bool passwordMatches(Session& session, const QString& name, const QString& typed) {
    return crypto::verifyPassword(storedHash(session, name), typed);
}

bool operatorPasswordMatches(Session& session, const QString& typed) {
    db::Dataset& row = session.operatorRow();
    // With no open row or no current record nobody is logged in, so no password can match.
    if (!row.isOpen() || row.recNo() < 0) return false;
    return passwordMatches(session, row.fieldByName(QStringLiteral("名称")).asString(), typed);
}

bool setPassword(Session& session, const QString& name, const QString& password) {
    // Every operator with that name gets the new hash; the result is the affected-row count
    // compared with zero.
    return session.connection().execute(QStringLiteral("update [管理员] set [密码]=") +
                                        passwordLiteral(session, password) +
                                        QStringLiteral(" where [名称]=") + sqlString(session, name)) > 0;
}

QString passwordLiteral(Session& session, const QString& password) {
    return sqlString(session, crypto::hashPassword(password));
}

void addOperator(Session& session, const QString& name, const QString& password,
                 const std::vector<std::pair<QString, bool>>& rights) {
    QStringList columns{QStringLiteral("[名称]"), QStringLiteral("[密码]")};
    QStringList values{sqlString(session, name), passwordLiteral(session, password)};
    // A dialect with no boolean literal falls back to 1 and 0.
    const QString trueLiteral = session.bast().TrueLiteral().value_or(QStringLiteral("1"));
    const QString falseLiteral = session.bast().FalseLiteral().value_or(QStringLiteral("0"));
    for (const auto& [right, granted] : rights) {
        // Each right is written as a bracketed column name exactly as given, so it must be a
        // column of 管理员.
        columns << QLatin1Char('[') + right + QLatin1Char(']');
        values << (granted ? trueLiteral : falseLiteral);
    }
    session.connection().execute(QStringLiteral("insert into [管理员] (") + columns.join(QLatin1Char(',')) +
                                 QStringLiteral(") values (") + values.join(QLatin1Char(',')) +
                                 QLatin1Char(')'));
}

bool initialPasswordInUse(Session& session) {
    const QString hash = storedHash(session, schema::initialOperatorName());
    // The hash a new database starts with is known: no need to spend a verification on it.
    return hash == schema::initialOperatorPasswordHash() || crypto::verifyPassword(hash, kInitialPassword);
}

}  // namespace accounts
