/*
 * Runs the database setup as a three-page wizard inside a QStackedWidget, with every setting
 * written to the DF section through writeSettings. Page 0 picks Access or MS SQL. Choosing Access
 * stores the settings and ends the program at once. Choosing MS SQL lists the servers found and
 * moves to page 1, which stores the typed server settings and tests them by opening the session's
 * connection. Page 2 stores the edition and, for anything but the client edition, restores the car
 * database from the seed backup. The leaving_ flag is shared by every way out, so that cancel and
 * close run their steps only once and only when no other exit has started.
 */
#include "netsetdlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "data/startup.h"
#include "platform/db/dberror.h"
#include "platform/db/serverlist.h"
#include "platform/log/log.h"

namespace {

// The settings section used by every key this dialog writes.
const QString kDF = QStringLiteral("DF");
// BitBtn1Click decides which path to take by whether BitBtn1's text contains "完成", so this text
// also selects the Access path.
const QString kFinish = QStringLiteral("完成(&F)");
const QString kNext = QStringLiteral("下一步(&N)");
const QString kServerStatus = QStringLiteral("MSSQL服务器设置");
const QString kEditionStatus = QStringLiteral("单机/网络设置");
const QString kSystemCaption = QStringLiteral("系统提示");
// Shown after both successful finishes, the Access one and the page 2 one, just before the program
// is terminated.
const QString kConfigured = QStringLiteral("配制成功，请您重新启动软件！");

// Shows a wait cursor while a slow step (probing servers, connecting, restoring) runs.
class WaitCursor {
  public:
    // The override cursor is pushed here and popped in the destructor, so leaving a scope by an
    // exception still restores the cursor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that each push is matched by exactly one restore.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QPushButton* makeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Auto-default is off, so Enter is not taken over by whichever button has focus; only BitBtn4
    // is made the default, explicitly.
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
    return button;
}

QLabel* makeStatusLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 1, 4, 1);
    return label;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge of the row.
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

// A text placed between apostrophes in a statement.
QString sqlStringLiteral(const QString& text) {
    // Each apostrophe is doubled and the whole text is then wrapped in apostrophes, for example
    // it's becomes 'it''s'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

}  // namespace

