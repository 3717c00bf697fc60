// The server database: PostgreSQL through libpq.

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <memory>

#include "backend.h"
#include "connection.h"
#include "dberror.h"
#include "pgdump.h"
#include "platform/log/log.h"

namespace db {
namespace {

// Built-in type OIDs as fixed by the PostgreSQL catalogue. typeFromOid maps result columns of
// these types; every other type becomes Text.
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700
};

using ResultPtr = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// libpq's error texts end in a newline, which is dropped here.
QString trimmedError(const char* text) {
    return QString::fromUtf8(text).trimmed();
}

// The error of a failed result as a DbError of the right kind (by its SQLSTATE).
DbError resultError(const PGresult* result, const QString& message, const QString& sql) {
    // The SQLSTATE decides the kind. A result without a SQLSTATE gives an empty field and falls
    // through to Kind::Other.
    const QByteArray state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state == "23505") {
        // The detail names the columns: Key ("col", "col")=(value) already exists.
        DbError error(QStringLiteral("不能存入重复的值：") + message, sql, DbError::Kind::UniqueViolation);
        // Example detail: Key ("Plate", org)=(A1, 7) already exists. The text between the first
        // "(" and ")=(" is split on commas. Quoted names lose their quotes, and doubled quotes
        // inside them become single, which gives Plate and org.
        const QString detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        const qsizetype open = detail.indexOf(QLatin1Char('('));
        const qsizetype close = detail.indexOf(QLatin1String(")=("));
        QStringList columns;
        // A detail of another shape, or no detail at all, leaves the column list empty.
        // DbError::violatesUnique then matches any column.
        if (open >= 0 && close > open) {
            for (QString name : detail.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
                name = name.trimmed();
                if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
                columns << name;
            }
        }
        // The table name is empty when the server does not send it.
        return error.setConstraint(QString::fromUtf8(PQresultErrorField(result, PG_DIAG_TABLE_NAME)),
                                   columns);
    }
    // Lock wait timeout, serialization failure and deadlock all end in Kind::Busy, since trying
    // again later may succeed.
    if (state == "55P03" || state == "40001" || state == "40P01")
        return DbError(
            QStringLiteral("数据正被其他工作站使用，等待超时，请稍后再试（") + message + QStringLiteral("）"),
            sql, DbError::Kind::Busy);
    // Object in use, for example a database that other sessions still have open when it is to be
    // dropped or renamed.
    if (state == "55006") return DbError(message, sql, DbError::Kind::InUse);
    return DbError(message, sql);
}

// Used only for result columns that are not a plain column of a table (see describeColumn). A
// numeric sum, for example, thus comes back as Money.
FieldType typeFromOid(Oid oid) {
    switch (oid) {
        case kInt2:
        case kInt4:
        case kInt8:
            return FieldType::Integer;
        case kFloat4:
        case kFloat8:
            return FieldType::Float;
        case kNumeric:
            return FieldType::Money;
        case kBool:
            return FieldType::Boolean;
        case kDate:
            return FieldType::Date;
        case kTimestamp:
        case kTimestampTz:
            return FieldType::DateTime;
        default:
            return FieldType::Text;
    }
}

// The text forms of the parameters for PQexecParams. Every parameter is sent as text, and the
// server infers its type.
struct ParamArrays {
    std::vector<const char*> values;
    std::vector<QByteArray> storage;
    explicit ParamArrays(const std::vector<Param>& params) {
        // storage holds one entry per parameter. The pointers in values point into it, so this
        // object must outlive the libpq call.
        storage.reserve(params.size());
        for (const Param& p : params) {
            switch (p.kind) {
                case Param::Null:
                    // An empty entry keeps storage and params in step. Its pointer is replaced by
                    // nullptr below, which libpq sends as SQL NULL.
                    storage.emplace_back();
                    break;
                case Param::Int:
                    storage.push_back(QByteArray::number(p.i));
                    break;
                case Param::Real:
                    // Seventeen significant digits read back as the same double.
                    storage.push_back(QByteArray::number(p.d, 'g', 17));
                    break;
                case Param::Text:
                    storage.push_back(p.text);
                    break;
            }
        }
        // values is filled only after storage is complete, so no later push_back can move the
        // bytes that the pointers refer to.
        for (size_t i = 0; i < params.size(); ++i)
            values.push_back(params[i].kind == Param::Null ? nullptr : storage[i].constData());
    }
};

// What became of an action whose server session ended (DbError::Kind::ConnectionLost).
const QString kLostNothingStored =
    QStringLiteral("与数据库服务器的连接已断开，这次操作没有保存任何数据，请您再做一次。");
// Used when the session ended during a commit, or during a write outside a transaction. The server
// may or may not have stored that write.
const QString kLostNotKnown =
    QStringLiteral("与数据库服务器的连接在操作进行中断开，不能确定这次操作是否已经保存，请您查看后再做。");
// A prefix for libpq's own connection error text.
const QString kUnreachable = QStringLiteral("无法连接数据库服务器，请检查服务器和网络后再试：");

// The statement as the engine sees it, for telling the ends of a transaction apart.
QString bareStatement(const QString& sql) {
    // Example: "  ROLLBACK ; " becomes "rollback", and "Commit   Work;;" becomes "commit work".
    QString text = sql.trimmed().toLower();
    while (text.endsWith(QLatin1Char(';'))) text.chop(1);
    return text.simplified();
}
// Only whole-statement forms count, so "rollback to savepoint x" is not matched and ends no
// transaction here.
bool isRollback(const QString& sql) {
    static const QStringList forms{QStringLiteral("rollback"), QStringLiteral("abort"),
                                   QStringLiteral("rollback transaction"), QStringLiteral("rollback work")};
    return forms.contains(bareStatement(sql));
}
// "end" is PostgreSQL's synonym for commit.
bool isCommit(const QString& sql) {
    static const QStringList forms{QStringLiteral("commit"), QStringLiteral("end"),
                                   QStringLiteral("commit transaction"), QStringLiteral("commit work"),
                                   QStringLiteral("end transaction")};
    return forms.contains(bareStatement(sql));
}

