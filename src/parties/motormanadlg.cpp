/*
 * Builds the driver editor over one row of 司机档案. The constructor lays out the inputs in one group
 * box and binds each input to its column by name. openNew and openExisting point the editor either
 * at an append query or at the single row with a given ID, and both hand over the driver list to
 * reload. validate refuses a save while a required input is empty, storeRecord turns an empty
 * counter into 0, and presetNew starts both counters at "0".
 */
#include "parties/motormanadlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "data/listscreen.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"

namespace {

// The list's reload query, passed by both openNew and openExisting so the driver list comes back
// in ID order.
const QString kListSql = QStringLiteral("select * from [司机档案] order by [ID]");

// An editable combo box: the items are offered as choices, but any text the operator types is kept
// as well, so a value outside the list can still be stored.
QComboBox* pickList(QWidget* parent, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items);
    return box;
}

}  // namespace

Tfrmmotormana::Tfrmmotormana(Session& session, QWidget* parent)
    : RecordEditor(session, QStringLiteral("添加司机档案"), parent) {
    storeFailedText = QStringLiteral("数据库发生异常，造成存储失败！");
    auto* group = new QGroupBox(QStringLiteral("档案信息"), this);
    FormGrid form(group, 2);
    auto add = [&](const QString& label, QWidget* input) { form.add(label, input); };
    nameEdit = new QLineEdit(group);
    QWidget* sex = makeSexChoice(group, &maleRadio, &femaleRadio);
    birthBox = new ui::DateBox(group);
    licensedBox = new ui::DateBox(group);
    idNumberEdit = new QLineEdit(group);
    idKindBox = pickList(group, {"身份证", "护照", "工作居留证", "暂住证", "军官证", "士兵证", "其他"});
    classBox =
        pickList(group, {"A1", "A2", "A3", "B1", "B2", "C1", "C2", "C3", "C4", "D", "E", "F", "M", "N", "P"});
    licenceEdit = new QLineEdit(group);
    addressEdit = new QLineEdit(group);
    postcodeEdit = new QLineEdit(group);
    phoneEdit = new QLineEdit(group);
    hiredBox = new ui::DateBox(group);
    violationsEdit = numberEdit(group, 0);
    accidentsEdit = numberEdit(group, 0);
    educationBox = pickList(group, {"初中", "高中", "中专", "大专", "大本", "硕士", "博士", "其他"});
    remarkEdit = new QPlainTextEdit(group);

    add(QStringLiteral("姓    名"), nameEdit);
    add(QStringLiteral("性    别"), sex);
    add(QStringLiteral("出生年月"), birthBox);
    add(QStringLiteral("领照日期"), licensedBox);
    add(QStringLiteral("证件号码"), idNumberEdit);
    add(QStringLiteral("证    件"), idKindBox);
    add(QStringLiteral("准驾车型"), classBox);
    add(QStringLiteral("驾驶证号"), licenceEdit);
    add(QStringLiteral("住    址"), addressEdit);
    add(QStringLiteral("邮    编"), postcodeEdit);
    add(QStringLiteral("联系电话"), phoneEdit);
    add(QStringLiteral("聘用日期"), hiredBox);
    add(QStringLiteral("违章次数"), violationsEdit);
    add(QStringLiteral("出险次数"), accidentsEdit);
    add(QStringLiteral("学    历"), educationBox);
    form.addWide(QStringLiteral("备    注"), remarkEdit);
    body()->addWidget(group);

    // Binding follows column names, not the layout order: the form shows 证件号码 before 证件, and each
    // input still lands in its own column.
    bind(nameEdit, QStringLiteral("姓名"));
    bindSex(maleRadio, femaleRadio, QStringLiteral("性别"));
    bind(birthBox, QStringLiteral("出生年月"));
    bind(licensedBox, QStringLiteral("领照日期"));
    bind(idNumberEdit, QStringLiteral("证件号码"));
    bind(idKindBox, QStringLiteral("证件"));
    bind(classBox, QStringLiteral("准驾车型"));
    bind(licenceEdit, QStringLiteral("驾驶证号"));
    bind(addressEdit, QStringLiteral("住址"));
    bind(postcodeEdit, QStringLiteral("邮编"));
    bind(phoneEdit, QStringLiteral("联系电话"));
    bind(hiredBox, QStringLiteral("聘用日期"));
    bind(violationsEdit, QStringLiteral("违章次数"));
    bind(accidentsEdit, QStringLiteral("出险次数"));
    bind(educationBox, QStringLiteral("学历"));
    bind(remarkEdit, QStringLiteral("备注"));
    continueFocus = nameEdit;
}

void Tfrmmotormana::openNew(ListScreen* list) {
    setListToReload(list, kListSql);
    openAppend(QStringLiteral("select * from [司机档案]"));
}

// Edit mode differs from append mode only in its query, which selects the one row whose ID is
// given, and in the cancel button's caption.
void Tfrmmotormana::openExisting(ListScreen* list, qint64 id) {
    setListToReload(list, kListSql);
    openEdit(QStringLiteral("select * from [司机档案] where [ID]=") + QString::number(id));
    cancelButton->setText(QStringLiteral("取消退出"));
}

// The same check runs for every SaveKind. Address, postcode, education, both counters and the
// remark may stay empty; every other input must be filled.
bool Tfrmmotormana::validate(SaveKind) {
    return checkRequired({{nameEdit, QStringLiteral("请您填写司机姓名！")},
                          {licenceEdit, QStringLiteral("请您填写驾驶证号！")},
                          {idNumberEdit, QStringLiteral("请您填写证件号码！")},
                          {phoneEdit, QStringLiteral("请您填写联系电话！")},
                          {birthBox, QStringLiteral("请您填写出生年月！")},
                          {licensedBox, QStringLiteral("请您填写领照日期！")},
                          {hiredBox, QStringLiteral("请您填写聘用日期！")},
                          {classBox, QStringLiteral("请您填写准驾车型！")},
                          {idKindBox, QStringLiteral("请您填写证件！")}});
}

// Only the two counters are handled here. For example, if the operator clears the 出险次数 box, the
// row's 出险次数 becomes 0, while a box holding "3" is left to its binding.
void Tfrmmotormana::storeRecord() {
    // A counter left empty counts from 0, so the registers can raise it.
    for (const auto& [edit, column] : {std::pair{violationsEdit, QStringLiteral("违章次数")},
                                       std::pair{accidentsEdit, QStringLiteral("出险次数")}})
        if (inputText(edit).isEmpty()) data().fieldByName(column).setInteger(0);
}

// afterSave is ignored: the counters show "0" for every new driver, whether the editor has just
// opened or is being reset after a save.
void Tfrmmotormana::presetNew(bool) {
    violationsEdit->setText(QStringLiteral("0"));
    accidentsEdit->setText(QStringLiteral("0"));
}
