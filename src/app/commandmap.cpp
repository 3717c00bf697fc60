/*
 * Builds the main window's command table in menu order. Each entry is either a screen, whose
 * preset names its form class and caption, or a bare operation. Small helpers add aliases, hidden
 * buttons, a check, a period or other preset flags. After each menu's commands are pushed,
 * underRight stamps them all with that menu's name as the right they need. Final passes then
 * override the right of a few commands picked by name. The vector is built anew on every call.
 */
#include "app/commandmap.h"

namespace {

// Form class names are converted as Latin-1 ASCII, while command names and captions are UTF-8
// Chinese.
CommandEntry screen(const char* name, const char* formClass, const char* caption) {
    CommandEntry e;
    e.name = QString::fromUtf8(name);
    e.preset.formClass = QString::fromLatin1(formClass);
    e.preset.caption = QString::fromUtf8(caption);
    return e;
}

// An operation sets only its name; its preset keeps its defaults, with no form class.
CommandEntry operation(const char* name) {
    CommandEntry e;
    e.name = QString::fromUtf8(name);
    return e;
}

// The helpers take the entry by value and return it changed, so they nest, e.g.
// hiding(screen(...), {...}) below.
CommandEntry withAliases(CommandEntry e, std::initializer_list<const char*> aliases) {
    for (const char* a : aliases) e.aliases << QString::fromUtf8(a);
    return e;
}

CommandEntry hiding(CommandEntry e, std::initializer_list<const char*> buttons) {
    for (const char* b : buttons) e.preset.hiddenButtons << QString::fromUtf8(b);
    return e;
}

CommandEntry checked(CommandEntry e, const char* check) {
    e.preset.check = QString::fromLatin1(check);
    return e;
}

// A statistics or ranking screen told its period; the period word is also its caption.
CommandEntry period(const char* name, const char* formClass, const char* word) {
    CommandEntry e = screen(name, formClass, word);
    // E.g. period("本周账目", "Tfrmaccount", "本周账目") gives the caption and the period the same word,
    // 本周账目.
    e.preset.period = QString::fromUtf8(word);
    return e;
}

// The commands added since `from` need the menu right of their menu.
void underRight(std::vector<CommandEntry>& c, std::size_t from, const char* right) {
    // Overwrites any right already set on those entries. E.g. with from 0 after the twelve 系统管理
    // commands, entries 0 to 11 all get 系统管理.
    for (std::size_t i = from; i < c.size(); ++i) c[i].right = QString::fromUtf8(right);
}

}  // namespace

