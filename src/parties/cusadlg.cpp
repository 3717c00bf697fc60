/*
 * Builds and drives the customer editor over one 客户档案 row, laid out as a two-column form. The
 * number box is unbound: loadRecord, storeRecord and presetNew move the number themselves, and
 * storedNumber_ keeps the loaded number for the edit-mode checks. Every number the program shows
 * comes from nextNumber, which records it in drawnNumber_. This is how postRow tells a drawn
 * number from one the operator typed.
 */
#include "parties/cusadlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "data/listscreen.h"
#include "data/lookups.h"
#include "data/session.h"
#include "parties/partyrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"

namespace {

const QString kTable = QStringLiteral("客户档案");
const QString kNumber = QStringLiteral("客户编号");
// "保存继续" draws fresh numbers while the one in the box is taken; a table whose numbers cannot be
// continued (NextKey keeps giving a taken one) stops after this many tries instead of looping.
constexpr int kNumberTries = 10;

}  // namespace

Tfrmcusa::Tfrmcusa(Session& session, QWidget* parent)
    : RecordEditor(session, QStringLiteral("添加客户档案 "), parent) {
    auto* group = new QGroupBox(QStringLiteral("会员基本信息"), this);
    // The form has two columns per row; the remark spans the full width through addWide.
    FormGrid form(group, 2);
    auto add = [&](const QString& label, QWidget* input) { form.add(label, input); };
    numberEdit = new QLineEdit(group);
    nameEdit = new QLineEdit(group);
    QWidget* sex = makeSexChoice(group, &maleRadio, &femaleRadio);
    birthdayBox = new ui::DateBox(group);
    idKindBox = new QComboBox(group);
    idKindBox->setEditable(true);
    idKindBox->addItems({QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证")});
    idNumberEdit = new QLineEdit(group);
    licenceEdit = new QLineEdit(group);
    phoneEdit = new QLineEdit(group);
    mobileEdit = new QLineEdit(group);
    mailEdit = new QLineEdit(group);
    addressEdit = new QLineEdit(group);
    postcodeEdit = new QLineEdit(group);
    registeredBox = new ui::DateBox(group);
    remarkEdit = new QPlainTextEdit(group);

    add(QStringLiteral("会员编号"), numberEdit);
    add(QStringLiteral("姓    名"), nameEdit);
    add(QStringLiteral("性    别"), sex);
    add(QStringLiteral("生    日"), birthdayBox);
    add(QStringLiteral("证    件"), idKindBox);
    add(QStringLiteral("证件号码"), idNumberEdit);
    add(QStringLiteral("驾驶证号"), licenceEdit);
    add(QStringLiteral("联系电话"), phoneEdit);
    add(QStringLiteral("联系手机"), mobileEdit);
    add(QStringLiteral("电子信箱"), mailEdit);
    add(QStringLiteral("联系地址"), addressEdit);
    add(QStringLiteral("邮    编"), postcodeEdit);
    add(QStringLiteral("登记日期"), registeredBox);
    form.addWide(QStringLiteral("备    注"), remarkEdit);

    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addWidget(makePhotoBox(QStringLiteral("会员照片"), QStringLiteral("选择照片"),
                                QStringLiteral("清空照片"), QStringLiteral("照片路径")));
    body()->addLayout(top);

    // The number box is registered but unbound, so the number passes only through loadRecord and
    // storeRecord.
    addInput(numberEdit);
    bind(nameEdit, QStringLiteral("姓名"));
    bindSex(maleRadio, femaleRadio, QStringLiteral("性别"));
    bind(birthdayBox, QStringLiteral("生日"));
    bind(idKindBox, QStringLiteral("证件"));
    bind(idNumberEdit, QStringLiteral("证件号码"));
    bind(licenceEdit, QStringLiteral("驾驶证号"));
    bind(phoneEdit, QStringLiteral("联系电话"));
    bind(mobileEdit, QStringLiteral("联系手机"));
    bind(mailEdit, QStringLiteral("电子信箱"));
    bind(addressEdit, QStringLiteral("联系地址"));
    bind(postcodeEdit, QStringLiteral("邮编"));
    bind(registeredBox, QStringLiteral("登记日期"));
    bind(remarkEdit, QStringLiteral("备注"));
    continueFocus = idKindBox;
}

void Tfrmcusa::openNew(ListScreen* list) {
    // Both open paths set the same reload query, which orders by ID.
    setListToReload(list, QStringLiteral("select * from [客户档案] order by [ID]"));
    openAppend(QStringLiteral("select * from [客户档案]"));
}

void Tfrmcusa::openExisting(ListScreen* list, qint64 id) {
    setListToReload(list, QStringLiteral("select * from [客户档案] order by [ID]"));
    openEdit(QStringLiteral("select * from [客户档案] where [ID]=") + QString::number(id),
             QStringLiteral("客户档案修改"));
}

QString Tfrmcusa::nextNumber() {
    // Every number shown is recorded here as drawn, so no caller needs to set drawnNumber_ itself.
    drawnNumber_ = PartyRules(session()).nextNumber(PartyRules::Kind::Customer);
    return drawnNumber_;
}

bool Tfrmcusa::numberFree() {
    // The lookup includes this row as well, so in edit mode the row's own number counts as taken;
    // that is why changedFree lets the unchanged number through first.
    return Lookups(session()).ValueAbsent(kTable, kNumber, inputText(numberEdit));
}

bool Tfrmcusa::validate(SaveKind kind) {
    const Requirement number{numberEdit, QStringLiteral("请您填写客户编号！")};
    const Requirement free{numberEdit, QStringLiteral("当前填写的客户编号编号已存在,请更换其他编号！"),
                           [this] { return numberFree(); }};
    // In edit mode a changed number must be free as well; the row's own number passes.
    const Requirement changedFree{numberEdit, free.message, [this] {
                                      return inputText(numberEdit) == storedNumber_.trimmed() || numberFree();
                                  }};
    const Requirement name{nameEdit, QStringLiteral("请您填写客户姓名！")};
    const Requirement birthday{birthdayBox, QStringLiteral("请您填写客户生日！")};
    const Requirement registered{registeredBox, QStringLiteral("请您填写登记日期！")};
    const Requirement idKind{idKindBox, QStringLiteral("请您填写客户证件！")};
    const Requirement idNumber{idNumberEdit, QStringLiteral("请您填写证件号码！")};
    const Requirement phone{phoneEdit, QStringLiteral("请您填写客户联系电话！"), [this] {
                                return !inputText(phoneEdit).isEmpty() || !inputText(mobileEdit).isEmpty();
                            }};
    // 保存继续 requires a free number in validate itself, and beforeStore checks it again.
    if (kind == SaveKind::Continue)
        return checkRequired({number, free, name, birthday, registered, idKind, idNumber, phone});
    // Append with 保存退出 checks only presence; uniqueness is left to beforeStore, which can replace
    // a taken number.
    if (isAppend()) return checkRequired({number, name, birthday, registered, phone, idKind, idNumber});
    if (!checkRequired({number, changedFree, name, birthday, registered, phone, idKind, idNumber}))
        return false;
    // The stored number is trimmed for the comparison because storedNumber_ keeps the field value
    // exactly as loaded.
    const bool renumbered = inputText(numberEdit) != storedNumber_.trimmed();
    // A renumbering is refused while PartyRules rejects the old number; no message is shown here,
    // only the focus moves.
    if (renumbered &&
        !PartyRules(session()).canRenumber(PartyRules::Kind::Customer, storedNumber_.trimmed())) {
        focusInput(numberEdit);
        return false;
    }
    return true;
}

bool Tfrmcusa::beforeStore(SaveKind kind) {
    // Edit mode stores without a further number check, since validate already handled a changed
    // number.
    if (!isAppend()) return true;
    Lookups lookups(session());
    // 保存退出 makes one check; a taken number is replaced and the save stops, so the operator can see
    // the new number and save again.
    if (kind == SaveKind::Exit) {
        if (lookups.CheckNumberUnique(inputText(numberEdit), true)) return true;
        numberEdit->setText(nextNumber());
        focusInput(numberEdit);
        return false;
    }
    // 保存继续 makes up to kNumberTries (10) checks, replacing each taken number; after ten taken
    // numbers the save stops with the last drawn number in the box, not checked.
    for (int tries = 0; tries < kNumberTries; ++tries) {
        if (lookups.CheckNumberUnique(inputText(numberEdit), true)) return true;
        numberEdit->setText(nextNumber());
    }
    focusInput(numberEdit);
    return false;
}

void Tfrmcusa::storeRecord() {
    // The unbound number box is copied into 客户编号 here.
    data().fieldByName(kNumber).setString(inputText(numberEdit));
}

void Tfrmcusa::loadRecord() {
    // storedNumber_ keeps the value untrimmed, and every comparison trims it.
    storedNumber_ = data().fieldByName(kNumber).asString();
    numberEdit->setText(storedNumber_);
}

// A new customer under the number the program drew: should another workstation store that number first,
// the next one is drawn and shown. A number the operator typed is kept; its refusal is told.
void Tfrmcusa::postRow() {
    // drawnNumber_ is always the last number nextNumber produced, and the lambda's replacement
    // also goes through nextNumber, so drawnNumber_ stays current across replacements.
    postDrawnNumber(numberEdit, kTable, kNumber, drawnNumber_, [this] { return nextNumber(); });
}

QString Tfrmcusa::refusalText(const db::DbError& error) {
    return takenRefusal(error, kNumber, numberEdit,
                        QStringLiteral("当前填写的客户编号编号已存在,请更换其他编号！"));
}

void Tfrmcusa::presetNew(bool afterSave) {
    (void)afterSave;
    // Clearing storedNumber_ drops the previous record's number before a new one is drawn.
    storedNumber_.clear();
    numberEdit->setText(nextNumber());
    // 登记日期 defaults to today as given by the session clock.
    registeredBox->setValue(session().clock().today());
}
