#include "logindlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/maindlg.h"
#include "app/netsetdlg.h"
#include "data/accounts.h"
#include "data/sqltext.h"
#include "data/startup.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "schema/upgrade.h"

namespace {

const QString kTitle = QStringLiteral("嘉途汽车租赁管理系统");

}  // namespace

TfrmLogin::TfrmLogin(Services services, const QString& executableDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session_(std::make_unique<Session>(std::move(services), executableDir)) {
    buildWindow();
    FormCreate();
}

TfrmLogin::~TfrmLogin() {
    // The main window and the screens refer to the session: they go first.
    mainWindow_.reset();
}

void TfrmLogin::buildWindow() {
    setWindowTitle(kTitle);
    setFixedSize(680, 395);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - rect().center());
    }

    Label1 = new QLabel(kTitle, this);
    QFont titleFont = font();
    titleFont.setPointSize(24);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 50, 680, 60);

    auto* nameLabel = new QLabel(QStringLiteral("用户名"), this);
    nameLabel->setGeometry(330, 170, 60, 26);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(400, 170, 190, 26);
    nameLabel->setBuddy(ComboBox1);

    auto* passwordLabel = new QLabel(QStringLiteral("密  码"), this);
    passwordLabel->setGeometry(330, 208, 60, 26);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(400, 208, 190, 26);
    passwordLabel->setBuddy(Edit1);

    CheckBox1 = new QCheckBox(QStringLiteral("启动时打开读写卡器"), this);
    CheckBox1->setGeometry(400, 244, 190, 24);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("登陆"));
    SpeedButton1->setGeometry(400, 282, 85, 30);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("退出"));
    SpeedButton2->setGeometry(505, 282, 85, 30);

    Label2 = new QLabel(QStringLiteral("初始密码：60314"), this);
    Label2->setGeometry(24, 352, 220, 24);
    for (QLabel* label : {nameLabel, passwordLabel, Label2})
        label->setStyleSheet(QStringLiteral("color: white;"));
    CheckBox1->setStyleSheet(QStringLiteral("color: white;"));

    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, CheckBox1);
    setTabOrder(CheckBox1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);

    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmLogin::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmLogin::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmLogin::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmLogin::SpeedButton2Click);
}

