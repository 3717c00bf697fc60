/*
 * Implements the pause window. The operator's password is checked, then a lock window is run
 * modally while this window is hidden. Enter is handled by keyPressEvent instead of by default
 * buttons.
 */
#include "pausedlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/passwordwindow.h"
#include "app/wakeupdlg.h"
#include "data/accounts.h"
#include "data/session.h"
#include "platform/db/dberror.h"

// A database error during the check counts as a wrong password, so the window stays open.
bool operatorPasswordMatches(Session& session, const QString& typed) {
    try {
        return accounts::operatorPasswordMatches(session, typed);
    } catch (const db::DbError&) {
        return false;
    }
}

TfrmPause::TfrmPause(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("挂起离开"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BitBtn1 = new QPushButton(QStringLiteral("挂起"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    // Enter is handled by the window itself (it moves the focus to "挂起" first).
    for (QPushButton* button : {BitBtn1, BitBtn2}) button->setAutoDefault(false);
    layOutPasswordWindow(this, &Label1, &Edit1, {BitBtn1, BitBtn2});

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPause::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmPause::BitBtn2Click);
}

TfrmPause::~TfrmPause() = default;

void TfrmPause::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each program-initiated show starts with an empty password field.
    if (!event->spontaneous()) FormShow();
}

void TfrmPause::FormShow() {
    Edit1->clear();
    Edit1->setFocus();
}

void TfrmPause::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The first Enter moves the focus to "挂起", and a second Enter presses it, so Enter in the
        // field never submits directly.
        if (focusWidget() == BitBtn1)
            BitBtn1->click();
        else
            BitBtn1->setFocus();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPause::BitBtn1Click() {
    // A wrong password keeps the window open with the typed text selected, so it can be retyped.
    if (!operatorPasswordMatches(session_, Edit1->text())) {
        session_.messages().show(ui::MessageKind::Error, QStringLiteral("错误"),
                                 QStringLiteral("您的口令不正确，请您重新输入！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // The lock window is created before this window hides, and it lives on the stack until exec
    // returns.
    Tfrmwakeup lock(session_, this, parentWidget());
    hide();
    session_.messages().show(ui::MessageKind::Information, QStringLiteral("成功"),
                             QStringLiteral("系统已经成功挂起，您可以放心离开！"));
    // Its wake flag is set to false before the lock window is run modally through the session.
    lock.setWakeFlag(false);
    session_.modal().exec(lock);
}

void TfrmPause::BitBtn2Click() {
    reject();
}

// Runs the pause window modally through the session and returns once it closes.
void runPause(Session& session, QWidget* parent) {
    TfrmPause pause(session, parent);
    session.modal().exec(pause);
}
