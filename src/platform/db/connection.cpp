/*
 * Runs the program's dialect on one engine backend: SqlTranslator decides whether a statement goes
 * to the backend or becomes a database operation. The connection keeps the settings that must
 * outlive a backend (lock wait, reachability listener, session values) and gives them to each new
 * backend before it opens. It also keeps its own transaction flag, which beginTransaction, commit
 * and rollback maintain, which Transaction and Savepoint rely on, and which blocks the database
 * operations while it is set.
 */
#include "connection.h"

#include <algorithm>

#include "backend.h"
#include "dberror.h"
#include "sqltranslator.h"

namespace db {

// " Pubs " gives "postgres", "Shop" gives "shop", and an empty catalog stays empty.
QString postgresDatabaseName(const QString& catalog) {
    const QString name = catalog.trimmed().toLower();
    return name == QLatin1String("pubs") ? QStringLiteral("postgres") : name;
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const QString& connectionString) {
    // Closing first leaves no old backend behind. The new backend goes into backend_ only after
    // its open succeeded, so on a throw it is destroyed and the connection stays closed.
    close();
    const ConnectionSpec spec = ConnectionSpec::parse(connectionString);
    std::unique_ptr<Backend> backend(spec.engine == EngineKind::SQLite ? createSqliteBackend()
                                                                       : createPostgresBackend());
    // The stored settings reach the backend before open, so its first session already has them.
    backend->setLockWait(lockWaitMs_);
    backend->setReachabilityListener(reachability_);
    for (const auto& [name, value] : sessionValues_) backend->setSessionValue(name, value);
    backend->open(spec);
    spec_ = spec;
    connectionString_ = connectionString;
    backend_ = std::move(backend);
}

void Connection::close() {
    if (backend_) backend_->close();
    backend_.reset();
    inTransaction_ = false;
}

bool Connection::isOpen() const {
    return backend_ && backend_->isOpen();
}

QString Connection::currentDatabase() const {
    return backend_ ? backend_->currentDatabase() : QString();
}

void Connection::requireOpen(const QString& statement) const {
    if (!isOpen()) throw DbError(QStringLiteral("数据库连接没有打开"), statement);
}

ColumnTypeLookup Connection::columnTypes() const {
    Backend* backend = backend_.get();
    // The lookup captures the backend held at this call, not the connection, so it may be used
    // only while the connection still owns that backend; while that backend is closed it answers
    // nullopt.
    return [backend](const QString& table, const QString& column) -> std::optional<FieldType> {
        if (!backend || !backend->isOpen()) return std::nullopt;
        const TableColumnInfo* c = backend->tableInfo(table).column(column);
        if (!c) return std::nullopt;
        return c->type;
    };
}

qint64 Connection::execute(const QString& programSql) {
    requireOpen(programSql);
    const TranslatedStatement st = SqlTranslator::translate(programSql, engine(), columnTypes());
    switch (st.kind) {
        case TranslatedStatement::Kind::Plain:
            return backend_->exec(st.sql);
        // Use, backup and restore go through the connection's own methods, which refuse them
        // inside a transaction; drop goes straight to the backend.
        case TranslatedStatement::Kind::UseDatabase:
            useDatabase(st.database);
            return 0;
        case TranslatedStatement::Kind::DropDatabase:
            backend_->dropDatabase(st.database);
            return 0;
        case TranslatedStatement::Kind::BackupDatabase:
            backupTo(st.file);
            return 0;
        case TranslatedStatement::Kind::RestoreDatabase:
            restoreDatabase(st.database, st.file);
            return 0;
    }
    return 0;
}

void Connection::executeNative(const QString& engineSql) {
    requireOpen(engineSql);
    backend_->execScript(engineSql);
}

void Connection::beginTransaction() {
    requireOpen(QString());
    if (inTransaction_) throw DbError(QStringLiteral("事务已经开始，不能嵌套"));
    backend_->beginTransaction();
    // Set only after the backend began, so a failed begin leaves the connection out of a
    // transaction.
    inTransaction_ = true;
    // Savepoint names restart with each transaction, so the first one is kt_savepoint_1.
    savepoints_ = 0;
}

void Connection::commit() {
    requireOpen(QString());
    if (!inTransaction_) throw DbError(QStringLiteral("没有正在进行的事务"));
    try {
        backend_->exec(QStringLiteral("commit"));
    } catch (const DbError&) {
        // SQLite keeps a transaction whose commit failed (a reader held the file) open, with its lock:
        // every other workstation would wait for it. Nothing of it is stored; it is ended here.
        // PostgreSQL has already ended it.
        try {
            if (backend_->transactionOpen()) backend_->exec(QStringLiteral("rollback"));
        } catch (const DbError&) {
            // The commit's error is the one to report.
        }
        // Cleared before rethrowing, so the caller can begin again and a Transaction destructor's
        // rollback returns at once.
        inTransaction_ = false;
        throw;
    }
    inTransaction_ = false;
}

void Connection::rollback() {
    requireOpen(QString());
    if (!inTransaction_) return;
    // Cleared before the statement, so a failing rollback still leaves the connection out of the
    // transaction; a transaction begun by a "begin" statement through execute() is not the layer's
    // and is left alone.
    inTransaction_ = false;
    backend_->exec(QStringLiteral("rollback"));
}

bool Connection::transactionOpen() const {
    return backend_ && backend_->transactionOpen();
}

bool Connection::checkServer() {
    return backend_ && backend_->checkServer();
}

void Connection::setReachabilityListener(ReachabilityListener listener) {
    reachability_ = std::move(listener);
    if (backend_) backend_->setReachabilityListener(reachability_);
}

void Connection::setLockWait(int milliseconds) {
    // Negative waits are clamped: -5 becomes 0.
    lockWaitMs_ = std::max(0, milliseconds);
    if (backend_) backend_->setLockWait(lockWaitMs_);
}

void Connection::setSessionValue(const QString& name, const QString& value) {
    // Kept in the map so that open() replays it to every later backend.
    sessionValues_[name] = value;
    if (backend_) backend_->setSessionValue(name, value);
}

QString Connection::sessionValue(const QString& name) const {
    const auto found = sessionValues_.find(name);
    return found == sessionValues_.end() ? QString() : found->second;
}

bool Connection::hasTable(const QString& name) {
    requireOpen(QString());
    return backend_->hasTable(name);
}

void Connection::backupTo(const QString& file, const BackupProgress& tableDone) {
    requireOpen(QString());
    // These checks use the layer's flag, so a transaction begun by a "begin" statement through
    // execute() does not stop them.
    if (inTransaction()) throw DbError(QStringLiteral("事务进行中，不能备份数据库"));
    backend_->backupTo(file, tableDone);
}

void Connection::restoreDatabase(const QString& database, const QString& file, const QStringList& mayLack) {
    requireOpen(QString());
    if (inTransaction()) throw DbError(QStringLiteral("事务进行中，不能还原数据库"));
    backend_->restoreDatabase(database, file, mayLack);
}

void Connection::useDatabase(const QString& database) {
    requireOpen(QString());
    if (inTransaction()) throw DbError(QStringLiteral("事务进行中，不能切换数据库"));
    backend_->useDatabase(database);
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.beginTransaction();
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        connection_.rollback();
    } catch (...) {
        // The statement that failed is what the caller reports; a failed rollback adds nothing to it.
    }
}

