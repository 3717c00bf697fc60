/*
 * Implements the quit dialog's four choices. Backing up, then exiting, exiting directly, and
 * switching user each record choice_ before acting; cancelling only rejects. runQuit shows the
 * dialog through the session's modal runner and returns the recorded choice.
 */
#include "quitdlg.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/maintenance.h"
#include "data/session.h"

// setExitFlag is optional and is called only after a successful backup.
Tfrmquit::Tfrmquit(Session& session, std::function<void()> setExitFlag, QWidget* parent)
    : QDialog(parent), session_(session), setExitFlag_(std::move(setExitFlag)) {
    setWindowTitle(QStringLiteral("退出系统"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BitBtn1 = new QPushButton(QStringLiteral("备份退出"), this);
    BitBtn2 = new QPushButton(QStringLiteral("直接退出"), this);
    BitBtn3 = new QPushButton(QStringLiteral("切换用户"), this);
    BitBtn4 = new QPushButton(QStringLiteral("取消返回"), this);
    auto* layout = new QVBoxLayout(this);
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) {
        // Auto-default is off on every button, so Enter does not press whichever button has focus.
        button->setAutoDefault(false);
        button->setMinimumSize(140, 30);
        layout->addWidget(button);
    }
    BitBtn4->setFocus();
    setFixedSize(200, 190);

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmquit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmquit::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmquit::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmquit::BitBtn4Click);
}

Tfrmquit::~Tfrmquit() = default;

// Writes today's backup into the program's backup folder, reports where it went, sets the exit
// flag, and ends the program.
void Tfrmquit::BitBtn1Click() {
    // The program's own backup folder is made when it is missing; a backup that cannot be written keeps the
    // dialog open and the program running.
    const QString folder = session_.executableDir() + QStringLiteral("backup");
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the backup.
    if (!QDir().mkpath(folder)) {
        session_.messages().error(QStringLiteral("数据备份失败：无法创建文件夹：") +
                                  QDir::toNativeSeparators(folder));
        return;
    }
    // The file name depends only on today's date, so a second backup on the same day uses the same
    // name.
    const QString file = folder + QLatin1Char('/') + backupFileName(session_.clock().today());
    const BackupOutcome outcome = writeBackup(session_, file);
    if (!outcome.ok) {
        session_.messages().error(outcome.message);
        return;
    }
    session_.messages().information(QStringLiteral("数据成功备份到") + QDir::toNativeSeparators(file) +
                                    QStringLiteral("下！"));
    // A null function is skipped, so the caller does not have to pass one.
    if (setExitFlag_) setExitFlag_();
    choice_ = Choice::BackupExit;
    hide();
    accept();
    session_.app().terminate();
}

// No backup is made; the choice is recorded, then the program ends.
void Tfrmquit::BitBtn2Click() {
    choice_ = Choice::Exit;
    accept();
    session_.app().terminate();
}

// The dialog is accepted first, then the program is restarted through restartProgram.
void Tfrmquit::BitBtn3Click() {
    choice_ = Choice::SwitchUser;
    accept();
    restartProgram(session_);
}

void Tfrmquit::BitBtn4Click() {
    reject();
}

// The dialog lives on the stack, so choice() is read after exec returns and before the dialog is
// destroyed.
Tfrmquit::Choice runQuit(Session& session, std::function<void()> setExitFlag, QWidget* parent) {
    Tfrmquit quit(session, std::move(setExitFlag), parent);
    session.modal().exec(quit);
    return quit.choice();
}
