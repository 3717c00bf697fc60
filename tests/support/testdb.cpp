/*
 * Creates a fresh database for each test on either engine. SQLite databases are files in a
 * per-process scratch folder, and PostgreSQL databases are copies of a per-process template that
 * holds the schema. Each TestDatabase takes a number from a process-wide counter so that its name
 * is distinct within the run, and its destructor removes the file or drops the database. Server
 * connection strings are built from environment variables, and RestoredServerDatabase loads a dump
 * into a database of its own over the same admin connection style. EngineTest's s() and d() quote
 * string and date literals for the engine under test.
 */
#include "testdb.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <atomic>
#include <cstdlib>

#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "schema/schema.h"

namespace {

// The counter is atomic, so databases made from several threads still get distinct numbers.
std::atomic<int> counter{0};

QString scratchDirectory() {
    // The path is built and created once per process; later calls return the same path.
    static const QString dir = [] {
        const QString path =
            QDir::tempPath() + QStringLiteral("/kartovia-tests-") + QString::number(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return dir;
}

// The template database of this test process, created once with the schema; every test database is a
// copy of it, which is much faster than running the DDL each time.
class PostgresTemplate {
  public:
    static PostgresTemplate& instance() {
        static PostgresTemplate t;
        return t;
    }
    const QString& name() {
        // The template is built on first use, so no server connection is made until a PostgreSQL
        // database is first needed.
        if (name_.isEmpty()) create();
        return name_;
    }
    db::Connection& admin() {
        if (!admin_.isOpen()) admin_.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
        return admin_;
    }
    ~PostgresTemplate() {
        // If no template was built there is nothing to drop; drop errors are swallowed because the
        // destructor must not throw.
        if (name_.isEmpty()) return;
        try {
            admin().executeNative(QStringLiteral("drop database if exists ") + name_);
        } catch (...) {
        }
    }

  private:
    void create() {
        const QString name = QStringLiteral("kt_tpl_") + QString::number(getpid());
        // Any existing database of that name is dropped first so that the create does not fail on
        // it.
        admin().executeNative(QStringLiteral("drop database if exists ") + name);
        admin().executeNative(QStringLiteral("create database ") + name +
                              QStringLiteral(" template template0 encoding 'UTF8'"));
        db::Connection c;
        c.open(TestDatabase::serverConnectionString(name));
        schema::createSchema(c);
        c.close();
        // name_ is set only after the schema is in place, so a throw during creation makes the
        // next name() call try again.
        name_ = name;
    }
    QString name_;
    db::Connection admin_;
};

}  // namespace

QString TestDatabase::serverDataSource() {
    // The server address comes only from the environment; without it, any server connection string
    // throws DbError.
    const QString server = qEnvironmentVariable("KARTOVIA_TEST_PG_SERVER");
    if (server.isEmpty())
        throw db::DbError(QStringLiteral(
            "KARTOVIA_TEST_PG_SERVER is not set: start the test server with scripts/pg-test-server.sh"));
    return server;
}

QString TestDatabase::serverConnectionString(const QString& catalog) {
    const QString user = qEnvironmentVariable("KARTOVIA_TEST_PG_USER");
    QString text = QStringLiteral("Provider=SQLOLEDB.1;");
    // Without a user the string asks for integrated security; with one, the password and user are
    // quoted with quoteConnectionValue.
    if (user.isEmpty())
        text += QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    else
        text += QStringLiteral("Password=") +
                db::quoteConnectionValue(qEnvironmentVariable("KARTOVIA_TEST_PG_PASSWORD")) +
                QStringLiteral(";Persist Security Info=True;User ID=") + db::quoteConnectionValue(user) +
                QLatin1Char(';');
    return text + QStringLiteral("Initial Catalog=") + catalog + QStringLiteral(";Data Source=") +
           serverDataSource();
}

TestDatabase::TestDatabase(db::EngineKind engine, bool withInitialData) : engine_(engine) {
    // Pre-increment, so the first database of the process is number 1.
    const int n = ++counter;
    connection_ = std::make_unique<db::Connection>();
    if (engine == db::EngineKind::SQLite) {
        location_ = scratchDirectory() + QStringLiteral("/db") + QString::number(n) + QStringLiteral(".mdb");
        // Removing any old file and opening with SQLITE_OPEN_CREATE leaves an empty SQLite file
        // for the connection to open.
        QFile::remove(location_);
        sqlite3* handle = nullptr;
        sqlite3_open_v2(location_.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_close(handle);
        connectionString_ =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
            db::quoteConnectionValue(location_) +
            QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=vexum4418");
        connection_->open(connectionString_);
        // SQLite databases run the schema DDL each time; only PostgreSQL uses the template.
        schema::createSchema(*connection_);
    } else {
        PostgresTemplate& t = PostgresTemplate::instance();
        location_ =
            QStringLiteral("kt_t_") + QString::number(getpid()) + QLatin1Char('_') + QString::number(n);
        // Copying the template gives the schema without DDL: pid 4242 and the third database give
        // kt_t_4242_3.
        t.admin().executeNative(QStringLiteral("drop database if exists ") + location_);
        t.admin().executeNative(QStringLiteral("create database ") + location_ +
                                QStringLiteral(" template ") + t.name());
        connectionString_ = serverConnectionString(location_);
        connection_->open(connectionString_);
    }
    // Initial data is loaded afterwards for both engines, so the template carries only the schema.
    if (withInitialData) schema::insertInitialData(*connection_);
}

TestDatabase::~TestDatabase() {
    // The connection is closed before the file is removed or the database dropped.
    connection_->close();
    if (engine_ == db::EngineKind::SQLite) {
        QFile::remove(location_);
        return;
    }
    try {
        // with (force) drops the database even while other sessions are connected; any failure is
        // ignored.
        PostgresTemplate::instance().admin().executeNative(QStringLiteral("drop database if exists ") +
                                                           location_ + QStringLiteral(" with (force)"));
    } catch (...) {
    }
}

RestoredServerDatabase::RestoredServerDatabase(const QString& dumpFile, const QString& tag)
    : name_(QStringLiteral("kt_%1_%2").arg(tag).arg(getpid())) {
    admin_.open(TestDatabase::serverConnectionString(QStringLiteral("pubs")));
    admin_.restoreDatabase(name_, dumpFile);
    connection_.open(TestDatabase::serverConnectionString(name_));
}

RestoredServerDatabase::~RestoredServerDatabase() {
    connection_.close();
    try {
        admin_.executeNative(QStringLiteral("drop database if exists ") + name_ +
                             QStringLiteral(" with (force)"));
    } catch (const db::DbError& e) {
        // Unlike TestDatabase, a failed drop here is reported as a test failure.
        ADD_FAILURE() << e.what();
    }
}

QString EngineTest::s(const QString& value) const {
    // SQLite literals use double quotes and PostgreSQL single ones, with the quote doubled inside:
    // O'Brien becomes 'O''Brien' on PostgreSQL.
    const QChar q = isSqlite() ? QLatin1Char('"') : QLatin1Char('\'');
    QString inner = value;
    inner.replace(q, QString(q) + q);
    return q + inner + q;
}

QString EngineTest::d(const QString& value) const {
    // Dates are wrapped in # for SQLite and in single quotes otherwise; the value is not escaped.
    const QChar q = isSqlite() ? QLatin1Char('#') : QLatin1Char('\'');
    return q + value + q;
}

std::string engineName(const ::testing::TestParamInfo<db::EngineKind>& info) {
    // Names the parameterized test instances; any engine other than SQLite is named PostgreSQL.
    return info.param == db::EngineKind::SQLite ? "SQLite" : "PostgreSQL";
}
