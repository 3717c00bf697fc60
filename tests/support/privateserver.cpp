/*
 * Runs a PostgreSQL instance of the test's own through an external shell script. The constructor
 * picks a port and a per-process folder and starts the server. stop() and start() call the script
 * again, and the destructor stops the server and deletes the folder. connectionString() builds the
 * program's connection string for a catalog on that port, and createDatabase() uses it to make a
 * UTF8 database from template0 with the schema and initial data.
 */
#include "privateserver.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>

#include "data/startup.h"
#include "platform/db/connection.h"
#include "schema/schema.h"

namespace {

// A loopback port nobody listens on now.
int freePort() {
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; if bind
    // or getsockname fails, the result is 0.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

}  // namespace

PrivateServer::PrivateServer() {
    port_ = freePort();
    // The folder carries the process id and port: pid 4242 and port 54321 give
    // kartovia-private-pg-4242-54321 under the temp path.
    dir_ = QDir::tempPath() + QStringLiteral("/kartovia-private-pg-%1-%2").arg(getpid()).arg(port_);
    start();
}

PrivateServer::~PrivateServer() {
    script(QStringLiteral("stop"));
    QDir(dir_).removeRecursively();
}

void PrivateServer::start() {
    script(QStringLiteral("start"));
}

void PrivateServer::stop() {
    script(QStringLiteral("stop"));
}

void PrivateServer::script(const QString& action) {
    QProcess process;
    // Merged channels put the script's error output into readAll() for the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral(KT_SOURCE_DIR "/scripts/pg-test-server.sh"), action,
                                           dir_, QString::number(port_)});
    // An ASSERT in this void function returns from script() only, after marking the test fatally
    // failed; the caller carries on.
    ASSERT_TRUE(process.waitForFinished(120000)) << action.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << action.toStdString() << ": " << process.readAll().toStdString();
}

QString PrivateServer::dataSource() const {
    return QStringLiteral("127.0.0.1,") + QString::number(port_);
}

QString PrivateServer::connectionString(const QString& catalog) const {
    return sqlServerConnectionString(true, dataSource(), QString(), QString(), catalog);
}

void PrivateServer::createDatabase(const QString& name) {
    db::Connection admin;
    // The new database is created over a connection to the pubs catalog, since the new one cannot
    // be opened before it exists.
    admin.open(connectionString(QStringLiteral("pubs")));
    admin.executeNative(QStringLiteral("create database ") + name +
                        QStringLiteral(" template template0 encoding 'UTF8'"));
    db::Connection c;
    c.open(connectionString(name));
    schema::createSchema(c);
    schema::insertInitialData(c);
}
