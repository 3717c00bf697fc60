/*
 * Dialog for choosing one of four serial ports for the card reader, stored as an integer 1 to 4
 * under PORT/COMPOST in the workstation settings. Each show started by the program runs FormShow,
 * which reads the stored value and checks the matching radio button. Save writes chosenPort and
 * closes with accept; Cancel closes with reject and writes nothing.
 */
#include "app/setcarddlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/session.h"

Tfrmsetcard::Tfrmsetcard(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("读写开启设置"));
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("选择端口"), this);
    auto* ports = new QHBoxLayout(GroupBox1);
    RadioButton1 = new QRadioButton(QStringLiteral("COM1"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("COM2"), GroupBox1);
    RadioButton3 = new QRadioButton(QStringLiteral("COM3"), GroupBox1);
    RadioButton4 = new QRadioButton(QStringLiteral("COM4"), GroupBox1);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) ports->addWidget(b);
    // COM1 starts checked so the group always has a selection, even before FormShow runs.
    RadioButton1->setChecked(true);
    layout->addWidget(GroupBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tfrmsetcard::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmsetcard::Button2Click);
}

void Tfrmsetcard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program reload the setting; a show from the window system, such as
    // restoring from minimised, keeps the operator's current pick.
    if (!event->spontaneous()) FormShow();
}

// Falls through to 1 when none of COM2 to COM4 is checked, so the result stays within 1 to 4.
int Tfrmsetcard::chosenPort() const {
    if (RadioButton2->isChecked()) return 2;
    if (RadioButton3->isChecked()) return 3;
    if (RadioButton4->isChecked()) return 4;
    return 1;
}

void Tfrmsetcard::FormShow() {
    // -1 stays when the read fails and is passed to portFromSetting like a stored value; the array
    // index needs that function to return 1 to 4.
    int port = -1;
    try {
        port = session_.ini().ReadInteger(QStringLiteral("PORT"), QStringLiteral("COMPOST"));
    } catch (const IniError& e) {
        session_.messages().error(e.message());
    }
    QRadioButton* choices[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    choices[card::CardReader::portFromSetting(port) - 1]->setChecked(true);
}

void Tfrmsetcard::Button1Click() {
    try {
        session_.ini().WriteInteger(QStringLiteral("PORT"), QStringLiteral("COMPOST"), chosenPort());
    } catch (const IniError& e) {
        session_.messages().error(e.message());
        // On a write error the dialog stays open, with nothing saved and no confirmation shown.
        return;
    }
    session_.messages().information(QStringLiteral("端口成功保存！"));
    accept();
}

void Tfrmsetcard::Button2Click() {
    reject();
}
