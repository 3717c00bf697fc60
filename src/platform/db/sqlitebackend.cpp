// The embedded database: a SQLite file through the sqlite3 C API.

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <map>
#include <memory>

#include "backend.h"
#include "dberror.h"
#include "sqlitefunctions.h"

namespace db {
namespace {

QString lastError(sqlite3* handle) {
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

const QString kBusyText = QStringLiteral("数据库正被其他工作站使用，等待超时，请稍后再试");

// The engine's last error as a DbError of the right kind.
DbError engineError(sqlite3* handle, const QString& sql) {
    const QString text = lastError(handle);
    const int code = sqlite3_extended_errcode(handle);
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        // "UNIQUE constraint failed: table.column, table.column"
        DbError error(QStringLiteral("不能存入重复的值：") + text, sql, DbError::Kind::UniqueViolation);
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        QString table;
        QStringList columns;
        if (colon >= 0) {
            for (const QString& part : text.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString name = part.trimmed();
                const qsizetype dot = name.indexOf(QLatin1Char('.'));
                if (dot < 0) continue;
                table = name.left(dot);
                columns << name.mid(dot + 1);
            }
        }
        return error.setConstraint(table, columns);
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return DbError(kBusyText + QStringLiteral("（") + text + QStringLiteral("）"), sql,
                       DbError::Kind::Busy);
    return DbError(text, sql);
}

// A prepared statement, finalized on every path.
class Statement {
  public:
    Statement(sqlite3* handle, const QString& sql) : handle_(handle), sql_(sql) {
        const QByteArray utf8 = sql.toUtf8();
        // The engine stops reading at a NUL: the text after it would silently be left out.
        if (utf8.contains('\0')) throw DbError(QStringLiteral("语句中含有空字符"), sql);
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(handle, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, &tail) !=
            SQLITE_OK)
            throw engineError(handle, sql);
        const char* end = utf8.constData() + utf8.size();
        for (const char* p = tail; p && p < end; ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') {
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                throw DbError(QStringLiteral("一次只能执行一条SQL语句"), sql);
            }
        }
        if (!stmt_) throw DbError(QStringLiteral("SQL语句为空"), sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    void bind(const std::vector<Param>& params) {
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            const int n = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            switch (p.kind) {
                case Param::Null:
                    rc = sqlite3_bind_null(stmt_, n);
                    break;
                case Param::Int:
                    rc = sqlite3_bind_int64(stmt_, n, p.i);
                    break;
                case Param::Real:
                    rc = sqlite3_bind_double(stmt_, n, p.d);
                    break;
                case Param::Text:
                    rc = sqlite3_bind_text(stmt_, n, p.text.constData(), static_cast<int>(p.text.size()),
                                           SQLITE_TRANSIENT);
                    break;
            }
            if (rc != SQLITE_OK) throw engineError(handle_, sql_);
        }
    }
    // Steps once; true while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw engineError(handle_, sql_);
    }

