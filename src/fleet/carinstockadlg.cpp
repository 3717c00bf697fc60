/*
 * Record editor for one vehicle on RecordEditor. The constructor lays out two input columns and
 * the photo box, and binds each input to a column. RecordEditor then calls validate, storeRecord,
 * presetNew and refusalText during a save. The four pick lists come from the lookup tables, and
 * the plate box drops "/" as it is typed.
 */
#include "carinstockadlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"

// fillPickLists runs at the end and can throw db::DbError out of the constructor.
Tfrmcarinstocka::Tfrmcarinstocka(Session& session, QWidget* parent)
    : RecordEditor(session, QStringLiteral("车辆档案录入"), parent) {
    // Two columns of inputs side by side: Tab goes down the left one, then down the right one.
    auto* top = new QHBoxLayout;
    auto* leftForm = new QGridLayout;
    auto* rightForm = new QGridLayout;
    top->addLayout(leftForm, 1);
    top->addLayout(rightForm, 1);
    body()->addLayout(top, 1);

    // The lists are editable, but typed text is never added as a new item, so a value outside the
    // lookup table is stored only as text.
    auto pick = [this] {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    ComboBox1 = pick();
    ComboBox2 = pick();
    ComboBox3 = pick();
    DateBox1 = new ui::DateBox(this);
    Edit4 = numberEdit(this, 0);
    ComboBox4 = pick();
    DateBox2 = new ui::DateBox(this);
    DateBox3 = new ui::DateBox(this);
    Edit5 = new QLineEdit(this);
    Edit6 = new QLineEdit(this);
    Edit7 = numberEdit(this, 2);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setMaximumHeight(60);
    Edit8 = numberEdit(this, 2);
    Edit9 = numberEdit(this, 2);
    Edit10 = numberEdit(this, 2);
    Edit11 = numberEdit(this, 2);
    Edit12 = numberEdit(this, 2);
    Edit13 = numberEdit(this, 2);

    // A plate never holds "/": it separates the plates of a rental's plate list.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Example: "京A/12" with the cursor at 3 has one "/" before the cursor, so it becomes
        // "京A12" with the cursor at 2.
        if (!text.contains(QLatin1Char('/'))) return;
        const int cursor =
            Edit1->cursorPosition() - static_cast<int>(text.left(Edit1->cursorPosition()).count(u'/'));
        Edit1->setText(QString(text).remove(QLatin1Char('/')));
        Edit1->setCursorPosition(cursor);
    });

    struct Row {
        const char* label;
        QWidget* input;
        const char* column;
        const char* unit;
    };
    const Row left[] = {
        {"车 牌 号", Edit1, "车牌号", nullptr},       {"行驶证号", Edit2, "行驶证号", nullptr},
        {"发动机号", Edit3, "发动机号", nullptr},     {"车    型", ComboBox1, "车型", nullptr},
        {"车    名", ComboBox2, "车名", nullptr},     {"颜    色", ComboBox3, "颜色", nullptr},
        {"出厂日期", DateBox1, "出厂日期", nullptr},  {"里    程", Edit4, "里程", nullptr},
        {"燃油类型", ComboBox4, "燃油类型", nullptr}, {"登记日期", DateBox2, "登记日期", nullptr},
        {"下次验车", DateBox3, "下次验车", nullptr},
    };
    const Row right[] = {
        {"保 单 号", Edit5, "保单号", nullptr},
        {"运 营 号", Edit6, "营运号", nullptr},
        {"日限里程", Edit7, "日限里程", nullptr},
        {"租车押金", Edit8, "租车押金", "（元）"},
        {"时租价格", Edit9, "时租价格", "（元/小时）"},
        {"日租价格", Edit10, "日租价格", "（元/天）"},
        {"月租价格", Edit11, "月租价格", "（元/天）"},
        {"年租价格", Edit12, "年租价格", "（元/天）"},
        {"超里程罚金", Edit13, "超里程罚金", "（元/公里）"},
        {"备    注", Memo1, "备注", nullptr},
    };
    // The unit label, when present, goes in a third column. bind pairs the input with its column,
    // and the label text may differ from it, as with 营运号.
    auto place = [&](QGridLayout* form, const Row& r, int row) {
        form->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
        form->addWidget(r.input, row, 1);
        if (r.unit) form->addWidget(new QLabel(QString::fromUtf8(r.unit), this), row, 2);
        bind(r.input, QString::fromUtf8(r.column));
    };
    int row = 0;
    for (const Row& r : left) place(leftForm, r, row++);
    row = 0;
    for (const Row& r : right) place(rightForm, r, row++);

    // The photo box sits to the right of both forms in the same row.
    top->addWidget(makePhotoBox(QStringLiteral("汽车照片"), QStringLiteral("添加照片"),
                                QStringLiteral("清除照片"), QStringLiteral("图片路径"),
                                QStringLiteral("添加图片")));
    // The box that takes focus after "保存继续".
    continueFocus = Edit1;
    fillPickLists();
}

