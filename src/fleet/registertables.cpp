/*
 * Builds, once each, the fixed descriptions of five vehicle registers: their table, key, list
 * query, grid columns, grid footer and detail-list texts. make() turns a blank-separated field
 * list into grid columns and fills the texts that every register shares. count(), sums() and
 * join() assemble the footer items. Each public function keeps its register in a function-local
 * static, so every caller gets a reference to the same object, built on the first call.
 */
#include "fleet/registertables.h"

namespace fleet {

namespace {

using Footer = ui::FooterItem;

// A footer that counts rows under field, shown through format.
Footer count(const char* field, const char* format) {
    return {QString::fromUtf8(field), Footer::Kind::Count, QString::fromUtf8(format)};
}

// The same sum footer under each of the fields.
std::vector<Footer> sums(const QStringList& fields, const char* format) {
    std::vector<Footer> out;
    // One Sum item per field, in the order of fields, all with the same format. For example, the
    // four repair cost fields give four items.
    for (const QString& f : fields) out.push_back({f, Footer::Kind::Sum, QString::fromUtf8(format)});
    return out;
}

// A register over table: the columns in grid order (blank-separated), shown by their fields' types.
RegisterTable make(const char* table, const char* band, const char* columns, std::vector<Footer> footer,
                   const char* findCaption, const char* exportTitle, const char* reportTitle) {
    RegisterTable r;
    r.table = QString::fromUtf8(table);
    // Every register is keyed and ordered by 登记编号, so listSql always sorts on that field.
    r.key = QStringLiteral("登记编号");
    r.listSql = QStringLiteral("select * from [") + r.table + QStringLiteral("] order by [登记编号]");
    r.bandCaption = QString::fromUtf8(band);
    // Repeated blanks yield no empty columns because SkipEmptyParts drops them. The fuel list, for
    // example, gives 10 columns in the order written.
    for (const QString& field : QString::fromUtf8(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ui::GridColumn c;
        c.field = field;
        // Only 备注 and 维修内容 are memo columns. Every other field keeps Auto, so the grid shows it by
        // the field's type.
        c.kind = field == QStringLiteral("备注") || field == QStringLiteral("维修内容")
                     ? ui::ColumnKind::Memo
                     : ui::ColumnKind::Auto;
        r.columns.push_back(c);
    }
    r.footer = std::move(footer);
    r.findCaption = QString::fromUtf8(findCaption);
    r.exportTitle = QString::fromUtf8(exportTitle);
    r.reportTitle = QString::fromUtf8(reportTitle);
    return r;
}

// Takes a by value and appends b, so a's items come first. For the repair register this gives the
// count item followed by its four sums, five items in all.
std::vector<Footer> join(std::vector<Footer> a, const std::vector<Footer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

const RegisterTable& fuelRegister() {
    static const RegisterTable r =
        make("加油登记", "车辆加油登记表",
             "登记编号 登记日期 加油日期 车牌号 燃油类型 加油量 油料单价 总费用 负责人 操作员",
             {count("登记编号", "记录总数:0 "),
              {QStringLiteral("加油量"), Footer::Kind::Sum, QStringLiteral("总计:0升")},
              {QStringLiteral("总费用"), Footer::Kind::Sum, QStringLiteral("总计:0.00元")}},
             "加油明细查询", "车辆加油登记明细", "车辆加油记录");
    return r;
}

const RegisterTable& servicingRegister() {
    static const RegisterTable r =
        make("车辆保养", "车辆保养登记表",
             "登记编号 登记日期 保养日期 车牌号 保养地点 保养项目 更换部件 费用 负责人 操作员 备注",
             join({count("登记编号", "记录总数: 0")}, sums({QStringLiteral("费用")}, "总计: 0.00元")),
             "保养明细查询", "车辆保养明细", "保养记录");
    return r;
}

const RegisterTable& repairRegister() {
    static const RegisterTable r = make(
        "维修登记", "车辆维修登记表",
        "登记编号 负责人 车牌号 材料费 修理费 其他费用 总费用 维修厂 维修内容 维修日期 登记日期 操作员",
        join({count("登记编号", "总记录数: 0")}, sums({QStringLiteral("材料费"), QStringLiteral("修理费"),
                                                       QStringLiteral("其他费用"), QStringLiteral("总费用")},
                                                      "总计: 0.00元")),
        "维修明细查询", "车辆维修明细", "车辆维修明细");
    return r;
}

const RegisterTable& violationRegister() {
    static const RegisterTable r =
        make("违章登记", "车辆违章登记表",
             "登记编号 车牌号 登记日期 违章日期 违章时间 原因 违章地点 罚款金额 处理结果 责任人 备注",
             join({count("登记编号", "记录总数:0")}, sums({QStringLiteral("罚款金额")}, "总计:0.00元")),
             "违章明细查询", "车辆违章明细", "违章记录");
    return r;
}

const RegisterTable& accidentRegister() {
    // A lambda is used so that findFooter can be changed after make() and the static can still be
    // const.
    static const RegisterTable r = [] {
        RegisterTable a =
            make("事故登记", "车辆事故登记表",
                 "登记编号 车牌号 登记日期 事发日期 事发地点 肇事人 事故描述 事发时间 车损费 赔偿金 罚款金额 "
                 "其他费用 损失总额 保险赔偿 保外差额 备注 处理结果",
                 sums({QStringLiteral("车损费"), QStringLiteral("赔偿金"), QStringLiteral("罚款金额"),
                       QStringLiteral("其他费用"), QStringLiteral("损失总额"), QStringLiteral("保险赔偿"),
                       QStringLiteral("保外差额")},
                      "总计: 0.00"),
                 "事故明细查询", "车辆事故明细", "出险记录");
        // The detail list of this register alone shows no footer.
        a.findFooter = false;
        return a;
    }();
    return r;
}

}  // namespace fleet