// Builds all three pages, connects the slots, and opens on page 0.
Tnetsetdlg::Tnetsetdlg(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("数据库配制："));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    pages_ = new QStackedWidget(this);

    // Page 1: the database kind.
    auto* page1 = new QWidget(pages_);
    GroupBox1 = new QGroupBox(QStringLiteral("选择后台数据库："), page1);
    RadioButton1 = new QRadioButton(QStringLiteral("MS_ACCESS-----单机版"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("MS_SQL------单机版/网络版"), GroupBox1);
    // Access starts checked, which matches BitBtn1's initial text kFinish; this happens before the
    // toggled connection, so the slot is not called here.
    RadioButton1->setChecked(true);
    auto* kindLayout = new QVBoxLayout(GroupBox1);
    kindLayout->addStretch();
    kindLayout->addWidget(RadioButton1);
    kindLayout->addSpacing(12);
    kindLayout->addWidget(RadioButton2);
    kindLayout->addStretch();
    BitBtn1 = makeButton(kFinish, page1);
    BitBtn2 = makeButton(QStringLiteral("取消(&C)"), page1);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addWidget(GroupBox1, 1);
    page1Layout->addLayout(buttonRow({BitBtn1, BitBtn2}));

    // Page 2: the server, the security mode, user and password.
    auto* page2 = new QWidget(pages_);
    GroupBox2 = new QGroupBox(QStringLiteral("MSSQL服务器设置："), page2);
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setEditable(true);
    // The box is editable for servers that are not listed, and NoInsert keeps typed names out of
    // the drop-down list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    RadioButton3 = new QRadioButton(QStringLiteral("系统集成安全设置"), GroupBox2);
    RadioButton4 = new QRadioButton(QStringLiteral("使用用户名与密码"), GroupBox2);
    RadioButton4->setChecked(true);
    // RadioButton3 and RadioButton4 form one exclusive group, so exactly one security mode stays
    // checked.
    auto* securityGroup = new QButtonGroup(this);
    securityGroup->addButton(RadioButton3);
    securityGroup->addButton(RadioButton4);
    // The user name starts as "sa"; the password starts empty.
    Edit1 = new QLineEdit(QStringLiteral("sa"), GroupBox2);
    Edit2 = new QLineEdit(GroupBox2);
    Edit2->setEchoMode(QLineEdit::Password);
    auto* serverLayout = new QGridLayout(GroupBox2);
    serverLayout->addWidget(new QLabel(QStringLiteral("服务器名："), GroupBox2), 0, 0);
    serverLayout->addWidget(ComboBox1, 0, 1);
    serverLayout->addWidget(new QLabel(QStringLiteral("安全模式："), GroupBox2), 1, 0);
    serverLayout->addWidget(RadioButton3, 1, 1);
    serverLayout->addWidget(RadioButton4, 2, 1);
    serverLayout->addWidget(new QLabel(QStringLiteral("用 户 名："), GroupBox2), 3, 0);
    serverLayout->addWidget(Edit1, 3, 1);
    serverLayout->addWidget(new QLabel(QStringLiteral("密    码："), GroupBox2), 4, 0);
    serverLayout->addWidget(Edit2, 4, 1);
    serverLayout->setColumnStretch(1, 1);
    StatusBar1 = makeStatusLine(kServerStatus, page2);
    BitBtn3 = makeButton(QStringLiteral("上一步(&P)"), page2);
    BitBtn4 = makeButton(kNext, page2);
    BitBtn4->setDefault(true);
    BitBtn5 = makeButton(QStringLiteral("取消(&C)"), page2);
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(GroupBox2, 1);
    page2Layout->addWidget(StatusBar1);
    page2Layout->addLayout(buttonRow({BitBtn3, BitBtn4, BitBtn5}));

    // Page 3: the edition.
    auto* page3 = new QWidget(pages_);
    GroupBox3 = new QGroupBox(QStringLiteral("版本选择："), page3);
    RadioButton5 = new QRadioButton(QStringLiteral("单机版"), GroupBox3);
    RadioButton6 = new QRadioButton(QStringLiteral("网络版(服务器端)"), GroupBox3);
    RadioButton7 = new QRadioButton(QStringLiteral("网络版(客户端)"), GroupBox3);
    RadioButton5->setChecked(true);
    auto* editionLayout = new QVBoxLayout(GroupBox3);
    editionLayout->addStretch();
    editionLayout->addWidget(RadioButton5);
    editionLayout->addWidget(RadioButton6);
    editionLayout->addWidget(RadioButton7);
    editionLayout->addStretch();
    StatusBar2 = makeStatusLine(kEditionStatus, page3);
    BitBtn6 = makeButton(QStringLiteral("上一步(&P)"), page3);
    BitBtn7 = makeButton(kFinish, page3);
    BitBtn8 = makeButton(QStringLiteral("取消(&C)"), page3);
    auto* page3Layout = new QVBoxLayout(page3);
    page3Layout->addWidget(GroupBox3, 1);
    page3Layout->addWidget(StatusBar2);
    page3Layout->addLayout(buttonRow({BitBtn6, BitBtn7, BitBtn8}));

    pages_->addWidget(page1);
    pages_->addWidget(page2);
    pages_->addWidget(page3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    // The fixed size applies to every page, since all three share the stacked widget.
    setFixedSize(420, 300);

    // One tab chain runs through all three pages. On pages 2 and 3, "next" or "finish" comes
    // before "previous".
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, ComboBox1);
    setTabOrder(ComboBox1, RadioButton3);
    setTabOrder(RadioButton3, RadioButton4);
    setTabOrder(RadioButton4, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, BitBtn4);
    setTabOrder(BitBtn4, BitBtn3);
    setTabOrder(BitBtn3, BitBtn5);
    setTabOrder(BitBtn5, RadioButton5);
    setTabOrder(RadioButton5, RadioButton6);
    setTabOrder(RadioButton6, RadioButton7);
    setTabOrder(RadioButton7, BitBtn7);
    setTabOrder(BitBtn7, BitBtn6);
    setTabOrder(BitBtn6, BitBtn8);

    // This uses toggled rather than clicked, so that any change of the kind, including via the
    // keyboard, relabels BitBtn1.
    connect(RadioButton1, &QRadioButton::toggled, this, &Tnetsetdlg::RadioButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn1Click);
    // This uses clicked, so only a user's click clears the password; setting the mode from code
    // does not.
    connect(RadioButton3, &QRadioButton::clicked, this, &Tnetsetdlg::SecurityModeClick);
    connect(RadioButton4, &QRadioButton::clicked, this, &Tnetsetdlg::SecurityModeClick);
    connect(BitBtn3, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn7Click);
    // All three cancel buttons share one slot.
    for (QPushButton* cancel : {BitBtn2, BitBtn5, BitBtn8})
        connect(cancel, &QPushButton::clicked, this, &Tnetsetdlg::CancelClick);

    // Also gives page 0 its initial focus.
    showPage(0);
}

Tnetsetdlg::~Tnetsetdlg() = default;

