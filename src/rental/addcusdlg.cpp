/*
 * Adds one new row to 客户档案 through RecordEditor and hands the stored customer number to the
 * PickerCaller. The constructor lays out the inputs, binds all of them except the number to their
 * columns, and opens an empty append query. presetNew fills in the next customer number and
 * today's date. validate checks the required inputs and that the number is unused, and storeRecord
 * writes the number column. OkClick runs the editor's save-and-exit and tells the caller only when
 * the dialog ends accepted.
 */
#include "rental/addcusdlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "data/rights.h"
#include "data/session.h"
#include "parties/partyrules.h"
#include "platform/ui/datebox.h"
#include "rental/pickercaller.h"

Tfrmaddcus::Tfrmaddcus(Session& session, PickerCaller& caller, QWidget* parent)
    : RecordEditor(session, QStringLiteral("添加客户信息"), parent), caller_(caller) {
    auto* group = new QGroupBox(QStringLiteral("客户信息"), this);
    FormGrid form(group, 2);
    numberEdit = new QLineEdit(group);
    nameEdit = new QLineEdit(group);
    sexBox = new QComboBox(group);
    sexBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    birthdayBox = new ui::DateBox(group);
    idKindEdit = new QLineEdit(group);
    idNumberEdit = new QLineEdit(group);
    licenceEdit = new QLineEdit(group);
    phoneEdit = new QLineEdit(group);
    mailEdit = new QLineEdit(group);
    addressEdit = new QLineEdit(group);
    postcodeEdit = new QLineEdit(group);
    registeredBox = new ui::DateBox(group);
    remarkEdit = new QPlainTextEdit(group);
    form.add(QStringLiteral("客户编号"), numberEdit);
    form.add(QStringLiteral("姓    名"), nameEdit);
    form.add(QStringLiteral("性    别"), sexBox);
    form.add(QStringLiteral("生    日"), birthdayBox);
    form.add(QStringLiteral("证    件"), idKindEdit);
    form.add(QStringLiteral("证件号码"), idNumberEdit);
    form.add(QStringLiteral("驾驶证号"), licenceEdit);
    form.add(QStringLiteral("联系电话"), phoneEdit);
    form.add(QStringLiteral("电子信箱"), mailEdit);
    form.add(QStringLiteral("联系地址"), addressEdit);
    form.add(QStringLiteral("邮    编"), postcodeEdit);
    form.add(QStringLiteral("登记日期"), registeredBox);
    form.addWide(QStringLiteral("备    注"), remarkEdit);
    body()->addWidget(group);

    // The number is registered as an input but is not bound to a column, so storeRecord has to
    // write 客户编号 itself.
    addInput(numberEdit);
    bind(nameEdit, QStringLiteral("姓名"));
    bind(sexBox, QStringLiteral("性别"));
    bind(birthdayBox, QStringLiteral("生日"));
    bind(idKindEdit, QStringLiteral("证件"));
    bind(idNumberEdit, QStringLiteral("证件号码"));
    bind(licenceEdit, QStringLiteral("驾驶证号"));
    bind(phoneEdit, QStringLiteral("联系电话"));
    bind(mailEdit, QStringLiteral("电子信箱"));
    bind(addressEdit, QStringLiteral("联系地址"));
    bind(postcodeEdit, QStringLiteral("邮编"));
    bind(remarkEdit, QStringLiteral("备注"));
    bind(registeredBox, QStringLiteral("登记日期"));
    storeFailedText = QStringLiteral("数据库发生异常,存储操作失败！");

    // There is a single way to save: save-and-continue is hidden, and every connection from
    // saveExitButton to this dialog is removed so that 确定 runs only OkClick.
    saveContinueButton->hide();
    saveExitButton->setText(QStringLiteral("确定"));
    cancelButton->setText(QStringLiteral("取消"));
    disconnect(saveExitButton, nullptr, this, nullptr);
    connect(saveExitButton, &QPushButton::clicked, this, &Tfrmaddcus::OkClick);

    // A new row only: the customers already on record are not read.
    openAppend(QStringLiteral("select * from [客户档案] where 1=0"));
}

void Tfrmaddcus::presetNew(bool afterSave) {
    (void)afterSave;
    // The proposed number stays editable, which is why validate checks it against 客户档案 again.
    numberEdit->setText(PartyRules(session()).nextNumber(PartyRules::Kind::Customer));
    registeredBox->setValue(session().clock().today());
}

QString Tfrmaddcus::editRight() const {
    return rights::kRentalWork;
}

bool Tfrmaddcus::validate(SaveKind kind) {
    (void)kind;
    // Each entry pairs an input with its message. The second numberEdit entry adds a check through
    // its lambda, which fails when Lookups reports that the typed number is not absent from 客户编号.
    return checkRequired({
        {numberEdit, QStringLiteral("请您填写客户编号！")},
        {numberEdit, QStringLiteral("当前填写的客户编号编号已存在,请更换其他编号！"),
         [this] {
             return Lookups(session()).ValueAbsent(QStringLiteral("客户档案"), QStringLiteral("客户编号"),
                                                   inputText(numberEdit));
         }},
        {nameEdit, QStringLiteral("请您填写客户姓名！")},
        {idKindEdit, QStringLiteral("请您填写客户证件！")},
        {idNumberEdit, QStringLiteral("请您填写客户证件号码！")},
        {phoneEdit, QStringLiteral("请您填写客户联系电话！")},
        {sexBox, QStringLiteral("请您填写客户性别！")},
        {registeredBox, QStringLiteral("请您填写登记日期！")},
    });
}

void Tfrmaddcus::storeRecord() {
    data().fieldByName(QStringLiteral("客户编号")).setString(inputText(numberEdit));
}

void Tfrmaddcus::OkClick() {
    // The number is read before the save, so the caller gets the text that was actually stored.
    const QString number = inputText(numberEdit);
    SaveExitClick();
    // A failed check or store leaves the dialog not accepted, and the caller is then not told
    // anything.
    if (result() != QDialog::Accepted) return;
    // false marks an ordinary customer and not a member, which matches the 客户档案 row just added.
    caller_.partyChosen(number, false);
}
