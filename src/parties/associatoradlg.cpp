/*
 * Builds and drives the member editor over one 会员档案 row. The constructor lays out and binds every
 * field except the number box. loadRecord and storeRecord move that number themselves, trimmed.
 * validate checks the required fields and, for 保存继续 or a changed number, that the number is free;
 * beforeStore checks the number against the store again and then reconciles the card. Three
 * strings link these hooks: originalNumber_ (the loaded number), drawnNumber_ (the number the
 * program itself put in the box) and cardNumber_ (the number this editor last wrote onto a card).
 */
#include "parties/associatoradlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include "data/lookups.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "parties/associatordlg.h"
#include "parties/partyrules.h"
#include "platform/card/cardreader.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"

namespace {

const QString kTable = QStringLiteral("会员档案");
const QString kNumber = QStringLiteral("会员编号");

}  // namespace

Tfrmassociatora::Tfrmassociatora(Session& session, ListScreen* list, QWidget* parent)
    : RecordEditor(session, QStringLiteral("添加会员档案 "), parent) {
    // After every save the list behind is reloaded with Tfrmassociator::savedSql, which orders by
    // ID rather than by number.
    setListToReload(list, Tfrmassociator::savedSql());

    auto* row = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("会员基本信息"), this);
    FormGrid form(GroupBox1, 1);
    auto add = [&](const QString& label, QWidget* input) { form.add(label, input); };
    Edit1 = new QLineEdit(GroupBox1);
    add("会员编号", Edit1);
    Edit2 = new QLineEdit(GroupBox1);
    add("姓    名", Edit2);
    QWidget* sex = makeSexChoice(GroupBox1, &RadioButton1, &RadioButton2);
    add("性    别", sex);
    DateBox1 = new ui::DateBox(GroupBox1);
    add("生    日", DateBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("军官证")});
    add("证    件", ComboBox1);
    Edit3 = new QLineEdit(GroupBox1);
    add("证件号码", Edit3);
    Edit4 = new QLineEdit(GroupBox1);
    add("驾驶证号", Edit4);
    Edit5 = new QLineEdit(GroupBox1);
    add("联系电话", Edit5);
    Edit6 = new QLineEdit(GroupBox1);
    add("联系手机", Edit6);
    Edit7 = new QLineEdit(GroupBox1);
    add("电子信箱", Edit7);
    Edit8 = new QLineEdit(GroupBox1);
    add("联系地址", Edit8);
    Edit9 = new QLineEdit(GroupBox1);
    add("邮    编", Edit9);
    DateBox2 = new ui::DateBox(GroupBox1);
    add("登记日期", DateBox2);
    Memo1 = new QPlainTextEdit(GroupBox1);
    add("备    注", Memo1);
    row->addWidget(GroupBox1, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(makePhotoBox(QStringLiteral("会员照片"), QStringLiteral("选择照片"),
                                 QStringLiteral("清空照片"), QStringLiteral("照片路径")));
    CardButton = new QPushButton(QStringLiteral("写卡[F2]"), this);
    CardButton->setAutoDefault(false);
    CardButton->setShortcut(QKeySequence(Qt::Key_F2));
    connect(CardButton, &QPushButton::clicked, this, &Tfrmassociatora::CardButtonClick);
    side->addWidget(CardButton);
    side->addStretch(1);
    row->addLayout(side);
    body()->addLayout(row);

    // The number box is registered as an input but bound to no field, so 会员编号 passes only through
    // loadRecord and storeRecord, trimmed and comparable with originalNumber_.
    addInput(Edit1);
    bind(Edit2, QStringLiteral("姓名"));
    bindSex(RadioButton1, RadioButton2, QStringLiteral("性别"));
    bind(DateBox1, QStringLiteral("生日"));
    bind(ComboBox1, QStringLiteral("证件"));
    bind(Edit3, QStringLiteral("证件号码"));
    bind(Edit4, QStringLiteral("驾驶证号"));
    bind(Edit5, QStringLiteral("联系电话"));
    bind(Edit6, QStringLiteral("联系手机"));
    bind(Edit7, QStringLiteral("电子信箱"));
    bind(Edit8, QStringLiteral("联系地址"));
    bind(Edit9, QStringLiteral("邮编"));
    bind(DateBox2, QStringLiteral("登记日期"));
    bind(Memo1, QStringLiteral("备注"));
    continueFocus = ComboBox1;
}

