#include "maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <optional>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/connectionstring.h"
#include "platform/db/dberror.h"
#include "platform/db/pgdump.h"
#include "platform/log/log.h"
#include "schema/upgrade.h"
#include "schema/schema.h"

namespace {

const QString kSystemCaption = QStringLiteral("系统提示");
const QString kBackupFailed = QStringLiteral("数据备份失败：");
const QString kRestoreFailed = QStringLiteral("数据还原失败：");
const QString kDatabaseInUse =
    QStringLiteral("数据正在使用，请先把各个客户端的应用程序先关闭了才能进行数据还原");
const QString kAllFiles = QStringLiteral("所有文件 (*)");

// Every table of the database, in the order the initialisation empties them (扣除押金 twice, as always).
const char* const kInitialisedTables[] = {
    "事故登记", "会员档案", "加油登记", "司机档案", "客户档案", "扣除押金", "收支预制", "租赁合同",
    "租赁排名", "管理员",   "维修登记", "车辆保养", "车辆保险", "车辆出租", "车辆名称", "车辆档案",
    "车辆燃油", "车辆类型", "车辆编号", "车辆预租", "车辆颜色", "违章登记", "预租排名", "预租撤消",
    "额外收支", "担保人",   "扣除押金", "违章",     "违章押金", "分期结算",
    // The handover sheets: photos and marks before the sheets and the damage they refer to.
    "交验照片", "交验损伤", "车辆损伤", "车辆交验单", "随车附件",
    // Wrong passwords typed at the login.
    "登录失败"};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// The file the open embedded database lives in; empty for the server.
QString openDatabaseFile(Session& session) {
    db::Connection& connection = session.connection();
    if (!connection.isOpen() || connection.engine() != db::EngineKind::SQLite) return QString();
    return connection.currentDatabase();
}

// Reads a whole file; false with the reason when it cannot be read.
bool readWhole(const QString& path, QByteArray* content, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("无法读取文件：") + native(path);
        return false;
    }
    *content = file.readAll();
    return true;
}

// The schema version of the database a backup holds (0 for one made before versions were recorded), or
// nothing when the file cannot be read as a backup of this kind; the restore itself then says why.
std::optional<int> backupVersion(const QString& file, db::EngineKind engine) {
    const QString versionTable = QString::fromUtf8(db::storage::kSchemaVersionTable);
    try {
        if (engine == db::EngineKind::SQLite) {
            if (!QFileInfo(file).isFile()) return std::nullopt;
            db::Connection backup;
            backup.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                        db::quoteConnectionValue(file));
            return schema::storedVersion(backup);
        }
        if (!db::PgDumpReader::looksLikeDump(file)) return std::nullopt;
        db::PgDumpReader reader(file);
        bool inVersionTable = false;
        for (db::PgDumpReader::Item item = reader.next(); item != db::PgDumpReader::Item::End;
             item = reader.next()) {
            if (item == db::PgDumpReader::Item::Table) {
                inVersionTable = reader.table().compare(versionTable, Qt::CaseInsensitive) == 0;
            } else if (item == db::PgDumpReader::Item::Rows && inVersionTable) {
                bool ok = false;
                const int version = QString::fromUtf8(reader.payload().split('\n').value(0)).toInt(&ok);
                return ok ? std::optional<int>(version) : std::nullopt;
            }
        }
        return 0;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// Replaces target by content in one step: the old file stays until the new one is complete.
bool replaceWith(const QString& target, const QByteArray& content, QString* reason) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *reason = QStringLiteral("无法写入文件：") + native(target);
        return false;
    }
    return true;
}

template <typename Write>
bool storeSettings(Session& session, Write&& write) {
    try {
        write(session.ini());
        return true;
    } catch (const IniError& e) {
        session.messages().error(e.message());
        return false;
    }
}

// A picture that can be shown.
bool loadablePicture(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile() && !QImage(path).isNull();
}

}  // namespace