int Tnetsetdlg::currentPage() const {
    return pages_->currentIndex();
}

// Switches the page and focuses its first useful control: on page 0 the checked kind, on page 1
// the server box, on any other page "完成".
void Tnetsetdlg::showPage(int page) {
    pages_->setCurrentIndex(page);
    switch (page) {
        case 0:
            RadioButton1->isChecked() ? RadioButton1->setFocus() : RadioButton2->setFocus();
            break;
        case 1:
            ComboBox1->setFocus();
            break;
        default:
            BitBtn7->setFocus();
            break;
    }
}

// Runs write against the session's settings file. Only IniError is caught and reported; any other
// exception passes through to the caller.
template <typename Write>
bool Tnetsetdlg::writeSettings(Write&& write) {
    try {
        write(session_.ini());
        return true;
    } catch (const IniError& e) {
        session_.messages().error(e.message());
        return false;
    }
}

// Access finishes at once, while MS SQL needs the further pages, so the button reads "完成" or "下一步"
// to match.
void Tnetsetdlg::RadioButton1Click() {
    BitBtn1->setText(RadioButton1->isChecked() ? kFinish : kNext);
}

// For example, with RadioButton1 checked the text is kFinish, so PORT=SINGLE and DATAOBJECT=ACCESS
// are stored and the program ends; with RadioButton2 checked, DATAOBJECT=MSSQL is stored and page
// 1 is filled with the servers found.
void Tnetsetdlg::BitBtn1Click() {
    if (BitBtn1->text().contains(QStringLiteral("完成"))) {
        if (!writeSettings(
                [](TIniIo& ini) { ini.WriteString(kDF, QStringLiteral("PORT"), QStringLiteral("SINGLE")); }))
            return;
        // leaving_ is set before accept, so a later close or reject reaches QDialog::reject
        // directly instead of running the cancel steps.
        leaving_ = true;
        accept();
        const bool written = writeSettings([](TIniIo& ini) {
            ini.WriteString(kDF, QStringLiteral("DATAOBJECT"), QStringLiteral("ACCESS"));
        });
        // The dialog is closed: the program ends either way, but success is only reported once it is stored.
        if (!written) {
            session_.app().terminate();
            return;
        }
        session_.messages().show(ui::MessageKind::Information, kSystemCaption, kConfigured);
        session_.app().terminate();
        return;
    }
    // If the MSSQL value cannot be stored, the wizard stays on page 0.
    if (!writeSettings(
            [](TIniIo& ini) { ini.WriteString(kDF, QStringLiteral("DATAOBJECT"), QStringLiteral("MSSQL")); }))
        return;
    // The page switches before the slow server probe, and the wait cursor covers only the probe
    // itself.
    showPage(1);
    QStringList servers;
    {
        WaitCursor wait;
        servers = db::findServers();
    }
    ComboBox1->clear();
    ComboBox1->addItems(servers);
    // An empty result leaves the box empty for typing a name.
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    // The session's connection is left closed until page 1 opens it with the typed settings.
    session_.connection().close();
}

// The leaving_ guard makes the message, the write and the termination happen once, even if several
// exits arrive.
void Tnetsetdlg::CancelClick() {
    if (leaving_) return;
    leaving_ = true;
    session_.messages().information(QStringLiteral("即将退出系统，请您重新登陆软件！"));
    // Cancelling offers the configuration again at the next start.
    writeSettings([](TIniIo& ini) { ini.WriteBool(kDF, QStringLiteral("ISFIRSTRUN"), true); });
    session_.app().terminate();
    // This calls the base reject, not the override, so it does not re-enter CancelClick.
    QDialog::reject();
}

// The first close or Esc runs the cancel steps; once any exit has begun, it only closes the
// window.
void Tnetsetdlg::reject() {
    if (leaving_) {
        QDialog::reject();
        return;
    }
    CancelClick();
}

// Integrated security uses no user name or password, so both fields are disabled. Every click
// clears the password so that no stale value is stored.
void Tnetsetdlg::SecurityModeClick() {
    const bool byUser = RadioButton4->isChecked();
    Edit1->setEnabled(byUser);
    Edit2->setEnabled(byUser);
    Edit2->clear();
}

// Going back keeps page 1's fields as they were typed.
void Tnetsetdlg::BitBtn3Click() {
    showPage(0);
}