// One session with the server. A session the server ends (a terminated backend, a restart, a network
// failure) is noticed before the next statement is sent: between transactions a new session is opened
// and the statement goes there, so nothing is sent twice. A session lost inside a transaction fails every
// statement of that transaction ("nothing stored") until its rollback or commit; the statement after that
// opens a new session.
class PgConnection {
  public:
    // Whether a statement may be sent again on a new session when the session ended while it was under way
    // outside a transaction: a read may, a write may not (it may have been stored).
    enum class Resend { No, IfLost };

    PgConnection() = default;
    ~PgConnection() { close(); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Any earlier session is closed first. If openSession throws, the connection stays closed with
    // open_ false, and the error reaches the caller.
    void connect(const ConnectionSpec& spec, const QString& database, int lockWaitMs) {
        close();
        spec_ = spec;
        database_ = database;
        lockWaitMs_ = lockWaitMs;
        openSession();
        open_ = true;
    }
    void close() {
        // PQfinish frees the session on the client side and asks the server to end it.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        open_ = false;
        // Both transaction flags are reset, because a closed connection has no transaction left to
        // finish.
        inTransaction_ = false;
        lostInTransaction_ = false;
    }
    // Open from connect() to close(), also while its session is lost.
    bool isOpen() const { return open_; }
    PGconn* get() const { return conn_; }
    const QString& database() const { return database_; }
    // A transaction whose session was lost still counts as open until its rollback or commit runs,
    // so callers go on to end it.
    bool inTransaction() const { return inTransaction_ || lostInTransaction_; }
    // Takes effect only with the next session. PostgresBackend::setLockWait changes the running
    // session as well.
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }

    // Told when the server becomes unreachable (or a session is lost) and when it is reachable again.
    std::function<void(bool, const QString&)> reachability;
    // Called after a new session has replaced a lost one.
    std::function<void()> reconnected;

