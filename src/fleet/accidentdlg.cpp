#include "fleet/accidentdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/ui/datebox.h"

#include "data/session.h"
#include "fleet/fleetrules.h"

Tfrmaccident::Tfrmaccident(Session& session, QWidget* parent)
    : IncidentRegister(session, fleet::accidentRegister(), QStringLiteral("车辆事故登记"),
                       QStringLiteral("维修信息"),
                       {QStringLiteral("出险次数"), QStringLiteral("肇事人"), QStringLiteral("出险次数"),
                        QStringLiteral("事发时间")},
                       parent) {
    DateBox1 = addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    addTimeBox(QStringLiteral("事发时间"));
    Edit1 = addText(QStringLiteral("事发地点"), QStringLiteral("事发地点"));
    Edit2 = addText(QStringLiteral("肇 事 人"), QStringLiteral("肇事人"));
    Edit3 = addText(QStringLiteral("事故描述"), QStringLiteral("事故描述"));
    DateBox2 = addDate(QStringLiteral("事发日期"), QStringLiteral("事发日期"));
    Edit4 = addAmount(QStringLiteral("车 损 费"), QStringLiteral("车损费"));
    Edit5 = addText(QStringLiteral("处理结果"), QStringLiteral("处理结果"));
    Edit6 = addAmount(QStringLiteral("赔 偿 金"), QStringLiteral("赔偿金"));
    Edit7 = addAmount(QStringLiteral("其他费用"), QStringLiteral("其他费用"));
    Edit8 = addAmount(QStringLiteral("罚款金额"), QStringLiteral("罚款金额"));
    Edit9 = addAmount(QStringLiteral("保金赔偿"), QStringLiteral("保险赔偿"));
    Edit10 = addComputed(QStringLiteral("损失总额"), QStringLiteral("损失总额"), [this] { return loss(); });
    Edit11 = addComputed(QStringLiteral("保外差额"), QStringLiteral("保外差额"),
                         [this]() -> std::optional<db::Money> {
                             const std::optional<db::Money> total = loss();
                             const std::optional<db::Money> insured = amount(Edit9);
                             if (!total || !insured) return std::nullopt;
                             return *total - *insured;
                         });
    Memo1 = addMemo(QStringLiteral("备    注"), QStringLiteral("备注"));
}

std::optional<db::Money> Tfrmaccident::loss() const {
    return fleet::sumOf({amount(Edit4), amount(Edit6), amount(Edit7), amount(Edit8)});
}

std::vector<RegisterScreen::Requirement> Tfrmaccident::requirements() const {
    return {{Edit10, QStringLiteral("请您输入损失总额！")},
            {plateBox, QStringLiteral("请您输入维修车辆的车牌号！")},
            {Edit2, QStringLiteral("请您输入肇事人！")},
            {Edit3, QStringLiteral("请您输入事故描述！")},
            {Edit1, QStringLiteral("请您输入事发地点！")},
            {DateBox2, QStringLiteral("请您输入事发日期！")},
            {DateBox1, QStringLiteral("请您输入登记日期！")},
            {TimeEdit1, QStringLiteral("请您输入事发时间！")},
            // Without it the uncovered loss cannot be worked out.
            {Edit9, QStringLiteral("请您输入保金赔偿！")}};
}