// Stores the typed server settings, then tests them by opening the session's connection to the
// pubs database, and moves to page 2 only if that succeeds.
void Tnetsetdlg::BitBtn4Click() {
    StatusBar1->setText(QStringLiteral("正在检查服务器，请您稍候......"));
    // repaint draws the status text now, because the steps that follow block the event loop.
    StatusBar1->repaint();

    // Surrounding spaces are trimmed, so " srv " is stored and tested as "srv"; the password is
    // trimmed the same way.
    const QString server = ComboBox1->currentText().trimmed();
    const QString user = Edit1->text().trimmed();
    const QString password = Edit2->text().trimmed();
    const bool integrated = RadioButton3->isChecked();
    // The values are stored before they are tested, so that what was typed is offered again.
    const bool written = writeSettings([&](TIniIo& ini) {
        // The same server text is stored under both IP and SERVER.
        ini.WriteString(kDF, QStringLiteral("IP"), server);
        ini.WriteString(kDF, QStringLiteral("SERVER"), server);
        ini.WriteString(kDF, QStringLiteral("UID"), user);
        ini.WriteString(kDF, QStringLiteral("PWD"), password);
        ini.WriteBool(kDF, QStringLiteral("ISNT"), integrated);
    });
    // The status line is reset, so it does not keep saying the check is still running.
    if (!written) {
        StatusBar1->setText(kServerStatus);
        return;
    }

    // The test connection targets pubs and not car, because car may not exist until page 2
    // restores it.
    const QString test =
        sqlServerConnectionString(integrated, server, user, password, QStringLiteral("pubs"));
    db::Connection& connection = session_.connection();
    try {
        WaitCursor wait;
        // Any earlier open connection is closed first, so open always uses the new settings.
        connection.close();
        connection.open(test);
    } catch (const db::DbError& e) {
        // The log gets the full database error text, while the user sees only a short message.
        logging::error(QStringLiteral("数据库配制：服务器") + server + QStringLiteral("连接失败：") +
                       e.fullText());
        StatusBar1->setText(QStringLiteral("您的输入有误，请您重新输入！"));
        session_.messages().error(QStringLiteral("您输入的MS_SQL服务器信息信息有误！请您重新输入！"));
        ComboBox1->setFocus();
        // The combo box is editable, so its line edit exists, and selecting its text lets the next
        // typing replace the server name.
        ComboBox1->lineEdit()->selectAll();
        return;
    }
    // On success the connection stays open, and BitBtn7Click runs its restore through it.
    showPage(2);
}

// Going back also resets the status line, which still shows "checking" text after a successful
// test.
void Tnetsetdlg::BitBtn6Click() {
    showPage(1);
    StatusBar1->setText(kServerStatus);
}

// Stores the edition, restores the car database when the edition needs it, and then ends the
// program.
void Tnetsetdlg::BitBtn7Click() {
    StatusBar2->setText(QStringLiteral("正在进行网络设置，请您稍候......"));
    StatusBar2->repaint();

    // RadioButton5 gives SINGLE, RadioButton6 gives SVER, and anything else, which is
    // RadioButton7, gives CLIENT.
    const QString edition = RadioButton5->isChecked()   ? QStringLiteral("SINGLE")
                            : RadioButton6->isChecked() ? QStringLiteral("SVER")
                                                        : QStringLiteral("CLIENT");
    if (!writeSettings([&](TIniIo& ini) { ini.WriteString(kDF, QStringLiteral("PORT"), edition); })) return;

    // The client edition creates no database and goes straight to the final message.
    if (edition != QLatin1String("CLIENT")) {
        // The server database car is created from the backup that comes with the program. It is not dropped
        // beforehand: the restore builds the new database under a temporary name and puts it in the place of
        // the old one only when it is complete, so a failed restore leaves an existing car as it was.
        db::Connection& connection = session_.connection();
        try {
            WaitCursor wait;
            // Switches the connection to pubs, so the connection restoring car is not itself using
            // car.
            connection.execute(QStringLiteral("use pubs"));
            // The seed path is quoted by sqlStringLiteral, so an apostrophe in the path does not
            // end the literal.
            connection.execute(QStringLiteral("restore database car from disk=") +
                               sqlStringLiteral(session_.serverSeedPath()));
        } catch (const db::DbError& e) {
            logging::error(QStringLiteral("数据库配制：由") + session_.serverSeedPath() +
                           QStringLiteral("建立数据库car失败：") + e.fullText());
            session_.messages().show(ui::MessageKind::Error, QStringLiteral("错误"),
                                     QStringLiteral("数据库配制失败！"));
            // On failure the dialog stays on page 3 with leaving_ false, so finish can be retried
            // or cancel still works.
            return;
        }
    }
    // leaving_ is set before the message, so closing the window while it shows does not start the
    // cancel steps.
    leaving_ = true;
    session_.messages().show(ui::MessageKind::Information, kSystemCaption, kConfigured);
    session_.app().terminate();
}
