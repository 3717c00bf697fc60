#pragma once

#include <QString>

// A PostgreSQL server of the test's own, which the test may stop and start again (the shared test server
// is never stopped): started by scripts/pg-test-server.sh in a fresh folder on a free loopback port, and
// stopped and removed with the object.
class PrivateServer {
  public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    void start();
    void stop();
    // "127.0.0.1,<port>"
    QString dataSource() const;
    // The program's connection string for a catalog of this server.
    QString connectionString(const QString& catalog) const;
    // Creates an empty database of this name with the program's schema and initial data.
    void createDatabase(const QString& name);

  private:
    void script(const QString& action);
    QString dir_;
    int port_ = 0;
};
