#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "data/sqltext.h"
#include "platform/ui/datebox.h"
#include "platform/ui/timebox.h"
#include "rental/addcusdlg.h"
#include "rental/bleasedlg.h"
#include "rental/chosecardlg.h"
#include "rental/chosecusdlg.h"
#include "rental/chosemotormandlg.h"
#include "rental/leasecardlg.h"
#include "rentaltest.h"

namespace {

class PickersTest : public RentalTest {
  protected:
    // The pattern of a like that finds the typed text as it is.
    QString like(const QString& typed) const { return sqlContains(isSqlite() ? "\"" : "'", typed); }
    template <class Screen>
    std::unique_ptr<Screen> booking() {
        auto screen = std::make_unique<Screen>(*session);
        screen->FormShow();
        screen->rateKindBox->setCurrentIndex(screen->rateKindBox->findText(QStringLiteral("日租")));
        screen->startDateBox->setValue(QDate(2024, 3, 15));
        screen->startTimeBox->setValue(QTime(9, 0));
        screen->endDateBox->setValue(QDate(2024, 3, 17));
        screen->endTimeBox->setValue(QTime(9, 0));
        return screen;
    }
    static QStringList listed(const QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Chooses the picker's row holding the plate.
    static void choose(Tfrmchosecar& picker, const QString& plate) {
        for (int row = 0; row < picker.query().recordCount(); ++row)
            if (picker.query().text(row, picker.query().fieldIndex(QStringLiteral("车牌号"))) == plate) {
                picker.setCurrentRow(row);
                picker.ChooseClick();
                return;
            }
        ADD_FAILURE() << "not listed: " << plate.toStdString();
    }
};

// The vehicle picker lists every vehicle whose plate holds the typed text, whatever its status, and hands
// the exact plate of the chosen row to the caller, with its charges; a plate held in another one can be
// chosen. A rented vehicle cannot be chosen; a reserved one is asked about in the picker and in the list.
TEST_P(PickersTest, VehiclePickerHandsTheExactPlate) {
    vehicle(QStringLiteral("京A123"));
    vehicle(QStringLiteral("京A1234"));
    vehicle(QStringLiteral("京A1299"), QStringLiteral("租出"));
    vehicle(QStringLiteral("京A1288"), QStringLiteral("预租"));
    vehicle(QStringLiteral("沪C555"));
    auto screen = booking<Tfrmleasecar>();
    screen->multiRadio->setChecked(true);
    fakes.modal->push<Tfrmchosecar>([&](Tfrmchosecar& p) {
        EXPECT_EQ(p.windowTitle(), "选择车辆");
        EXPECT_EQ(p.query().recordCount(), 4);
        EXPECT_EQ(p.footerText(), "总计: 4辆");
        EXPECT_FALSE(p.pictureShown());
        choose(p, QStringLiteral("京A1299"));
        EXPECT_EQ(fakes.messages->last().text, "该车已经租出，请您选择其他车辆！");
        EXPECT_NE(p.result(), QDialog::Accepted);
        choose(p, QStringLiteral("京A123"));
        EXPECT_EQ(p.result(), QDialog::Accepted);
    });
    screen->plateEdit->setText(QStringLiteral("A12"));
    screen->PlateEditReturn();  // several match: the picker opens with the text as filter
    EXPECT_EQ(listed(screen->vehicleList), QStringList{"京A123"});
    EXPECT_EQ(screen->rentEdit->text(), "400");
    EXPECT_EQ(screen->depositEdit->text(), "1000");

    // The reserved one: asked in the picker and again by the list; the one listed already adds nothing.
    fakes.messages->clear();
    fakes.messages->answer({true, true});
    fakes.modal->push<Tfrmchosecar>([&](Tfrmchosecar& p) {
        EXPECT_EQ(p.query().recordCount(), 5);
        choose(p, QStringLiteral("京A1288"));
    });
    fakes.modal->push<Tfrmchosecar>([&](Tfrmchosecar& p) { choose(p, QStringLiteral("京A123")); });
    screen->ChooseVehicleClick();
    screen->ChooseVehicleClick();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList(2, "该车已经被预租，您确信要选择此车吗？这样有可能导致客户租车冲突！"));
    EXPECT_EQ(listed(screen->vehicleList), (QStringList{"京A123", "京A1288"}));
    EXPECT_EQ(screen->rentEdit->text(), "800");
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

// Choosing in a picker whose list is empty does nothing; the filters build their condition in order, a
// second clause without its relation standing alone.
TEST_P(PickersTest, VehiclePickerFilters) {
    vehicle(QStringLiteral("京A1001"));
    conn().execute("insert into 车辆档案 (车牌号,车型,车名,颜色,状态) values (" + s("京B2001") + "," +
                   s("货车") + "," + s("解放") + "," + s("红色") + "," + s("待租") + ")");
    conn().execute("insert into 车辆类型 (类型) values (" + s("轿车") + ")");
    auto screen = booking<Tfrmblease>();
    fakes.modal->push<Tfrmchosecar>([&](Tfrmchosecar& p) {
        EXPECT_EQ(p.typeBox->count(), 2);  // the empty entry and 轿车
        p.FilterClick();
        EXPECT_EQ(fakes.messages->last().text, "请您选择正确的字段！");
        p.typeBox->setEditText(QStringLiteral("轿车"));
        p.nameBox->setEditText(QStringLiteral("解放"));
        p.FilterClick();  // no relation: the name alone
        EXPECT_EQ(p.query().sql(),
                  "select * from [车辆档案] where [车名] like " + like("解放") + "order by [车牌号]");
        EXPECT_EQ(p.query().recordCount(), 1);
        p.relation1Box->setCurrentText(QStringLiteral("并且"));
        p.FilterClick();
        EXPECT_EQ(p.query().recordCount(), 0);
        EXPECT_EQ(fakes.messages->last().text, "没有符合条件的车辆！");
        p.ChooseClick();  // nothing listed: nothing chosen, no message
        EXPECT_EQ(fakes.messages->texts().size(), 2);
        p.relation1Box->setCurrentText(QStringLiteral("或者"));
        p.colorBox->setEditText(QStringLiteral("红"));
        p.relation2Box->setCurrentText(QStringLiteral("并且"));
        p.FilterClick();  // the clauses stand one after another, unparenthesised
        EXPECT_EQ(p.query().sql(), "select * from [车辆档案] where [车型] like " + like("轿车") +
                                       " or [车名] like " + like("解放") + " and [颜色] like " + like("红") +
                                       "order by [车牌号]");
        EXPECT_EQ(p.query().recordCount(), 2);
        p.RefreshClick();
        EXPECT_EQ(p.query().recordCount(), 2);
        EXPECT_EQ(p.nameBox->currentText(), QString());
        // A % or _ typed is matched as itself: no name holds "解%" or "解_".
        for (const QString& typed : {QStringLiteral("解%"), QStringLiteral("解_")}) {
            p.nameBox->setEditText(typed);
            p.FilterClick();
            EXPECT_EQ(p.query().recordCount(), 0) << typed.toStdString();
        }
        p.ExitClick();
    });
    screen->ChooseVehicleClick();
    EXPECT_TRUE(listed(screen->vehicleList).isEmpty());
}

// In "单车租赁" on the reservation screen a chosen vehicle replaces the listed one and the totals restart
// from it.
TEST_P(PickersTest, SingleVehicleChoiceReplaces) {
    vehicle(QStringLiteral("京A1001"));
    Vehicle dear;
    dear.plate = QStringLiteral("京A1002");
    dear.daily = QStringLiteral("300");
    dear.deposit = QStringLiteral("2000");
    vehicle(dear);
    auto screen = booking<Tfrmblease>();
    screen->plateEdit->setText(QStringLiteral("京A1001"));
    screen->PlateEditReturn();
    EXPECT_EQ(screen->rentEdit->text(), "400");
    fakes.modal->push<Tfrmchosecar>([&](Tfrmchosecar& p) { choose(p, QStringLiteral("京A1002")); });
    screen->ChooseVehicleClick();
    EXPECT_EQ(listed(screen->vehicleList), QStringList{"京A1002"});
    EXPECT_EQ(screen->rentEdit->text(), "600");
    EXPECT_EQ(screen->depositEdit->text(), "2000");
}

// The customer picker lists the kind the caller's option names; a blacklisted party cannot be chosen; the
// chosen number lands in the caller's number box and party list.
TEST_P(PickersTest, CustomerPickerChoosesIntoTheCaller) {
    customer(QStringLiteral("00011"), QStringLiteral("王一"));
    customer(QStringLiteral("00012"), QStringLiteral("王二"), true);
    member(QStringLiteral("00011"), QStringLiteral("会员甲"));
    auto screen = booking<Tfrmleasecar>();
    fakes.modal->push<Tfrmchosecus>([&](Tfrmchosecus& p) {
        EXPECT_FALSE(p.member());
        EXPECT_EQ(p.footerText(), "总计:2人");
        p.setCurrentRow(1);
        p.ChooseClick();
        EXPECT_EQ(fakes.messages->last().text, "该客户已被列入黑名单！");
        EXPECT_NE(p.result(), QDialog::Accepted);
        p.numberEdit->setText(QStringLiteral("1"));
        p.sexBox->setCurrentText(QStringLiteral("女"));
        p.FilterClick();  // no relation: the sex alone
        EXPECT_EQ(fakes.messages->last().text, "没有符合条件的客户！");
        p.relation2Box->setCurrentText(QStringLiteral("或者"));
        p.FilterClick();
        EXPECT_EQ(p.query().recordCount(), 2);
        p.setCurrentRow(0);
        p.ChooseClick();
    });
    screen->numberEdit->setText(QStringLiteral("001"));
    screen->NumberEditReturn();  // two match: the picker with the typed text
    EXPECT_EQ(screen->numberEdit->text(), "00011");
    ASSERT_EQ(screen->partyList->topLevelItemCount(), 1);
    EXPECT_EQ(screen->partyList->topLevelItem(0)->text(1), "王一");

    screen->memberRadio->setChecked(true);
    screen->PartyKindClick();
    EXPECT_EQ(screen->partyList->topLevelItemCount(), 0);
    fakes.modal->push<Tfrmchosecus>([&](Tfrmchosecus& p) {
        EXPECT_TRUE(p.member());
        EXPECT_EQ(p.query().recordCount(), 1);
        p.ChooseClick();
    });
    screen->ChoosePartyClick();
    EXPECT_EQ(screen->partyList->topLevelItem(0)->text(1), "会员甲");
}

// The driver list: the button is off while it is open; confirming joins the checked names (none empties the
// box); it belongs to its caller and closes with it.
TEST_P(PickersTest, DriverListBelongsToItsCaller) {
    driver(QStringLiteral("赵一"));
    driver(QStringLiteral("钱二"));
    driver(QStringLiteral("孙三"));
    auto screen = booking<Tfrmblease>();
    screen->show();
    EXPECT_TRUE(screen->driverEdit->isReadOnly());
    screen->DriverClick();
    Tfrmchosemotorman* list = screen->driverList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(screen->driverButton->isEnabled());
    EXPECT_EQ(list->parentWidget(), screen.get());
    ASSERT_EQ(list->list->topLevelItemCount(), 3);
    list->list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    list->OkClick();
    EXPECT_EQ(screen->driverEdit->text(), "赵一/孙三/");
    EXPECT_TRUE(screen->driverButton->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->driverList(), nullptr);

    screen->DriverClick();
    screen->driverList()->OkClick();
    EXPECT_EQ(screen->driverEdit->text(), QString());

    screen->DriverClick();
    QPointer<Tfrmchosemotorman> open = screen->driverList();
    screen->ExitClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}

// The quick customer entry checks its inputs in order, stores the customer under the next number and hands
// it to the caller as a walk-in customer.
TEST_P(PickersTest, QuickEntryStoresAndHandsOverTheCustomer) {
    customer(QStringLiteral("00001"), QStringLiteral("老客户"));
    auto screen = booking<Tfrmleasecar>();
    fakes.modal->push<Tfrmaddcus>([&](Tfrmaddcus& e) {
        EXPECT_EQ(e.windowTitle(), "添加客户信息");
        EXPECT_EQ(e.numberEdit->text(), "00002");
        EXPECT_EQ(e.registeredBox->value(), QDate(2024, 3, 15));
        e.numberEdit->setText(QStringLiteral("00001"));
        const std::vector<std::pair<QString, std::function<void()>>> steps = {
            {"当前填写的客户编号编号已存在,请更换其他编号！",
             [&] { e.numberEdit->setText(QStringLiteral("00002")); }},
            {"请您填写客户姓名！", [&] { e.nameEdit->setText(QStringLiteral("新客户")); }},
            {"请您填写客户证件！", [&] { e.idKindEdit->setText(QStringLiteral("身份证")); }},
            {"请您填写客户证件号码！", [&] { e.idNumberEdit->setText(QStringLiteral("310101")); }},
            {"请您填写客户联系电话！", [&] { e.phoneEdit->setText(QStringLiteral("021-1")); }},
            {"请您填写客户性别！", [&] { e.sexBox->setCurrentIndex(1); }},
        };
        for (const auto& [text, mend] : steps) {
            e.OkClick();
            EXPECT_EQ(fakes.messages->last().text, text);
            mend();
        }
        e.OkClick();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    });
    screen->AddPartyClick();
    EXPECT_EQ(rows("select 客户编号,姓名,性别,证件,登记日期 from 客户档案 order by 客户编号"),
              (QStringList{"00001|老客户|男|身份证|", "00002|新客户|女|身份证|2024-03-15"}));
    EXPECT_EQ(screen->numberEdit->text(), "00002");
    EXPECT_EQ(screen->partyList->topLevelItem(0)->text(1), "新客户");
}

KT_BOTH_ENGINES(PickersTest);

}  // namespace
