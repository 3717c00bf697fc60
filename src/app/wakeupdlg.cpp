/*
 * Locks the program behind a password prompt. A right password for the logged-in operator closes
 * the prompt, along with any pause window it was given. A wrong one reports the error and keeps
 * the prompt open. Every way of closing passes through done, which refuses while wake_ is false,
 * so the only way out is BitBtn1Click setting wake_ first.
 */
#include "wakeupdlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/passwordwindow.h"
#include "app/pausedlg.h"
#include "data/session.h"

Tfrmwakeup::Tfrmwakeup(Session& session, QDialog* pauseWindow, QWidget* parent)
    : QDialog(parent), session_(session), pauseWindow_(pauseWindow) {
    setWindowTitle(QStringLiteral("系统挂起中……"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Nothing else of the program can be used while the lock is shown, its shortcuts included.
    setWindowModality(Qt::ApplicationModal);
    BitBtn1 = new QPushButton(QStringLiteral("解除"), this);
    BitBtn1->setDefault(true);
    layOutPasswordWindow(this, &Label1, &Edit1, {BitBtn1});

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmwakeup::BitBtn1Click);
}

Tfrmwakeup::~Tfrmwakeup() = default;

void Tfrmwakeup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // only a show made by the program clears the field and takes the focus.
    if (!event->spontaneous()) FormShow();
}

void Tfrmwakeup::FormShow() {
    Edit1->clear();
    Edit1->setFocus();
}

void Tfrmwakeup::BitBtn1Click() {
    if (!operatorPasswordMatches(session_, Edit1->text())) {
        wake_ = false;
        session_.messages().show(ui::MessageKind::Error, QStringLiteral("错误"),
                                 QStringLiteral("您的口令不正确，请您重新输入！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    wake_ = true;
    if (pauseWindow_) pauseWindow_->close();
    close();
}

void Tfrmwakeup::done(int result) {
    if (!wake_) {
        session_.messages().show(ui::MessageKind::Warning, QStringLiteral("警告"),
                                 QStringLiteral("您没有使用该软件的权限，请您离开！"));
        return;
    }
    // Hidden first so the success message does not appear over the lock window.
    hide();
    session_.messages().show(ui::MessageKind::Information, QStringLiteral("唤醒"),
                             QStringLiteral("系统已经被成功唤醒！"));
    QDialog::done(result);
}
