/*
 * Builds the servicing register form on RegisterScreen: text, amount and date inputs, the operator
 * box and a memo, then the fields that must be filled before saving.
 */
#include "fleet/baoyangdlg.h"

Tfrmbaoyang::Tfrmbaoyang(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::servicingRegister(), QStringLiteral("车辆保养"),
                     QStringLiteral("保养信息"), parent) {
    // These three columns are labelled with their own column names.
    for (const char* column : {"保养地点", "保养项目", "更换部件"})
        addText(QString::fromUtf8(column), QString::fromUtf8(column));
    addAmount(QStringLiteral("费    用"), QStringLiteral("费用"));
    addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addDate(QStringLiteral("保养日期"), QStringLiteral("保养日期"));
    addOperatorBox();
    addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
    require({{QStringLiteral("车牌号"), QStringLiteral("请您输入维修车辆的车牌号！")},
             {QStringLiteral("保养地点"), QStringLiteral("请您保养地点！")},
             {QStringLiteral("登记日期"), QStringLiteral("请您输入登记日期！")},
             {QStringLiteral("保养日期"), QStringLiteral("请您输入保养日期！")},
             {QStringLiteral("费用"), QStringLiteral("请您输入费用！")}});
}