QString backupDateText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString backupFileName(const QDate& day) {
    return backupDateText(day) + QStringLiteral("备份文件");
}

QString settingsBackupFileName(const QDate& day) {
    return backupDateText(day) + QStringLiteral("sysini");
}

BackupOutcome writeBackup(Session& session, const QString& file) {
    const QFileInfo target(file);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return {false, kBackupFailed + QStringLiteral("文件夹不存在：") + native(folder)};
    const QString settingsCopy = folder + QLatin1Char('/') + settingsBackupFileName(session.clock().today());
    for (const QString& kept :
         {openDatabaseFile(session), session.accessDatabasePath(), session.settingsPath(), settingsCopy}) {
        if (samePath(file, kept))
            return {false, kBackupFailed + QStringLiteral("备份文件不能与数据库文件或设置文件同名：") +
                               native(file)};
    }

    // The settings copy is read first, so that a settings file that cannot be read stops the backup before
    // anything is written.
    QByteArray settings;
    QString reason;
    if (!readWhole(session.settingsPath(), &settings, &reason)) return {false, kBackupFailed + reason};

    db::Connection& connection = session.connection();
    if (connection.engine() == db::EngineKind::SQLite) {
        try {
            connection.backupTo(file);
        } catch (const db::DbError& e) {
            return {false, kBackupFailed + e.message()};
        }
    } else {
        try {
            connection.execute(QStringLiteral("backup database car to disk=") +
                               sqlString(QStringLiteral("'"), file));
        } catch (const db::DbError& e) {
            // The dump is written by this workstation: a failure has its own cause (a file that cannot be
            // written, a lost connection), which is what the operator is told.
            return {false, kBackupFailed + e.message()};
        }
    }
    if (!replaceWith(settingsCopy, settings, &reason)) return {false, kBackupFailed + reason};
    return {true, QString()};
}

QString programExecutablePath(const Session& session) {
#ifdef Q_OS_WIN
    return session.executableDir() + QStringLiteral("kartovia.exe");
#else
    return session.executableDir() + QStringLiteral("kartovia");
#endif
}

void restartProgram(Session& session) {
    if (!session.shell().startProgram(programExecutablePath(session), QStringList()))
        session.messages().error(QStringLiteral("无法重新启动软件，请您手动启动：") +
                                 native(programExecutablePath(session)));
    session.app().terminate();
}

DataMaintenance::DataMaintenance(Session& session, BackgroundApplier applyBackground)
    : session_(session), applyBackground_(std::move(applyBackground)) {}

bool DataMaintenance::backup() {
    const QString proposed =
        session_.executableDir() + QStringLiteral("backup/") + backupFileName(session_.clock().today());
    const QString file = session_.files().saveFile(QStringLiteral("数据备份"), proposed, kAllFiles);
    if (file.isEmpty()) return false;
    const BackupOutcome outcome = writeBackup(session_, file);
    if (!outcome.ok) {
        session_.messages().error(outcome.message);
        return false;
    }
    session_.messages().information(QStringLiteral("数据备份成功！  "));
    return true;
}

bool DataMaintenance::restore() {
    // The connection stays open until a restore is actually carried out: cancelling changes nothing.
    const QString file = session_.files().openFile(
        QStringLiteral("数据还原"), session_.executableDir() + QStringLiteral("backup/"), kAllFiles);
    if (file.isEmpty()) return false;
    // A backup of a newer program would lock every workstation out at the next start: it is refused before
    // anything is replaced. An older one is taken; the next start upgrades it.
    const db::EngineKind engine = session_.connection().engine();
    if (const std::optional<int> version = backupVersion(file, engine);
        version && *version > schema::currentVersion()) {
        session_.messages().error(restoreRefusedNewerText(*version, schema::currentVersion()));
        return false;
    }
    // The database replaced is kept in backup/ first, so that a wrong restore can be undone with another one.
    const QString kept = keepReplacedDatabase();
    if (kept.isEmpty()) return false;
    const bool restored = engine == db::EngineKind::SQLite ? restoreEmbedded(file) : restoreServer(file);
    if (!restored) {
        QFile::remove(kept);  // nothing was replaced
        return false;
    }
    logging::info(QStringLiteral("数据已从") + native(file) + QStringLiteral("还原，还原前的数据库保存为：") +
                  native(kept));
    restoreSettings(file);
    session_.messages().information(QStringLiteral("数据还原成功，软件将自行关闭，请您重新启动软件！"));
    session_.app().terminate();
    return true;
}

