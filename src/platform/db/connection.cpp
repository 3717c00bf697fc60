#include "connection.h"

#include "backend.h"
#include "dberror.h"
#include "sqltranslator.h"

namespace db {

QString postgresDatabaseName(const QString& catalog) {
    const QString name = catalog.trimmed().toLower();
    return name == QLatin1String("pubs") ? QStringLiteral("postgres") : name;
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::open(const QString& connectionString) {
    close();
    const ConnectionSpec spec = ConnectionSpec::parse(connectionString);
    std::unique_ptr<Backend> backend(spec.engine == EngineKind::SQLite ? createSqliteBackend()
                                                                       : createPostgresBackend());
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

qint64 Connection::execute(const QString& programSql) {
    requireOpen(programSql);
    const TranslatedStatement st = SqlTranslator::translate(programSql, engine());
    switch (st.kind) {
        case TranslatedStatement::Kind::Plain:
            return backend_->exec(st.sql);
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
    backend_->exec(QStringLiteral("begin"));
    inTransaction_ = true;
}

void Connection::commit() {
    requireOpen(QString());
    if (!inTransaction_) throw DbError(QStringLiteral("没有正在进行的事务"));
    inTransaction_ = false;
    backend_->exec(QStringLiteral("commit"));
}

void Connection::rollback() {
    requireOpen(QString());
    if (!inTransaction_) return;
    inTransaction_ = false;
    backend_->exec(QStringLiteral("rollback"));
}

void Connection::backupTo(const QString& file) {
    requireOpen(QString());
    backend_->backupTo(file);
}

void Connection::restoreDatabase(const QString& database, const QString& file) {
    requireOpen(QString());
    if (inTransaction()) throw DbError(QStringLiteral("事务进行中，不能还原数据库"));
    backend_->restoreDatabase(database, file);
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
    done_ = true;
    connection_.commit();
}

}  // namespace db