std::vector<CommandEntry> mainWindowCommands() {
    std::vector<CommandEntry> c;
    // Marks the first entry of the menu being built; it must move to c.size() after each
    // underRight, or the next stamp would overwrite the earlier menus.
    std::size_t from = 0;
    // 系统管理
    c.push_back(screen("管理员设置", "Tfrmuser", "管理员设置"));
    c.push_back(screen("操作日志", "Tfrmauditlog", "操作日志"));
    c.push_back(operation("自选背景"));
    c.push_back(operation("默认背景"));
    c.push_back(operation("今日看板"));
    c.push_back(screen("合同设置", "Tfrmcontract", "合同落款设置"));
    c.push_back(screen("提醒设置", "Tfrmwarnset", "提醒设置"));
    c.push_back(screen("违章押金设置", "TfrmSet_PF", "设置为违章押金"));
    c.push_back(screen("读写卡器端口设置", "Tfrmsetcard", "读写开启设置"));
    c.push_back(operation("数据库库配制"));
    c.push_back(operation("系统初始化"));
    c.push_back(withAliases(screen("退出系统", "Tfrmquit", "退出系统"), {"退出"}));

    underRight(c, from, "系统管理");
    from = c.size();

    // 车辆管理
    c.push_back(screen("基本设置", "Tfrmcarcolor", "车辆基本设置"));
    c.push_back(withAliases(screen("车辆入库", "Tfrmcarinstock", "车辆入库"), {"车辆档案"}));
    // The check name goes in the preset; the same screen with the same check appears again as the
    // toolbar's 验车到期提醒.
    c.push_back(checked(screen("车辆检验", "Tfrmwarnyc", "验车处理"), "CheckInspectionDue"));
    {
        CommandEntry e = screen("车辆保险", "Tfrminsurance", "车辆保险登记");
        // The only entry here whose preset carries its own list SQL.
        e.preset.sql = QStringLiteral("select * from [车辆保险] order by [ID]");
        c.push_back(e);
    }
    c.push_back(withAliases(screen("车辆保养", "Tfrmbaoyang", "车辆保养"), {"保养"}));
    c.push_back(withAliases(screen("车辆加油", "Tfrmoil", "车辆加油"), {"加油"}));
    c.push_back(withAliases(screen("车辆维修", "Tfrmmaintain", "车辆维修"), {"维修"}));
    c.push_back(screen("违章登记", "Tfrmpeccancy", "车辆违章登记"));
    c.push_back(screen("事故登记", "Tfrmaccident", "车辆事故登记"));

    underRight(c, from, "车辆管理");
    from = c.size();

    // 人员管理
    c.push_back(screen("司机档案", "Tfrmmotorman", "司机管理"));
    c.push_back(screen("客户档案", "Tfrmcum", "客户档案管理"));
    c.push_back(screen("会员档案", "Tfrmassociator", "会员档案管理"));

    underRight(c, from, "人员管理");
    from = c.size();

    // 租车管理
    {
        CommandEntry e = screen("预租管理", "Tfrmbleasefind", "车辆预租管理");
        // This management entry sets reopenQuery; the query variant of the same form below does
        // not.
        e.preset.reopenQuery = true;
        c.push_back(e);
    }
    c.push_back(screen("出租管理", "Tfrmleasecarfind", "车辆出租管理"));
    c.push_back(screen("分期管理", "Tfrmpaybystagesinfor", "分期付款管理"));
    c.push_back(screen("车辆日程表", "Tfrmfleetcalendar", "车辆日程表"));
    c.push_back(screen("车辆预租", "Tfrmblease", "预租车辆"));
    c.push_back(screen("车辆出租", "Tfrmleasecar", "车辆出租"));
    c.push_back(screen("车辆续租", "Tfrmcarrelet", "车辆续租"));
    c.push_back(screen("还车结算", "Tfrmpayment", "还车结算"));
    c.push_back(screen("分期结算", "Tfrmpaybystages", "分期结算"));
    c.push_back(screen("挂帐结算", "Tfrmgj", "挂帐结算"));
    c.push_back(withAliases(screen("预租取消", "Tfrmbleasecancel", "预租撤消"), {"预租撤消"}));
    c.push_back(screen("租赁到期", "Tfrmoutlimit", "租赁到期"));
    c.push_back(screen("违章押金", "Tfrm_MPF", "违章押金管理"));
    c.push_back(screen("额外收支", "Tfrmothermoneylist", "额外收支记录"));
    c.push_back(screen("开班交班", "Tfrmshift", "开班交班"));

    underRight(c, from, "租车管理");
    from = c.size();

    // 系统查询: read-only variants of management screens
    c.push_back(hiding(screen("预租明细查询", "Tfrmbleasefind", "预租车辆查询"), {"预租撤消", "预租"}));
    c.push_back(screen("预租撤消查询", "Tfrmbleasecancelfind", "预租撤消查询"));
    c.push_back(hiding(screen("租出明细查询", "Tfrmleasecarfind", "租出车辆查询"),
                       {"续租", "出租", "删除", "还车结算", "修改"}));
    c.push_back(checked(screen("租赁到期查询", "Tfrmoutlimit", "租赁到期"), "CheckLeaseExpiry"));
    c.push_back(hiding(screen("违章押金查询", "Tfrm_MPF", "违章押金管理"), {"押金处理", "删除"}));
    {
        CommandEntry e =
            hiding(screen("车保明细查询", "Tfrminsurance", "车辆保险查询"), {"添加", "修改", "删除"});
        // Besides buttons, the insurance query also hides the group of the same name.
        e.preset.hiddenGroups << QStringLiteral("车辆信息");
        c.push_back(e);
    }
    c.push_back(screen("加油明细查询", "Tfrmoilfind", "加油明细查询"));
    c.push_back(screen("保养明细查询", "Tfrmbaoyangfind", "保养明细查询"));
    c.push_back(screen("维修明细查询", "Tfrmmaintainfind", "维修明细查询"));
    c.push_back(screen("违章明细查询", "Tfrmpeccancyfind", "违章明细查询"));
    c.push_back(screen("事故明细查询", "Tfrmaccidentfind", "事故明细查询"));
    c.push_back(hiding(screen("额外收支查询", "Tfrmothermoneylist", "额外收支记录"), {"添加", "删除"}));

    underRight(c, from, "系统查询");
    from = c.size();

    // 账目统计
    c.push_back(period("今日账目", "Tfrmaccount", "今日账目"));
    c.push_back(period("本周账目", "Tfrmaccount", "本周账目"));
    c.push_back(period("本月账目", "Tfrmaccount", "本月账目"));
    c.push_back(period("历史账目", "Tfrmaccount", "历史账目"));
    c.push_back(screen("车辆消耗", "Tfrmcarcost", "车辆消耗统计"));
    c.push_back(screen("营业日报", "Tfrmdayreport", "营业日报"));

    underRight(c, from, "账目统计");
    from = c.size();

    // 排名统计. The history of vehicle rentals passes no period and keeps the screen's own caption; the
    // member and walk-in history items pass theirs.
    c.push_back(period("本周车辆出租排名", "Tfrmshowgrade", "本周租赁排名"));
    c.push_back(period("本月车辆出租排名", "Tfrmshowgrade", "本月租赁排名"));
    c.push_back(screen("历史车辆出租排名", "Tfrmshowgrade", "车辆租赁排名"));
    c.push_back(period("本周会员租赁排名", "Tfrmviprentstat", "本周会员租赁排名"));
    c.push_back(period("本月会员租赁排名", "Tfrmviprentstat", "本月会员租赁排名"));
    c.push_back(period("历史会员租赁排名", "Tfrmviprentstat", "历史会员租赁排名"));
    c.push_back(period("本周散客租赁排名", "Tfrmcusrentstat", "本周散客租赁排名"));
    c.push_back(period("本月散客租赁排名", "Tfrmcusrentstat", "本月散客租赁排名"));
    c.push_back(period("历史散客租赁排名", "Tfrmcusrentstat", "历史散客租赁排名"));

    underRight(c, from, "排名统计");
    from = c.size();

    // 数据维护
    c.push_back(operation("数据备份"));
    c.push_back(operation("数据还原"));
    c.push_back(screen("修改口令", "Tfrmchangepastword", "口令修改"));

    underRight(c, from, "数据维护");
    from = c.size();

    // Toolbar commands that no menu item has.
    c.push_back(
        screen("额外收支录入", "Tfrmothermoney", "额外收支"));  // the toolbar's "额外收支": the entry screen
    c.push_back(screen("离开挂起", "TfrmPause", "挂起离开"));
    c.push_back(operation("帮助"));
    {
        CommandEntry e = screen("租赁修改", "Tfrmedit_lc", "租车信息修改");
        // The rental modification screen is opened with clearContract set in its preset.
        e.preset.clearContract = true;
        c.push_back(e);
    }
    c.push_back(screen("押金扣除", "Tfrm_dealPF", "违章押金处理"));
    c.push_back(screen("车辆损伤记录", "Tfrmvehicledamage", "车辆损伤记录"));  // from the vehicle records
    c.push_back(checked(screen("租赁到期提醒", "Tfrmoutlimit", "租赁到期"), "CheckLeaseExpiry"));
    c.push_back(checked(screen("验车到期提醒", "Tfrmwarnyc", "验车处理"), "CheckInspectionDue"));
    // The damage record is opened from the vehicle records.
    for (CommandEntry& e : c)
        if (e.name == QStringLiteral("车辆损伤记录")) e.right = QStringLiteral("车辆管理");
    // The toolbar's "额外收支" and "到期提醒" belong to the rental work.
    for (CommandEntry& e : c)
        if (e.name == QStringLiteral("额外收支录入") || e.name == QStringLiteral("租赁到期提醒") ||
            e.name == QStringLiteral("验车到期提醒"))
            e.right = QStringLiteral("租车管理");
    // Open to every operator: their toolbar buttons are not gated (installment settlement and the password
    // change are in a gated menu as well), like the pause, the help, rental modification and deposit
    // deduction.
    for (CommandEntry& e : c)
        if (e.name == QStringLiteral("分期结算") || e.name == QStringLiteral("修改口令") ||
            e.name == QStringLiteral("退出系统"))
            e.right.clear();
    // Returned by value; entries stay in push order, which is the menu order.
    return c;
}