QString restoreRefusedNewerText(int backup, int current) {
    return kRestoreFailed + QStringLiteral(
                                "备份文件的数据库版本（%1）比本程序的版本（%2）新，本程序不能使用这个备份。"
                                "当前的数据库没有改动，请您安装新版本的程序后再还原！")
                                .arg(backup)
                                .arg(current);
}

QString replacedDatabaseFileName(const QDateTime& when) {
    return backupDateText(when.date()) + when.toString(QStringLiteral("-hhmmss")) +
           QStringLiteral("还原前的数据库");
}

QString DataMaintenance::keepReplacedDatabase() {
    const QString folder = session_.executableDir() + QStringLiteral("backup");
    const QString copy = folder + QLatin1Char('/') + replacedDatabaseFileName(session_.clock().now());
    try {
        if (!QDir().mkpath(folder)) throw db::DbError(QStringLiteral("无法建立文件夹：") + native(folder));
        session_.connection().backupTo(copy);
    } catch (const db::DbError& e) {
        session_.messages().error(kRestoreFailed +
                                  QStringLiteral("当前的数据库不能先保存一份副本，没有还原：") + e.message());
        QFile::remove(copy);
        return QString();
    }
    return copy;
}

bool DataMaintenance::restoreEmbedded(const QString& file) {
    if (samePath(file, openDatabaseFile(session_))) {
        session_.messages().error(kRestoreFailed + QStringLiteral("所选文件就是正在使用的数据库：") +
                                  native(file));
        return false;
    }
    try {
        // Checks that the file holds this program's tables, then copies it into the open database in one
        // step; on any failure the current content stays.
        session_.connection().restoreDatabase(QString(), file, schema::tablesMadeByUpgrades());
    } catch (const db::DbError& e) {
        session_.messages().error(kRestoreFailed + e.message());
        return false;
    }
    return true;
}

bool DataMaintenance::restoreServer(const QString& file) {
    if (!db::PgDumpReader::looksLikeDump(file)) {
        session_.messages().error(kRestoreFailed + QStringLiteral("所选文件不是本系统的数据库备份：") +
                                  native(file));
        return false;
    }
    db::Connection& connection = session_.connection();
    try {
        // car is built from the backup under another name and takes the place of the current one only when
        // it is complete, so it is not dropped beforehand.
        connection.execute(QStringLiteral("use pubs"));
        connection.execute(QStringLiteral("restore database car from disk=") +
                           sqlString(QStringLiteral("'"), file));
    } catch (const db::DbError& e) {
        // Only a database other workstations still have open is "in use"; any other cause is told as it is.
        session_.messages().error(e.kind() == db::DbError::Kind::InUse
                                      ? kDatabaseInUse + QLatin1Char('\n') + e.message()
                                      : kRestoreFailed + e.message());
        reconnectToCar();
        return false;
    }
    reconnectToCar();
    return true;
}

void DataMaintenance::reconnectToCar() {
    try {
        session_.connection().execute(QStringLiteral("use car"));
    } catch (const db::DbError& e) {
        session_.messages().error(QStringLiteral("无法重新连接数据库：") + e.message());
    }
}