void Tfrmassociatora::openAppend() {
    RecordEditor::openAppend(QStringLiteral("select * from [会员档案]"));
}

void Tfrmassociatora::openEdit(qint64 id) {
    // The id is a qint64 formatted by QString::number, so only digits and possibly a minus sign
    // enter the SQL text.
    RecordEditor::openEdit(QStringLiteral("select * from [会员档案] where [ID]=") + QString::number(id),
                           QStringLiteral("会员档案修改"));
}

QString Tfrmassociatora::noFreeNumberText() {
    return QStringLiteral("系统无法生成未被使用的会员编号，请您手工填写一个新的会员编号后重新保存！");
}

QString Tfrmassociatora::nextNumber() {
    return PartyRules(session()).nextNumber(PartyRules::Kind::Member);
}

QString Tfrmassociatora::number() const {
    return Edit1->text().trimmed();
}

bool Tfrmassociatora::numberChanged() const {
    // True only in edit mode when the trimmed box differs from the trimmed loaded number; for
    // example, loaded 00012 with 00013 in the box gives true, and append mode always gives false.
    return !isAppend() && number() != originalNumber_;
}

void Tfrmassociatora::showDrawnNumber() {
    // drawnNumber_ is set before the box, so the two match until the operator types over the
    // number; postRow hands drawnNumber_ on so a typed number can be told apart.
    drawnNumber_ = nextNumber();
    Edit1->setText(drawnNumber_);
}

void Tfrmassociatora::presetNew(bool afterSave) {
    (void)afterSave;
    showDrawnNumber();
    DateBox2->setValue(session().clock().today());
    // Both are cleared so nothing from the previous record carries over: numberChanged stays false
    // and reconcileCard has no card number to compare.
    originalNumber_.clear();
    cardNumber_.clear();
}

void Tfrmassociatora::loadRecord() {
    originalNumber_ = data().fieldByName(kNumber).asString().trimmed();
    Edit1->setText(originalNumber_);
    // A card written for another record must not raise the rewrite question for this one.
    cardNumber_.clear();
}

bool Tfrmassociatora::validate(SaveKind kind) {
    Lookups lookups(session());
    // The free-number check belongs to "保存继续", and to a number changed in edit mode.
    const bool checkFree = (isAppend() && kind == SaveKind::Continue) || numberChanged();
    // The number's presence is checked first; for append with 保存退出 its uniqueness is not checked
    // here but left to beforeStore.
    std::vector<Requirement> checks = {{Edit1, QStringLiteral("请您填写会员编号！")}};
    if (checkFree)
        checks.push_back({Edit1, QStringLiteral("当前填写的会员编号编号已存在,请更换其他编号！"),
                          [&] { return lookups.ValueAbsent(kTable, kNumber, number()); }});
    checks.push_back({Edit2, QStringLiteral("请您填写会员姓名！")});
    // Either phone field satisfies this requirement; only when both are empty is it reported, on
    // the 联系电话 box.
    checks.push_back({Edit5, QStringLiteral("请您填写会员联系电话！"),
                      [this] { return !inputText(Edit5).isEmpty() || !inputText(Edit6).isEmpty(); }});
    checks.push_back({DateBox1, QStringLiteral("请您填写会员生日！")});
    checks.push_back({DateBox2, QStringLiteral("请您填写登记日期！")});
    checks.push_back({ComboBox1, QStringLiteral("请您填写客户证件！")});
    checks.push_back({Edit3, QStringLiteral("请您填写证件号码！")});
    if (!checkRequired(checks)) return false;

    // A renumbering is refused while PartyRules rejects the old number; no message is shown here,
    // only the focus moves back to the number.
    if (numberChanged() && !PartyRules(session()).canRenumber(PartyRules::Kind::Member, originalNumber_)) {
        focusInput(Edit1);
        return false;
    }
    return true;
}

bool Tfrmassociatora::regenerateUntilFree() {
    Lookups lookups(session());
    QSet<QString> tried;
    // Attempts run from 0 through kMaxRegenerations, so up to 11 numbers are checked, and each
    // taken one is remembered and replaced by a freshly drawn number.
    for (int attempt = 0; attempt <= kMaxRegenerations; ++attempt) {
        const QString current = number();
        if (lookups.CheckNumberUnique(current, false)) return true;
        tried.insert(current);
        showDrawnNumber();
        // A generator that offers a number already refused will not find a free one.
        if (tried.contains(number())) break;
    }
    // Reached when the attempts run out or the generator repeats a refused number; the box then
    // holds the last drawn number, which was not checked.
    session().messages().warning(noFreeNumberText());
    focusInput(Edit1);
    return false;
}

