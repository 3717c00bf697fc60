#include "fleet/oildlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "platform/ui/datebox.h"

#include <QComboBox>

#include "data/session.h"
#include "fleet/fleetrules.h"

Tfrmoil::Tfrmoil(Session& session, QWidget* parent)
    : RegisterScreen(session, fleet::fuelRegister(), QStringLiteral("车辆加油"), QStringLiteral("加油信息"),
                     parent) {
    Edit1 = addAmount(QStringLiteral("燃油单价"), QStringLiteral("油料单价"), 4);
    Edit2 = addAmount(QStringLiteral("加 油 量"), QStringLiteral("加油量"), 3);
    Edit3 = addText(QStringLiteral("负 责 人"), QStringLiteral("负责人"));
    DateBox1 = addDate(QStringLiteral("登记日期"), QStringLiteral("登记日期"));
    DateBox2 = addDate(QStringLiteral("加油日期"), QStringLiteral("加油日期"));
    ComboBox1 = addPick(QStringLiteral("燃油类型"), QStringLiteral("燃油类型"));
    Edit4 = addComputed(QStringLiteral("总 费 用"), QStringLiteral("总费用"),
                        [this]() -> std::optional<db::Money> {
                            const std::optional<db::Money> price = amount(Edit1);
                            const std::optional<db::Money> quantity = amount(Edit2);
                            if (!price || !quantity) return std::nullopt;
                            return fleet::times(*price, *quantity);
                        });
    Edit5 = addOperatorBox();
}

std::vector<RegisterScreen::Requirement> Tfrmoil::requirements() const {
    return {{Edit4, QStringLiteral("请您输入损失总额！")},
            {plateBox, QStringLiteral("请您输入维修车辆的车牌号！")},
            {ComboBox1, QStringLiteral("请您输入燃油类型！")},
            {Edit1, QStringLiteral("请您输入燃油单价！")},
            {Edit2, QStringLiteral("请您输入加油量！")},
            {DateBox1, QStringLiteral("请您输入登记日期！")},
            {DateBox2, QStringLiteral("请您输入加油日期！")}};
}

void Tfrmoil::fillPickLists() {
    db::Dataset fuels(&session().connection());
    fuels.open(QStringLiteral("select * from [车辆燃油] order by [ID]"));
    const int column = fuels.fieldIndex(QStringLiteral("燃油"));
    ComboBox1->clear();
    for (int r = 0; r < fuels.recordCount(); ++r) ComboBox1->addItem(fuels.text(r, column));
}
