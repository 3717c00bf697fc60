/*
 * Builds the fuelling entry screen on the shared register screen. The unit price keeps four
 * decimals and the quantity three, and the read-only total is their product from fleet::times. The
 * fuel type is a pick list refilled from 车辆燃油 on each show.
 */
#include "fleet/oildlg.h"

#include "fleet/fleetrules.h"

Tfrmoil::Tfrmoil(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::fuelRegister(), QStringLiteral("车辆加油"), QStringLiteral("加油信息"),
                     parent) {
    addAmount(QStringLiteral("燃油单价"), QStringLiteral("油料单价"), 4);
    addAmount(QStringLiteral("加 油 量"), QStringLiteral("加油量"), 3);
    addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addDate(QStringLiteral("加油日期"), QStringLiteral("加油日期"));
    addPick(QStringLiteral("燃油类型"), QStringLiteral("燃油类型"),
            QStringLiteral("select * from [车辆燃油] order by [ID]"), QStringLiteral("燃油"));
    addComputed(QStringLiteral("总 费 用"), QStringLiteral("总费用"), [this]() -> std::optional<db::Money> {
        const std::optional<db::Money> price = amount(QStringLiteral("油料单价"));
        const std::optional<db::Money> quantity = amount(QStringLiteral("加油量"));
        // With either input empty or not a number the total is nothing, so its box stays empty and
        // the 总费用 check below fails.
        if (!price || !quantity) return std::nullopt;
        return fleet::times(*price, *quantity);
    });
    addOperatorBox();
    // Checks stop at the first empty input. Because 总费用 comes first, an empty price or quantity is
    // reported through the 总费用 warning, not through its own.
    require({{QStringLiteral("总费用"), QStringLiteral("请您输入损失总额！")},
             {QStringLiteral("车牌号"), QStringLiteral("请您输入维修车辆的车牌号！")},
             {QStringLiteral("燃油类型"), QStringLiteral("请您输入燃油类型！")},
             {QStringLiteral("油料单价"), QStringLiteral("请您输入燃油单价！")},
             {QStringLiteral("加油量"), QStringLiteral("请您输入加油量！")},
             {QStringLiteral("登记日期"), QStringLiteral("请您输入登记日期！")},
             {QStringLiteral("加油日期"), QStringLiteral("请您输入加油日期！")}});
}
