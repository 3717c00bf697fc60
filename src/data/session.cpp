/*
 * Builds the program's real services and the session that owns the one database connection and the
 * components working on it. It wires those components to the connection and tears them down before
 * it. runReportingFailures turns exceptions from an action into error boxes. The sqlString,
 * sqlContains and sqlDate overloads write literals with the session's delimiters.
 */
#include "session.h"

#include <QSysInfo>

#include "data/sqltext.h"
#include "data/startup.h"
#include "platform/db/dberror.h"

Services Services::real() {
    Services s;
    s.messages = std::make_shared<ui::QtMessageService>();
    s.clock = std::make_shared<ui::SystemClock>();
    s.modal = std::make_shared<ui::QtModalRunner>();
    s.app = std::make_shared<ui::QtAppControl>();
    s.files = std::make_shared<ui::QtFileDialogs>();
    s.shell = std::make_shared<ui::DesktopShell>();
    s.card = std::make_shared<card::CardReader>(card::hce300Device());
    s.report = std::make_shared<report::QtOutput>();
    return s;
}

namespace {

// Every error box of the session is written to the log as well.
Services withLoggedErrors(Services services) {
    services.messages = std::make_shared<ui::LoggingMessageService>(std::move(services.messages));
    return services;
}

}  // namespace

// The initializers rely on the members' declaration order: services_ is wrapped first so that
// bast_ and excelIo_ receive the logging message service, and connection_ exists before the
// components and operatorRow_ that take its address.
Session::Session(Services services, const QString& executableDir)
    : services_(withLoggedErrors(std::move(services))),
      executableDir_(withTrailingSlash(executableDir)),
      connection_(std::make_unique<db::Connection>()),
      bast_(std::make_unique<TBast>(services_.clock.get(), services_.messages.get())),
      ini_(std::make_unique<TIniIo>()),
      excelIo_(
          std::make_unique<TExcelIo>(services_.messages.get(), services_.files.get(), services_.shell.get())),
      operatorRow_(std::make_unique<db::Dataset>(connection_.get())) {
    bast_->SetAdoConnection(connection_.get());
    excelIo_->SetExcelConection(connection_.get());
    // The workstation is recorded once, at construction; the operator is added later by
    // setOperator after the login.
    connection_->setSessionValue(QStringLiteral("workstation"), QSysInfo::machineHostName());
}

void Session::setOperator(const QString& name) {
    OperatorName = name;
    connection_->setSessionValue(QStringLiteral("operator"), name);
}

Session::~Session() {
    // The dataset and the components refer to the connection: they go first.
    operatorRow_.reset();
    excelIo_.reset();
    bast_.reset();
    connection_.reset();
}

QString Session::accessDatabasePath() const {
    return ::accessDatabasePath(executableDir_);
}
QString Session::settingsPath() const {
    return ::settingsFilePath(executableDir_);
}
QString Session::serverSeedPath() const {
    return ::serverSeedPath(executableDir_);
}

// The two specific handlers come before std::exception, so a database error is shown with its
// statement rather than a bare what() text; an exception of any other type is not caught and
// leaves this function.
bool runReportingFailures(Session& session, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const ExcelIoError& e) {
        session.messages().error(e.message());
    } catch (const db::DbError& e) {
        session.messages().error(e.fullText());
    } catch (const std::exception& e) {
        session.messages().error(QString::fromUtf8(e.what()));
    }
    return false;
}

// The session's overloads of the literal writers (data/sqltext.h), with the delimiters start-up gave it.
QString sqlString(const Session& session, const QString& value) {
    return sqlString(session.StrDelim, value);
}

QString sqlContains(const Session& session, const QString& value) {
    return sqlContains(session.StrDelim, value);
}

QString sqlDate(const Session& session, const QDate& day) {
    return sqlDate(session.DateDelim, day);
}

QString sqlDate(const Session& session, const QString& dayText) {
    return sqlDate(session.DateDelim, dayText);
}
