/*
 * Builds the violation entry screen on IncidentRegister and hands it the violation register table
 * and the three column names 违规次数, 责任人 and 违章次数. The inputs are added in screen order, each bound
 * to the column it names, and the time of the violation uses a time box stored as hh:mm text.
 */
#include "fleet/peccancydlg.h"

Tfrmpeccancy::Tfrmpeccancy(Session& session, QWidget* parent)
    : IncidentRegister(
          session, fleet::violationRegister(), QStringLiteral("车辆违章登记"), QStringLiteral("违章信息"),
          {QStringLiteral("违规次数"), QStringLiteral("责任人"), QStringLiteral("违章次数")}, parent) {
    addText(QStringLiteral("违章地点"), QStringLiteral("违章地点"));
    addText(QStringLiteral("原    因"), QStringLiteral("原因"));
    addText(QStringLiteral("责 任 人"), QStringLiteral("责任人"));
    addText(QStringLiteral("处理结果"), QStringLiteral("处理结果"));
    addAmount(QStringLiteral("罚款金额"), QStringLiteral("罚款金额"));
    addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addDate(QStringLiteral("违章日期"), QStringLiteral("违章日期"));
    addTime(QStringLiteral("违章时间"), QStringLiteral("违章时间"));
    addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
    // Only the first empty input in this order is warned about and focused. 责任人 is checked after
    // the reason and before the dates.
    require({{QStringLiteral("车牌号"), QStringLiteral("请您输入维修车辆的车牌号！")},
             {QStringLiteral("原因"), QStringLiteral("请您输入违章原因！")},
             {QStringLiteral("责任人"), QStringLiteral("请您输入责任人！")},
             {QStringLiteral("登记日期"), QStringLiteral("请您输入登记日期！")},
             {QStringLiteral("违章日期"), QStringLiteral("请您输入违章日期！")},
             {QStringLiteral("违章时间"), QStringLiteral("请您输入违章时间！")}});
}
