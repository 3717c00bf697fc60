#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "data/session.h"
#include "support/fakes.h"
#include "support/readback.h"
#include "support/testdb.h"

// Points a session at a database as start-up leaves it for the database kind: the SQLite database is the
// Access kind (Jet text, its delimiters), the PostgreSQL one the SQL Server kind.
void attachSession(Session& session, const QString& connectionString, db::EngineKind engine);

// The rows of a query, each as its column texts joined by "|".
QStringList rowTexts(db::Connection& connection, const QString& sql);
// The same with numbers as exact amounts ("1249.5", "0"), as the statistics' figures are compared.
QStringList amountRowTexts(db::Connection& connection, const QString& sql);

// A session on the test's database for the screen tests, with the right to modify and delete. Services are
// the scripted fakes; a test may replace one of them before the session is made by overriding SetUp and
// calling makeSession() itself.
class SessionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        makeSession();
    }
    void TearDown() override {
        session.reset();
        EngineTest::TearDown();
    }
    void makeSession(const QString& executableDir = QString());

    QStringList rows(const QString& sql) { return rowTexts(conn(), sql); }

    FakeServices fakes;
    std::unique_ptr<Session> session;
};

// A session whose previewed documents are also written as PDF files in a directory of the test, so that a
// printout can be read back. A fixture adding its own set-up checks HasFatalFailure() after this one's.
class PrintingSessionTest : public SessionTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        pdf = std::make_shared<PdfPreviewOutput>(dir.path());
        fakes.report = pdf;
        makeSession();
    }

    QTemporaryDir dir;
    std::shared_ptr<PdfPreviewOutput> pdf;
};

// A hash of password as the program stores it, made at the lowest cost so that tests adding operators stay
// quick (a stored hash carries its cost, so the program verifies it as any other).
QString testPasswordHash(const QString& password);
