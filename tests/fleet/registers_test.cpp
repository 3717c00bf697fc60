/*
 * Tests the five register screens against a database through the FleetTest fixture, driving them
 * through their tool-button handlers and typed inputs. ToolButton1Click starts a record,
 * ToolButton2Click modifies, ToolButton3Click deletes after a confirmation, ToolButton4Click saves
 * and ToolButton5Click cancels. A typical test adds a record, fills its inputs, saves, and then
 * checks the message recorded by fakes.messages, the focused widget and the rows now stored.
 * RegisterTest's helpers find inputs by the column they edit and read back the counters that
 * saving moves on vehicle and driver rows. FailingViolation makes a violation save throw after its
 * statements ran, so the all-or-nothing store can be checked.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <functional>

#include "fleet/accidentdlg.h"
#include "fleet/baoyangdlg.h"
#include "fleet/maintaindlg.h"
#include "fleet/oildlg.h"
#include "fleet/peccancydlg.h"
#include "fleet/vehiclepanel.h"
#include "fleettest.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"

namespace {

// Fixture for the register screens: each helper takes a screen and a column name, so a test reads
// as the user's steps, and the two counter queries read back what a save did to 车辆档案 and 司机档案.
class RegisterTest : public FleetTest {
  protected:
    // The inputs by their columns.
    static QLineEdit* edit(RegisterScreen& screen, const char* column) {
        // Looks the input up by the column it edits; the type asked for must be the widget type
        // that screen uses for that column.
        return screen.inputAs<QLineEdit>(QString::fromUtf8(column));
    }
    static ui::DateBox* date(RegisterScreen& screen, const char* column) {
        return screen.inputAs<ui::DateBox>(QString::fromUtf8(column));
    }
    static QTimeEdit* time(RegisterScreen& screen, const char* column) {
        return screen.inputAs<QTimeEdit>(QString::fromUtf8(column));
    }
    static QPlainTextEdit* memo(RegisterScreen& screen, const char* column) {
        return screen.inputAs<QPlainTextEdit>(QString::fromUtf8(column));
    }
    // The panel's values, in order.
    static QStringList panel(RegisterScreen& screen) {
        QStringList out;
        // Collects the panel's values by index, so a test can compare the whole panel at once,
        // e.g. {"桑塔纳", "白色", "轿车"}.
        for (int i = 0; i < screen.panel()->valueCount(); ++i) out << screen.panel()->value(i);
        return out;
    }
    // Starts a new record on the plate.
    static void add(RegisterScreen& screen, const QString& plate) {
        // Add mode comes first because the plate box is enabled only while adding or changing, as
        // ModesPermissionsAndEmptyGrid checks; typing the plate before it would go into a disabled
        // box.
        screen.ToolButton1Click();
        screen.plateBox->setEditText(plate);
    }
    // Fills enough for a violation save to pass its checks, as RecordAndCountersAreOneTransaction
    // shows by saving straight after it; the remark is left to the caller.
    void fillViolation(Tfrmpeccancy& screen, const QString& plate, const QString& person) {
        add(screen, plate);
        edit(screen, "原因")->setText(QStringLiteral("闯红灯"));
        edit(screen, "责任人")->setText(person);
        edit(screen, "罚款金额")->setText(QStringLiteral("200"));
        date(screen, "违章日期")->setValue(QDate(2024, 3, 14));
        time(screen, "违章时间")->setTime(QTime(14, 30));
    }
    QString vehicleCount(const QString& plate, const char* column = "违规次数") {
        // The column is spliced between brackets exactly as given, so only the fixed column names
        // these tests pass belong here; the plate goes through s().
        return value(QStringLiteral("select [") + QString::fromUtf8(column) +
                     QStringLiteral("] from [车辆档案] where [车牌号]=") + s(plate));
    }
    QStringList driverCounts(const char* column = "违章次数") {
        // Ordered by ID so drivers who share a name come out in the order they were added, which
        // is how the tests tell the first 王五 from the second.
        return rows(QStringLiteral("select [姓名],[") + QString::fromUtf8(column) +
                    QStringLiteral("] from [司机档案] order by [ID]"));
    }
};

// A violation screen whose counter statements fail after they ran, as a lost connection would.
class FailingViolation : public Tfrmpeccancy {
  public:
    using Tfrmpeccancy::Tfrmpeccancy;
    // Public so a test can let the retry through after a failure without building a new screen and
    // losing its inputs.
    bool fail = true;

  protected:
    void writeWithRecord(bool added) override {
        // The base write runs in full first, so the throw comes after the record and counter
        // statements were sent; the tests then show that none of them stayed.
        Tfrmpeccancy::writeWithRecord(added);
        if (fail) throw db::DbError(QStringLiteral("连接中断"), QString());
    }
};

}  // namespace

// Fuelling: the total is price × quantity in exact decimal, follows every change and is worked out again
// when stored; the grid sums what was stored.
TEST_P(RegisterTest, FuelTotalIsExactAndFollowsItsInputs) {
    addVehicle(QStringLiteral("京A1"));
    // Replaces the fuel list with exactly two entries, so the combo box's count and order can be
    // checked.
    conn().execute(QStringLiteral("delete from [车辆燃油]"));
    for (const char* fuel : {"93#", "97#"})
        conn().execute(QStringLiteral("insert into [车辆燃油] ([燃油]) values (") +
                       s(QString::fromUtf8(fuel)) + ")");
    Tfrmoil screen(*session);
    screen.show();
    QComboBox* fuels = screen.inputAs<QComboBox>(QStringLiteral("燃油类型"));
    ASSERT_EQ(fuels->count(), 2);
    EXPECT_EQ(fuels->itemText(1), QStringLiteral("97#"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆加油"));
    EXPECT_EQ(screen.entryGroup()->title(), QStringLiteral("加油信息"));
    EXPECT_EQ(screen.grid()->bandCaption(), QStringLiteral("车辆加油登记表"));
    EXPECT_EQ(screen.query().sql(), QStringLiteral("select * from [加油登记] order by [登记编号]"));

    // The test expects add mode to fill the operator with the session's user and the registration
    // date with the fixture's day, 2024-03-15.
    add(screen, QStringLiteral("京A1"));
    EXPECT_EQ(edit(screen, "操作员")->text(), QStringLiteral("张三"));
    EXPECT_EQ(date(screen, "登记日期")->value(), QDate(2024, 3, 15));
    screen.inputAs<QComboBox>(QStringLiteral("燃油类型"))->setEditText(QStringLiteral("93#"));
    date(screen, "加油日期")->setValue(QDate(2024, 3, 14));
    edit(screen, "油料单价")->setText(QStringLiteral("7.5"));
    edit(screen, "加油量")->setText(QStringLiteral("40"));
    // 7.5 × 40 = 300, shown with two decimals.
    EXPECT_EQ(edit(screen, "总费用")->text(), QStringLiteral("300.00"));
    // An input emptied empties the total: it never shows a figure its inputs no longer give.
    edit(screen, "加油量")->clear();
    EXPECT_EQ(edit(screen, "总费用")->text(), QString());
    // Saving with the total emptied is refused; the message and the focus point at the total, not
    // at the emptied quantity.
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"请您输入损失总额！"});
    EXPECT_EQ(screen.focusWidget(), edit(screen, "总费用"));
    edit(screen, "加油量")->setText(QStringLiteral("40"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(screen.mode(), RegisterScreen::Mode::Browse);

    add(screen, QStringLiteral("京A1"));
    screen.inputAs<QComboBox>(QStringLiteral("燃油类型"))->setEditText(QStringLiteral("93#"));
    date(screen, "加油日期")->setValue(QDate(2024, 3, 14));
    edit(screen, "油料单价")->setText(QStringLiteral("12.34"));
    edit(screen, "加油量")->setText(QStringLiteral("99999.5"));
    // 12.34 × 99999.5 = 1234000 − 6.17 = 1233993.83, exact to the cent, which a binary
    // floating-point product need not give.
    EXPECT_EQ(edit(screen, "总费用")->text(), QStringLiteral("1233993.83"));
    screen.ToolButton4Click();
    EXPECT_EQ(
        rows("select [车牌号],[燃油类型],[油料单价],[加油量],[总费用],[操作员],[登记日期],[加油日期] from "
             "[加油登记] order by [登记编号]"),
        (QStringList{"京A1|93#|7.5|40|300|张三|2024-03-15|2024-03-14",
                     "京A1|93#|12.34|99999.5|1233993.83|张三|2024-03-15|2024-03-14"}));
    // The footers sum the stored rows: 300 + 1233993.83 = 1234293.83 for the cost, and 40 +
    // 99999.5 = 100039.5 for the quantity, shown rounded as 100040.
    EXPECT_EQ(screen.grid()->footerText("登记编号"), QStringLiteral("记录总数:2 "));
    EXPECT_EQ(screen.grid()->footerText("总费用"), QStringLiteral("总计:1234293.83元"));
    EXPECT_EQ(screen.grid()->footerText("加油量"), QStringLiteral("总计:100040升"));
    // Deleting a record leaves the vehicle alone.
    fakes.messages->answer({true});
    screen.ToolButton3Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("您确信要是删除此条纪录吗？"));
    EXPECT_EQ(rows("select count(*) from [加油登记]"), QStringList{"1"});
    // Fuelling moves no vehicle counter, before or after the delete.
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1")), QStringLiteral("0"));
}

// Repairs: the total appears only when all three costs are there, and goes again when one is emptied.
TEST_P(RegisterTest, RepairTotalNeedsAllThreeCosts) {
    addVehicle(QStringLiteral("京A1"));
    Tfrmmaintain screen(*session);
    screen.show();
    EXPECT_EQ(screen.entryGroup()->title(), QStringLiteral("维修信息"));
    add(screen, QStringLiteral("京A1"));
    edit(screen, "维修厂")->setText(QStringLiteral("城东修理厂"));
    date(screen, "维修日期")->setValue(QDate(2024, 3, 12));
    edit(screen, "材料费")->setText(QStringLiteral("100"));
    edit(screen, "修理费")->setText(QStringLiteral("50"));
    // Two of the three costs give no total yet, and saving without one is refused.
    EXPECT_EQ(edit(screen, "总费用")->text(), QString());
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"请您输入损失总额！"});
    edit(screen, "其他费用")->setText(QStringLiteral("0"));
    // 100 + 50 + 0 = 150.00; a zero counts as entered, an empty input does not.
    EXPECT_EQ(edit(screen, "总费用")->text(), QStringLiteral("150.00"));
    edit(screen, "其他费用")->clear();
    EXPECT_EQ(edit(screen, "总费用")->text(), QString());
    edit(screen, "其他费用")->setText(QStringLiteral("25.5"));
    // 100 + 50 + 25.5 = 175.50.
    EXPECT_EQ(edit(screen, "总费用")->text(), QStringLiteral("175.50"));
    memo(screen, "维修内容")->setPlainText(QStringLiteral("换刹车片"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(
        rows("select [材料费],[修理费],[其他费用],[总费用],[维修厂],[维修内容],[操作员] from [维修登记]"),
        QStringList{"100|50|25.5|175.5|城东修理厂|换刹车片|张三"});
    // Each screen formats its own footers; this one spaces and labels differently from the fuel
    // screen.
    EXPECT_EQ(screen.grid()->footerText("登记编号"), QStringLiteral("总记录数: 1"));
    EXPECT_EQ(screen.grid()->footerText("其他费用"), QStringLiteral("总计: 25.50元"));
}

// The five entry screens share their modes: the inputs only while adding or changing, "删除" never then,
// "修改" and "删除" only with the right to modify and delete (their handlers refuse without it); an empty
// grid refuses both.
TEST_P(RegisterTest, ModesPermissionsAndEmptyGrid) {
    // Factories, so each screen is built fresh after AllowModifyDelete has been set for that
    // round.
    const std::vector<std::function<RegisterScreen*(Session&)>> screens = {
        [](Session& s) { return new Tfrmoil(s); }, [](Session& s) { return new Tfrmbaoyang(s); },
        [](Session& s) { return new Tfrmmaintain(s); }, [](Session& s) { return new Tfrmpeccancy(s); },
        [](Session& s) { return new Tfrmaccident(s); }};
    for (const auto& make : screens) {
        for (const bool allowed : {true, false}) {
            // Set before the screen is built, so the right is in force from its first show.
            session->AllowModifyDelete = allowed;
            std::unique_ptr<RegisterScreen> screen(make(*session));
            SCOPED_TRACE(screen->windowTitle().toStdString() + (allowed ? " allowed" : " not allowed"));
            screen->show();
            EXPECT_TRUE(screen->ToolButton1->isEnabled());
            EXPECT_EQ(screen->ToolButton2->isEnabled(), allowed);
            EXPECT_EQ(screen->ToolButton3->isEnabled(), allowed);
            EXPECT_FALSE(screen->ToolButton4->isEnabled());
            // In browse mode the plate box is disabled and "保存" is off.
            EXPECT_FALSE(screen->plateBox->isEnabled());
            screen->ToolButton1Click();
            EXPECT_EQ(screen->mode(), RegisterScreen::Mode::Edit);
            EXPECT_FALSE(screen->ToolButton1->isEnabled());
            EXPECT_FALSE(screen->ToolButton2->isEnabled());
            EXPECT_FALSE(screen->ToolButton3->isEnabled());
            EXPECT_FALSE(screen->grid()->isEnabled());
            EXPECT_TRUE(screen->ToolButton4->isEnabled());
            EXPECT_TRUE(screen->plateBox->isEnabled());
            // Cancelling returns to browse without storing anything; the tables start empty, so
            // the query has no record.
            screen->ToolButton5Click();
            EXPECT_EQ(screen->mode(), RegisterScreen::Mode::Browse);
            EXPECT_EQ(screen->query().recordCount(), 0);
            fakes.messages->clear();
            // Called even while their buttons may be disabled: the right is checked before the
            // empty grid, so each handler gives exactly one message in either case.
            screen->ToolButton2Click();
            screen->ToolButton3Click();
            // Called directly without the right, the handlers refuse before anything else.
            const QStringList expected =
                allowed ? QStringList{"数据为空，没有可以修改的数据！", "数据为空，没有可以删除的数据！"}
                        : QStringList{"您没有权限修改该记录!", "您没有权限删除该记录!"};
            EXPECT_EQ(fakes.messages->texts(), expected);
            fakes.messages->clear();
        }
    }
}

// The checks of "保存" come in each screen's order; a plate that names no vehicle is refused with the
// two-part message and nothing is stored.
TEST_P(RegisterTest, ChecksAndUnknownPlate) {
    Tfrmbaoyang screen(*session);
    screen.show();
    EXPECT_EQ(screen.entryGroup()->title(), QStringLiteral("保养信息"));
    screen.ToolButton1Click();
    // Add mode fills 登记日期 with the day, as the fuel test shows; clearing it lets the
    // registration-date check be reached in its turn.
    date(screen, "登记日期")->clear();
    // Each step fills the input that the previous save asked for and then saves again, so the
    // expected messages and focus trace the checks in order, ending with the vehicle lookup for
    // 京X9.
    const struct {
        std::function<void()> fill;
        const char* message;
        QWidget* focus;
    } steps[] = {
        {[] {}, "请您输入维修车辆的车牌号！", screen.plateBox},
        {[&] { screen.plateBox->setEditText(QStringLiteral("京X9")); }, "请您保养地点！",
         edit(screen, "保养地点")},
        {[&] { edit(screen, "保养地点")->setText(QStringLiteral("4S店")); }, "请您输入登记日期！",
         date(screen, "登记日期")},
        {[&] { date(screen, "登记日期")->setValue(QDate(2024, 3, 15)); }, "请您输入保养日期！",
         date(screen, "保养日期")},
        {[&] { date(screen, "保养日期")->setValue(QDate(2024, 3, 15)); }, "请您输入费用！",
         edit(screen, "费用")},
        {[&] { edit(screen, "费用")->setText(QStringLiteral("380")); },
         "车辆档案里尚未发现车牌号为[京X9]"
         "的车辆，请您查验车牌号是否输入正确，若尚未对此车进行档案录入，请您先在车辆档案"
         "管理中对该车进行录入！",
         screen.plateBox},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.message);
        step.fill();
        // Cleared before each save, so only that save's message is compared.
        fakes.messages->clear();
        screen.ToolButton4Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{QString::fromUtf8(step.message)});
        EXPECT_EQ(screen.focusWidget(), step.focus);
    }
    EXPECT_EQ(rows("select count(*) from [车辆保养]"), QStringList{"0"});
    // Refusals keep the screen in Edit with its inputs, so once the vehicle exists the very same
    // input is saved.
    EXPECT_EQ(screen.mode(), RegisterScreen::Mode::Edit);
    addVehicle(QStringLiteral("京X9"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(rows("select [车牌号],[保养地点],[费用],[操作员] from [车辆保养]"),
              QStringList{"京X9|4S店|380|张三"});
}

// Browsing shows the current record in the inputs and its vehicle in the panel; a vehicle that no longer
// exists shows "?", a typed plate that names none clears the panel; "修改" stores over the same row.
TEST_P(RegisterTest, BrowseModifyAndVehiclePanel) {
    addVehicle(QStringLiteral("京A1"), QStringLiteral("桑塔纳"));
    // One record for a known vehicle and one for 京Z9, which has no vehicle row; 操作员 is left null
    // in both.
    for (const char* plate : {"京A1", "京Z9"})
        conn().execute(
            QStringLiteral(
                "insert into [车辆保养] ([车牌号],[登记日期],[保养日期],[保养地点],[费用]) values (") +
            s(QString::fromUtf8(plate)) + "," + d("2024-03-01") + "," + d("2024-03-02") + "," + s("4S店") +
            ",380)");
    Tfrmbaoyang screen(*session);
    screen.show();
    // Showing lands on the first record, whose values fill the inputs and whose vehicle fills the
    // panel.
    EXPECT_EQ(screen.plateBox->currentText(), QStringLiteral("京A1"));
    EXPECT_EQ(edit(screen, "保养地点")->text(), QStringLiteral("4S店"));
    EXPECT_EQ(date(screen, "保养日期")->value(), QDate(2024, 3, 2));
    EXPECT_EQ(panel(screen), (QStringList{"桑塔纳", "白色", "轿车"}));
    screen.query().moveTo(1);
    EXPECT_EQ(screen.plateBox->currentText(), QStringLiteral("京Z9"));
    // The record's vehicle is missing, so each panel value reads "?", unlike the empty panel shown
    // for a typed plate that names no vehicle.
    EXPECT_EQ(panel(screen), (QStringList{"?", "?", "?"}));

    screen.query().moveTo(0);
    screen.ToolButton2Click();
    EXPECT_TRUE(screen.isModifying());
    // Modifying fills 操作员 with the session's user although the stored row had none, which is why
    // the saved row reads 张三.
    EXPECT_EQ(edit(screen, "操作员")->text(), QStringLiteral("张三"));
    screen.plateBox->setEditText(QStringLiteral("京Q"));
    // A partial plate names no vehicle and empties the panel; typing the full plate fills it
    // again.
    EXPECT_EQ(panel(screen), (QStringList{"", "", ""}));
    screen.plateBox->setEditText(QStringLiteral("京A1"));
    EXPECT_EQ(panel(screen), (QStringList{"桑塔纳", "白色", "轿车"}));
    edit(screen, "费用")->setText(QStringLiteral("420.5"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据修改成功！"));
    EXPECT_FALSE(screen.isModifying());
    // After saving, the panel is emptied rather than showing the record's vehicle.
    EXPECT_EQ(panel(screen), (QStringList{"", "", ""}));
    EXPECT_EQ(rows("select [车牌号],[费用],[操作员] from [车辆保养] order by [登记编号]"),
              (QStringList{"京A1|420.5|张三", "京Z9|380|"}));
    // "删除" asks first; no leaves the record.
    fakes.messages->answer({false});
    // Answered no, so both rows stay.
    screen.ToolButton3Click();
    EXPECT_EQ(rows("select count(*) from [车辆保养]"), QStringList{"2"});
}

// Choosing a plate whose vehicle has a picture moves neither the entry fields nor the list: the picture's
// place is kept while there is none.
TEST_P(RegisterTest, TheVehiclePanelKeepsItsSizeWithOrWithoutAPicture) {
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString photo = pictures.filePath(QStringLiteral("car.png"));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(photo));
    addVehicle(QStringLiteral("京A1"));
    addVehicle(QStringLiteral("京A2"), QStringLiteral("捷达"), photo);
    Tfrmoil screen(*session);
    // A fixed size keeps the layout the same from run to run, so the rectangles can be compared
    // exactly.
    screen.resize(1366, 700);
    screen.show();
    screen.ToolButton1Click();
    // processEvents runs the pending layout first, so the rectangles reflect the last plate
    // change.
    auto where = [&screen] {
        QCoreApplication::processEvents();
        return QList<QRect>{screen.plateBox->geometry(), edit(screen, "加油量")->geometry(),
                            screen.panel()->geometry()};
    };
    screen.plateBox->setEditText(QStringLiteral("京A1"));
    // A vehicle without a picture leaves the image hidden; its place must still be kept.
    EXPECT_TRUE(screen.panel()->Image1->isHidden());
    const QList<QRect> without = where();
    screen.plateBox->setEditText(QStringLiteral("京A2"));
    EXPECT_FALSE(screen.panel()->Image1->isHidden());
    // With the picture shown, the plate box, an entry field and the panel keep the same
    // rectangles.
    EXPECT_EQ(where(), without);
}

// Violations: a new record counts once for the vehicle and for the first driver of that name; a change of
// plate or person moves the count, a change of neither moves nothing, deleting takes nothing back.
TEST_P(RegisterTest, ViolationCountersMoveWithTheRecord) {
    addVehicle(QStringLiteral("京A1"));
    addVehicle(QStringLiteral("京A2"));
    addDriver(QStringLiteral("王五"));
    // Two drivers share a name to show that only the first by ID is counted.
    addDriver(QStringLiteral("王五"));
    addDriver(QStringLiteral("赵六"));
    Tfrmpeccancy screen(*session);
    screen.show();
    EXPECT_EQ(screen.entryGroup()->title(), QStringLiteral("违章信息"));
    // A new screen's time input starts at midnight.
    EXPECT_EQ(time(screen, "违章时间")->text(), QStringLiteral("00:00"));
    fillViolation(screen, QStringLiteral("京A1"), QStringLiteral("王五"));
    memo(screen, "备注")->setPlainText(QStringLiteral("罚单已交"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(rows("select [车牌号],[违章时间],[原因],[责任人],[罚款金额],[备注] from [违章登记]"),
              QStringList{"京A1|14:30|闯红灯|王五|200|罚单已交"});
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1")), QStringLiteral("1"));
    // Only the first 王五 by ID gains the count; the second and 赵六 stay at 0.
    EXPECT_EQ(driverCounts(), (QStringList{"王五|1", "王五|0", "赵六|0"}));

    // Applied in order to the same record, each row giving the counts after that modify: a new
    // plate moves the vehicle count from 京A1 to 京A2, a new person moves the driver count, and a
    // person with no driver row takes the count away without giving it to anyone.
    const struct {
        const char* plate;
        const char* person;
        const char* countA1;
        const char* countA2;
        QStringList drivers;
    } changes[] = {
        {"京A1", "王五", "1", "0", {"王五|1", "王五|0", "赵六|0"}},    // saved again unchanged
        {"京A2", "王五", "0", "1", {"王五|1", "王五|0", "赵六|0"}},    // another vehicle
        {"京A2", "赵六", "0", "1", {"王五|0", "王五|0", "赵六|1"}},    // another person
        {"京A2", "无名氏", "0", "1", {"王五|0", "王五|0", "赵六|0"}},  // a person who is no driver
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::string(c.plate) + " " + c.person);
        screen.ToolButton2Click();
        // Modifying loads the stored 14:30 into the time input, not the midnight default.
        EXPECT_EQ(time(screen, "违章时间")->time(), QTime(14, 30));
        screen.plateBox->setEditText(QString::fromUtf8(c.plate));
        edit(screen, "责任人")->setText(QString::fromUtf8(c.person));
        screen.ToolButton4Click();
        EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据修改成功！"));
        EXPECT_EQ(vehicleCount(QStringLiteral("京A1")), QString::fromUtf8(c.countA1));
        EXPECT_EQ(vehicleCount(QStringLiteral("京A2")), QString::fromUtf8(c.countA2));
        EXPECT_EQ(driverCounts(), c.drivers);
    }
    fakes.messages->answer({true});
    screen.ToolButton3Click();
    EXPECT_EQ(rows("select count(*) from [违章登记]"), QStringList{"0"});
    // Deleting takes no count back, so 京A2 keeps its 1.
    EXPECT_EQ(vehicleCount(QStringLiteral("京A2")), QStringLiteral("1"));
}

// The record and its counters are stored together or not at all; the input stays for another try.
TEST_P(RegisterTest, RecordAndCountersAreOneTransaction) {
    addVehicle(QStringLiteral("京A1"));
    addDriver(QStringLiteral("王五"));
    FailingViolation screen(*session);
    screen.show();
    fillViolation(screen, QStringLiteral("京A1"), QStringLiteral("王五"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据库发生异常，存储失败！"));
    EXPECT_EQ(rows("select count(*) from [违章登记]"), QStringList{"0"});
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1")), QStringLiteral("0"));
    EXPECT_EQ(driverCounts(), QStringList{"王五|0"});
    // The failed save keeps the screen in Edit with its inputs, so the same ToolButton4Click can
    // be retried.
    EXPECT_EQ(screen.mode(), RegisterScreen::Mode::Edit);
    EXPECT_EQ(edit(screen, "责任人")->text(), QStringLiteral("王五"));

    // The retry stores the record and both counters exactly once.
    screen.fail = false;
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(rows("select [车牌号],[责任人] from [违章登记]"), QStringList{"京A1|王五"});
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1")), QStringLiteral("1"));
    EXPECT_EQ(driverCounts(), QStringList{"王五|1"});

    // A failed modification keeps the stored record and its counts as they were.
    screen.fail = true;
    screen.ToolButton2Click();
    edit(screen, "罚款金额")->setText(QStringLiteral("500"));
    // Same plate, new person and fine, so only the driver count and the record should move.
    screen.plateBox->setEditText(QStringLiteral("京A1"));
    edit(screen, "责任人")->setText(QStringLiteral("赵六"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据库发生异常，存储失败！"));
    // The failed modify leaves the stored fine, person and count as they were.
    EXPECT_EQ(rows("select [罚款金额],[责任人] from [违章登记]"), QStringList{"200|王五"});
    EXPECT_EQ(driverCounts(), QStringList{"王五|1"});
    screen.fail = false;
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据修改成功！"));
    EXPECT_EQ(rows("select [罚款金额],[责任人] from [违章登记]"), QStringList{"500|赵六"});
    // The count left 王五; with no driver row for 赵六, no other row gains it.
    EXPECT_EQ(driverCounts(), QStringList{"王五|0"});
}

// Accidents: the loss and the uncovered part follow their inputs exactly; the insurer's part must be entered;
// the remark is stored; the accident counters move.
TEST_P(RegisterTest, AccidentTotalsInsuranceAndRemark) {
    addVehicle(QStringLiteral("京A1"));
    addDriver(QStringLiteral("王五"));
    Tfrmaccident screen(*session);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆事故登记"));
    EXPECT_EQ(screen.entryGroup()->title(), QStringLiteral("维修信息"));
    add(screen, QStringLiteral("京A1"));
    edit(screen, "事发地点")->setText(QStringLiteral("三环路"));
    edit(screen, "肇事人")->setText(QStringLiteral("王五"));
    edit(screen, "事故描述")->setText(QStringLiteral("追尾"));
    date(screen, "事发日期")->setValue(QDate(2024, 3, 13));
    time(screen, "事发时间")->setTime(QTime(8, 5));
    edit(screen, "车损费")->setText(QStringLiteral("1000"));
    edit(screen, "赔偿金")->setText(QStringLiteral("500"));
    edit(screen, "其他费用")->setText(QStringLiteral("0"));
    // The loss needs all four inputs; with 罚款金额 still empty there is no total.
    EXPECT_EQ(edit(screen, "损失总额")->text(), QString());
    edit(screen, "罚款金额")->setText(QStringLiteral("200"));
    // 1000 + 500 + 0 + 200 = 1700.00.
    EXPECT_EQ(edit(screen, "损失总额")->text(), QStringLiteral("1700.00"));
    // The uncovered part waits for the insurer's part.
    EXPECT_EQ(edit(screen, "保外差额")->text(), QString());
    memo(screen, "备注")->setPlainText(QStringLiteral("对方全责"));
    screen.ToolButton4Click();
    // The save is refused and nothing is stored while 保险赔偿 is empty.
    EXPECT_EQ(fakes.messages->texts(), QStringList{"请您输入保金赔偿！"});
    EXPECT_EQ(screen.focusWidget(), edit(screen, "保险赔偿"));
    EXPECT_EQ(rows("select count(*) from [事故登记]"), QStringList{"0"});
    edit(screen, "保险赔偿")->setText(QStringLiteral("1200"));
    // 1700 − 1200 = 500.00.
    EXPECT_EQ(edit(screen, "保外差额")->text(), QStringLiteral("500.00"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("数据成功保存！"));
    EXPECT_EQ(rows("select [车牌号],[事发时间],[损失总额],[保险赔偿],[保外差额],[备注] from [事故登记]"),
              QStringList{"京A1|08:05|1700|1200|500|对方全责"});
    // Accidents move 出险次数, not the violation counter.
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1"), "出险次数"), QStringLiteral("1"));
    EXPECT_EQ(driverCounts("出险次数"), QStringList{"王五|1"});
    EXPECT_EQ(screen.grid()->footerText("保外差额"), QStringLiteral("总计: 500.00"));

    // An accident on a plate that names no vehicle: nothing stored, no counter moves.
    add(screen, QStringLiteral("京Q1"));
    // Every checked input is filled so that the save reaches the vehicle lookup.
    for (QLineEdit* e : {edit(screen, "事发地点"), edit(screen, "肇事人"), edit(screen, "事故描述")})
        e->setText(QStringLiteral("x"));
    date(screen, "事发日期")->setValue(QDate(2024, 3, 13));
    for (QLineEdit* e : {edit(screen, "车损费"), edit(screen, "赔偿金"), edit(screen, "其他费用"),
                         edit(screen, "罚款金额"), edit(screen, "保险赔偿")})
        e->setText(QStringLiteral("1"));
    screen.ToolButton4Click();
    // Only the start is compared; the rest is the same two-part text that ChecksAndUnknownPlate
    // checks in full.
    EXPECT_TRUE(
        fakes.messages->last().text.startsWith(QStringLiteral("车辆档案里尚未发现车牌号为[京Q1]的车辆")));
    // Still only the first accident is stored, and 京A1's count is unchanged.
    EXPECT_EQ(rows("select count(*) from [事故登记]"), QStringList{"1"});
    EXPECT_EQ(vehicleCount(QStringLiteral("京A1"), "出险次数"), QStringLiteral("1"));
}

// Instantiates the parameterized suite, so each TEST_P above runs once for every engine parameter.
KT_BOTH_ENGINES(RegisterTest);
