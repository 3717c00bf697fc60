#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "data/bast.h"
#include "data/excelio.h"
#include "data/iniio.h"
#include "platform/card/cardreader.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/appcontrol.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"

class QWidget;

// The services through which the program reaches outside its own process or blocks for the operator. The
// program gets the real ones; tests give scripted fakes. A new service is one member here and one line in
// real().
struct Services {
    std::shared_ptr<ui::MessageService> messages;  // message boxes and confirmations
    std::shared_ptr<ui::Clock> clock;              // today and now
    std::shared_ptr<ui::ModalRunner> modal;        // modal screens opened by a screen
    std::shared_ptr<ui::AppControl> app;           // ending the program
    std::shared_ptr<ui::FileDialogs> files;        // file, folder and picture dialogs
    std::shared_ptr<ui::Shell> shell;              // opening documents, starting programs
    std::shared_ptr<card::CardReader> card;        // the member card reader/writer
    std::shared_ptr<report::Output> report;        // print preview, printing, PDF files

    static Services real();
};

// Everything a run of the program shares: the one database connection, the SQL dialect component, the
// settings file, the session delimiters, the logged-in operator and the services. The login window owns it
// for the whole run; every screen receives it when it is created.
class Session {
  public:
    Session(Services services, const QString& executableDir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Services& services() const { return services_; }
    ui::MessageService& messages() const { return *services_.messages; }
    ui::Clock& clock() const { return *services_.clock; }
    ui::ModalRunner& modal() const { return *services_.modal; }
    ui::AppControl& app() const { return *services_.app; }
    ui::FileDialogs& files() const { return *services_.files; }
    ui::Shell& shell() const { return *services_.shell; }
    card::CardReader& card() const { return *services_.card; }
    report::Output& report() const { return *services_.report; }

    db::Connection& connection() { return *connection_; }  // ADOConnection1
    TBast& bast() { return *bast_; }                       // Bast1, working on connection()
    TIniIo& ini() { return *ini_; }                        // IniIo1
    TExcelIo& excelIo() { return *excelIo_; }              // ExcelIo1, exporting from connection()
    db::Dataset& operatorRow() { return *operatorRow_; }   // ADOQuery1: after login, on the operator's row

    // The directory of the executable, always ending with "/".
    const QString& executableDir() const { return executableDir_; }
    QString accessDatabasePath() const;  // database/kartovia.mdb
    QString settingsPath() const;        // database/sysini.ini
    QString serverSeedPath() const;      // database/car, the backup the server database is created from

    // The logged-in operator: OperatorName, and the operator the database's audit trail records for this
    // session's changes (the workstation, this computer's name, is recorded from the start).
    void setOperator(const QString& name);

    // Session values. StrDelim and DateDelim are set once by start-up; the operator's values by the login.
    QString StrDelim;
    QString DateDelim;
    QString OperatorName;
    // The menu rights of the operator (the names of the eight menu flags of 管理员 that are set); checked by
    // every command and every change of a record (data/rights.h).
    QSet<QString> Rights;
    bool AllowModifyDelete = false;
    int CardPort = -1;

  private:
    Services services_;
    QString executableDir_;
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<TBast> bast_;
    std::unique_ptr<TIniIo> ini_;
    std::unique_ptr<TExcelIo> excelIo_;
    std::unique_ptr<db::Dataset> operatorRow_;
};

// Runs action; a database or export failure, or any other exception, is shown to the operator in an error box
// as the general error report shows it (a database error with its statement). False when it failed.
bool runReportingFailures(Session& session, const std::function<void()>& action);
