/*
 * Builds the policy editor: a two-column form in one group box, with every input bound to a 车辆保险
 * column and the plate box filled from the vehicle list. Saving goes through validate, which first
 * requires the listed inputs and then a plate that 车辆档案 holds.
 */
#include "fleet/insuranceadlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "data/lookups.h"
#include "data/session.h"
#include "fleet/fleetrules.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"

Tfrminsurancea::Tfrminsurancea(Session& session, QWidget* parent)
    : RecordEditor(session, QStringLiteral("车辆保险录入"), parent) {
    auto* group = new QGroupBox(QStringLiteral("车辆保单明细"), this);
    body()->addWidget(group, 1);
    FormGrid form(group, 2);
    ComboBox1 = new QComboBox(group);
    // The box is editable so a plate can be typed. NoInsert keeps typed text out of the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(group);
    Edit2 = new QLineEdit(group);
    Edit3 = numberEdit(group, 2);
    Edit4 = numberEdit(group, 2);
    DateBox1 = new ui::DateBox(group);
    DateBox2 = new ui::DateBox(group);
    Memo1 = new QPlainTextEdit(group);
    Memo1->setMaximumHeight(60);
    const struct {
        const char* label;
        QWidget* input;
        const char* column;
    } inputs[] = {{"保车牌号", ComboBox1, "上保车辆"}, {"保 单 号", Edit1, "保单号"},
                  {"保险类型", Edit2, "保险类型"},     {"投保金额", Edit3, "投保金额"},
                  {"交纳保金", Edit4, "交纳保金"},     {"投保时间", DateBox1, "投保日期"},
                  {"停保日期", DateBox2, "停保日期"}};
    // Each row pairs a label with its input and binds the input to the named column, in the order
    // shown.
    for (const auto& i : inputs) {
        form.add(QString::fromUtf8(i.label), i.input);
        bind(i.input, QString::fromUtf8(i.column));
    }
    form.addWide(QStringLiteral("备   注"), Memo1);
    bind(Memo1, QStringLiteral("备注"));
    continueFocus = ComboBox1;

    // The plates are listed before a row is loaded into the box.
    try {
        Lookups(session).FillPlateList(ComboBox1);
        // The text is cleared after filling so the box starts empty instead of on the first listed
        // plate.
        ComboBox1->setEditText(QString());
    } catch (const db::DbError& e) {
        // A failed fill is reported, and the editor still opens with an empty plate list.
        session.messages().error(e.fullText());
    }
    resize(560, 320);
}

bool Tfrminsurancea::validate(SaveKind) {
    const bool complete = checkRequired({{ComboBox1, QStringLiteral("请您填写投保车辆车牌号！")},
                                         {Edit1, QStringLiteral("请您填写保单号！")},
                                         {Edit2, QStringLiteral("请您填写保险类型！")},
                                         {Edit3, QStringLiteral("请您填写投保金额！")},
                                         {Edit4, QStringLiteral("请您填写交纳的保金额！")},
                                         {DateBox1, QStringLiteral("请您填写投保日期！")},
                                         {DateBox2, QStringLiteral("请您填写停保日期！")}});
    if (!complete) return false;
    // The save kind is not read, so adding and modifying are checked alike. requireVehicle has
    // already reported a missing vehicle; focus then returns to the plate box.
    if (fleet::requireVehicle(session(), inputText(ComboBox1))) return true;
    focusInput(ComboBox1);
    return false;
}
