// The tables of the program. Column order is the order of "select *" and of the grids.

#include "schema.h"

namespace schema {
namespace {

Column col(const char* name, ColumnType type, int width = 0, const char* defaultValue = "",
           bool notNull = false) {
    return Column{QString::fromUtf8(name), type, width, QString::fromUtf8(defaultValue), notNull};
}
Column autoKey(const char* name) {
    return col(name, ColumnType::Auto);
}
Column text(const char* name, int width = 0) {
    return col(name, ColumnType::Text, width);
}
Column memo(const char* name) {
    return col(name, ColumnType::Memo);
}
Column integer(const char* name, const char* defaultValue = "") {
    return col(name, ColumnType::Integer, 0, defaultValue);
}
Column number(const char* name) {
    return col(name, ColumnType::Float);
}
Column money(const char* name, const char* defaultValue = "") {
    return col(name, ColumnType::Money, 0, defaultValue);
}
Column boolean(const char* name, const char* defaultValue = "0") {
    return col(name, ColumnType::Boolean, 0, defaultValue);
}
Column date(const char* name) {
    return col(name, ColumnType::Date);
}
Column day(const char* name) {
    Column c = date(name);
    c.dayOnly = true;
    return c;
}
Column dateTime(const char* name) {
    return col(name, ColumnType::DateTime);
}

Index index(std::initializer_list<const char*> columns) {
    Index result;
    for (const char* c : columns) result.columns << QString::fromUtf8(c);
    return result;
}
// A number the database keeps unique: a second row with the same value is refused, so that two
// workstations never store one number twice.
Index uniqueIndex(std::initializer_list<const char*> columns) {
    Index result = index(columns);
    result.unique = true;
    return result;
}

Index openRentalsIndex() {
    Index result = index({"还车时间"});
    result.where = openRentalCondition();
    result.suffix = QStringLiteral("未结清");
    return result;
}

Table table(const char* name, std::vector<Column> columns, std::vector<Index> indexes = {}) {
    Table result;
    result.name = QString::fromUtf8(name);
    result.columns = std::move(columns);
    for (const Column& c : result.columns)
        if (c.type == ColumnType::Auto) result.key = c.name;
    if (result.key.isEmpty()) result.key = QString::fromLatin1(db::storage::kHiddenKeyColumn);
    result.indexes = std::move(indexes);
    return result;
}

// The columns a walk-in customer and a member have in common; the number column comes second.
std::vector<Column> partyColumns(const char* numberColumn) {
    return {autoKey("ID"),    text(numberColumn), date("登记日期"), text("姓名"),     text("性别"),
            date("生日"),     text("证件"),       text("证件号码"), text("驾驶证号"), text("联系电话"),
            text("联系手机"), text("电子信箱"),   text("联系地址"), text("邮编"),     memo("备注"),
            text("照片路径"), boolean("黑名单")};
}

std::vector<Table> build() {
    std::vector<Table> t;

    // Operators. The first operator may modify and delete: the initialisation leaves 修改删除 to its default.
    // The audit trail never holds the password.
    Column password = text("密码");
    password.audited = false;
    t.push_back(table("管理员",
                      {text("名称"), password, text("类型"), boolean("系统管理"), boolean("车辆管理"),
                       boolean("人员管理"), boolean("租车管理"), boolean("系统查询"), boolean("账目统计"),
                       boolean("排名统计"), boolean("数据维护"), boolean("修改删除", "1")},
                      {index({"名称"})}));
    // Wrong passwords typed at the login since the operator's last successful one, a row each; after five of
    // them the next attempt must wait (see data/accounts.h). Kept in the database so that every workstation
    // sees the same count.
    t.push_back(table("登录失败", {text("名称"), dateTime("时间")}, {index({"名称"})}));

    // Fleet.
    t.push_back(table("车辆档案",
                      {autoKey("车辆编号"),
                       text("车牌号"),
                       text("行驶证号"),
                       text("发动机号"),
                       text("车型"),
                       text("车名"),
                       text("颜色"),
                       date("出厂日期"),
                       text("经销商"),
                       integer("里程"),
                       text("保单号"),
                       text("营运号"),
                       text("燃油类型"),
                       date("上次验车"),
                       date("下次验车"),
                       text("图片路径"),
                       date("登记日期"),
                       money("租车押金"),
                       money("时租价格"),
                       money("日租价格"),
                       money("月租价格"),
                       money("年租价格"),
                       number("日限里程"),
                       money("超里程罚金"),
                       integer("违规次数", "0"),
                       integer("出险次数", "0"),
                       text("状态"),
                       memo("备注")},
                      {uniqueIndex({"车牌号"}), index({"下次验车"}),
                       // The today board: the vehicles free now, by type.
                       index({"状态", "车型"})}));
    t.push_back(table("车辆类型", {autoKey("ID"), text("类型")}));
    t.push_back(table("车辆名称", {autoKey("ID"), text("名称")}));
    t.push_back(table("车辆颜色", {autoKey("ID"), text("颜色")}));
    t.push_back(table("车辆燃油", {autoKey("ID"), text("燃油")}));
    t.push_back(table("车辆保险",
                      {autoKey("ID"), text("上保车辆"), text("保单号"), text("保险类型"), money("投保金额"),
                       money("交纳保金"), date("投保日期"), date("停保日期"), memo("备注")},
                      {index({"上保车辆"}), index({"投保日期"}), index({"停保日期"})}));
    t.push_back(
        table("加油登记",
              {autoKey("登记编号"), text("车牌号"), date("登记日期"), date("加油日期"), text("燃油类型"),
               money("油料单价"), number("加油量"), money("总费用"), text("负责人"), text("操作员")},
              {index({"车牌号"}), index({"登记日期"}), index({"加油日期"})}));
    t.push_back(table(
        "车辆保养",
        {autoKey("登记编号"), text("车牌号"), date("登记日期"), date("保养日期"), text("保养地点"),
         text("保养项目"), text("更换部件"), money("费用"), text("负责人"), text("操作员"), memo("备注")},
        {index({"车牌号"}), index({"登记日期"}), index({"保养日期"})}));
    t.push_back(table("维修登记",
                      {autoKey("登记编号"), text("车牌号"), date("登记日期"), date("维修日期"),
                       text("维修厂"), memo("维修内容"), money("材料费"), money("修理费"), money("其他费用"),
                       money("总费用"), text("负责人"), text("操作员")},
                      {index({"车牌号"}), index({"登记日期"}), index({"维修日期"})}));
    t.push_back(table(
        "违章登记",
        {autoKey("登记编号"), text("车牌号"), date("登记日期"), date("违章日期"), text("违章时间"),
         text("违章地点"), text("原因"), text("责任人"), money("罚款金额"), text("处理结果"), memo("备注")},
        {index({"车牌号"}), index({"登记日期"})}));
    t.push_back(table("事故登记",
                      {autoKey("登记编号"), text("车牌号"), date("登记日期"), date("事发日期"),
                       text("事发时间"), text("事发地点"), text("肇事人"), text("事故描述"), text("处理结果"),
                       money("车损费"), money("赔偿金"), money("罚款金额"), money("其他费用"),
                       money("损失总额"), money("保险赔偿"), money("保外差额"), memo("备注")},
                      {index({"车牌号"}), index({"登记日期"})}));

    // Parties.
    t.push_back(table("客户档案", partyColumns("客户编号"), {uniqueIndex({"客户编号"})}));
    std::vector<Column> members = partyColumns("会员编号");
    members.push_back(text("会员类型"));
    t.push_back(table("会员档案", std::move(members), {uniqueIndex({"会员编号"})}));
    t.push_back(table(
        "司机档案",
        {autoKey("ID"), text("姓名"), text("性别"), date("出生年月"), date("领照日期"), text("驾驶证号"),
         text("准驾车型"), text("证件"), text("证件号码"), text("住址"), text("邮编"), text("联系电话"),
         date("聘用日期"), integer("违章次数", "0"), integer("出险次数", "0"), text("学历"), memo("备注")},
        {index({"姓名"})}));

    // Rentals. A plate list holds up to 100 plates, so 车牌号 and 司机 have no width.
    t.push_back(
        table("车辆出租", {autoKey("ID"),        text("合同号", 13),
                           text("客户编号"),     text("客户类型"),
                           text("车牌号"),       text("租赁类型"),
                           text("租赁模式"),     dateTime("租车时间"),
                           dateTime("还车时间"), dateTime("实际还车时间"),
                           text("司机"),         money("押金"),
                           money("租金总计"),    money("超里程罚金"),
                           money("抹零金额"),    col("实收金额", ColumnType::Money, 0, "0", true),
                           money("续交金额"),    col("分期结算", ColumnType::Boolean, 0, "0", true),
                           text("状态"),         text("经手人"),
                           date("登记日期"),     text("操作员"),
                           text("担保人"),       text("证件"),
                           text("证件号码"),     text("联系电话"),
                           text("所属单位"),     memo("备注")},
              {uniqueIndex({"合同号"}), index({"客户编号"}), index({"状态"}), index({"还车时间"}),
               index({"登记日期"}),
               // The today board: the open rentals by their agreed return. Partial, so that it serves only
               // statements on the open rentals (an index led by 状态 would draw the statistics' statements
               // on the settled ones away from their return-time index).
               openRentalsIndex(),
               // The account statistics read these two by the return time alone.
               index({"实际还车时间", "分期结算", "实收金额"}), index({"实际还车时间", "状态", "押金"}),
               // The fleet calendar: a vehicle's rentals by its one-plate list, and the
               // several-vehicle rentals, each returned since a day or still out.
               index({"车牌号", "实际还车时间"}), index({"租赁类型", "实际还车时间"})}));
    t.push_back(table("车辆预租",
                      {autoKey("ID"), text("合同号", 13), text("客户编号"), text("客户类型"), text("车牌号"),
                       text("租赁类型"), text("租赁模式"), dateTime("租车时间"), dateTime("还车时间"),
                       text("司机"), money("押金"), text("经手人"), date("登记日期"), text("操作员")},
                      {uniqueIndex({"合同号"}), index({"客户编号"}), index({"登记日期"}),
                       index({"车牌号", "还车时间"}), index({"租赁类型", "还车时间"}),
                       // The today board: the reservations that start on a day.
                       index({"租车时间"})}));
    t.push_back(
        table("预租撤消", {autoKey("ID"), text("合同号"), text("客户编号"), text("客户类型"), text("车牌号"),
                           text("租赁类型"), text("租赁模式"), dateTime("租车时间"), dateTime("还车时间"),
                           text("司机"), money("押金"), text("经手人"), date("撤消日期"), text("操作员")}));
    // The last contract number drawn per kind (the table whose numbers it draws) and day (yyyyMMdd): a number
    // once issued is never drawn again, even after its row is deleted, cancelled or turned into a rental.
    t.push_back(table(kContractCounterTable, {text("类别"), text("日期"), integer("末号", "0")},
                      {uniqueIndex({"类别", "日期"})}));
    t.push_back(table("租赁排名",
                      {text("车牌号"), day("记录日期"), integer("出租次数"), number("时长"), money("租金")},
                      {index({"记录日期", "车牌号"}), index({"车牌号", "记录日期"}), index({"出租次数"})}));
    // Vehicle handover sheets: the vehicle's condition when it goes out and when it comes back. The
    // vehicle's known damage (车辆损伤) is kept apart from the sheets; each sheet lists the marks it showed
    // (交验损伤), with the ones found on it as new. Photos and signatures are pictures kept as base64 text so
    // that every workstation reads them from the database.
    t.push_back(table("随车附件", {autoKey("ID"), text("附件")}));
    t.push_back(
        table("车辆交验单",
              {autoKey("ID"), text("合同号", 13), text("车牌号"), text("交验类型"), dateTime("交验时间"),
               text("操作员"), integer("里程"), integer("油量"), memo("附件"), memo("缺少附件"), memo("备注"),
               memo("签名"), money("损伤费", "0"), money("加油费", "0")},
              {index({"合同号", "车牌号"}), index({"车牌号", "交验时间"})}));
    t.push_back(table("车辆损伤",
                      {autoKey("ID"), text("车牌号"), text("部位"), number("X"), number("Y"),
                       text("损伤类型"), text("大小"), integer("发现交验单"), dateTime("发现时间"),
                       boolean("已修复"), date("修复日期"), integer("维修登记"), memo("备注")},
                      {index({"车牌号", "已修复"})}));
    t.push_back(table(
        "交验损伤", {autoKey("ID"), integer("交验单"), integer("车损编号"), integer("序号"), boolean("新增")},
        {index({"交验单"})}));
    t.push_back(table("交验照片",
                      {autoKey("ID"), integer("车损编号"), integer("交验单"), memo("缩略图"), memo("图片")},
                      {index({"车损编号"})}));
    t.push_back(table("租赁合同", {memo("出租方"), memo("地址"), text("邮编"), text("电话"), text("传真"),
                                   text("授权代表")}));

    // Money.
    t.push_back(table("分期结算", {autoKey("id"), text("关联合同"), date("结算日期"), money("结算金额")},
                      {index({"关联合同"}), index({"结算日期"})}));
    t.push_back(
        table("违章押金",
              {autoKey("id"), text("合同编号"), date("交纳日期"), money("交纳金额"), money("扣除金额", "0"),
               boolean("已处理"), date("处理日期"), text("扣除原因"), text("经办人")},
              {index({"合同编号"}), index({"交纳日期"}), index({"处理日期"})}));
    t.push_back(table("额外收支",
                      {autoKey("id"), date("日期"), text("收支类型"), money("金额"), text("经手人"),
                       memo("备注"), text("涉及车辆")},
                      {index({"日期"}), index({"涉及车辆"})}));
    t.push_back(table("收支预制", {text("收支备注信息")}));
    // The cash journal (journal.h): every amount that changes hands, in (+) or out (-), one row per payment
    // method, in the shift of the workstation that took it. 序号 numbers the rows without gaps in the order
    // they were stored; 冲销 is the 序号 of the row a reversal takes back; 来源 names the record the money
    // belongs to (an installment, a violation deposit) where a rental has more than one.
    t.push_back(
        table("班次",
              {autoKey("ID"), text("工作站"), text("开班操作员"), dateTime("开班时间"), money("备用金"),
               text("交班操作员"), dateTime("交班时间"), money("应有现金"), money("实点现金"), memo("备注")},
              {index({"工作站", "交班时间"}), index({"开班时间"})}));
    t.push_back(table("收款流水",
                      {autoKey("ID"), integer("序号"), dateTime("时间"), text("操作员"), text("工作站"),
                       text("类别"), text("合同号"), text("客户"), money("金额"), text("付款方式"),
                       memo("备注"), integer("班次"), integer("冲销"), text("来源")},
                      {uniqueIndex({"序号"}), index({"班次"}), index({"时间"}), index({"合同号"}),
                       index({"冲销"}), index({"来源"})}));
    t.push_back(table("付款方式", {autoKey("ID"), text("方式")}));

    t.push_back(table("违章", {text("违章")}));

    // Kept only so that the system initialisation, which empties them, runs to its end.
    t.push_back(table("扣除押金", {autoKey("ID"), text("合同编号"), date("扣除日期"), money("扣除金额"),
                                   text("扣除原因")}));
    t.push_back(table("车辆编号", {autoKey("ID"), text("编号"), text("车牌号")}));
    t.push_back(table("预租排名", {autoKey("ID"), text("车牌号"), date("记录日期"), integer("预租次数")}));
    t.push_back(table("担保人", {autoKey("ID"), text("姓名"), text("证件"), text("证件号码"),
                                 text("联系电话"), text("所属单位")}));

    // The audit trail (audit.h): appended to by the triggers of the audited tables, never changed.
    t.push_back(table(db::storage::kAuditTable,
                      {autoKey("ID"), dateTime("时间"), text("操作员"), text("工作站"), text("表名"),
                       text("记录键"), text("合同号"), text("操作"), memo("修改前"), memo("修改后"),
                       text("前一哈希", 64), text("哈希", 64)},
                      {index({"时间"}), index({"合同号"})}));

    // Every change of the contract and money tables and of the operators goes into the audit trail, with
    // the contract number from the column named here.
    const std::pair<const char*, const char*> audited[] = {
        {"管理员", ""},           {"车辆出租", "合同号"},   {"车辆预租", "合同号"},
        {"预租撤消", "合同号"},   {"租赁排名", ""},         {"分期结算", "关联合同"},
        {"违章押金", "合同编号"}, {"扣除押金", "合同编号"}, {"额外收支", ""}};
    for (const auto& [name, contract] : audited)
        for (Table& table : t)
            if (table.name == QString::fromUtf8(name)) {
                table.audited = true;
                table.contractColumn = QString::fromUtf8(contract);
            }
    return t;
}

}  // namespace

const std::vector<Table>& tables() {
    static const std::vector<Table> all = build();
    return all;
}

const std::vector<std::pair<QString, QString>>& contractNumberColumns(const QString& kind) {
    static const std::vector<std::pair<QString, QString>> rentals = {
        {QStringLiteral("车辆出租"), QStringLiteral("合同号")},
        {QStringLiteral("分期结算"), QStringLiteral("关联合同")},
        {QStringLiteral("违章押金"), QStringLiteral("合同编号")},
        {QStringLiteral("扣除押金"), QStringLiteral("合同编号")},
    };
    static const std::vector<std::pair<QString, QString>> reservations = {
        {QStringLiteral("车辆预租"), QStringLiteral("合同号")},
        {QStringLiteral("预租撤消"), QStringLiteral("合同号")},
    };
    static const std::vector<std::pair<QString, QString>> none;
    if (kind == QStringLiteral("车辆出租")) return rentals;
    if (kind == QStringLiteral("车辆预租")) return reservations;
    return none;
}

const Table* findTable(const QString& name) {
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace schema
