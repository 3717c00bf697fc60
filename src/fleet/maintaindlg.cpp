#include "fleet/maintaindlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/ui/datebox.h"

#include "data/session.h"
#include "fleet/fleetrules.h"

Tfrmmaintain::Tfrmmaintain(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::repairRegister(), QStringLiteral("车辆维修"), QStringLiteral("维修信息"),
                     parent) {
    Edit1 = addText(QStringLiteral("维 修 厂"), QStringLiteral("维修厂"));
    Edit2 = addAmount(QStringLiteral("材 料 费"), QStringLiteral("材料费"));
    Edit3 = addAmount(QStringLiteral("修 理 费"), QStringLiteral("修理费"));
    Edit4 = addAmount(QStringLiteral("其他费用"), QStringLiteral("其他费用"));
    Edit5 = addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    DateBox1 = addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    DateBox2 = addDate(QStringLiteral("维修日期"), QStringLiteral("维修日期"));
    Edit6 = addComputed(QStringLiteral("总 费 用"), QStringLiteral("总费用"), [this] {
        return fleet::sumOf({amount(Edit2), amount(Edit3), amount(Edit4)});
    });
    Edit7 = addOperatorBox();
    Memo1 = addMemo(QStringLiteral("维修内容"), QStringLiteral("维修内容"));
}

std::vector<RegisterScreen::Requirement> Tfrmmaintain::requirements() const {
    return {{Edit6, QStringLiteral("请您输入损失总额！")},
            {plateBox, QStringLiteral("请您输入维修车辆的车牌号！")},
            {Edit1, QStringLiteral("请您输入维修厂名称！")},
            {DateBox1, QStringLiteral("请您输入登记日期！")},
            {DateBox2, QStringLiteral("请您输入维修日期！")}};
}