// Each list is cleared and refilled in ID order. The typed or chosen text is put back, so an
// existing value survives even if it is no longer in the table.
void Tfrmcarinstocka::fillPickLists() {
    const struct {
        QComboBox* box;
        const char* table;
        const char* column;
    } lists[] = {
        {ComboBox1, "车辆类型", "类型"},
        {ComboBox2, "车辆名称", "名称"},
        {ComboBox3, "车辆颜色", "颜色"},
        {ComboBox4, "车辆燃油", "燃油"},
    };
    for (const auto& l : lists) {
        const QString text = l.box->currentText();
        l.box->clear();
        db::Dataset query(&session().connection());
        query.open(QStringLiteral("select * from [") + QString::fromUtf8(l.table) +
                   QStringLiteral("] order by [ID]"));
        const int column = query.fieldIndex(QString::fromUtf8(l.column));
        for (int r = 0; r < query.recordCount(); ++r) l.box->addItem(query.text(r, column));
        l.box->setEditText(text);
    }
}

// The message given is the first entry in this order whose input is empty.
bool Tfrmcarinstocka::validate(SaveKind) {
    return checkRequired({
        {Edit1, QStringLiteral("请您填写车牌号！")},
        {Edit2, QStringLiteral("请您填写行驶证号！")},
        {ComboBox1, QStringLiteral("请您填写车型！")},
        {ComboBox2, QStringLiteral("请您填写车名！")},
        {ComboBox3, QStringLiteral("请您填写车辆颜色！")},
        {DateBox3, QStringLiteral("请您填写下次验车时间！")},
        {Edit8, QStringLiteral("请您填写车辆租赁押金！")},
        {Edit9, QStringLiteral("请您填写车辆时租租金！")},
        {Edit10, QStringLiteral("请您填写车辆日租租金！")},
        {Edit11, QStringLiteral("请您填写车辆月租租金！")},
        {Edit12, QStringLiteral("请您填写车辆年租租金！")},
    });
}

// Only a new vehicle gets a status; modifying one leaves its 状态 unchanged.
void Tfrmcarinstocka::storeRecord() {
    if (isAppend()) data().fieldByName(QStringLiteral("状态")).setString(QStringLiteral("待租"));
}

// Plates are unique in the database: a plate another vehicle has is refused with the plate named.
QString Tfrmcarinstocka::refusalText(const db::DbError& error) {
    // Builds the refusal named in the comment above, using the plate as typed in Edit1.
    return takenRefusal(
        error, QStringLiteral("车牌号"), Edit1,
        QStringLiteral("车牌号[") + inputText(Edit1) + QStringLiteral("]已被其他车辆使用，请您检查车牌号！"));
}

void Tfrmcarinstocka::presetNew(bool afterSave) {
    // 登记日期 is preset to today when the editor opens, not again after "保存继续".
    if (!afterSave) DateBox2->setValue(session().clock().today());
}
