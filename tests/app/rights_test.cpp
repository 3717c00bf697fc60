// Rights where the work is done: every handler that adds, modifies or deletes, and every command of the main
// window, checks the operator's right itself, whatever called it.

#include <gtest/gtest.h>

#include <QAction>

#include "app/maindlg.h"
#include "app/userdlg.h"
#include "appsession.h"
#include "data/commandregistry.h"
#include "data/rights.h"
#include "fleet/accidentdlg.h"
#include "fleet/baoyangdlg.h"
#include "fleet/carcolordlg.h"
#include "fleet/carinstockdlg.h"
#include "fleet/insurancedlg.h"
#include "fleet/maintaindlg.h"
#include "fleet/oildlg.h"
#include "fleet/peccancydlg.h"
#include "money/editstagesdlg.h"
#include "money/gjdlg.h"
#include "money/mpfdlg.h"
#include "money/othermoneydlg.h"
#include "money/othermoneylistdlg.h"
#include "money/paybystagesinfordlg.h"
#include "money/paymentdlg.h"
#include "money/setpfdlg.h"
#include "parties/associatordlg.h"
#include "parties/cumdlg.h"
#include "parties/cusadlg.h"
#include "parties/motormandlg.h"
#include "platform/db/dataset.h"
#include "rental/bleasecanceldlg.h"
#include "rental/carreletdlg.h"
#include "rental/contractdlg.h"
#include "rental/handoverdlg.h"
#include "rental/leasecardlg.h"
#include "reports/bleasecancelfinddlg.h"
#include "reports/leasecarfinddlg.h"
#include "schema/schema.h"
#include "support/sessiontest.h"

namespace {

const QString kAdd = QStringLiteral("您没有权限添加记录!");
const QString kModify = QStringLiteral("您没有权限修改该记录!");
const QString kDelete = QStringLiteral("您没有权限删除该记录!");
const QString kUse = QStringLiteral("您没有权限使用该功能!");

}  // namespace

class RightsTest : public AppSessionTest {
  protected:
    // Every row of every table, to see that nothing changed.
    QString everything() {
        QStringList out;
        for (const schema::Table& t : schema::tables())
            out << t.name << rowTexts(conn(), QStringLiteral("select * from ") + t.name);
        return out.join(u'\n');
    }
};

// Called directly, as a double click, a preset or another screen would call them, by an operator who holds
// neither the menu rights nor the right to modify and delete: each handler refuses with its message and
// the database stays exactly as it was (each table holds a row the handler could have changed).
TEST_P(RightsTest, HandlersRefuseWithoutTheRightAndChangeNothing) {
    for (const char* sql : {"insert into 车辆档案 (车牌号,状态) values ('京A00001','租出')",
                            "insert into 客户档案 (客户编号,姓名) values ('00001','张三')",
                            "insert into 会员档案 (会员编号,姓名) values ('00001','李四')",
                            "insert into 司机档案 (姓名) values ('王五')",
                            "insert into 车辆保险 (上保车辆) values ('京A00001')",
                            "insert into 车辆出租 (合同号,客户类型,客户编号,车牌号,状态) values "
                            "('2024031500001','普通','00001','京A00001/','未结算')",
                            "insert into 预租撤消 (合同号) values ('2024031400001')",
                            "insert into 分期结算 (关联合同,结算金额) values ('2024031500001',100)",
                            "insert into 违章押金 (合同编号,交纳金额) values ('2024031500001',500)",
                            "insert into 额外收支 (收支类型,金额) values ('支出',20)",
                            "insert into 加油登记 (车牌号) values ('京A00001')",
                            "insert into 车辆保养 (车牌号) values ('京A00001')",
                            "insert into 维修登记 (车牌号) values ('京A00001')",
                            "insert into 违章登记 (车牌号) values ('京A00001')",
                            "insert into 事故登记 (车牌号) values ('京A00001')"})
        conn().execute(QString::fromUtf8(sql));
    Session& s = session();
    s.Rights.clear();
    s.AllowModifyDelete = false;
    s.OperatorName = QStringLiteral("值班员");

    struct Case {
        const char* name;
        std::function<void()> call;
        QString message;
    };
    const std::vector<Case> cases = {
        {"管理员 添加", [&] { Tfrmuser(s).ToolButton1Click(); }, kAdd},
        {"管理员 修改", [&] { Tfrmuser(s).ToolButton2Click(); }, kModify},
        {"管理员 删除", [&] { Tfrmuser(s).ToolButton3Click(); }, kDelete},
        {"车辆基本设置 添加", [&] { Tfrmcarcolor(s).ToolButton1Click(); }, kAdd},
        {"车辆基本设置 删除", [&] { Tfrmcarcolor(s).ToolButton3Click(); }, kDelete},
        {"合同落款 保存", [&] { Tfrmcontract(s).SaveClick(); }, kModify},
        {"车辆档案 添加", [&] { Tfrmcarinstock(s).AddClick(); }, kAdd},
        {"车辆档案 修改", [&] { Tfrmcarinstock(s).ModifyClick(); }, kModify},
        {"车辆档案 删除", [&] { Tfrmcarinstock(s).DeleteClick(); }, kDelete},
        {"车辆保险 删除", [&] { Tfrminsurance(s).DeleteClick(); }, kDelete},
        {"客户档案 添加", [&] { Tfrmcum(s).AddClick(); }, kAdd},
        {"客户档案 修改", [&] { Tfrmcum(s).ModifyClick(); }, kModify},
        {"客户档案 删除", [&] { Tfrmcum(s).DeleteClick(); }, kDelete},
        {"会员档案 删除", [&] { Tfrmassociator(s).DeleteClick(); }, kDelete},
        {"司机档案 删除", [&] { Tfrmmotorman(s).DeleteClick(); }, kDelete},
        {"客户编辑 保存",
         [&] {
             Tfrmcusa editor(s);
             editor.openAppend(QStringLiteral("select * from [客户档案] where [ID]=0"));
             editor.SaveExitClick();
         },
         kAdd},
        {"出租管理 修改", [&] { Tfrmleasecarfind(s).ModifyClick(); }, kModify},
        {"出租管理 删除", [&] { Tfrmleasecarfind(s).DeleteClick(); }, kDelete},
        {"预租撤消查询 删除", [&] { Tfrmbleasecancelfind(s).DeleteClick(); }, kDelete},
        {"分期管理 删除", [&] { Tfrmpaybystagesinfor(s).DeleteClick(); }, kDelete},
        {"违章押金 删除", [&] { Tfrm_MPF(s).DeleteClick(); }, kDelete},
        {"额外收支记录 删除", [&] { Tfrmothermoneylist(s).DeleteClick(); }, kDelete},
        {"加油 添加", [&] { Tfrmoil(s).ToolButton1Click(); }, kAdd},
        {"保养 修改", [&] { Tfrmbaoyang(s).ToolButton2Click(); }, kModify},
        {"维修 删除", [&] { Tfrmmaintain(s).ToolButton3Click(); }, kDelete},
        {"违章 删除", [&] { Tfrmpeccancy(s).ToolButton3Click(); }, kDelete},
        {"事故 删除", [&] { Tfrmaccident(s).ToolButton3Click(); }, kDelete},
        {"还车结算 结算", [&] { Tfrmpayment(s).BitBtn1Click(); }, kUse},
        {"还车结算 挂帐", [&] { Tfrmpayment(s).BitBtn2Click(); }, kUse},
        {"挂帐结算", [&] { Tfrmgj(s).BitBtn1Click(); }, kUse},
        {"车辆续租", [&] { Tfrmcarrelet(s).RenewClick(); }, kUse},
        {"车辆出租", [&] { Tfrmleasecar(s).OkClick(); }, kUse},
        {"预租撤消", [&] { Tfrmbleasecancel(s).OkClick(); }, kUse},
        {"额外收支", [&] { Tfrmothermoney(s).BitBtn1Click(); }, kUse},
        {"分期修改",
         [&] { Tfrmeditstages(s, 1, QDate(2024, 3, 15), QStringLiteral("50"), nullptr).BitBtn1Click(); },
         kModify},
        {"违章押金设置", [&] { TfrmSet_PF(s).BitBtn1Click(); }, kUse},
        {"车辆交验单 保存",
         [&] {
             Tfrmhandover(s, rental::startSheet(s, QStringLiteral("2024031500001"),
                                                QStringLiteral("京A00001"), rental::HandoverKind::Out))
                 .saveClick();
         },
         kUse},
    };
    const QString before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messages->clear();
        c.call();
        EXPECT_EQ(fakes.messages->texts(), QStringList{c.message});
        EXPECT_TRUE(fakes.modal->shown().isEmpty()) << fakes.modal->shown().join(u'|').toStdString();
    }
    EXPECT_EQ(everything(), before);
}

