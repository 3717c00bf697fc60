/*
 * Configures the member list screen and wires it to the member editor, the delete guard and
 * blacklisting. listConfig supplies the list, export and report layouts. addRecord and
 * modifyRecord open a modal Tfrmassociatora that reloads this list after saving, and canDelete and
 * BlacklistClick hand the member rules to PartyRules.
 */
#include "parties/associatordlg.h"

#include <QPushButton>

#include "data/session.h"
#include "data/sqltext.h"
#include "parties/associatoradlg.h"
#include "parties/partyrules.h"
#include "platform/db/dataset.h"

QString Tfrmassociator::listSql() {
    // The list shown is ordered by 会员编号, while the reload after an editor save (savedSql) orders
    // by ID.
    return QStringLiteral("select * from [会员档案] order by [会员编号]");
}

QString Tfrmassociator::savedSql() {
    return QStringLiteral("select * from [会员档案] order by [ID]");
}

ListScreenConfig Tfrmassociator::listConfig() {
    ListScreenConfig c;
    c.caption = QStringLiteral("会员档案管理");
    c.showSql = listSql();
    c.showAllSql = listSql();
    c.showAllCaption = QStringLiteral("刷新");
    c.addCaption = QStringLiteral("  添加  ");
    c.queryTables = QStringLiteral("会员档案");
    c.queryFields = QStringLiteral("会员类型,照片路径,ID");
    c.exportTitle = QStringLiteral("会员档案一览表");
    c.bandCaption = QStringLiteral("会员档案列表");
    for (const char* field : {"会员编号", "登记日期", "姓名", "性别", "生日", "证件", "证件号码", "驾驶证号",
                              "联系电话", "联系手机", "电子信箱", "联系地址", "邮编", "备注", "ID"}) {
        ui::GridColumn column;
        column.field = QString::fromUtf8(field);
        c.columns.push_back(column);
    }
    // The footer counts rows on the 会员编号 column, with 总计:0条 as its text.
    c.footer = {{QStringLiteral("会员编号"), ui::FooterItem::Kind::Count, QStringLiteral("总计:0条")}};
    c.reportTitle = QStringLiteral("会员档案");
    c.reportDateLabel = QStringLiteral("打印时间：");
    c.reportFooter = QStringLiteral("第%1页");
    using report::Format;
    // Each entry pairs a printed label with a field; the last has no field and prints the fixed
    // text 会员客户 under 类   型 for every record.
    c.reportRecord = {{QStringLiteral("会员编号"), QStringLiteral("会员编号")},
                      {QStringLiteral("姓名"), QStringLiteral("姓名")},
                      {QStringLiteral("性别"), QStringLiteral("性别")},
                      {QStringLiteral("生日"), QStringLiteral("生日"), Format::Date},
                      {QStringLiteral("证件"), QStringLiteral("证件")},
                      {QStringLiteral("证件号码"), QStringLiteral("证件号码")},
                      {QStringLiteral("驾驶证号"), QStringLiteral("驾驶证号")},
                      {QStringLiteral("联系电话"), QStringLiteral("联系电话")},
                      {QStringLiteral("联系手机"), QStringLiteral("联系手机")},
                      {QStringLiteral("电子信箱"), QStringLiteral("电子信箱")},
                      {QStringLiteral("联系地址"), QStringLiteral("联系地址")},
                      {QStringLiteral("邮编"), QStringLiteral("邮编")},
                      {QStringLiteral("登记日期"), QStringLiteral("登记日期"), Format::Date},
                      {QStringLiteral("备注"), QStringLiteral("备注")},
                      {QStringLiteral("类   型"), QString(), Format::Text, QStringLiteral("会员客户")}};
    // The report prints the picture whose path is stored in 照片路径, labelled 照片.
    c.reportPictureField = QStringLiteral("照片路径");
    c.reportPictureLabel = QStringLiteral("照片");
    return c;
}

Tfrmassociator::Tfrmassociator(Session& session, QWidget* parent)
    : ListScreen(session, listConfig(), parent) {
    blacklistButton = insertButton(QStringLiteral("列入黑名单"));
    connect(blacklistButton, &QPushButton::clicked, this, &Tfrmassociator::BlacklistClick);
    PartyRules::markBlacklisted(*grid());
}

void Tfrmassociator::addRecord() {
    // The editor is a stack object shown modally, so it exists only for this call; passing this as
    // the list makes it reload the list after each save.
    Tfrmassociatora editor(session(), this, this);
    editor.openAppend();
    session().modal().exec(editor);
}

void Tfrmassociator::modifyRecord() {
    // The ID comes from the current row of the list query.
    const qint64 id = query().fieldByName(QStringLiteral("ID")).asInteger();
    Tfrmassociatora editor(session(), this, this);
    editor.openEdit(id);
    session().modal().exec(editor);
}

bool Tfrmassociator::canDelete() {
    // allowed stays false unless the guarded lambda finishes assigning it, so an error during the
    // check refuses the delete.
    bool allowed = false;
    guarded([&] {
        allowed = PartyRules(session()).canDelete(PartyRules::Kind::Member,
                                                  query().fieldByName(QStringLiteral("会员编号")).asString());
    });
    return allowed;
}

void Tfrmassociator::BlacklistClick() {
    guarded([this] { PartyRules(session()).askAndBlacklist(PartyRules::Kind::Member, query()); });
}