    // Sends the statement and returns its result, or throws DbError. Without params the text goes
    // to PQexec, which also takes a script of several statements. expected names one more accepted
    // status besides COMMAND_OK and TUPLES_OK, such as COPY_OUT or COPY_IN. resend matters only
    // when the session ends during a statement outside a transaction.
    ResultPtr run(const QString& sql, const std::vector<Param>& params = {},
                  ExecStatusType expected = PGRES_COMMAND_OK, Resend resend = Resend::No) {
        if (!open_) throw DbError(QStringLiteral("数据库连接没有打开"), sql);
        // Converted once, so that a resend sends the same bytes.
        const QByteArray text = sql.toUtf8();
        // libpq reads the statement up to its first NUL: the text after it would silently be left out.
        if (text.contains('\0')) throw DbError(QStringLiteral("语句中含有空字符"), sql);
        // Here ensureSession may open a new session, throwing ConnectionLost when the server
        // cannot be reached. Inside a transaction it may instead mark the session as lost.
        if (!lostInTransaction_) ensureSession(sql);
        if (lostInTransaction_) {
            // The transaction is gone with its session: its rollback has nothing left to do, its commit
            // and every other statement of it fail.
            const bool rollback = isRollback(sql);
            // Clearing the flag lets the next statement open a fresh session through
            // ensureSession.
            if (rollback || isCommit(sql)) lostInTransaction_ = false;
            // An empty result with a command status stands for a successful rollback.
            if (rollback) return ResultPtr(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK), PQclear);
            throw DbError(kLostNothingStored, sql, DbError::Kind::ConnectionLost);
        }
        ResultPtr result = send(text, params);
        // A statement that failed on a standing session leaves the status OK; that failure is
        // reported further down from the result.
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The session ended while the statement was under way.
            const bool wasInTransaction = inTransaction_;
            lose();
            // A rollback has nothing left to undo once the session, and with it the transaction,
            // is gone.
            if (isRollback(sql)) return ResultPtr(PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK), PQclear);
            // This covers any statement of the transaction except its commit. The whole
            // transaction is lost, so nothing was stored, and the flag fails the rest of the
            // transaction until it is ended.
            if (wasInTransaction && !isCommit(sql)) {
                lostInTransaction_ = true;
                throw DbError(kLostNothingStored, sql, DbError::Kind::ConnectionLost);
            }
            // A commit in flight may have been stored, and so may a statement sent with Resend::No
            // outside a transaction. Neither is sent again.
            if (wasInTransaction || resend == Resend::No)
                throw DbError(kLostNotKnown, sql, DbError::Kind::ConnectionLost);
            // With Resend::IfLost outside a transaction, the statement is sent once more on a new
            // session. reopen throws ConnectionLost if the server cannot be reached.
            reopen(sql);
            result = send(text, params);
            // A second loss is not retried.
            if (PQstatus(conn_) != CONNECTION_OK) {
                lose();
                throw DbError(kLostNothingStored, sql, DbError::Kind::ConnectionLost);
            }
        }
        // Read from the server after every statement. A transaction in the failed state is not
        // idle, so it counts as open and still needs its rollback.
        inTransaction_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
        const ExecStatusType status = PQresultStatus(result.get());
        // Other statuses, PGRES_FATAL_ERROR above all, become a DbError. A COMMAND_OK from a
        // statement that was expected to return rows also passes.
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == expected) return result;
        QString message = trimmedError(PQresultErrorMessage(result.get()));
        // Some failures leave the result without text; the connection's last error text is used
        // then.
        if (message.isEmpty()) message = trimmedError(PQerrorMessage(conn_));
        throw resultError(result.get(), message, sql);
    }

    // Looks at the session without sending anything; between transactions a lost one is replaced. False
    // while the server cannot be reached or a transaction's session is lost.
    bool check() {
        if (!open_) return false;
        if (lostInTransaction_) return false;
        try {
            // With an empty statement text, a thrown error only means that a new session could not
            // be opened.
            ensureSession(QString());
        } catch (const DbError&) {
            return false;
        }
        // ensureSession may just have marked a session inside a transaction as lost.
        return !lostInTransaction_;
    }

  private:
    // Builds libpq's keyword and value arrays from the spec. A key whose value is empty is left
    // out, so libpq's own default applies to it.
    void openSession() {
        QList<QByteArray> keys, values;
        auto add = [&](const char* key, const QString& value) {
            if (value.isEmpty()) return;
            keys << QByteArray(key);
            values << value.toUtf8();
        };
        add("host", spec_.host);
        // A port of 0 or less leaves the port to libpq's default.
        if (spec_.port > 0) add("port", QString::number(spec_.port));
        add("dbname", database_);
        // With integrated security no user or password is given, so libpq chooses the user and the
        // authentication itself.
        if (!spec_.integratedSecurity) {
            add("user", spec_.user);
            add("password", spec_.password);
        }
        if (spec_.encrypt) {
            // Without a root certificate the session is encrypted, but the server is not verified.
            // With one, verify-full checks both the certificate chain and the host name.
            add("sslmode",
                spec_.rootCertificate.isEmpty() ? QStringLiteral("require") : QStringLiteral("verify-full"));
            add("sslrootcert", spec_.rootCertificate);
        }
        add("client_encoding", QStringLiteral("UTF8"));
        // The number of seconds to wait for the server before openSession fails.
        add("connect_timeout", QStringLiteral("10"));
        add("application_name", QStringLiteral("kartovia"));
        // A server that went away without a word (a cable, a machine switched off) is noticed within a
        // minute instead of when the system gives up on the connection.
        add("keepalives", QStringLiteral("1"));
        // Probes start after 30 idle seconds and repeat every 10 seconds. After 3 unanswered
        // probes the system drops the connection, about 30 + 3 × 10 = 60 seconds after the last
        // traffic.
        add("keepalives_idle", QStringLiteral("30"));
        add("keepalives_interval", QStringLiteral("10"));
        add("keepalives_count", QStringLiteral("3"));
        // Server settings for the session: dates in ISO year-month-day order, backslashes taken
        // literally in ordinary string literals (quoteLiteral relies on this), and the lock wait
        // in milliseconds.
        add("options",
            QStringLiteral("-c datestyle=ISO,YMD -c standard_conforming_strings=on -c lock_timeout=") +
                QString::number(lockWaitMs_));
        // k and v point into keys and values, which outlive the call. Both arrays end with
        // nullptr, as libpq requires.
        std::vector<const char*> k, v;
        for (int i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        // With expand_dbname 0, dbname is taken as a plain name, not as a connection string.
        PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString message = trimmedError(PQerrorMessage(conn));
            // A failed PGconn still has to be freed.
            PQfinish(conn);
            throw DbError(message.isEmpty() ? QStringLiteral("无法连接数据库服务器") : message);
        }
        // The receiver keeps this pointer. PgConnection can be neither copied nor moved, so the
        // pointer stays valid while the session lives.
        PQsetNoticeReceiver(conn, &PgConnection::onNotice, this);
        conn_ = conn;
        // A fresh session starts without an ending notice and outside any transaction.
        fatalNotice_ = false;
        inTransaction_ = false;
        // The listener hears of this only if the server had been reported unreachable before.
        setReachable(true, QString());
    }

    // The server says why it ends a session before it closes it; libpq hands such a message, arriving
    // while no statement runs, to the notice receiver.
    static void onNotice(void* self, const PGresult* notice) {
        // The non-localized severity reads FATAL whatever language the server writes its messages
        // in.
        const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (severity && std::strcmp(severity, "FATAL") == 0)
            static_cast<PgConnection*>(self)->fatalNotice_ = true;
    }

    // Whether the session still stands, as far as can be told without sending anything: what the server
    // sent since the last statement (an ending message, the end of the stream) is read and looked at.
    bool sessionStands() {
        // A session that libpq already knows to be bad, or one without a socket, does not stand.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
        const int socket = PQsocket(conn_);
        if (socket < 0) return false;
        // At most 8 rounds, each reading only what is already waiting: poll with timeout 0 never
        // blocks.
        for (int round = 0; round < 8; ++round) {
            pollfd p{socket, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            // PQconsumeInput fails when the server has closed the stream.
            if (!PQconsumeInput(conn_)) return false;
            PQisBusy(conn_);  // parses what arrived: an ending message goes to onNotice
            if (fatalNotice_ || PQstatus(conn_) != CONNECTION_OK) return false;
        }
        // With nothing left waiting and no ending notice, the session is taken as standing.
        return !fatalNotice_ && PQstatus(conn_) == CONNECTION_OK;
    }

    // Between transactions a broken session is replaced at once, and reopen may throw. Inside a
    // transaction the session is only marked lost, so run fails the statement without sending it.
    void ensureSession(const QString& sql) {
        if (sessionStands()) return;
        if (inTransaction_) {
            lose();
            lostInTransaction_ = true;
            return;
        }
        // When conn_ is already null, lose() was called before and the listener has been told, so
        // it is skipped.
        if (conn_) lose();
        reopen(sql);
    }

    // The session has ended: what the server still has of it is gone.
    void lose() {
        // inTransaction_ becomes false here; run saves it beforehand when it needs it.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        inTransaction_ = false;
        // setReachable tells the listener only when this changes reachability from true to false.
        setReachable(false, QStringLiteral("与数据库服务器的连接已断开"));
    }

    void reopen(const QString& sql) {
        try {
            openSession();
        } catch (const DbError& e) {
            // The listener hears libpq's reason, and the caller gets ConnectionLost with the same
            // text.
            setReachable(false, e.message());
            throw DbError(kUnreachable + e.message(), sql, DbError::Kind::ConnectionLost);
        }
        logging::write(logging::Level::Warning,
                       QStringLiteral("与数据库服务器的连接断开后已重新连接：") + database_);
        // PostgresBackend's callback runs statements through run on the new session. That session
        // now stands, so no further reopen starts from inside this call.
        if (reconnected) reconnected();
    }

    ResultPtr send(const QByteArray& text, const std::vector<Param>& params) {
        PGresult* raw;
        // PQexec takes several statements separated by semicolons and returns the result of the
        // last one. PQexecParams takes a single statement.
        if (params.empty()) {
            raw = PQexec(conn_, text.constData());
        } else {
            ParamArrays arrays(params);
            // Null types let the server infer the type of each parameter. Null lengths and formats
            // mean text parameters, and result format 0 asks for text results.
            raw = PQexecParams(conn_, text.constData(), static_cast<int>(params.size()), nullptr,
                               arrays.values.data(), nullptr, nullptr, 0);
        }
        // The ResultPtr owns the result and frees it with PQclear.
        return ResultPtr(raw, PQclear);
    }

    void setReachable(bool reachable, const QString& reason) {
        // Only changes reach the listener, so repeated losses are reported once.
        if (reachable == reachable_) return;
        reachable_ = reachable;
        if (reachability) reachability(reachable, reason);
    }

    PGconn* conn_ = nullptr;
    ConnectionSpec spec_;
    QString database_;
    // 30000 ms until connect() or setLockWait sets another value.
    int lockWaitMs_ = 30000;
    bool open_ = false;
    bool inTransaction_ = false;      // as the server last said
    bool lostInTransaction_ = false;  // the session ended inside a transaction not yet rolled back
    bool fatalNotice_ = false;
    bool reachable_ = true;
};

