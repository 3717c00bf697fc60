#pragma once

#include <QString>
#include <utility>
#include <vector>

class Session;

// Operator accounts: passwords are stored as hashes (platform/crypto) and only ever compared or replaced,
// never read back into a screen; wrong passwords at the login are counted in the database per name, and after
// kFreeAttempts of them in a row each further attempt must wait longer, so that no workstation can be used to
// try passwords quickly.
namespace accounts {

inline constexpr int kFreeAttempts = 5;
inline constexpr int kLongestWaitSeconds = 300;

// The columns of 管理员 that screens read: all but the password (its hash stays in the database).
QString operatorColumns();

// Seconds an attempt must wait after the last of `failures` wrong passwords in a row: none up to
// kFreeAttempts, then 2, 4, 8, … up to kLongestWaitSeconds.
int waitAfterFailures(int failures);

// The login's state for one name: wrong passwords in a row, and the seconds still to wait (by the session's
// clock) before the next password may be tried.
struct LoginDelay {
    int failures = 0;
    int seconds = 0;
};
LoginDelay loginDelay(Session& session, const QString& name);
// The refusal of an attempt made before its time: how many wrong passwords and how long to wait.
QString loginDelayText(const LoginDelay& delay);
// A wrong password typed for name (now, by the session's clock); a correct one forgets the wrong ones.
void recordFailedLogin(Session& session, const QString& name);
void clearFailedLogins(Session& session, const QString& name);

// True when typed is the password of the first operator named name.
bool passwordMatches(Session& session, const QString& name, const QString& typed);
// True when typed is the password of the logged-in operator (the session's operator row).
bool operatorPasswordMatches(Session& session, const QString& typed);
// Stores the hash of password for the operators named name; false when there is none.
bool setPassword(Session& session, const QString& name, const QString& password);
// The literal of a new hash of password, for a statement that adds an operator.
QString passwordLiteral(Session& session, const QString& password);
// Adds an operator with the hash of password and each named right granted or not, in one statement.
// Throws db::DbError with nothing stored.
void addOperator(Session& session, const QString& name, const QString& password,
                 const std::vector<std::pair<QString, bool>>& rights);
// True while the first operator still has its initial password (the login window names it then).
bool initialPasswordInUse(Session& session);

}  // namespace accounts
