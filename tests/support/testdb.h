#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>

#include "platform/db/connection.h"

// Fresh databases for tests: a new SQLite file, or a new PostgreSQL database on the test server named by
// KARTOVIA_TEST_PG_SERVER ("host,port"; KARTOVIA_TEST_PG_USER optional, otherwise the operating-system
// user). Both are created from the schema with the initial data. A missing server fails the test; an
// engine is never skipped silently.
class TestDatabase {
  public:
    explicit TestDatabase(db::EngineKind engine, bool withInitialData = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    db::EngineKind engine() const { return engine_; }
    // The connection string the program would use for this database.
    const QString& connectionString() const { return connectionString_; }
    // An open connection on it.
    db::Connection& connection() { return *connection_; }
    // The SQLite file, or the PostgreSQL database name.
    const QString& location() const { return location_; }

    // Connection string of the test server for another catalog ("pubs", "car", ...).
    static QString serverConnectionString(const QString& catalog);
    static QString serverDataSource();

  private:
    db::EngineKind engine_;
    QString connectionString_;
    QString location_;
    std::unique_ptr<db::Connection> connection_;
};

// A server database restored from a dump file of the layer (a backup, the seed) for one test, under a name
// of its own, and dropped when the test ends.
class RestoredServerDatabase {
  public:
    RestoredServerDatabase(const QString& dumpFile, const QString& tag);
    ~RestoredServerDatabase();
    RestoredServerDatabase(const RestoredServerDatabase&) = delete;
    RestoredServerDatabase& operator=(const RestoredServerDatabase&) = delete;
    // An open connection on it.
    db::Connection& connection() { return connection_; }

  private:
    db::Connection admin_;
    QString name_;
    db::Connection connection_;
};

// Base of tests that run once per engine: INSTANTIATE with KT_BOTH_ENGINES(Suite).
class EngineTest : public ::testing::TestWithParam<db::EngineKind> {
  protected:
    void SetUp() override { database_ = std::make_unique<TestDatabase>(GetParam()); }
    void TearDown() override { database_.reset(); }

    db::Connection& conn() { return database_->connection(); }
    TestDatabase& database() { return *database_; }
    bool isSqlite() const { return GetParam() == db::EngineKind::SQLite; }
    // The program's delimiters for this engine: Jet text on SQLite, T-SQL on PostgreSQL.
    QString s(const QString& value) const;  // value between string delimiters, delimiter doubled
    QString d(const QString& value) const;  // value between date delimiters
    QString trueLiteral() const { return isSqlite() ? QStringLiteral("True") : QStringLiteral("1"); }
    QString falseLiteral() const { return isSqlite() ? QStringLiteral("False") : QStringLiteral("0"); }

  private:
    std::unique_ptr<TestDatabase> database_;
};

std::string engineName(const ::testing::TestParamInfo<db::EngineKind>& info);

#define KT_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(  \
        Engines, Suite, ::testing::Values(db::EngineKind::SQLite, db::EngineKind::PostgreSQL), engineName)

// Readable QString values in test failures.
inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