  private:
    sqlite3* handle_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteBackend : public Backend {
  public:
    ~SqliteBackend() override { close(); }

    void open(const ConnectionSpec& spec) override {
        close();
        if (spec.file.trimmed().isEmpty()) throw DbError(QStringLiteral("没有指定数据库文件"));
        if (!QFileInfo(spec.file).isFile())
            throw DbError(QStringLiteral("数据库文件不存在：") + QDir::toNativeSeparators(spec.file));
        sqlite3* handle = nullptr;
        const int rc = sqlite3_open_v2(spec.file.toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = handle ? lastError(handle) : QStringLiteral("无法打开数据库文件");
            sqlite3_close(handle);
            throw DbError(message);
        }
        handle_ = handle;
        file_ = spec.file;
        // Several workstations may share the file: a statement that finds it locked waits and tries again.
        sqlite3_busy_handler(handle_, &SqliteBackend::onBusy, this);
        try {
            // A double-quoted name is a name only: an unknown one is an error, never a text value (program
            // texts in double quotes have become '...' in the translator).
            int dqs = -1;
            if (sqlite3_db_config(handle_, SQLITE_DBCONFIG_DQS_DML, 0, &dqs) != SQLITE_OK || dqs != 0 ||
                sqlite3_db_config(handle_, SQLITE_DBCONFIG_DQS_DDL, 0, &dqs) != SQLITE_OK || dqs != 0)
                throw DbError(QStringLiteral("无法设置数据库连接：") + lastError(handle_));
            if (installSqliteFunctions(handle_, &sessionValues_) != SQLITE_OK)
                throw DbError(QStringLiteral("无法设置数据库连接：") + lastError(handle_));
            // Reading the catalogue tells a database from any other file.
            exec(QStringLiteral("select count(*) from sqlite_master"));
        } catch (...) {
            close();
            throw;
        }
    }

    void close() override {
        if (handle_) sqlite3_close_v2(handle_);
        handle_ = nullptr;
        tables_.clear();
    }
    bool isOpen() const override { return handle_ != nullptr; }
    QString currentDatabase() const override { return file_; }

    qint64 exec(const QString& sql) override { return exec(sql, {}); }
    qint64 exec(const QString& sql, const std::vector<Param>& params) override {
        requireOpen(sql);
        Statement st(handle_, sql);
        st.bind(params);
        const qint64 before = sqlite3_total_changes64(handle_);
        while (st.step()) {
        }
        // The rows the statement itself changed: the total counts the rows its triggers wrote as well (the
        // audit trail's), and the engine's own count is left over from an earlier statement when this one
        // changed nothing.
        return sqlite3_total_changes64(handle_) == before ? 0 : sqlite3_changes64(handle_);
    }

    void execScript(const QString& sql) override {
        requireOpen(sql);
        char* message = nullptr;
        if (sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            sqlite3_free(message);
            throw engineError(handle_, sql);
        }
        tables_.clear();
    }

    void query(const QString& sql, const std::vector<Param>& params, ResultBuffer& buffer) override {
        requireOpen(sql);
        Statement st(handle_, sql);
        st.bind(params);
        sqlite3_stmt* stmt = st.get();
        const int n = sqlite3_column_count(stmt);
        buffer.columns.resize(n);
        for (int c = 0; c < n; ++c) describeColumn(stmt, c, buffer.columns[c]);
        const int first = buffer.physicalRows();
        std::vector<Cell> row(static_cast<size_t>(n));
        while (st.step()) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        row[c] = Cell::ofInt(sqlite3_column_int64(stmt, c));
                        break;
                    case SQLITE_FLOAT:
                        row[c] = Cell::ofReal(sqlite3_column_double(stmt, c));
                        if (buffer.columns[c].typeFromValues) refuseOverflow(row[c].d, sql);
                        break;
                    case SQLITE_NULL:
                        row[c] = Cell::null();
                        break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        row[c] = Cell::ofText(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
                    }
                }
            }
            buffer.addRow(row.data());
        }
        settleComputedTypes(buffer, first);
    }

    qint64 insertReturningKey(const QString& sql, const std::vector<Param>& params) override {
        requireOpen(sql);
        Statement st(handle_, sql);
        st.bind(params);
        qint64 key = 0;
        if (st.step()) key = sqlite3_column_int64(st.get(), 0);
        while (st.step()) {
        }
        return key;
    }

    const TableInfo& tableInfo(const QString& table) override {
        const QString lookup = table.toLower();
        auto found = tables_.find(lookup);
        if (found != tables_.end()) return found->second;
        TableInfo info;
        info.name = table;
        Statement st(handle_, QStringLiteral("pragma table_info(") + quoteName(table) + QLatin1Char(')'));
        int keyColumns = 0;
        while (st.step()) {
            TableColumnInfo column;
            column.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
            const QString declared =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2)));
            const bool pk = sqlite3_column_int(st.get(), 5) > 0;
            if (pk) {
                ++keyColumns;
                info.key = column.name;
            }
            column.type = storage::typeFromSqliteDeclared(
                declared, pk && declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
            info.columns.push_back(column);
        }
        if (keyColumns != 1) info.key.clear();
        QStringList uniqueIndexes;
        {
            Statement list(handle_,
                           QStringLiteral("pragma index_list(") + quoteName(table) + QLatin1Char(')'));
            while (list.step())
                if (sqlite3_column_int(list.get(), 2) != 0 && sqlite3_column_int(list.get(), 4) == 0)
                    uniqueIndexes << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1)));
        }
        for (const QString& index : uniqueIndexes) {
            Statement columns(handle_,
                              QStringLiteral("pragma index_info(") + quoteName(index) + QLatin1Char(')'));
            QStringList names;
            while (columns.step())
                names << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 2)));
            if (names.size() != 1) continue;
            for (TableColumnInfo& column : info.columns)
                if (column.name.compare(names.front(), Qt::CaseInsensitive) == 0 && column.name != info.key)
                    column.unique = true;
        }
        return tables_.emplace(lookup, std::move(info)).first->second;
    }

    QString quoteName(const QString& name) const override {
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    QString placeholder(int n) const override { return QLatin1Char('?') + QString::number(n); }

    // The write lock is taken at the start: a transaction that has to wait for another workstation waits
    // before its first statement, and two transactions never both read and then both want to write (the
    // engine would refuse one of them at once instead of letting it wait).
    void beginTransaction() override { exec(QStringLiteral("begin immediate")); }
    bool transactionOpen() const override { return handle_ && !sqlite3_get_autocommit(handle_); }

    void setLockWait(int milliseconds) override { lockWaitMs_ = milliseconds; }

    bool hasTable(const QString& name) override {
        requireOpen(QString());
        Param p;
        p.kind = Param::Text;
        p.text = name.toUtf8();
        ResultBuffer result;
        query(QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=lower(?1)"), {p},
              result);
        return result.physicalRows() > 0;
    }

    void useDatabase(const QString& database) override {
        throw DbError(QStringLiteral("本地数据库不能切换到数据库") + database);
    }
    void dropDatabase(const QString& database) override {
        throw DbError(QStringLiteral("本地数据库不能删除数据库") + database);
    }

    void backupTo(const QString& file, const std::function<void(const QString&)>&) override {
        requireOpen(QString());
        // Written beside the target first, so that a failed backup never leaves a half file under its name.
        const QString temporary = file + QStringLiteral(".part");
        QFile::remove(temporary);
        sqlite3* target = nullptr;
        if (sqlite3_open_v2(temporary.toUtf8().constData(), &target,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const QString message = target ? lastError(target) : QString();
            sqlite3_close(target);
            QFile::remove(temporary);
            throw DbError(QStringLiteral("无法创建备份文件：") + QDir::toNativeSeparators(file) +
                          QLatin1Char(' ') + message);
        }
        QString failure = copyDatabase(handle_, target, lockWaitMs_);
        sqlite3_close(target);
        if (failure.isEmpty()) {
            QFile::remove(file);
            if (!QFile::rename(temporary, file)) failure = QStringLiteral("无法写入备份文件");
        }
        if (!failure.isEmpty()) {
            QFile::remove(temporary);
            throw DbError(failure + QStringLiteral("：") + QDir::toNativeSeparators(file));
        }
    }

    void restoreDatabase(const QString&, const QString& file, const QStringList& mayLack) override {
        requireOpen(QString());
        if (!QFileInfo(file).isFile())
            throw DbError(QStringLiteral("备份文件不存在：") + QDir::toNativeSeparators(file));
        sqlite3* source = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(source);
            throw DbError(QStringLiteral("无法打开备份文件：") + QDir::toNativeSeparators(file));
        }
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(source, sqlite3_close);
        QSet<QString> wanted = tableNames(handle_);
        // A backup made before the schema carried a version is upgraded at the next start.
        wanted.remove(QString::fromUtf8(storage::kSchemaVersionTable).toLower());
        for (const QString& table : mayLack) wanted.remove(table.toLower());
        wanted.remove(QString::fromUtf8(storage::kAuditTable).toLower());
        const QSet<QString> offered = tableNames(source);
        if (offered.isEmpty() || !offered.contains(wanted))
            throw DbError(QStringLiteral("所选文件不是本系统的数据库备份：") +
                          QDir::toNativeSeparators(file));
        // The engine copies the backup into the open database in one step: readers see the old content or
        // the new one, never a mixture, and a failure leaves the old content.
        const QString failure = copyDatabase(source, handle_, lockWaitMs_);
        tables_.clear();
        if (!failure.isEmpty()) throw DbError(failure);
    }

    void setSessionValue(const QString& name, const QString& value) override {
        sessionValues_[name.toUtf8()] = value.toUtf8();
    }

  private:
    void requireOpen(const QString& sql) const {
        if (!handle_) throw DbError(QStringLiteral("数据库连接没有打开"), sql);
    }

    // Copies the whole database in one step (one consistent state of it). Another workstation may hold a
    // lock for a moment: the copy waits as long as a statement would, then fails.
    static QString copyDatabase(sqlite3* from, sqlite3* to, int lockWaitMs) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) return lastError(to);
        QElapsedTimer waited;
        waited.start();
        int rc;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (waited.elapsed() > lockWaitMs) break;
                sqlite3_sleep(50);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return QStringLiteral("数据库正在被其他用户使用，请稍后再试");
        return rc == SQLITE_DONE ? QString() : lastError(to);
    }

    // The waiting policy for a locked file. Locks of the shared file are held for milliseconds (write
    // transactions are short and take their lock at the start) and the engine keeps no queue of waiters:
    // whoever tries first after a lock is freed gets it. The pauses therefore stay short (1, 2, then 4 ms,
    // each with a random part up to its length so that waiting workstations do not retry in step): with
    // longer pauses a workstation that has waited long keeps losing to newcomers. Measured with ten
    // processes saving without pause, a ceiling of 4 ms gave the highest throughput and the shortest worst
    // wait (about a third of that with 32 ms). The total wait is the connection's lock wait.
    static int onBusy(void* self, int count) {
        auto* backend = static_cast<SqliteBackend*>(self);
        if (count == 0) backend->busySince_.start();
        if (backend->busySince_.elapsed() >= backend->lockWaitMs_) return 0;
        const int pause = std::min(1 << std::min(count, 2), 4);  // 1, 2, 4 ms
        sqlite3_sleep(pause + static_cast<int>(QRandomGenerator::global()->bounded(pause + 1)));
        return 1;
    }

    static QSet<QString> tableNames(sqlite3* handle) {
        QSet<QString> names;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "select name from sqlite_master where type='table'", -1, &stmt,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return names;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))).toLower());
        sqlite3_finalize(stmt);
        return names;
    }

    void describeColumn(sqlite3_stmt* stmt, int c, ResultColumn& column) {
        column.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char* table = sqlite3_column_table_name(stmt, c);
        const char* origin = sqlite3_column_origin_name(stmt, c);
        if (table && origin) {
            column.baseTable = QString::fromUtf8(table);
            column.baseColumn = QString::fromUtf8(origin);
            const TableInfo& info = tableInfo(column.baseTable);
            if (const TableColumnInfo* base = info.column(column.baseColumn)) {
                column.type = base->type;
                column.typeFromValues = false;
                return;
            }
        }
        const char* declared = sqlite3_column_decltype(stmt, c);
        if (declared) {
            column.type = storage::typeFromSqliteDeclared(QString::fromUtf8(declared), false);
            column.typeFromValues = false;
        } else {
            column.type = FieldType::Text;
            column.typeFromValues = true;
        }
    }

    // The engine turns an integer that overflows into a REAL and lets a REAL overflow to infinity; the server
    // refuses both. A computed value beyond the integers' range is therefore refused here.
    static void refuseOverflow(double value, const QString& sql) {
        constexpr double kIntegerRange = 9223372036854775808.0;  // 2^63
        if (!(value > -kIntegerRange && value < kIntegerRange))
            throw DbError(QStringLiteral("数值超出范围：") + QString::number(value, 'g', 17), sql);
    }

    // A computed column (a sum, a count, an alias of an expression) has no declared type, and the engine
    // gives each of its values its own class (iif(isnull(sum(x)),0,sum(x)) is the integer 0 for one row and
    // the REAL 12.5 for the next). The column takes the class that holds every value as it is: integers
    // alone are Integer, numbers with a REAL among them Float, texts that are all stored date-times DateTime,
    // and anything else Text (a number in a Text column still reads as that number).
    static void settleComputedTypes(ResultBuffer& buffer, int firstRow) {
        const int n = buffer.columnCount();
        const int rows = buffer.physicalRows();
        for (int c = 0; c < n; ++c) {
            ResultColumn& column = buffer.columns[c];
            if (!column.typeFromValues) continue;
            bool integers = false, reals = false, dates = false, texts = false;
            for (int r = firstRow; r < rows && !texts; ++r) {
                const Cell cell = buffer.cell(r, c);
                switch (cell.kind) {
                    case Cell::Null:
                        break;
                    case Cell::Int:
                        integers = true;
                        break;
                    case Cell::Real:
                        reals = true;
                        break;
                    case Cell::Text:
                        if (isStoredDateTime(cell))
                            dates = true;
                        else
                            texts = true;
                        break;
                }
            }
            if (texts || (dates && (integers || reals)))
                column.type = FieldType::Text;
            else if (dates)
                column.type = FieldType::DateTime;
            else if (reals)
                column.type = FieldType::Float;
            else if (integers)
                column.type = FieldType::Integer;
            else
                column.type = FieldType::Text;
        }
    }

    // "yyyy-MM-dd hh:mm:ss" holding a valid date and time.
    static bool isStoredDateTime(const Cell& cell) {
        static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
        if (cell.length != 19) return false;
        const char* t = cell.text;
        for (int i = 0; i < 19; ++i)
            if (kPattern[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kPattern[i]) return false;
        const auto number = [t](int at, int count) {
            int v = 0;
            for (int i = at; i < at + count; ++i) v = v * 10 + (t[i] - '0');
            return v;
        };
        return QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) && number(11, 2) < 24 &&
               number(14, 2) < 60 && number(17, 2) < 60;
    }

    sqlite3* handle_ = nullptr;
    SessionValues sessionValues_;  // read by kt_session
    QString file_;
    std::map<QString, TableInfo> tables_;
    int lockWaitMs_ = 30000;
    QElapsedTimer busySince_;
};

}  // namespace

Backend* createSqliteBackend() {
    return new SqliteBackend;
}

}  // namespace db
