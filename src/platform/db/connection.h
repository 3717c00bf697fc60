#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "connectionstring.h"
#include "fieldtype.h"
#include "sqltranslator.h"

namespace db {

class Backend;

// The one shared database connection of a session (the program's ADOConnection1). Statements are written
// in the program's dialect and translated for the engine; "use", "drop database", "backup database" and
// "restore database" are carried out as operations.
class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection string (see ConnectionSpec). A missing SQLite file is a failed connection, never
    // a new empty database. Throws DbError; the connection is then closed.
    void open(const QString& connectionString);
    void close();
    bool isOpen() const;
    const QString& connectionString() const { return connectionString_; }
    const ConnectionSpec& spec() const { return spec_; }
    EngineKind engine() const { return spec_.engine; }
    // PostgreSQL: the database in use (changes with "use"); SQLite: the file.
    QString currentDatabase() const;

    // Runs one statement of the program's dialect and returns the number of rows it changed (0 for
    // statements that change none and for the administration operations). Throws DbError.
    qint64 execute(const QString& programSql);
    // Runs engine text as it stands, possibly several statements (schema creation, support tools).
    void executeNative(const QString& engineSql);

    // Transactions for actions that write several statements. Nested begins are refused. A transaction
    // takes the database's write lock at its start (SQLite "begin immediate"), so that a workstation that
    // has to wait for another one waits there, before it has written anything, and never half-way. A commit
    // that fails is rolled back: the connection is then out of the transaction and holds no lock.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // Whether the engine has a transaction open, however it was begun (also by a "begin" statement run
    // through execute()).
    bool transactionOpen() const;

    // A server session may end under the program (the server restarted, the session was terminated, the
    // network failed). The connection notices it before the next statement is sent: between transactions
    // it opens a new session and sends the statement there; a statement of a transaction whose session
    // ended fails with DbError::Kind::ConnectionLost ("nothing stored") until the transaction is rolled
    // back, and the next action opens a new session. While no new session can be opened, every statement
    // fails with DbError::Kind::ConnectionLost.
    // checkServer() looks at the session without sending a statement and, between transactions, replaces
    // a lost one; false while the server cannot be reached. The embedded database always answers true.
    bool checkServer();
    // Told each time the server becomes unreachable or its session is lost (false, with the reason) and
    // each time a session stands again (true). Kept across open().
    using ReachabilityListener = std::function<void(bool reachable, const QString& reason)>;
    void setReachabilityListener(ReachabilityListener listener);

    // How long a statement waits for a lock another workstation holds before it fails with
    // DbError::Kind::Busy (SQLite: the file lock, with growing pauses between tries; PostgreSQL: row and
    // table locks). Applies to the open connection and to later opens.
    static constexpr int kDefaultLockWaitMs = 30000;
    void setLockWait(int milliseconds);
    int lockWait() const { return lockWaitMs_; }

    // Whether the database has a table of this name (asked of the catalogue each time).
    bool hasTable(const QString& name);

    // Writes a complete copy of the open database to file (SQLite: the engine's backup API; PostgreSQL: the
    // layer's dump of the current database, readable by restoreDatabase). The copy is one consistent state
    // of the database, whatever other workstations write meanwhile. tableDone, when given, is called after
    // each table of a PostgreSQL dump. Refused inside a transaction.
    using BackupProgress = std::function<void(const QString& table)>;
    void backupTo(const QString& file, const BackupProgress& tableDone = {});
    // Replaces a database by the copy in file. SQLite: the open database's content, in one step, after
    // checking that file is a database holding the tables of the open one. PostgreSQL: database is built
    // from the dump under a temporary name and takes the place of the old one only when complete; the
    // connection must not be on database itself. Throws DbError and leaves the old database as it was.
    // mayLack: tables of the open database that a copy of an older version need not hold (SQLite).
    void restoreDatabase(const QString& database, const QString& file, const QStringList& mayLack = {});
    // PostgreSQL: reconnects to another database of the same server ("pubs" is "postgres").
    void useDatabase(const QString& database);

    // A value of this connection that the database's own triggers read, for instance who is working
    // ("operator") and where ("workstation"): SQLite kt_session(name), PostgreSQL
    // current_setting('kartovia.<name>', true). Names are plain ASCII words. Kept for later opens and
    // reconnections of this connection.
    void setSessionValue(const QString& name, const QString& value);
    // The value set under name; empty when none was set.
    QString sessionValue(const QString& name) const;

    Backend* backend() const { return backend_.get(); }
    // The type classes of the open database's columns, for the translator.
    ColumnTypeLookup columnTypes() const;

  private:
    void requireOpen(const QString& statement) const;

    friend class Savepoint;

    QString connectionString_;
    ConnectionSpec spec_;
    std::unique_ptr<Backend> backend_;
    bool inTransaction_ = false;
    int lockWaitMs_ = kDefaultLockWaitMs;
    int savepoints_ = 0;  // names the next savepoint
    ReachabilityListener reachability_;
    std::map<QString, QString> sessionValues_;
};

// Runs a group of statements as one unit: committed by commit(), rolled back when left without it.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Connection& connection_;
    bool done_ = false;
};

// A mark inside the current transaction: release() keeps what was written since, leaving it without
// release() (an exception) undoes only that, and the transaction goes on. A failed statement inside a
// PostgreSQL transaction spoils the whole transaction unless it ran after a savepoint.
class Savepoint {
  public:
    // Throws DbError when the connection is not in a transaction.
    explicit Savepoint(Connection& connection);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

  private:
    Connection& connection_;
    QString name_;
    bool done_ = false;
};

// Maps a catalog name of the program to the PostgreSQL database: "pubs" is the maintenance database.
QString postgresDatabaseName(const QString& catalog);

}  // namespace db