void Transaction::commit() {
    // A failed commit has rolled back already; done_ stays false only for the destructor's no-op.
    connection_.commit();
    done_ = true;
}

Savepoint::Savepoint(Connection& connection) : connection_(connection) {
    connection_.requireOpen(QString());
    if (!connection_.inTransaction()) throw DbError(QStringLiteral("没有正在进行的事务，不能设置保存点"));
    // The counter rises within a transaction, so nested savepoints get distinct names:
    // kt_savepoint_1, then kt_savepoint_2.
    name_ = QStringLiteral("kt_savepoint_") + QString::number(++connection_.savepoints_);
    connection_.backend_->exec(QStringLiteral("savepoint ") + name_);
}

Savepoint::~Savepoint() {
    // When the transaction has ended or the connection has closed, the savepoint went with it and
    // there is nothing to undo.
    if (done_ || !connection_.inTransaction() || !connection_.isOpen()) return;
    try {
        // Rolling back to a savepoint keeps it defined, so it is then released to leave the
        // transaction as it was before the mark.
        connection_.backend_->exec(QStringLiteral("rollback to savepoint ") + name_);
        connection_.backend_->exec(QStringLiteral("release savepoint ") + name_);
    } catch (const DbError&) {
        // The statement that failed is what the caller reports; the transaction's own end settles the rest.
    }
}

void Savepoint::release() {
    // done_ is set only after the release succeeded; otherwise the destructor still rolls back to
    // the mark.
    connection_.backend_->exec(QStringLiteral("release savepoint ") + name_);
    done_ = true;
}

}  // namespace db
