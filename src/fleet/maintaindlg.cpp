/*
 * Builds the repair entry screen on the shared register screen. Each add call appends an input
 * bound to a column, and inputs are shown, checked and stored in that order. The read-only total
 * is recomputed through fleet::sumOf from the three cost inputs on every amount change while
 * editing, and again at save.
 */
#include "fleet/maintaindlg.h"

#include "fleet/fleetrules.h"

Tfrmmaintain::Tfrmmaintain(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::repairRegister(), QStringLiteral("车辆维修"), QStringLiteral("维修信息"),
                     parent) {
    addText(QStringLiteral("维 修 厂"), QStringLiteral("维修厂"));
    addAmount(QStringLiteral("材 料 费"), QStringLiteral("材料费"));
    addAmount(QStringLiteral("修 理 费"), QStringLiteral("修理费"));
    addAmount(QStringLiteral("其他费用"), QStringLiteral("其他费用"));
    addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addDate(QStringLiteral("维修日期"), QStringLiteral("维修日期"));
    addComputed(QStringLiteral("总 费 用"), QStringLiteral("总费用"), [this] {
        return fleet::sumOf({amount(QStringLiteral("材料费")), amount(QStringLiteral("修理费")),
                             amount(QStringLiteral("其他费用"))});
    });
    addOperatorBox();
    addMemo(QStringLiteral("维修内容"), QStringLiteral("维修内容"));
    // Checks stop at the first empty input, so 总费用, which is first here, is reported before an
    // empty plate, repair shop or date.
    require({{QStringLiteral("总费用"), QStringLiteral("请您输入损失总额！")},
             {QStringLiteral("车牌号"), QStringLiteral("请您输入维修车辆的车牌号！")},
             {QStringLiteral("维修厂"), QStringLiteral("请您输入维修厂名称！")},
             {QStringLiteral("登记日期"), QStringLiteral("请您输入登记日期！")},
             {QStringLiteral("维修日期"), QStringLiteral("请您输入维修日期！")}});
}