// The same handlers go ahead with the right: the refusal is the right's, not the handler's.
TEST_P(RightsTest, WithTheRightTheHandlerGoesOn) {
    Session& s = session();
    s.Rights = {QStringLiteral("人员管理")};
    s.AllowModifyDelete = true;
    fakes.messages->clear();
    Tfrmcum(s).DeleteClick();  // the list is empty: the base's own check speaks now
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空，没有可以删除的对象！"});
    fakes.messages->clear();
    Tfrmcarinstock(s).AddClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kAdd});
}

// The command map needs for each command exactly the right its menus and buttons are gated by: for an
// operator with one menu right, a command runs when one of its menu items or buttons is enabled, and is
// refused with a message (its screen never shown) otherwise.
TEST_P(RightsTest, CommandsNeedTheRightTheirMenusAreGatedBy) {
    Session& s = session();
    for (const QString& flag : TfrmMain::menuFlags()) {
        SCOPED_TRACE(flag.toStdString());
        conn().execute(QStringLiteral("delete from [管理员] where [名称]=") + this->s(QStringLiteral("员")));
        QList<bool> flags(9, false);
        flags[TfrmMain::menuFlags().indexOf(flag)] = true;
        addOperator(QStringLiteral("员"), QStringLiteral("1"), flags);
        s.operatorRow().open(QStringLiteral("select * from [管理员] where [名称]=") +
                             this->s(QStringLiteral("员")));
        s.Rights = {flag};
        TfrmMain main(s);
        main.applyPermissions(s.operatorRow());
        CommandRegistry& registry = main.registry();
        for (const QString& name : registry.names()) {
            if (registry.actions(name).isEmpty()) continue;  // opened from a screen only
            bool permitted = false;
            for (QAction* action : registry.actions(name))
                permitted = permitted || registry.isPermitted(action);
            EXPECT_EQ(rights::holds(s, registry.find(name)->right), permitted) << name.toStdString();
        }
    }
    // Refused commands say so and open nothing.
    s.Rights.clear();
    TfrmMain main(s);
    fakes.messages->clear();
    EXPECT_FALSE(main.registry().run(QStringLiteral("管理员设置")));
    EXPECT_EQ(main.registry().find(QStringLiteral("车辆损伤记录"))->right, QStringLiteral("车辆管理"));
    EXPECT_FALSE(main.registry().run(QStringLiteral("车辆出租"), ScreenChoice{}));
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kUse, kUse}));
    EXPECT_TRUE(fakes.modal->shown().isEmpty());
}

KT_BOTH_ENGINES(RightsTest);
