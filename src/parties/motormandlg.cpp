/*
 * Defines the driver list screen "司机管理". makeConfig describes the query over 司机档案, the shown
 * columns, a count footer and the printed record. The two overrides open the driver editor
 * modally, either empty for a new driver or over the row the list's query is currently on.
 */
#include "parties/motormandlg.h"

#include "data/session.h"
#include "parties/motormanadlg.h"

ListScreenConfig Tfrmmotorman::makeConfig() {
    ListScreenConfig c;
    c.caption = QStringLiteral("司机管理");
    c.showSql = QStringLiteral("select * from [司机档案] order by [ID]");
    // The "刷新" command reruns the same query as the normal list, so showing all amounts to a
    // reload.
    c.showAllSql = c.showSql;
    c.showAllCaption = QStringLiteral("刷新");
    c.queryTables = QStringLiteral("司机档案");
    c.queryFields = QStringLiteral("ID");
    c.exportTitle = QStringLiteral("司机档案一览表");
    c.addCaption = QStringLiteral(" 添加 ");
    c.deleteQuestion = QStringLiteral("您确信要删除此条记录吗？");
    c.bandCaption = QStringLiteral("司机档案明细");
    // The field names are narrow UTF-8 literals, so each is converted with fromUtf8 before it
    // becomes a column.
    for (const char* field :
         {"ID", "姓名", "性别", "出生年月", "领照日期", "驾驶证号", "准驾车型", "证件", "证件号码", "住址",
          "邮编", "联系电话", "聘用日期", "违章次数", "出险次数", "备注"})
        c.columns.push_back({QString::fromUtf8(field)});
    // A single footer item counts the rows under the 姓名 column, with "总计:0人" as its text.
    c.footer.push_back({QStringLiteral("姓名"), ui::FooterItem::Kind::Count, QStringLiteral("总计:0人")});
    c.reportTitle = QStringLiteral("司机档案");
    c.reportDateLabel = QStringLiteral("打印时间：");
    using report::Format;
    // Builds one printed line. The format defaults to Text, and only the three date columns pass
    // Format::Date; the last member is always left empty.
    auto v = [](const char* label, const char* field, Format format = Format::Text) {
        return report::LabelledValue{QString::fromUtf8(label), QString::fromUtf8(field), format, QString()};
    };
    // The printed lines keep their own order, which is independent of the column order above.
    c.reportRecord = {v("学    历", "学历"),
                      v("姓    名", "姓名"),
                      v("性    别", "性别"),
                      v("出生年月", "出生年月", Format::Date),
                      v("出险次数", "出险次数"),
                      v("证    件", "证件"),
                      v("证件号码", "证件号码"),
                      v("驾驶证号", "驾驶证号"),
                      v("准驾车型", "准驾车型"),
                      v("联系电话", "联系电话"),
                      v("住    址", "住址"),
                      v("邮    编", "邮编"),
                      v("领照日期", "领照日期", Format::Date),
                      v("备    注", "备注"),
                      v("聘用日期", "聘用日期", Format::Date),
                      v("违章次数", "违章次数")};
    return c;
}

Tfrmmotorman::Tfrmmotorman(Session& session, QWidget* parent) : ListScreen(session, makeConfig(), parent) {}

void Tfrmmotorman::addRecord() {
    // The editor lives on the stack and is shown through the session's modal runner, so it is
    // destroyed when addRecord returns.
    Tfrmmotormana editor(session(), this);
    editor.openNew(this);
    session().modal().exec(editor);
}

void Tfrmmotorman::modifyRecord() {
    Tfrmmotormana editor(session(), this);
    // The ID is read from the list query's current row before the editor is shown.
    editor.openExisting(this, query().fieldByName(QStringLiteral("ID")).asInteger());
    session().modal().exec(editor);
}