bool Tfrmassociatora::beforeStore(SaveKind kind) {
    if (isAppend()) {
        // 保存继续 retries on its own; 保存退出 replaces a taken number once and stops, so the operator
        // sees the new number before saving again.
        if (kind == SaveKind::Continue) {
            if (!regenerateUntilFree()) return false;
        } else if (!Lookups(session()).CheckNumberUnique(number(), false)) {
            showDrawnNumber();
            focusInput(Edit1);
            return false;
        }
    }
    // Edit mode skips the number checks here, since validate already covered a changed number, and
    // goes straight to the card.
    return reconcileCard();
}

bool Tfrmassociatora::reconcileCard() {
    const QString saving = number();
    // With no card written for this record, or a card that already matches, there is nothing to
    // ask. Example: card 00012 and box 00013 leads to the question whether to rewrite the card as
    // 00013.
    if (cardNumber_.isEmpty() || cardNumber_ == saving) return true;
    const QString question =
        QStringLiteral("会员卡中写入的编号为[") + cardNumber_ + QStringLiteral("]，与将要保存的会员编号[") +
        saving + QStringLiteral("]不一致，是否将会员卡重新写为[") + saving + QStringLiteral("]？");
    if (!session().messages().confirm(question)) return true;  // the operator knows the card is stale
    // A failed rewrite stops the save, and writeCard has already told the operator why.
    if (!writeCard(saving)) return false;
    session().messages().information(QStringLiteral("会员卡已重新写入编号[") + saving +
                                     QStringLiteral("]！"));
    return true;
}

// A new member under the number the program drew: should another workstation store that number first,
// the next one is drawn and shown. A number the operator typed, or one already written onto a card, is
// kept; its refusal is told.
void Tfrmassociatora::postRow() {
    // Once a card holds the number, an empty QString is passed instead of drawnNumber_, so that
    // number is never treated as drawn and swapped. The lambda keeps drawnNumber_ equal to each
    // replacement it hands back.
    postDrawnNumber(Edit1, kTable, kNumber, cardNumber_.isEmpty() ? drawnNumber_ : QString(), [this] {
        drawnNumber_ = nextNumber();
        return drawnNumber_;
    });
}

QString Tfrmassociatora::refusalText(const db::DbError& error) {
    return takenRefusal(error, kNumber, Edit1,
                        QStringLiteral("当前填写的会员编号编号已存在,请更换其他编号！"));
}

void Tfrmassociatora::storeRecord() {
    // Edit1 is unbound, so the trimmed number is written into 会员编号 here.
    data().fieldByName(kNumber).setString(number());
}

bool Tfrmassociatora::writeCard(const QString& text) {
    // Only Ok records the text as the card's number. TooLong and NotEncodable return focus to the
    // number box, whose text caused them; Failed, or any status not listed, falls through to the
    // generic error.
    switch (session().card().write(text)) {
        case card::CardReader::Status::Ok:
            cardNumber_ = text;
            return true;
        case card::CardReader::Status::TooLong:
            session().messages().warning(card::CardReader::tooLongText());
            focusInput(Edit1);
            return false;
        case card::CardReader::Status::NotEncodable:
            session().messages().warning(card::CardReader::notEncodableText());
            focusInput(Edit1);
            return false;
        case card::CardReader::Status::Failed:
            break;
    }
    session().messages().error(QStringLiteral("初始化失败！请重新写入！"));
    return false;
}

void Tfrmassociatora::CardButtonClick() {
    const QString text = number();
    // An empty number cannot be written, so the operator is sent back to the number box.
    if (text.isEmpty()) {
        session().messages().warning(QStringLiteral("请先输入会员卡号，在写卡！"));
        focusInput(Edit1);
        return;
    }
    if (!writeCard(text)) return;
    session().messages().information(QStringLiteral("写卡成功！请继续输入其它信息！"));
    // After a successful write, focus moves on to the 姓名 box.
    focusInput(Edit2);
}
