#include "fleet/baoyangdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/ui/datebox.h"

#include "data/session.h"

Tfrmbaoyang::Tfrmbaoyang(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::servicingRegister(), QStringLiteral("车辆保养"),
                     QStringLiteral("保养信息"), parent) {
    Edit1 = addText(QStringLiteral("保养地点"), QStringLiteral("保养地点"));
    Edit2 = addText(QStringLiteral("保养项目"), QStringLiteral("保养项目"));
    Edit3 = addText(QStringLiteral("更换部件"), QStringLiteral("更换部件"));
    Edit4 = addAmount(QStringLiteral("费    用"), QStringLiteral("费用"));
    Edit5 = addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    DateBox1 = addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    DateBox2 = addDate(QStringLiteral("保养日期"), QStringLiteral("保养日期"));
    Edit6 = addOperatorBox();
    Memo1 = addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
}

std::vector<RegisterScreen::Requirement> Tfrmbaoyang::requirements() const {
    return {{plateBox, QStringLiteral("请您输入维修车辆的车牌号！")},
            {Edit1, QStringLiteral("请您保养地点！")},
            {DateBox1, QStringLiteral("请您输入登记日期！")},
            {DateBox2, QStringLiteral("请您输入保养日期！")},
            {Edit4, QStringLiteral("请您输入费用！")}};
}