void DataMaintenance::restoreSettings(const QString& file) {
    const QString copy =
        QFileInfo(file).absolutePath() + QLatin1Char('/') + settingsBackupFileName(session_.clock().today());
    if (!QFileInfo(copy).isFile()) return;  // no copy of today: the settings stay as they are
    QByteArray content;
    QString reason;
    if (!readWhole(copy, &content, &reason) || !replaceWith(session_.settingsPath(), content, &reason))
        session_.messages().error(QStringLiteral("设置文件没有还原：") + reason);
}

void DataMaintenance::reconfigure() {
    if (!session_.messages().confirm(
            QStringLiteral("    您确定要重新配制数据库么？这样软件将启动数据库\r配置界面！确定请按【Yes】,"
                           "退出请按【No】！")))
        return;
    if (!storeSettings(session_, [](TIniIo& ini) {
            ini.WriteBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN"), true);
        }))
        return;
    restartProgram(session_);
}

bool DataMaintenance::InitializeSystem() {
    ui::MessageService& messages = session_.messages();
    if (!messages.confirm(kSystemCaption,
                          QStringLiteral("系统初始化将会清空数据库所有数据,您确定要这么做么?")))
        return false;
    if (!messages.confirm(kSystemCaption, QStringLiteral("即将进行数据清理,确定请选择[是]!"))) return false;

    const QString trueLiteral = session_.bast().TrueLiteral().value_or(QStringLiteral("1"));
    QString insert =
        QStringLiteral(
            "insert into 管理员 (名称,密码,系统管理,车辆管理,人员管理,租车管理,系统查询,账目统计,"
            "排名统计,数据维护) values (") +
        sqlString(session_, QStringLiteral("超级管理员")) + QLatin1Char(',') +
        sqlString(session_, schema::initialOperatorPasswordHash());
    for (int i = 0; i < 8; ++i) insert += QLatin1Char(',') + trueLiteral;
    insert += QLatin1Char(')');

    db::Connection& connection = session_.connection();
    try {
        // All or nothing: a statement that fails leaves every table as it was.
        db::Transaction transaction(connection);
        for (const char* table : kInitialisedTables)
            connection.execute(QStringLiteral("delete from ") + QString::fromUtf8(table));
        connection.execute(insert);
        transaction.commit();
    } catch (const db::DbError& e) {
        messages.show(ui::MessageKind::Error, kSystemCaption,
                      QStringLiteral("系统初始化失败，数据没有改动！\n") + e.fullText());
        return false;
    }
    messages.show(ui::MessageKind::Information, kSystemCaption, QStringLiteral("系统初始化完毕!"));
    return true;
}

void DataMaintenance::chooseBackground() {
    const QString chosen = session_.files().openFile(
        QStringLiteral("自选背景"), session_.executableDir() + QStringLiteral("photo/"),
        QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    if (chosen.isEmpty()) return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (!loadablePicture(path)) {
        session_.messages().warning(QStringLiteral("所选文件不是可以显示的图片：") + native(path));
        return;
    }
    if (applyBackground_) applyBackground_(path);
    storeSettings(session_, [&](TIniIo& ini) {
        ini.WriteString(QStringLiteral("PICPATH"), QStringLiteral("PATH"), native(path));
    });
}

void DataMaintenance::defaultBackground() {
    if (!storeSettings(session_, [](TIniIo& ini) {
            ini.WriteString(QStringLiteral("PICPATH"), QStringLiteral("PATH"), QString());
        }))
        return;
    if (applyBackground_) applyBackground_(QString());
    if (!loadablePicture(session_.executableDir() + QStringLiteral("photo/main.jpg")))
        session_.messages().information(QStringLiteral("您的设置将在软件重新启动后生效！"));
}

void DataMaintenance::help() {
    const QString compiled = session_.executableDir() + QStringLiteral("help.chm");
    const QString path = QFileInfo(compiled).isFile()
                             ? compiled
                             : session_.executableDir() + QStringLiteral("help/index.html");
    if (!QFileInfo(path).isFile() || !session_.shell().openDocument(path))
        session_.messages().error(QStringLiteral("无法打开帮助文件：") + native(path));
}
