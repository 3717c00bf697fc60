/*
 * Configures the customer list screen and connects it to the customer editor, the delete guard,
 * conversion to a member and blacklisting, each rule handled through PartyRules for customers.
 * makeConfig builds the list, export and report layouts, and the editor reloads this list after a
 * save.
 */
#include "parties/cumdlg.h"

#include <QPushButton>

#include "data/session.h"
#include "parties/cusadlg.h"
#include "parties/partyrules.h"

ListScreenConfig Tfrmcum::makeConfig() {
    ListScreenConfig c;
    c.caption = QStringLiteral("客户档案管理");
    c.showSql = QStringLiteral("select * from [客户档案] order by [客户编号]");
    c.showAllSql = c.showSql;
    c.showAllCaption = QStringLiteral("刷新");
    c.queryTables = QStringLiteral("客户档案");
    c.queryFields = QStringLiteral("照片路径,ID");
    c.exportTitle = QStringLiteral("客户档案一览表");
    c.addCaption = QStringLiteral("  添加  ");
    c.bandCaption = QStringLiteral("客户档案列表");
    // Each column is built from its field name alone, so its other GridColumn settings keep their
    // defaults.
    for (const char* field : {"客户编号", "登记日期", "姓名", "性别", "生日", "证件", "证件号码", "驾驶证号",
                              "联系电话", "联系手机", "电子信箱", "联系地址", "邮编", "备注", "ID"})
        c.columns.push_back({QString::fromUtf8(field)});
    c.footer.push_back({QStringLiteral("客户编号"), ui::FooterItem::Kind::Count, QStringLiteral("总计:0条")});
    c.reportTitle = QStringLiteral("客户档案");
    c.reportDateLabel = QStringLiteral("打印时间：");
    c.reportFooter = QStringLiteral("第%1页");
    using report::Format;
    // Builds a report entry from a label and a field, with no fixed text; labels are padded with
    // spaces and field names are not, so 姓    名 prints the field 姓名.
    auto v = [](const char* label, const char* field, Format format = Format::Text) {
        return report::LabelledValue{QString::fromUtf8(label), QString::fromUtf8(field), format, QString()};
    };
    // The final entry has no field and prints 普通客户 as the 类   型 of every customer.
    c.reportRecord = {v("客户编号", "客户编号"),
                      v("姓    名", "姓名"),
                      v("性    别", "性别"),
                      v("生    日", "生日", Format::Date),
                      v("证    件", "证件"),
                      v("证件号码", "证件号码"),
                      v("驾驶证号", "驾驶证号"),
                      v("联系电话", "联系电话"),
                      v("联系手机", "联系手机"),
                      v("电子信箱", "电子信箱"),
                      v("联系地址", "联系地址"),
                      v("邮    编", "邮编"),
                      v("登记日期", "登记日期", Format::Date),
                      v("备    注", "备注"),
                      {QStringLiteral("类   型"), QString(), Format::Text, QStringLiteral("普通客户")}};
    c.reportPictureField = QStringLiteral("照片路径");
    c.reportPictureLabel = QStringLiteral("照片");
    return c;
}

Tfrmcum::Tfrmcum(Session& session, QWidget* parent) : ListScreen(session, makeConfig(), parent) {
    convertButton = insertButton(QStringLiteral("转为会员"));
    blacklistButton = insertButton(QStringLiteral("列入黑名单"));
    connect(convertButton, &QPushButton::clicked, this, &Tfrmcum::ConvertClick);
    connect(blacklistButton, &QPushButton::clicked, this, &Tfrmcum::BlacklistClick);
    PartyRules::markBlacklisted(*grid());
}

void Tfrmcum::addRecord() {
    // The editor is parented to this list and is given the list again through openNew or
    // openExisting, which makes it the list reloaded after saves.
    Tfrmcusa editor(session(), this);
    editor.openNew(this);
    session().modal().exec(editor);
}

void Tfrmcum::modifyRecord() {
    Tfrmcusa editor(session(), this);
    editor.openExisting(this, query().fieldByName(QStringLiteral("ID")).asInteger());
    session().modal().exec(editor);
}

bool Tfrmcum::canDelete() {
    bool allowed = false;
    guarded([&] {
        // allowed defaults to false, so a failure inside the guarded check refuses the delete.
        allowed = PartyRules(session()).canDelete(PartyRules::Kind::Customer,
                                                  query().fieldByName(QStringLiteral("客户编号")).asString());
    });
    return allowed;
}

void Tfrmcum::ConvertClick() {
    // Nothing is converted without an open, non-empty list; the current row is the customer that
    // gets converted.
    if (!query().isOpen() || query().isEmpty()) return;
    QString number;
    // If the guarded conversion fails, the method returns before refreshing the list or showing a
    // number; on success the list is refreshed before the new member number is shown.
    if (!guarded([&] { number = PartyRules(session()).convertToMember(query()); })) return;
    refreshList();
    session().messages().information(QStringLiteral("成功导入到会员档案,新生成会员编号为:[") + number +
                                     QStringLiteral("]"));
}

void Tfrmcum::BlacklistClick() {
    guarded([this] { PartyRules(session()).askAndBlacklist(PartyRules::Kind::Customer, query()); });
}
