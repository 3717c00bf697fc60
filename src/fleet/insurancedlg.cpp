/*
 * Lists insurance policies with a panel to the right of the grid showing the vehicle the current
 * policy insures. config describes the list, its footer and its printed report. The constructor
 * moves the grid into a row beside the panel and refreshes the panel whenever the current row or
 * the rows change. Adding and modifying open Tfrminsurancea modally, and a preset that hides all
 * three buttons makes the screen read-only.
 */
#include "fleet/insurancedlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/session.h"
#include "fleet/insuranceadlg.h"
#include "fleet/vehiclepanel.h"

const QString Tfrminsurance::kListSql = QStringLiteral("select * from [车辆保险] order by [ID]");

ListScreenConfig Tfrminsurance::config() {
    ListScreenConfig c;
    c.caption = QStringLiteral("车辆保险登记");
    c.showSql = kListSql;
    // Show and show-all use the same query, so showing all gives the same rows.
    c.showAllSql = kListSql;
    c.addCaption = QStringLiteral("  添加  ");
    c.queryTables = QStringLiteral("车辆保险");
    c.queryFields = QStringLiteral("ID");
    c.exportTitle = QStringLiteral("车辆保险登记一览表");
    c.modifyEmptyText = QStringLiteral("数据为空，没有可以修改的数据！");
    c.deleteEmptyText = QStringLiteral("数据为空，没有可以删除的数据！");
    c.deleteQuestion = QStringLiteral("您确信要删除此条记录吗？");
    c.bandCaption = QStringLiteral("车辆保险列表");
    for (const char* field :
         {"ID", "保单号", "保险类型", "投保金额", "交纳保金", "投保日期", "停保日期", "上保车辆", "备注"})
        c.columns.push_back({QString::fromUtf8(field)});
    // The footer counts rows by ID and totals the two money columns; the texts given are the
    // initial values.
    c.footer = {{QStringLiteral("ID"), ui::FooterItem::Kind::Count, QStringLiteral("记录总数: 0")},
                {QStringLiteral("投保金额"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")},
                {QStringLiteral("交纳保金"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")}};
    c.reportTitle = QStringLiteral("车辆保险");
    using report::Format;
    // The printed report leaves out ID. The two money columns are right-aligned and formatted as
    // money, and the dates are formatted as dates.
    c.reportColumns = {
        {QStringLiteral("保单号"), QStringLiteral("保单号"), 25},
        {QStringLiteral("保险类型"), QStringLiteral("保险类型"), 22},
        {QStringLiteral("投保金额"), QStringLiteral("投保金额"), 22, report::Align::Right, Format::Money},
        {QStringLiteral("交纳保金"), QStringLiteral("交纳保金"), 22, report::Align::Right, Format::Money},
        {QStringLiteral("投保日期"), QStringLiteral("投保日期"), 22, report::Align::Left, Format::Date},
        {QStringLiteral("停保日期"), QStringLiteral("停保日期"), 22, report::Align::Left, Format::Date},
        {QStringLiteral("上保车辆"), QStringLiteral("上保车辆"), 22},
        {QStringLiteral("备注"), QStringLiteral("备注"), 33}};
    return c;
}

Tfrminsurance::Tfrminsurance(Session& session, QWidget* parent) : ListScreen(session, config(), parent) {
    GroupBox1 = new VehiclePanel(
        QStringLiteral("车辆信息"),
        {{QStringLiteral("车 牌 号："), QStringLiteral("车牌号")},
         {QStringLiteral("行使证号："), QStringLiteral("行驶证号")},
         {QStringLiteral("发动机号："), QStringLiteral("发动机号")},
         {QStringLiteral("车    型："), QStringLiteral("车型")},
         {QStringLiteral("车    名："), QStringLiteral("车名")},
         {QStringLiteral("颜    色："), QStringLiteral("颜色")},
         {QStringLiteral("出厂日期："), QStringLiteral("出厂日期"), VehiclePanel::Value::Date},
         {QStringLiteral("里    程："), QStringLiteral("里程"), VehiclePanel::Value::Kilometres}},
        this);
    // The grid with the vehicle panel at its right.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    // The grid leaves the base's vertical layout and returns inside a horizontal row, with four
    // parts for the grid to one part for the panel.
    outer->removeWidget(grid());
    auto* body = new QHBoxLayout;
    body->addWidget(grid(), 4);
    body->addWidget(GroupBox1, 1);
    outer->addLayout(body, 1);
    // A move to another policy and a reload of the rows both refresh the panel.
    connect(&query(), &db::Dataset::currentRowChanged, this, [this] { showVehicle(); });
    connect(&query(), &db::Dataset::rowsChanged, this, [this] { showVehicle(); });
}

Tfrminsurance::~Tfrminsurance() = default;

void Tfrminsurance::listOpened() {
    // When the list opens with no current row, the first policy is selected so the panel has one
    // to show.
    if (query().isOpen() && !query().isEmpty() && query().recNo() < 0) query().first();
    showVehicle();
}

void Tfrminsurance::showVehicle() {
    db::Dataset& q = query();
    // If the list is closed, empty or has no current row, the panel is cleared instead of queried.
    if (!q.isOpen() || q.isEmpty() || q.recNo() < 0) {
        GroupBox1->clear();
        return;
    }
    const qint64 id = q.fieldByName(QStringLiteral("ID")).asInteger();
    // The vehicle is found by joining 车辆档案 to the policy on 车牌号 = 上保车辆, narrowed to the current
    // policy's ID.
    GroupBox1->showQuery(session().connection(),
                         QStringLiteral("select * from [车辆档案],[车辆保险] where "
                                        "[车辆档案].[车牌号]=[车辆保险].[上保车辆] and [车辆保险].[ID]=") +
                             QString::number(id),
                         VehiclePanel::Missing::Unreadable);
}

void Tfrminsurance::presetApplied(const ScreenPreset& preset) {
    // The add button's caption carries blanks around it.
    for (const QString& caption : preset.hiddenButtons)
        if (caption.trimmed() == addButton->text().trimmed()) addButton->hide();
    // The screen becomes read-only only when add, modify and delete are all hidden.
    if (addButton->isHidden() && modifyButton->isHidden() && deleteButton->isHidden()) setReadOnly(true);
}

void Tfrminsurance::addRecord() {
    if (isReadOnly()) return;
    Tfrminsurancea editor(session(), this);
    editor.setListToReload(this, kListSql);
    // The editor appends to the whole table and is told to reload this list with kListSql.
    editor.openAppend(QStringLiteral("select * from [车辆保险]"));
    session().modal().exec(editor);
}

void Tfrminsurance::modifyRecord() {
    if (isReadOnly()) return;
    // The editor loads only the current policy, by its ID, under the caption 车辆保险修改.
    const qint64 id = query().fieldByName(QStringLiteral("ID")).asInteger();
    Tfrminsurancea editor(session(), this);
    editor.setListToReload(this, kListSql);
    editor.openEdit(QStringLiteral("select * from [车辆保险] where [ID]=") + QString::number(id),
                    QStringLiteral("车辆保险修改"));
    session().modal().exec(editor);
}

bool Tfrminsurance::canDelete() {
    return !isReadOnly();
}
