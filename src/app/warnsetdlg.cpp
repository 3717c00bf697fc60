/*
 * Edits the WARN section of the settings file: for the lease and inspection reminders, whether
 * each shows by itself and its day count. FormShow loads the four keys whenever the program shows
 * the dialog, and Button1Click writes them back and closes. Read or write failures arrive as
 * IniError and are reported through the session's messages.
 */
#include "app/warnsetdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/session.h"

namespace {

const QString kWarn = QStringLiteral("WARN");

// One reminder's group: the check box, then the word before the day count and "天提醒" after it.
QGroupBox* reminderGroup(QWidget* parent, const QString& title, const QString& before, QCheckBox** check,
                         QSpinBox** days) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    *check = new QCheckBox(QStringLiteral("软件启动时自动提醒"), group);
    layout->addWidget(*check);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(before, group));
    *days = new QSpinBox(group);
    (*days)->setRange(-1, 99999);
    line->addWidget(*days);
    line->addWidget(new QLabel(QStringLiteral("天提醒"), group));
    line->addStretch(1);
    layout->addLayout(line);
    return group;
}

}  // namespace

Tfrmwarnset::Tfrmwarnset(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("提醒设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reminderGroup(this, QStringLiteral("租赁到期提醒设置"), QStringLiteral("超出"),
                                    &CheckBox1, &SpinEdit1));
    layout->addWidget(reminderGroup(this, QStringLiteral("车辆验车提醒设置"), QStringLiteral("提前"),
                                    &CheckBox2, &SpinEdit2));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("保存退出"), this);
    Button2 = new QPushButton(QStringLiteral("取消退出"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tfrmwarnset::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmwarnset::Button2Click);
}

void Tfrmwarnset::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only program-made shows reload, so restoring the window from minimized keeps unsaved edits.
    if (!event->spontaneous()) FormShow();
}

void Tfrmwarnset::FormShow() {
    try {
        TIniIo& ini = session_.ini();
        CheckBox1->setChecked(ini.ReadBool(kWarn, QStringLiteral("SRW")));
        CheckBox2->setChecked(ini.ReadBool(kWarn, QStringLiteral("STW")));
        SpinEdit1->setValue(ini.ReadInteger(kWarn, QStringLiteral("SRD")));
        SpinEdit2->setValue(ini.ReadInteger(kWarn, QStringLiteral("STD")));
    } catch (const IniError& e) {
        session_.messages().error(e.message());
    }
}

void Tfrmwarnset::Button1Click() {
    try {
        TIniIo& ini = session_.ini();
        ini.WriteBool(kWarn, QStringLiteral("SRW"), CheckBox1->isChecked());
        ini.WriteBool(kWarn, QStringLiteral("STW"), CheckBox2->isChecked());
        ini.WriteInteger(kWarn, QStringLiteral("SRD"), SpinEdit1->value());
        ini.WriteInteger(kWarn, QStringLiteral("STD"), SpinEdit2->value());
    } catch (const IniError& e) {
        session_.messages().error(e.message());
        // The dialog stays open on failure, and keys written before the failing one stay written.
        return;
    }
    session_.messages().information(QStringLiteral("设置成功！"));
    // Reached only when all four writes succeeded.
    accept();
}

void Tfrmwarnset::Button2Click() {
    reject();
}
