/*
 * Builds the SQL text for the statistics: the per-source sums of the account statement, the
 * vehicle, member and customer rankings, the vehicle costs, and the ranking cleanups. The TBast
 * dialect supplies date and string literals, null-safe sums and counts, boolean literals and the
 * date-only expression. StatementForm::AsDefined compares the date part with inclusive bounds. The
 * other form compares the raw column against a half-open range ending the day after "to", and it
 * also counts undated rows when today lies in the range.
 */
#include "reports/statsql.h"

#include "data/bast.h"
#include "data/sqltext.h"

namespace reports {

namespace {

QString d(const TBast& bast, const QDate& day) {
    return sqlDate(bast.DateDelimiter(), day);
}
QString s(const TBast& bast, const QString& text) {
    return sqlString(bast.StrDelimiter(), text);
}

// One account statement: "select " + NullSum(sum) + fragment, then the date condition on `date` and the
// extra condition when bounded; "select " + NullSum(sum) + whole otherwise.
struct AccountSpec {
    const char* sum;
    const char* fragment;  // alias and table, ending in " where "
    const char* date;
    // Appended after the date condition, so it must start with " and "; it is empty when the
    // source has no further filter.
    QString extra;
    QString whole;  // after the sum, unbounded
};

}  // namespace

QString dayCondition(const TBast& bast, const QString& column, const DayRange& range, const QDate& today,
                     StatementForm form) {
    if (form == StatementForm::AsDefined)
        return bast.DateOnly(column) + ">=" + d(bast, range.from) + " and " + bast.DateOnly(column) +
               "<=" + d(bast, range.to);
    // Example: from 2024-03-01 to 2024-03-31 with today 2024-03-13 gives "(col>=D1 and col<D2 or
    // col is null)", where D2 is 2024-04-01. The "and" binds first, and the outer parentheses keep
    // the "or" from escaping when callers join conditions with " and ".
    QString condition =
        column + ">=" + d(bast, range.from) + " and " + column + "<" + d(bast, range.to.addDays(1));
    if (range.from <= today && today <= range.to) condition += " or " + column + " is null";
    return "(" + condition + ")";
}

AccountStatements accountStatements(const TBast& bast, const std::optional<DayRange>& range,
                                    const QDate& today, StatementForm form) {
    // A dialect without boolean literals falls back to 1 and 0.
    const QString yes = bast.TrueLiteral().value_or(QStringLiteral("1"));
    const QString no = bast.FalseLiteral().value_or(QStringLiteral("0"));
    const QString returned = "(状态=" + s(bast, "已结算") + " or 状态=" + s(bast, "挂帐") + ")";
    // Each entry's position is its source index in the result, for AccountSourceCount sources.
    const AccountSpec specs[AccountSourceCount] = {
        {"实收金额", " as tp from [车辆出租] where ", "实际还车时间", " and 分期结算=" + no,
         " as tp from [车辆出租] where 分期结算=" + no},
        {"结算金额", " as pastpay from 分期结算 where ", "结算日期", {}, " as pastpay from 分期结算 "},
        {"押金", " as 租车押金 from 车辆出租 where ", "登记日期", {}, " as 租车押金 from 车辆出租"},
        {"押金", " as [预租押金] from [车辆预租] where ", "登记日期", {}, " as [预租押金] from [车辆预租]"},
        {"总费用", " as [油费] from [加油登记] where ", "登记日期", {}, " as [油费] from [加油登记]"},
        {"总费用", " as [维修费] from [维修登记] where ", "登记日期", {}, " as [维修费] from [维修登记]"},
        {"费用", " as [保养费] from [车辆保养] where ", "登记日期", {}, " as [保养费] from [车辆保养]"},
        {"交纳保金", " as [保金] from [车辆保险] where ", "投保日期", {}, " as [保金] from [车辆保险]"},
        {"罚款金额", " as [罚金] from [违章登记] where ", "登记日期", {}, " as [罚金] from [违章登记]"},
        {"保外差额",
         " as [事故损失] from [事故登记] where ",
         "登记日期",
         {},
         " as [事故损失] from [事故登记]"},
        {"金额", " as [支出总额] from 额外收支 where ", "日期", " and 收支类型=" + s(bast, "支出"),
         " as [支出总额] from [额外收支] where [收支类型]=" + s(bast, "支出")},
        {"金额", " as [收入总额] from [额外收支] where ", "日期", " and [收支类型]=" + s(bast, "收入"),
         " as [收入总额] from [额外收支] where [收支类型]=" + s(bast, "收入")},
        {"交纳金额",
         " as [交纳总额] from [违章押金] where ",
         "交纳日期",
         {},
         " as [交纳总额] from [违章押金] "},
        {"扣除金额", " as [扣除总额] from [违章押金] where ", "处理日期", " and  已处理=" + yes,
         " as [扣除总额] from [违章押金] where 已处理=" + yes},
        {"交纳金额", " as [交纳总额] from [违章押金] where ", "处理日期", " and  已处理=" + yes,
         " as [交纳总额] from [违章押金] where 已处理=" + yes},
        // Rental deposits go back with the vehicles, at a return on account as at a settled one.
        {"押金", " as 租车押金 from 车辆出租 where ", "实际还车时间", " and " + returned,
         " as 租车押金 from 车辆出租 where " + returned},
    };
    AccountStatements statements;
    // In the index-friendly form, a range containing today gives a source two statements. The
    // first sums the dated rows and the second the null-dated rows, which are disjoint, so their
    // sums add up to the total of the single condition.
    for (int i = 0; i < AccountSourceCount; ++i) {
        const AccountSpec& spec = specs[i];
        const QString select = "select " + bast.NullSum(QString::fromUtf8(spec.sum));
        const QString date = QString::fromUtf8(spec.date);
        QStringList& source = statements[static_cast<size_t>(i)];
        // Without a range, the "whole" text has no date condition at all, so undated rows count as
        // well.
        if (!range) {
            source << select + spec.whole;
        } else if (form == StatementForm::AsDefined) {
            source << select + QString::fromUtf8(spec.fragment) +
                          dayCondition(bast, date, *range, today, form) + spec.extra;
        } else {
            // The dated rows and the undated ones apart: each statement then has one index range to read,
            // where one condition joining both with "or" leaves some engines scanning the table.
            source << select + QString::fromUtf8(spec.fragment) + date + ">=" + d(bast, range->from) +
                          " and " + date + "<" + d(bast, range->to.addDays(1)) + spec.extra;
            if (range->from <= today && today <= range->to)
                source << select + QString::fromUtf8(spec.fragment) + date + " is null" + spec.extra;
        }
    }
    return statements;
}

QString vehicleRankingSql(const TBast& bast, const std::optional<DayRange>& range,
                          const std::optional<QString>& plate, const QDate& today, StatementForm form) {
    QString sql = "select 车牌号," + bast.NullSum("出租次数") + " as 租赁次数," + bast.NullSum("时长") +
                  " as 租赁时长," + bast.NullSum("租金") + " as 租金总计 from [租赁排名]";
    QStringList conditions;
    if (range) conditions << dayCondition(bast, QStringLiteral("记录日期"), *range, today, form);
    if (plate) conditions << "[车牌号]=" + s(bast, *plate);
    if (!conditions.isEmpty()) sql += " where " + conditions.join(QStringLiteral(" and "));
    // "order by 2" sorts by 租赁次数, the second selected column.
    return sql + " group by [车牌号] order by 2 desc";
}

QString rankingCleanupSql() {
    return QStringLiteral("delete from 租赁排名 where 出租次数<1");
}

QString rankingCleanupSqlAsDefined() {
    // This variant also deletes rows whose 时长 is below 1; the vehicle ranking screen uses the
    // other one.
    return QStringLiteral("delete from 租赁排名 where 出租次数<1 or 时长<1");
}

QString partyRankingSql(const TBast& bast, PartyKind kind, const std::optional<DayRange>& range,
                        PartyOrder order) {
    QString period;
    if (range)
        period = " and 车辆出租.登记日期>=" + d(bast, range->from) +
                 " and 车辆出租.登记日期<=" + d(bast, range->to);
    // The order value is used as the column position in "order by". Position 3 is 租车次数总计 and
    // position 4 is 消费金额总计.
    const QString k = QString::number(static_cast<int>(order));
    if (kind == PartyKind::Member)
        return "select 会员编号,姓名, " + bast.NullCount("合同号") + " as 租车次数总计," +
               bast.NullSum("实收金额") + " as 消费金额总计 from 会员档案,车辆出租 where " +
               "车辆出租.客户编号=会员档案.会员编号 and 客户类型=" + s(bast, "会员") + period +
               " group by 会员编号,姓名 order by " + k + " desc";
    return "select 车辆出租.客户编号,姓名, count(合同号) as 租车次数总计,sum(实收金额) as 消费金额总计 "
           "from 客户档案,车辆出租 where 车辆出租.客户编号=客户档案.客户编号 and 客户类型=" +
           s(bast, "普通") + period + " group by 车辆出租.客户编号,姓名 order by " + k + " desc";
}

QString vehicleCostSql(const TBast& bast, const std::optional<DayRange>& range,
                       const std::optional<QString>& plate, StatementForm form) {
    // The period on one register's date column, after " where " or " and ".
    auto within = [&](const char* column) -> QString {
        const QString c = QString::fromUtf8(column);
        if (form == StatementForm::AsDefined)
            return c + " between " + d(bast, range->from) + " and " + d(bast, range->to);
        return c + ">=" + d(bast, range->from) + " and " + c + "<" + d(bast, range->to.addDays(1));
    };
    // w5 starts with " and " because the 额外收支 subquery already has a where on 收支类型.
    QString w1, w2, w3, w4, w5;
    if (range) {
        w1 = " where " + within("加油日期");
        w2 = " where " + within("保养日期");
        w3 = " where " + within("维修日期");
        w4 = " where " + within("投保日期");
        w5 = " and " + within("日期");
    }
    QString p1, p2;
    // p1 and p2 wrap the "or" chain in parentheses, so the plate condition limits every row and
    // not only the last cost.
    if (plate) {
        p1 = QStringLiteral("(");
        p2 = ") and 车辆档案.车牌号=" + s(bast, *plate);
    }
    auto nn = [&](const char* x) { return bast.NullNumber(QString::fromUtf8(x)); };
    auto ns = [&](const char* x) { return bast.NullSum(QString::fromUtf8(x)); };
    // Each cost subquery keeps only plates with a positive sum and is left-joined onto 车辆档案.
    // Vehicles without any positive cost are dropped. Rows are ordered by fuel, then maintenance,
    // repair, insurance and extra spending, all descending.
    return "select 车辆档案.车牌号 as carnum," + nn("T.加油费用") + " as 加油费用," + nn("T1.保养费用") +
           " as 保养费用," + nn("T2.维修费用") + " as 维修费用," + nn("T3.保险费用") + " as 保险费用," +
           nn("T4.额外支出") + " as 额外支出 from (((( 车辆档案 " + "left join (select 车牌号," +
           ns("总费用") + " as 加油费用 from 加油登记" + w1 + " group by 车牌号 having " + ns("总费用") +
           ">0) T on 车辆档案.车牌号=T.车牌号) " + "left join (select 车牌号," + ns("费用") +
           " as 保养费用 from 车辆保养" + w2 + " group by 车牌号 having " + ns("费用") +
           ">0) T1 on 车辆档案.车牌号=T1.车牌号) " + "left join (select 车牌号," + ns("总费用") +
           " as 维修费用 from 维修登记" + w3 + " group by 车牌号 having " + ns("总费用") +
           ">0) T2 on 车辆档案.车牌号=T2.车牌号) " + "left join (select 上保车辆," + ns("交纳保金") +
           " as 保险费用 from 车辆保险" + w4 + " group by 上保车辆 having " + ns("交纳保金") +
           ">0) T3 on 车辆档案.车牌号=T3.上保车辆) " + "left join (select 涉及车辆," + ns("金额") +
           " as 额外支出,收支类型 from 额外收支 where 收支类型=" + s(bast, "支出") + w5 +
           " group by 涉及车辆,收支类型 having " + ns("金额") +
           ">0) T4 on 车辆档案.车牌号=T4.涉及车辆 where " + p1 +
           "T.加油费用>0 or T1.保养费用>0 or T2.维修费用>0 or T3.保险费用>0 or T4.额外支出>0" + p2 +
           " group by 车辆档案.车牌号,T.加油费用,T1.保养费用,T2.维修费用,T3.保险费用,T4.额外支出 "
           "order by 2 desc,3 desc,4 desc,5 desc,6 desc";
}

}  // namespace reports
