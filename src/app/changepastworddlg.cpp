/*
 * Dialog in which the logged-in operator changes his own password. Each showing by the program
 * refreshes the operator name and clears the three fields. 确定 checks the old password, then the
 * new one, then its confirmation, in that order, before storing it through accounts::setPassword.
 * Any failure keeps the dialog open with the focus in the field to correct; success accepts it.
 */
#include "app/changepastworddlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/accounts.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

Tfrmchangepastword::Tfrmchangepastword(Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("口令修改"));
    auto* layout = new QVBoxLayout(this);
    // The title is set again on every showing in FormShow, from the session's operator name at
    // that time.
    GroupBox1 = new QGroupBox(QStringLiteral("管理员名称：") + session.OperatorName, this);
    auto* form = new QGridLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    int row = 0;
    for (auto [label, edit] :
         {std::pair{"原 口 令", Edit1}, std::pair{"新 口 令", Edit2}, std::pair{"确认口令", Edit3}}) {
        edit->setEchoMode(QLineEdit::Password);
        form->addWidget(new QLabel(QString::fromUtf8(label), GroupBox1), row, 0);
        form->addWidget(edit, row++, 1);
    }
    layout->addWidget(GroupBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &Tfrmchangepastword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmchangepastword::Button2Click);
}

void Tfrmchangepastword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, come from the window system; only a
    // show by the program clears the fields.
    if (!event->spontaneous()) FormShow();
}

void Tfrmchangepastword::FormShow() {
    GroupBox1->setTitle(QStringLiteral("管理员名称：") + session_.OperatorName);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
}

void Tfrmchangepastword::Button1Click() {
    auto& messages = session_.messages();
    // The name whose password is set is taken from the session's operator row, which login opened
    // on this operator.
    db::Dataset& row = session_.operatorRow();
    bool matches = false;
    try {
        // Passwords are trimmed before any check, so spaces typed around the old, new or
        // confirmation text never count.
        matches = accounts::operatorPasswordMatches(session_, Edit1->text().trimmed());
    } catch (const db::DbError& e) {
        messages.error(e.fullText());
        return;
    }
    if (!matches) {
        messages.show(ui::MessageKind::Error, QStringLiteral("错误"),
                      QStringLiteral("您的口令不正确，请您重新输入！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    const QString password = Edit2->text().trimmed();
    // A new password that is only spaces trims to empty and is refused here.
    if (password.isEmpty()) {
        messages.show(ui::MessageKind::Information, QStringLiteral("提示"),
                      QStringLiteral("请您输入您的新口令！"));
        Edit2->setFocus();
        return;
    }
    if (Edit3->text().trimmed() != password) {
        messages.show(ui::MessageKind::Error, QStringLiteral("错误"),
                      QStringLiteral("您输入的口令前后不一致，请您重新输入！"));
        // A mismatch clears the confirmation and selects the new password, so both are typed
        // again.
        Edit3->clear();
        Edit2->selectAll();
        Edit2->setFocus();
        return;
    }
    try {
        // The row may have been deleted meanwhile (by this operator himself, on the operator screen).
        if (!accounts::setPassword(session_, row.fieldByName(QStringLiteral("名称")).asString(), password))
            throw db::DbError(QStringLiteral("要修改的记录已不存在，可能已被其他用户删除"));
    } catch (const db::DbError& e) {
        // A false return from setPassword is turned into a DbError above, so a vanished record and
        // a database failure show the same prefixed message.
        messages.error(QStringLiteral("口令修改失败！\n") + e.fullText());
        return;
    }
    messages.show(ui::MessageKind::Information, QStringLiteral("修改成功"),
                  QStringLiteral("您的新口令已经生效，请您记牢！"));
    accept();
}

void Tfrmchangepastword::Button2Click() {
    reject();
}
