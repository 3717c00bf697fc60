#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class Session;

// Names of the files a backup consists of. The date is written with "-" so that it never makes a folder.
QString backupDateText(const QDate& day);          // 2024-03-15
QString backupFileName(const QDate& day);          // 2024-03-15备份文件
QString settingsBackupFileName(const QDate& day);  // 2024-03-15sysini
// The copy of the database a restore replaces: 2024-03-15-093000还原前的数据库.
QString replacedDatabaseFileName(const QDateTime& when);
// The refusal of a backup made by a newer program.
QString restoreRefusedNewerText(int backup, int current);

// The result of writing a backup: done, or the text to show the operator.
struct BackupOutcome {
    bool ok = false;
    QString message;  // the error to show when !ok
};

// Writes a backup of the open database to file and, beside it, a copy of the settings file named after
// today's date. The embedded database is copied through the engine's backup API; the server database with
// "backup database car to disk='...'". Nothing is reported as done before both files are written; a folder
// that does not exist is a failure, never a new folder.
BackupOutcome writeBackup(Session& session, const QString& file);

// The program's executable in the executable directory, started again by "切换用户" and the reconfiguration.
QString programExecutablePath(const Session& session);
// Starts the program's executable anew and ends this run. A program that cannot be started is reported
// (the operator then starts it by hand); this run ends either way.
void restartProgram(Session& session);

// The main window's data maintenance commands: backup, restore, reconfiguration, the system initialisation,
// the background picture and the help. Every operation talks to the operator through the session's services.
class DataMaintenance {
  public:
    // Shows a picture as the main window's background: a file path, or empty for the default picture.
    using BackgroundApplier = std::function<void(const QString& path)>;

    explicit DataMaintenance(Session& session, BackgroundApplier applyBackground = {});

    // "数据备份": asks for a file and writes the backup there. True when it was written.
    bool backup();
    // "数据还原": asks for a backup, checks that it is a database of this program of this version or an
    // older one (a newer one is refused), keeps the current database as a dated copy in backup/ and puts the
    // backup in its place; the program then ends. The current database stays in use until the restored one is
    // complete; a cancelled or failed restore leaves the connection as it was. True when restored.
    bool restore();
    // "数据库库配制": after confirmation the next start runs the database configuration; restarts the
    // program.
    void reconfigure();
    // "系统初始化": empties every table and creates the first operator, all in one transaction. True when
    // done.
    bool InitializeSystem();
    // "自选背景" and "默认背景".
    void chooseBackground();
    void defaultBackground();
    // "帮助": help.chm beside the program when there is one, otherwise the operator manual help/index.html.
    void help();

  private:
    // Writes a copy of the open database to backup/ under the date and time and "还原前的数据库"; its path,
    // or empty when it could not be written (reported).
    QString keepReplacedDatabase();
    bool restoreEmbedded(const QString& file);
    bool restoreServer(const QString& file);
    // Puts the settings copy of today beside file over the settings file, when there is one.
    void restoreSettings(const QString& file);
    // Points the shared connection at car again after a server restore; a failure is reported.
    void reconnectToCar();

    Session& session_;
    BackgroundApplier applyBackground_;
};
