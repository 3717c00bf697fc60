/*
 * Builds the accident register by listing its inputs, two computed totals and the required fields
 * on top of IncidentRegister. The two computed values read the entered amounts back through
 * amount(), so they follow whatever the operator types. loss() is shared by both, so 保外差额 always
 * starts from the same total that 损失总额 shows.
 */
#include "fleet/accidentdlg.h"

#include "fleet/fleetrules.h"

// The first three inputs are the labelled dates and time; the amounts follow, and each label is
// paired with the column it is stored in. The 保金赔偿 label writes to the 保险赔偿 column.
Tfrmaccident::Tfrmaccident(Session& session, QWidget* parent)
    : IncidentRegister(
          session, fleet::accidentRegister(), QStringLiteral("车辆事故登记"), QStringLiteral("维修信息"),
          {QStringLiteral("出险次数"), QStringLiteral("肇事人"), QStringLiteral("出险次数")}, parent) {
    addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addTime(QStringLiteral("事发时间"), QStringLiteral("事发时间"));
    addText(QStringLiteral("事发地点"), QStringLiteral("事发地点"));
    addText(QStringLiteral("肇 事 人"), QStringLiteral("肇事人"));
    addText(QStringLiteral("事故描述"), QStringLiteral("事故描述"));
    addDate(QStringLiteral("事发日期"), QStringLiteral("事发日期"));
    addAmount(QStringLiteral("车 损 费"), QStringLiteral("车损费"));
    addText(QStringLiteral("处理结果"), QStringLiteral("处理结果"));
    addAmount(QStringLiteral("赔 偿 金"), QStringLiteral("赔偿金"));
    addAmount(QStringLiteral("其他费用"), QStringLiteral("其他费用"));
    addAmount(QStringLiteral("罚款金额"), QStringLiteral("罚款金额"));
    addAmount(QStringLiteral("保金赔偿"), QStringLiteral("保险赔偿"));
    addComputed(QStringLiteral("损失总额"), QStringLiteral("损失总额"), [this] { return loss(); });
    // Nothing is shown unless both a total and 保险赔偿 exist. Example: a loss of 1800 and an insurer
    // payment of 1500 give 300.
    addComputed(QStringLiteral("保外差额"), QStringLiteral("保外差额"), [this]() -> std::optional<db::Money> {
        const std::optional<db::Money> total = loss();
        const std::optional<db::Money> insured = amount(QStringLiteral("保险赔偿"));
        if (!total || !insured) return std::nullopt;
        return *total - *insured;
    });
    addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
    // Checked in the listed order, so the first missing field named here is the one reported.
    require({{QStringLiteral("损失总额"), QStringLiteral("请您输入损失总额！")},
             {QStringLiteral("车牌号"), QStringLiteral("请您输入维修车辆的车牌号！")},
             {QStringLiteral("肇事人"), QStringLiteral("请您输入肇事人！")},
             {QStringLiteral("事故描述"), QStringLiteral("请您输入事故描述！")},
             {QStringLiteral("事发地点"), QStringLiteral("请您输入事发地点！")},
             {QStringLiteral("事发日期"), QStringLiteral("请您输入事发日期！")},
             {QStringLiteral("登记日期"), QStringLiteral("请您输入登记日期！")},
             {QStringLiteral("事发时间"), QStringLiteral("请您输入事发时间！")},
             // Without it the uncovered loss cannot be worked out.
             {QStringLiteral("保险赔偿"), QStringLiteral("请您输入保金赔偿！")}});
}

// Example: 车损费 1000, 赔偿金 500, 其他费用 200 and 罚款金额 100 give 1800.
std::optional<db::Money> Tfrmaccident::loss() const {
    return fleet::sumOf({amount(QStringLiteral("车损费")), amount(QStringLiteral("赔偿金")),
                         amount(QStringLiteral("其他费用")), amount(QStringLiteral("罚款金额"))});
}