// Start-up: settings, database kind, connection string, connection, delimiters; on a first run or a failed
// connection the configuration dialog instead.
void TfrmLogin::FormCreate() {
    Session& s = *session_;
    TIniIo& ini = s.ini();
    const QString databasePath = s.accessDatabasePath();
    ini.SetIniFilePath(s.settingsPath());

    // A missing settings file means the configuration was never made or has been lost: it is created empty
    // and the configuration runs as on a first run; the dialog's writes fill it.
    bool firstRun = false;
    if (!ini.IniFileReady()) {
        QDir().mkpath(QFileInfo(s.settingsPath()).absolutePath());
        if (!ini.CreateIfMissing()) {
            s.messages().error(TIniIo::notReadyText());
            s.app().terminate();
            return;
        }
        firstRun = true;
    }

    DatabaseSettings settings;
    try {
        settings = DatabaseSettings::read(ini);
        if (ini.ReadBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN"))) firstRun = true;
        if (firstRun) ini.WriteBool(QStringLiteral("DF"), QStringLiteral("ISFIRSTRUN"), false);
    } catch (const IniError& e) {
        s.messages().error(e.message());
        s.app().terminate();
        return;
    }
    if (firstRun) {
        s.messages().information(
            QStringLiteral("您是第一次运行本系统，或者以前的配制信息丢失，或者要重新配制系统！"));
        runConfiguration();
        return;
    }

    const QString missing = settings.missingPart();
    if (!missing.isEmpty()) {
        // Said as it is, not as a server named "NULL" that cannot be reached.
        const QString text = damagedSettingsText(s.settingsPath(), missing);
        logging::error(QStringLiteral("启动：") + text);
        s.messages().error(text);
        hide();
        runConfiguration();
        return;
    }

    s.bast().SetDBObject(settings.kind());
    s.excelIo().SetDBOjbect(settings.kind() == pAccess ? pExcelAccess : pExcelMSSQL);
    // The exports folder: the documents folder's unless the settings name another.
    const QString exportFolder = ini.ReadString(QStringLiteral("SYS"), QStringLiteral("EXCELPATH")).trimmed();
    if (!exportFolder.isEmpty() && exportFolder != QLatin1String("NULL"))
        s.excelIo().setWorkbookDirectory(exportFolder);
    try {
        s.connection().close();
        s.connection().open(connectionStringFor(settings, databasePath));
    } catch (const db::DbError& e) {
        logging::error(QStringLiteral("启动：数据库连接失败：") + e.fullText());
        s.messages().error(
            QStringLiteral("您的数据库设置有误，或者服务器没有打开，请您重新配制一下软件运行环境！"));
        hide();
        runConfiguration();
        return;
    }
    if (!upgradeDatabase()) return;
    s.StrDelim = s.bast().StrDelimiter();
    s.DateDelim = s.bast().DateDelimiter();
    connected_ = true;
}

// Brings the database to the program's schema version and makes again any index or guard of it that is
// missing. A database that cannot be brought there (newer than the program, refused by an upgrade step, a
// missing unique index over duplicates) is not used: the reason is shown and the program ends.
bool TfrmLogin::upgradeDatabase() {
    Session& s = *session_;
    try {
        const schema::UpgradeResult result = schema::upgradeDatabase(s.connection());
        if (result.foundDone())
            logging::info(QStringLiteral("启动：数据库已由其他工作站升级到版本%1，本工作站不用再升级")
                              .arg(result.to - result.applied));
        if (result.applied > 0)
            logging::info(QStringLiteral("启动：数据库已从版本%1升级到版本%2")
                              .arg(result.to - result.applied)
                              .arg(result.to));
        // The indexes and guards of the version, one of which may have been dropped since (each one made
        // again is logged).
        schema::restoreMissingObjects(s.connection());
        return true;
    } catch (const db::DbError& e) {
        logging::error(QStringLiteral("启动：数据库版本检查或升级失败：") + e.fullText());
        s.connection().close();
        hide();
        s.messages().error(e.message());
        s.app().terminate();
        return false;
    }
}

void TfrmLogin::runConfiguration() {
    Tnetsetdlg dialog(*session_, this);
    session_->modal().exec(dialog);
    // Every way out of the dialog ends the program. Should the dialog come back without having taken one,
    // it counts as cancelled: the program never goes on without a database.
    if (!session_->app().terminated()) dialog.reject();
}

// Login window display: the operator names and the card reader settings.
void TfrmLogin::FormShow() {
    Session& s = *session_;
    ComboBox1->clear();
    try {
        db::Dataset& query = s.operatorRow();
        query.open(QStringLiteral("select ") + accounts::operatorColumns() +
                   QStringLiteral(" from [管理员] order by [名称]"));
        for (query.first(); !query.eof(); query.next())
            ComboBox1->addItem(query.fieldByName(QStringLiteral("名称")).asString());
        // The initial password is named only while it still opens the first operator.
        Label2->setVisible(accounts::initialPasswordInUse(s));
    } catch (const db::DbError& e) {
        s.messages().error(e.fullText());
    }
    ComboBox1->setFocus();
    try {
        const QSignalBlocker quiet(CheckBox1);  // showing the stored value is not a change
        CheckBox1->setChecked(s.ini().ReadBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD")));
        // A port never saved (or saved wrong) is COM1, as the port setting shows it.
        s.CardPort = card::CardReader::portFromSetting(
            s.ini().ReadInteger(QStringLiteral("PORT"), QStringLiteral("COMPOST")));
    } catch (const IniError& e) {
        s.messages().error(e.message());
    }
}

void TfrmLogin::CheckBox1Click() {
    try {
        session_->ini().WriteBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD"), CheckBox1->isChecked());
    } catch (const IniError& e) {
        session_->messages().error(e.message());
    }
}

// The reader stays open for the whole run once opened; a reader that failed to open is reported once and
// not tried again until the next start (its port is set in the system settings).
void TfrmLogin::openCardReader() {
    Session& s = *session_;
    if (cardReaderTried_) return;
    bool wanted = false;
    try {
        wanted = s.ini().ReadBool(QStringLiteral("PORT"), QStringLiteral("OPENCARD"));
    } catch (const IniError& e) {
        s.messages().error(e.message());
        return;
    }
    if (!wanted) return;
    cardReaderTried_ = true;
    if (!s.card().open(s.CardPort))
        s.messages().error(QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！"));
}

void TfrmLogin::SpeedButton1Click() {
    Session& s = *session_;
    if (mainWindow_) return;  // one login per run
    openCardReader();

    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        s.messages().warning(QStringLiteral("请您输入管理员名称！"));
        ComboBox1->setFocus();
        return;
    }
    db::Dataset& row = s.operatorRow();
    try {
        row.open(QStringLiteral("select ") + accounts::operatorColumns() +
                 QStringLiteral(" from [管理员] where [名称]=") + sqlString(s, name));
    } catch (const db::DbError& e) {
        s.messages().error(e.fullText());
        return;
    }
    if (row.isEmpty()) {
        s.messages().warning(QStringLiteral("不存在拥有该名称的管理员，请您重新输入！"));
        ComboBox1->setFocus();
        if (QLineEdit* edit = ComboBox1->lineEdit()) edit->selectAll();
        return;
    }
    // Passwords are stored trimmed (operator administration, password change) and compared trimmed.
    const QString password = Edit1->text().trimmed();
    if (password.isEmpty()) {
        s.messages().warning(QStringLiteral("请您输入登陆密码！"));
        Edit1->setFocus();
        return;
    }
    const auto refuse = [&](const QString& text) {
        s.messages().warning(text);
        Edit1->setFocus();
        Edit1->selectAll();
    };
    try {
        // After several wrong passwords in a row the next one waits: the password is not even tried.
        const accounts::LoginDelay delay = accounts::loginDelay(s, name);
        if (delay.seconds > 0) {
            refuse(accounts::loginDelayText(delay));
            return;
        }
        if (!accounts::passwordMatches(s, name, password)) {
            accounts::recordFailedLogin(s, name);
            logging::warning(
                QStringLiteral("登陆：管理员“%1”的密码错误（连续第%2次）").arg(name).arg(delay.failures + 1));
            refuse(QStringLiteral("密码错误！请您重新输入！"));
            return;
        }
        if (delay.failures > 0) accounts::clearFailedLogins(s, name);
    } catch (const db::DbError& e) {
        s.messages().error(e.fullText());
        return;
    }

    s.setOperator(name);
    s.Rights.clear();
    for (const QString& flag : TfrmMain::menuFlags())
        if (row.fieldByName(flag).asBoolean()) s.Rights.insert(flag);
    mainWindow_ = std::make_unique<TfrmMain>(s);
    mainWindow_->applyPermissions(row);
    s.AllowModifyDelete = row.fieldByName(QStringLiteral("修改删除")).asBoolean();

    hide();
    s.modal().exec(*mainWindow_);
    // The main window ends with the program: whatever way it was left, the run is over.
    if (!s.app().terminated()) s.app().terminate();
}

void TfrmLogin::SpeedButton2Click() {
    session_->app().terminate();
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    // The login window lives for the whole run: closing it ends the program and closes the card reader.
    session_->card().close();
    session_->app().terminate();
    event->accept();
}

void TfrmLogin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0x1c, 0x4e, 0x8a));
    sky.setColorAt(0.55, QColor(0x2f, 0x7f, 0xc1));
    sky.setColorAt(1.0, QColor(0x0f, 0x2c, 0x52));
    painter.fillRect(rect(), sky);
    // A road running to the horizon.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    const QPolygon road({QPoint(40, height()), QPoint(250, 150), QPoint(290, 150), QPoint(320, height())});
    painter.drawPolygon(road);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmLogin::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TfrmLogin::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}
