#include "fleet/peccancydlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/ui/datebox.h"

#include "data/session.h"

Tfrmpeccancy::Tfrmpeccancy(Session& session, QWidget* parent)
    : IncidentRegister(session, fleet::violationRegister(), QStringLiteral("车辆违章登记"),
                       QStringLiteral("违章信息"),
                       {QStringLiteral("违规次数"), QStringLiteral("责任人"), QStringLiteral("违章次数"),
                        QStringLiteral("违章时间")},
                       parent) {
    Edit1 = addText(QStringLiteral("违章地点"), QStringLiteral("违章地点"));
    Edit2 = addText(QStringLiteral("原    因"), QStringLiteral("原因"));
    Edit3 = addText(QStringLiteral("责 任 人"), QStringLiteral("责任人"));
    Edit4 = addText(QStringLiteral("处理结果"), QStringLiteral("处理结果"));
    Edit5 = addAmount(QStringLiteral("罚款金额"), QStringLiteral("罚款金额"));
    DateBox1 = addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    DateBox2 = addDate(QStringLiteral("违章日期"), QStringLiteral("违章日期"));
    addTimeBox(QStringLiteral("违章时间"));
    Memo1 = addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
}

std::vector<RegisterScreen::Requirement> Tfrmpeccancy::requirements() const {
    return {{plateBox, QStringLiteral("请您输入维修车辆的车牌号！")},
            {Edit2, QStringLiteral("请您输入违章原因！")},
            {Edit3, QStringLiteral("请您输入责任人！")},
            {DateBox1, QStringLiteral("请您输入登记日期！")},
            {DateBox2, QStringLiteral("请您输入违章日期！")},
            {TimeEdit1, QStringLiteral("请您输入违章时间！")}};
}