// The rows of one query, read from the PGresult this object owns. The result is freed together
// with the object.
class PgRows : public RowSource {
  public:
    explicit PgRows(ResultPtr result) : result_(std::move(result)) {}
    Cell cell(int row, int column) const override {
        PGresult* r = result_.get();
        // PQgetvalue gives an empty string for NULL, so NULL is tested first.
        if (PQgetisnull(r, row, column)) return Cell::null();
        // The byte length from PQgetlength is passed on, so the text does not need to be scanned
        // for its end.
        return Cell::ofText(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
    }

  private:
    ResultPtr result_;
};

// Wraps the name in double quotes and doubles any quotes inside it: my"col becomes "my""col". A
// quoted name also keeps its case.
QString quoteIdent(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Doubles single quotes only: it's becomes 'it''s'. Backslashes need no escaping, because every
// session opened here sets standard_conforming_strings on.
QString quoteLiteral(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The text of one cell, read as UTF-8. A NULL cell reads as empty text.
QString value(const ResultPtr& r, int row, int column) {
    return QString::fromUtf8(PQgetvalue(r.get(), row, column));
}

class PostgresBackend : public Backend {
  public:
    // The spec is kept for useDatabase and for the separate connection that a restore opens.
    void open(const ConnectionSpec& spec) override {
        spec_ = spec;
        connectTo(spec.database);
    }
    void close() override {
        conn_.close();
        // Cached table descriptions belong to the session just closed.
        clearCatalogue();
    }
    bool isOpen() const override { return conn_.isOpen(); }
    QString currentDatabase() const override { return conn_.database(); }

    qint64 exec(const QString& sql) override { return exec(sql, {}); }
    qint64 exec(const QString& sql, const std::vector<Param>& params) override {
        ResultPtr r = conn_.run(sql, params);
        // PQcmdTuples gives the affected row count as text. Commands that report no count give
        // empty text, which is returned as 0.
        const char* tuples = PQcmdTuples(r.get());
        // After a create, alter or drop, the cached table descriptions may be out of date.
        if (isSchemaChange(sql)) clearCatalogue();
        return tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
    }
    void execScript(const QString& sql) override {
        // A script goes through PQexec and may change the schema in any of its statements, so the
        // catalogue is always cleared.
        conn_.run(sql);
        clearCatalogue();
    }

    void query(const QString& sql, const std::vector<Param>& params, ResultBuffer& buffer) override {
        // A statement sent through query may be sent again if its session ends on the way.
        ResultPtr r = conn_.run(sql, params, PGRES_TUPLES_OK, PgConnection::Resend::IfLost);
        PGresult* res = r.get();
        const int n = PQnfields(res);
        const int rows = PQntuples(res);
        buffer.columns.resize(n);
        // Columns are described before the result is handed over. describeColumn may run catalogue
        // queries of its own on the same connection.
        for (int c = 0; c < n; ++c) describeColumn(res, c, buffer.columns[c]);
        // The rows stay in libpq's result and are read in place: nothing is copied.
        buffer.setSource(std::make_shared<PgRows>(std::move(r)), rows);
    }

    // Expects a statement that returns the key in its first column, such as one with RETURNING. No
    // row gives 0, and so does a value that is not an integer.
    qint64 insertReturningKey(const QString& sql, const std::vector<Param>& params) override {
        ResultPtr r = conn_.run(sql, params);
        if (PQntuples(r.get()) < 1) return 0;
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
    }

    const TableInfo& tableInfo(const QString& table) override {
        // Cached under the lower-cased name, so whichever spelling is asked for first fills the
        // one entry for both.
        const QString lookup = table.toLower();
        auto found = tablesByName_.find(lookup);
        if (found != tablesByName_.end()) return found->second;
        // An exact name match wins over the lower-cased one: relname=$1 is true for it, true sorts
        // after false, and desc puts it first. Only ordinary and partitioned tables of the public
        // schema are considered.
        ResultPtr r =
            conn_.run(QStringLiteral("select c.oid from pg_class c where c.relkind in ('r','p') and "
                                     "c.relnamespace='public'::regnamespace and (c.relname=$1 or "
                                     "c.relname=lower($1)) order by c.relname=$1 desc limit 1"),
                      {textParam(table)}, PGRES_TUPLES_OK, PgConnection::Resend::IfLost);
        // A table that does not exist is cached as an empty description under the given name until
        // the catalogue is cleared.
        if (PQntuples(r.get()) == 0) {
            TableInfo empty;
            empty.name = table;
            return tablesByName_.emplace(lookup, std::move(empty)).first->second;
        }
        const Oid oid = static_cast<Oid>(QByteArray(PQgetvalue(r.get(), 0, 0)).toULong());
        const TableInfo& info = byOid(oid).info;
        // The name map holds its own copy of the description. References returned by tableInfo
        // stay valid until clearCatalogue empties the maps.
        return tablesByName_.emplace(lookup, info).first->second;
    }

    QString quoteName(const QString& name) const override { return quoteIdent(name); }
    // PostgreSQL's numbered placeholders: 3 gives $3.
    QString placeholder(int n) const override { return QLatin1Char('$') + QString::number(n); }

    void beginTransaction() override {
        // Outside a transaction, a begin that lost its session may simply be sent again.
        conn_.run(QStringLiteral("begin"), {}, PGRES_COMMAND_OK, PgConnection::Resend::IfLost);
    }
    bool transactionOpen() const override { return conn_.inTransaction(); }
    bool checkServer() override { return conn_.check(); }
    void setReachabilityListener(std::function<void(bool, const QString&)> listener) override {
        conn_.reachability = std::move(listener);
    }

    void setLockWait(int milliseconds) override {
        // The wait is kept in three places: here for later connectTo calls, in the connection for
        // new sessions, and in the running session through the statement below.
        lockWaitMs_ = milliseconds;
        conn_.setLockWait(milliseconds);
        if (conn_.isOpen())
            conn_.run(QStringLiteral("set lock_timeout = ") + QString::number(milliseconds), {},
                      PGRES_COMMAND_OK, PgConnection::Resend::IfLost);
    }

    bool hasTable(const QString& name) override {
        // Uses the same name matching as tableInfo, but caches nothing.
        ResultPtr r = conn_.run(QStringLiteral("select 1 from pg_class c where c.relkind in ('r','p') and "
                                               "c.relnamespace='public'::regnamespace and "
                                               "(c.relname=$1 or c.relname=lower($1))"),
                                {textParam(name)}, PGRES_TUPLES_OK, PgConnection::Resend::IfLost);
        return PQntuples(r.get()) > 0;
    }

    void useDatabase(const QString& database) override { connectTo(postgresDatabaseName(database)); }

    void setSessionValue(const QString& name, const QString& value) override {
        sessionValues_[name] = value;
        // Remembered for every later session, since connectTo and reconnects replay all values,
        // and applied at once when a session is open.
        if (conn_.isOpen()) applySessionValue(name, value);
    }

    void dropDatabase(const QString& database) override {
        // The server refuses while sessions are open on that database, and resultError turns its
        // 55006 into Kind::InUse.
        conn_.run(QStringLiteral("drop database ") + quoteIdent(postgresDatabaseName(database)));
    }

    void backupTo(const QString& file, const std::function<void(const QString&)>& tableDone) override {
        // The dump is written to a .part file and renamed only when complete, so a failure while
        // writing leaves any earlier file in place.
        const QString temporary = file + QStringLiteral(".part");
        try {
            // One snapshot for the whole dump: the DDL and every table as they stood at one moment, whatever
            // other workstations commit meanwhile (a rental and its vehicles' states always together).
            conn_.run(QStringLiteral("begin isolation level repeatable read, read only"));
            // Ends the snapshot on every way out of the try block. The transaction is read-only,
            // so a rollback loses nothing.
            struct EndSnapshot {
                PgConnection& conn;
                ~EndSnapshot() {
                    try {
                        conn.run(QStringLiteral("rollback"));
                    } catch (const DbError&) {
                        // The dump's own error, if any, is the one reported; the connection stays usable.
                    }
                }
            } endSnapshot{conn_};
            // Constructed after endSnapshot, so it is destroyed before the snapshot ends.
            PgDumpWriter writer(temporary);
            // Domains, tables, constraints and indexes come first, so a restore creates the tables
            // before their rows arrive.
            writer.writeDdl(schemaDdl().toUtf8());
            ResultPtr tables =
                conn_.run(QStringLiteral("select c.oid, c.relname from pg_class c where c.relkind='r' and "
                                         "c.relnamespace='public'::regnamespace order by c.relname"));
            // Tables in name order. Only ordinary tables (relkind r) are listed here.
            for (int t = 0; t < PQntuples(tables.get()); ++t) {
                const QString table = value(tables, t, 1);
                // The columns in attribute order. They are named explicitly in the copy, so a
                // restore matches values to columns by name.
                QStringList columns = columnNames(value(tables, t, 0));
                writer.beginTable(table, columns);
                QStringList quoted;
                for (const QString& c : columns) quoted << quoteIdent(c);
                copyOut(QStringLiteral("copy ") + quoteIdent(table) + QStringLiteral(" (") +
                            quoted.join(QLatin1Char(',')) + QStringLiteral(") to stdout"),
                        writer);
                // Reports progress once for each finished table.
                if (tableDone) tableDone(table);
            }
            // Functions and triggers come after the rows: restoring the rows must not fire the triggers
            // (the audit trail would record the restore as new rows).
            const QString routines = routinesDdl();
            if (!routines.isEmpty()) writer.writeDdl(routines.toUtf8());
            writer.finish();
        } catch (...) {
            // Any failure, not only a DbError, removes the partial file before the error is passed
            // on.
            QFile::remove(temporary);
            throw;
        }
        // QFile::rename does not overwrite an existing file, so the old file is removed first.
        QFile::remove(file);
        if (!QFile::rename(temporary, file)) {
            QFile::remove(temporary);
            throw DbError(QStringLiteral("无法写入备份文件：") + file);
        }
    }

    // This engine does not use the third argument.
    void restoreDatabase(const QString& database, const QString& file, const QStringList&) override {
        const QString target = postgresDatabaseName(database);
        // A session can neither rename nor drop its own database, so the current database cannot
        // be replaced.
        if (target.compare(conn_.database(), Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("数据库") + target + QStringLiteral("正在使用，不能还原"));
        // Opened before anything changes on the server, so a bad file leaves the server untouched.
        PgDumpReader reader(file);  // refuses a file that is not a dump of this program
        // The names of the database being built and of the one being replaced carry this process's
        // id.
        const QString suffix = QString::number(getpid());
        const QString building = target + QStringLiteral("_restoring_") + suffix;
        const QString retired = target + QStringLiteral("_retired_") + suffix;
        // A leftover of an earlier failed restore under the same name is dropped first.
        conn_.run(QStringLiteral("drop database if exists ") + quoteIdent(building));
        // template0 yields a database with nothing added to the default template, and it allows
        // the encoding to be chosen.
        conn_.run(QStringLiteral("create database ") + quoteIdent(building) +
                  QStringLiteral(" template template0 encoding 'UTF8'"));
        try {
            // Loaded over a separate session to the new database. Any failure drops that database
            // and leaves the old one untouched.
            loadDump(reader, file, building);
        } catch (...) {
            dropQuietly(building);
            throw;
        }
        // The new database is complete: only now does it take the place of the old one.
        ResultPtr exists =
            conn_.run(QStringLiteral("select 1 from pg_database where datname=$1"), {textParam(target)});
        // Without an old database there is nothing to move aside.
        const bool hadOld = PQntuples(exists.get()) > 0;
        if (hadOld) {
            try {
                // Fails with Kind::InUse while other sessions have the old database open; nothing
                // has been replaced at that point.
                rename(target, retired);
            } catch (...) {
                dropQuietly(building);
                throw;
            }
        }
        try {
            rename(building, target);
        } catch (const DbError& failure) {
            if (hadOld) {
                try {
                    // The old database gets its name back, so a failed swap leaves things as they
                    // were before the restore.
                    rename(retired, target);
                } catch (const DbError& back) {
                    // Neither database has the name now: both are kept, and the report says where they are.
                    throw DbError(failure.message() + QStringLiteral("\n原数据库已改名为") + retired +
                                      QStringLiteral("，未能改回") + target + QStringLiteral("：") +
                                      back.message() + QStringLiteral("\n还原的数据库保留为") + building,
                                  failure.statement(), failure.kind());
                }
            }
            // Reached when the old name was given back, or when there was no old database.
            dropQuietly(building);
            throw;
        }
        // The old database is dropped only after the swap has succeeded.
        if (hadOld) dropQuietly(retired);
    }

  private:
    // A table's description plus a map from its column numbers (attnum) to positions in
    // info.columns. The two differ once columns have been dropped.
    struct OidTable {
        TableInfo info;
        QHash<int, int> columnOfAttnum;  // attnum -> index in info.columns
    };

    static Param textParam(const QString& text) {
        Param p;
        p.kind = Param::Text;
        p.text = text.toUtf8();
        return p;
    }

    // Looks at the first 8 characters after trimming, which is enough for create, alter and drop.
    // Only a statement starting with one of these words counts.
    static bool isSchemaChange(const QString& sql) {
        const QString head = sql.trimmed().left(8).toLower();
        return head.startsWith(QLatin1String("create")) || head.startsWith(QLatin1String("alter")) ||
               head.startsWith(QLatin1String("drop"));
    }

    void connectTo(const QString& database) {
        // Cached descriptions belong to the database being left.
        clearCatalogue();
        // A new session may be on a database restored meanwhile: the catalogue is read afresh.
        // A session that replaces a lost one gets the connection's values again.
        conn_.reconnected = [this] {
            clearCatalogue();
            for (const auto& [name, value] : sessionValues_) applySessionValue(name, value);
        };
        // connect may throw. The catalogue is then already empty and no session is open.
        conn_.connect(spec_, database, lockWaitMs_);
        // Values set before the connection existed are sent now.
        for (const auto& [name, value] : sessionValues_) applySessionValue(name, value);
    }

    void applySessionValue(const QString& name, const QString& value) {
        // With is_local false, the setting lasts for the whole session, not only for the current
        // transaction. Custom settings need a dotted prefix, hence "kartovia.".
        conn_.run(QStringLiteral("select set_config($1, $2, false)"),
                  {textParam(QStringLiteral("kartovia.") + name), textParam(value)});
    }

    void clearCatalogue() {
        tablesByOid_.clear();
        tablesByName_.clear();
    }

    const OidTable& byOid(Oid oid) {
        auto found = tablesByOid_.find(oid);
        if (found != tablesByOid_.end()) return found->second;
        OidTable table;
        // For each column this reads attnum, name, type name, identity flag and table name. It
        // also reads whether the column is in the primary key, and whether a unique index other
        // than the primary key, without a predicate, covers that column alone. Dropped and system
        // columns are left out.
        ResultPtr r = conn_.run(
            QStringLiteral(
                "select a.attnum, a.attname, t.typname, a.attidentity<>'', c.relname, "
                "exists(select 1 from pg_index i where i.indrelid=c.oid and i.indisprimary and "
                "a.attnum=any(i.indkey)), exists(select 1 from pg_index i where i.indrelid=c.oid and "
                "i.indisunique and not i.indisprimary and i.indnatts=1 and i.indkey[0]=a.attnum "
                "and i.indpred is null) from pg_attribute a join pg_class c on c.oid=a.attrelid "
                "join pg_type t on t.oid=a.atttypid where a.attrelid=$1 and a.attnum>0 and not "
                "a.attisdropped "
                "order by a.attnum"),
            {textParam(QString::number(oid))}, PGRES_TUPLES_OK, PgConnection::Resend::IfLost);
        // Counts the primary-key columns. A key of two or more columns leaves info.key empty, and
        // so does a table without a key.
        int keys = 0;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            TableColumnInfo column;
            column.name = value(r, row, 1);
            column.type =
                storage::typeFromPostgresName(value(r, row, 2), value(r, row, 3) == QLatin1String("t"));
            if (value(r, row, 5) == QLatin1String("t")) {
                ++keys;
                table.info.key = column.name;
            }
            column.unique = value(r, row, 6) == QLatin1String("t");
            table.info.name = value(r, row, 4);
            // Example: with attnums 1 and 3 (column 2 dropped), 1 maps to index 0 and 3 maps to
            // index 1.
            table.columnOfAttnum.insert(value(r, row, 0).toInt(),
                                        static_cast<int>(table.info.columns.size()));
            table.info.columns.push_back(column);
        }
        if (keys != 1) table.info.key.clear();
        // An OID without columns caches an empty description.
        return tablesByOid_.emplace(oid, std::move(table)).first->second;
    }

    void describeColumn(PGresult* res, int c, ResultColumn& column) {
        column.name = QString::fromUtf8(PQfname(res, c));
        // PQftable and PQftablecol name the source table and column only for plain column
        // references. Expressions give InvalidOid and 0.
        const Oid table = PQftable(res, c);
        const int attnum = PQftablecol(res, c);
        if (table != InvalidOid && attnum > 0) {
            const OidTable& info = byOid(table);
            auto found = info.columnOfAttnum.find(attnum);
            if (found != info.columnOfAttnum.end()) {
                // A table column takes the type the catalogue gives it, so the kt_ types keep
                // their meaning in results.
                const TableColumnInfo& base = info.info.columns[found.value()];
                column.baseTable = info.info.name;
                column.baseColumn = base.name;
                column.type = base.type;
                return;
            }
        }
        // Any other column gets its type from its result type OID. A sum over a Money column, for
        // example, comes back as numeric and so as Money.
        column.type = typeFromOid(PQftype(res, c));
    }

    QStringList columnNames(const QString& tableOid) {
        ResultPtr r =
            conn_.run(QStringLiteral("select attname from pg_attribute where attrelid=$1 and attnum>0 "
                                     "and not attisdropped order by attnum"),
                      {textParam(tableOid)});
        QStringList names;
        for (int row = 0; row < PQntuples(r.get()); ++row) names << value(r, row, 0);
        return names;
    }

    // The DDL of the current database, read from the catalogue: domains, tables, constraints, indexes.
    QString schemaDdl() {
        // Order matters for a restore: domains before the tables that use them, then operators,
        // then each table, and all free-standing indexes last.
        QString ddl;
        ResultPtr domains = conn_.run(QStringLiteral(
            "select quote_ident(t.typname), format_type(t.typbasetype, t.typtypmod), coalesce((select "
            "string_agg(' constraint ' || quote_ident(c.conname) || ' ' || pg_get_constraintdef(c.oid), '' "
            "order by c.conname) from pg_constraint c where c.contypid=t.oid), '') from pg_type t "
            "where t.typtype='d' and t.typnamespace='public'::regnamespace order by t.typname"));
        // Each domain is written with its base type and modifiers, followed by its constraints
        // sorted by name.
        for (int i = 0; i < PQntuples(domains.get()); ++i)
            ddl += QStringLiteral("create domain ") + value(domains, i, 0) + QStringLiteral(" as ") +
                   value(domains, i, 1) + value(domains, i, 2) + QStringLiteral(";\n");
        // Operators of the schema ("+" between texts).
        ResultPtr operators = conn_.run(QStringLiteral(
            "select o.oprname, format_type(o.oprleft, null), format_type(o.oprright, null), "
            "o.oprcode::regproc from pg_operator o where o.oprnamespace='public'::regnamespace "
            "order by o.oprname, o.oprleft, o.oprright"));
        // Each operator of the public schema is written with its argument types and its function.
        for (int i = 0; i < PQntuples(operators.get()); ++i)
            ddl += QStringLiteral("create operator ") + value(operators, i, 0) +
                   QStringLiteral(" (leftarg = ") + value(operators, i, 1) + QStringLiteral(", rightarg = ") +
                   value(operators, i, 2) + QStringLiteral(", function = ") + value(operators, i, 3) +
                   QStringLiteral(");\n");
        ResultPtr tables = conn_.run(
            QStringLiteral("select c.oid, quote_ident(c.relname) from pg_class c where c.relkind='r' and "
                           "c.relnamespace='public'::regnamespace order by c.relname"));
        QString indexes;
        for (int t = 0; t < PQntuples(tables.get()); ++t) {
            const QString oid = value(tables, t, 0);
            ResultPtr columns = conn_.run(
                QStringLiteral(
                    "select quote_ident(a.attname), format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                    "a.attidentity, pg_get_expr(d.adbin, d.adrelid) from pg_attribute a left join "
                    "pg_attrdef d on d.adrelid=a.attrelid and d.adnum=a.attnum where a.attrelid=$1 and "
                    "a.attnum>0 and not a.attisdropped order by a.attnum"),
                {textParam(oid)});
            QStringList parts;
            for (int i = 0; i < PQntuples(columns.get()); ++i) {
                QString part = value(columns, i, 0) + QLatin1Char(' ') + value(columns, i, 1);
                const QString identity = value(columns, i, 3);
                // attidentity is d for "by default", a for "always", and empty when the column has
                // no identity.
                if (identity == QLatin1String("d"))
                    part += QStringLiteral(" generated by default as identity");
                if (identity == QLatin1String("a")) part += QStringLiteral(" generated always as identity");
                if (!PQgetisnull(columns.get(), i, 4))
                    part += QStringLiteral(" default ") + value(columns, i, 4);
                if (value(columns, i, 2) == QLatin1String("t")) part += QStringLiteral(" not null");
                parts << part;
            }
            // Primary key, unique and check constraints. Other kinds, such as foreign keys, are
            // not written.
            ResultPtr constraints = conn_.run(
                QStringLiteral("select quote_ident(conname), pg_get_constraintdef(oid) from pg_constraint "
                               "where conrelid=$1 and contype in ('p','u','c') order by contype, conname"),
                {textParam(oid)});
            for (int i = 0; i < PQntuples(constraints.get()); ++i)
                parts << QStringLiteral("constraint ") + value(constraints, i, 0) + QLatin1Char(' ') +
                             value(constraints, i, 1);
            ddl += QStringLiteral("create table ") + value(tables, t, 1) + QStringLiteral(" (\n  ") +
                   parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n);\n");
            // Only indexes that back no constraint are written here; the constraints above bring
            // their own indexes.
            ResultPtr idx =
                conn_.run(QStringLiteral("select pg_get_indexdef(i.indexrelid) from pg_index i where "
                                         "i.indrelid=$1 and not exists (select 1 from pg_constraint c "
                                         "where c.conindid=i.indexrelid) order by i.indexrelid"),
                          {textParam(oid)});
            for (int i = 0; i < PQntuples(idx.get()); ++i)
                indexes += value(idx, i, 0) + QStringLiteral(";\n");
        }
        // The indexes follow all the tables.
        return ddl + indexes;
    }

    // The functions and triggers of the current database, read from the catalogue.
    QString routinesDdl() {
        QString ddl;
        // Only plain functions (prokind f) are written; procedures and aggregates are not.
        ResultPtr functions = conn_.run(
            QStringLiteral("select pg_get_functiondef(p.oid) from pg_proc p where "
                           "p.pronamespace='public'::regnamespace and p.prokind='f' order by p.proname"));
        for (int i = 0; i < PQntuples(functions.get()); ++i)
            ddl += value(functions, i, 0) + QStringLiteral(";\n");
        // Internal triggers, which the server creates for constraints itself, are left out.
        ResultPtr triggers = conn_.run(QStringLiteral(
            "select pg_get_triggerdef(t.oid) from pg_trigger t join pg_class c on c.oid=t.tgrelid where "
            "c.relnamespace='public'::regnamespace and not t.tgisinternal order by c.relname, t.tgname"));
        for (int i = 0; i < PQntuples(triggers.get()); ++i)
            ddl += value(triggers, i, 0) + QStringLiteral(";\n");
        return ddl;
    }

    void copyOut(const QString& sql, PgDumpWriter& writer) {
        // With the expected status COPY_OUT, run returns while the connection is in copy mode.
        conn_.run(sql, {}, PGRES_COPY_OUT);
        QByteArray chunk;
        for (;;) {
            char* data = nullptr;
            // A blocking read (async 0). n > 0 is the byte count of one row, -1 marks the end of
            // the data, and -2 an error.
            const int n = PQgetCopyData(conn_.get(), &data, 0);
            if (n > 0) {
                chunk.append(data, n);
                PQfreemem(data);
                // Rows are handed on in chunks of a little over 1 MiB (1 << 20 = 1048576 bytes).
                if (chunk.size() > (1 << 20)) {
                    writer.writeRows(chunk);
                    chunk.clear();
                }
                continue;
            }
            if (n == -2) throw DbError(trimmedError(PQerrorMessage(conn_.get())), sql);
            break;
        }
        if (!chunk.isEmpty()) writer.writeRows(chunk);
        // After the data, the final result tells whether the copy succeeded. Every further result
        // is read, so the connection is ready for the next statement.
        ResultPtr done(PQgetResult(conn_.get()), PQclear);
        while (PGresult* extra = PQgetResult(conn_.get())) PQclear(extra);
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
            throw DbError(trimmedError(PQresultErrorMessage(done.get())), sql);
    }

    void loadDump(PgDumpReader& reader, const QString& file, const QString& database) {
        // A session of its own on the new database, closed at the end. The backend's own session
        // stays on the current database.
        PgConnection target;
        target.connect(spec_, database, lockWaitMs_);
        bool inCopy = false;
        QString copySql;
        // Finishes a running copy. A null message ends it normally, and the final result reports
        // any rows the server refused.
        auto endCopy = [&]() {
            if (!inCopy) return;
            inCopy = false;
            if (PQputCopyEnd(target.get(), nullptr) != 1)
                throw DbError(trimmedError(PQerrorMessage(target.get())), copySql);
            ResultPtr done(PQgetResult(target.get()), PQclear);
            while (PGresult* extra = PQgetResult(target.get())) PQclear(extra);
            if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
                throw DbError(trimmedError(PQresultErrorMessage(done.get())), copySql);
        };
        QStringList identityResets;
        for (;;) {
            const PgDumpReader::Item item = reader.next();
            if (item == PgDumpReader::Item::End) break;
            switch (item) {
                case PgDumpReader::Item::Ddl:
                    // New DDL or a new table ends any copy in progress first.
                    endCopy();
                    // Run as a script through PQexec, since it carries no params.
                    target.run(QString::fromUtf8(reader.payload()));
                    break;
                case PgDumpReader::Item::Table: {
                    endCopy();
                    QStringList quoted;
                    for (const QString& c : reader.columns()) quoted << quoteIdent(c);
                    copySql = QStringLiteral("copy ") + quoteIdent(reader.table()) + QStringLiteral(" (") +
                              quoted.join(QLatin1Char(',')) + QStringLiteral(") from stdin");
                    // Leaves the target session in copy-in mode for the Rows items that follow.
                    target.run(copySql, {}, PGRES_COPY_IN);
                    inCopy = true;
                    break;
                }
                case PgDumpReader::Item::Rows:
                    // Rows with no table before them mean the file is damaged.
                    if (!inCopy)
                        throw DbError(QStringLiteral("备份文件已损坏：") + QDir::toNativeSeparators(file));
                    if (PQputCopyData(target.get(), reader.payload().constData(),
                                      static_cast<int>(reader.payload().size())) != 1)
                        throw DbError(trimmedError(PQerrorMessage(target.get())), copySql);
                    break;
                case PgDumpReader::Item::End:
                    break;
            }
        }
        // The copy of the last table is ended after the final item.
        endCopy();
        // Identity counters continue after the restored keys.
        ResultPtr identities = target.run(QStringLiteral(
            "select quote_ident(c.relname), a.attname from pg_attribute a join pg_class c on "
            "c.oid=a.attrelid "
            "where c.relnamespace='public'::regnamespace and c.relkind='r' and a.attidentity<>''"));
        // Example: with a largest key of 41, the sequence is set to 42 with is_called false, so
        // the next insert gets 42. An empty table gives 1.
        for (int i = 0; i < PQntuples(identities.get()); ++i) {
            const QString table = value(identities, i, 0);
            const QString column = quoteIdent(value(identities, i, 1));
            // pg_get_serial_sequence takes the table as written in SQL, quoted if needed, and the
            // column name as it is.
            target.run(QStringLiteral("select setval(pg_get_serial_sequence(") + quoteLiteral(table) +
                       QLatin1Char(',') + quoteLiteral(value(identities, i, 1)) +
                       QStringLiteral("), coalesce(max(") + column + QStringLiteral("),0)+1, false) from ") +
                       table);
        }
        // Closed before the database is renamed, since the server refuses that while sessions are
        // open on the database.
        target.close();
    }

    void rename(const QString& from, const QString& to) {
        conn_.run(QStringLiteral("alter database ") + quoteIdent(from) + QStringLiteral(" rename to ") +
                  quoteIdent(to));
    }

    // Drops a database left over by a restore. A failure does not change the restore's outcome, but the
    // leftover stays on the server: it is written to the log for support.
    void dropQuietly(const QString& database) {
        try {
            // With "if exists", a database that is already gone is no error.
            conn_.run(QStringLiteral("drop database if exists ") + quoteIdent(database));
        } catch (const DbError& e) {
            logging::write(logging::Level::Warning, QStringLiteral("还原后未能删除数据库") + database +
                                                        QStringLiteral("：") + e.message());
        }
    }

    ConnectionSpec spec_;
    PgConnection conn_;
    // Ordered by name and replayed in that order.
    std::map<QString, QString> sessionValues_;
    int lockWaitMs_ = 30000;
    std::map<Oid, OidTable> tablesByOid_;
    // Keys are the lower-cased table names.
    std::map<QString, TableInfo> tablesByName_;
};

}  // namespace

// A new backend without a connection; open() connects it.
Backend* createPostgresBackend() {
    return new PostgresBackend;
}

}  // namespace db
