/*
 * Covers the vehicle-intake list screen and its modal record editor under both engines. The
 * fixture writes vehicles, rentals, reservations and lookup values straight into the database,
 * then builds the list screen from the session. Tests click its tree and buttons and read the
 * results back through the grid model, the list query's SQL and statusOf(). The editor is reached
 * only through the fake modal service: a script pushed before AddClick, ModifyClick or
 * GridDblClick runs against the opened editor, and pendingScripts() of zero afterwards shows the
 * script ran. Pictures are real PNG files in a temporary folder, so the screen loads images from
 * both present and missing files.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/appsession.h"
#include "app/maindlg.h"
#include "data/commandregistry.h"
#include "fleet/carinstockadlg.h"
#include "fleet/carinstockdlg.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "support/keyboard.h"

namespace {

// The defaults give a 待租 红 轿车 with an empty picture path, so a test names only the fields it
// varies.
struct Vehicle {
    const char* plate;
    const char* status = "待租";
    const char* colour = "红";
    const char* type = "轿车";
    QString picture = {};
};

class CarInStockTest : public AppSessionTest {
  protected:
    void SetUp() override {
        AppSessionTest::SetUp();
        // Every picture written by picture() goes into this folder, so the folder must exist
        // before any test starts.
        ASSERT_TRUE(pictures.isValid());
        // Modify and delete are switched on for the session before any screen is built from it.
        session().AllowModifyDelete = true;
    }

    void addVehicle(const Vehicle& v) {
        // The vehicle name is fixed at 捷达, and the picture path goes in as given, which is empty
        // unless the test sets it.
        conn().execute(
            QStringLiteral(
                "insert into [车辆档案] ([车牌号],[状态],[颜色],[车型],[车名],[图片路径]) values (") +
            s(QString::fromUtf8(v.plate)) + "," + s(QString::fromUtf8(v.status)) + "," +
            s(QString::fromUtf8(v.colour)) + "," + s(QString::fromUtf8(v.type)) + "," + s("捷达") + "," +
            s(v.picture) + ")");
    }
    // Each rental under the next contract number of the day.
    void addRental(const QString& plates, const QString& status) {
        // rentals++ gives each call the next contract number: the first call uses the base number,
        // the second uses base plus 1, and so on. Rentals added by one test therefore never share
        // a contract number.
        conn().execute(QStringLiteral("insert into [车辆出租] ([合同号],[车牌号],[状态]) values (") +
                       s(QString::number(2024031500001LL + rentals++)) + "," + s(plates) + "," + s(status) +
                       ")");
    }
    int rentals = 0;
    void addReservation(const QString& plates) {
        // Every reservation uses the same contract number; the tests below add only one.
        conn().execute(QStringLiteral("insert into [车辆预租] ([合同号],[车牌号]) values (") +
                       s(QStringLiteral("2024031500002")) + "," + s(plates) + ")");
    }
    void addLookup(const QString& table, const QString& column, const QString& value) {
        conn().execute(QStringLiteral("insert into [") + table + QStringLiteral("] ([") + column +
                       QStringLiteral("]) values (") + s(value) + ")");
    }
    QString statusOf(const QString& plate) {
        db::Dataset ds(&conn());
        ds.open(QStringLiteral("select [状态] from [车辆档案] where [车牌号]=") + s(plate));
        // A missing vehicle reads as (none), so the same helper can confirm a delete.
        return ds.isEmpty() ? QStringLiteral("(none)") : ds.text(0, 0);
    }
    // A picture file that loads.
    QString picture(const QString& name) {
        // An 8x8 red PNG is enough for the screen to load and show. The save is checked here, so a
        // failed write shows up now rather than later as a hidden picture box.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    static QStringList plates(Tfrmcarinstock& screen) {
        ui::DatasetModel* model = screen.grid()->model();
        QStringList out;
        // Looks up the plate column by name, so the result does not depend on which columns the
        // grid shows or their order.
        for (int r = 0; r < model->rowCount(); ++r) out << model->displayText(r, model->columnOf("车牌号"));
        return out;
    }
    // Finds the top-level group whose text matches and, when a child is given, that group's child
    // with the same text. Returns null when no match is found.
    static QTreeWidgetItem* node(Tfrmcarinstock& screen, const QString& group, const QString& child = {}) {
        for (int i = 0; i < screen.TreeView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = screen.TreeView1->topLevelItem(i);
            if (top->text(0) != group) continue;
            if (child.isEmpty()) return top;
            for (int c = 0; c < top->childCount(); ++c)
                if (top->child(c)->text(0) == child) return top->child(c);
        }
        return nullptr;
    }
    // Fills every required input of the editor.
    static void fillRequired(Tfrmcarinstocka& e, const QString& plate) {
        // Sets exactly the eleven inputs that RequiredInputsInScreenOrder lists as required;
        // optional inputs keep whatever they held.
        e.Edit1->setText(plate);
        e.Edit2->setText(QStringLiteral("XS001"));
        e.ComboBox1->setEditText(QStringLiteral("轿车"));
        e.ComboBox2->setEditText(QStringLiteral("捷达"));
        e.ComboBox3->setEditText(QStringLiteral("红"));
        e.DateBox3->setValue(QDate(2025, 1, 31));
        e.Edit8->setText(QStringLiteral("3000"));
        e.Edit9->setText(QStringLiteral("20"));
        e.Edit10->setText(QStringLiteral("150.5"));
        e.Edit11->setText(QStringLiteral("120"));
        e.Edit12->setText(QStringLiteral("100"));
    }

    QTemporaryDir pictures;
};

TEST_P(CarInStockTest, ListCaptionsTreeAndPicture) {
    addLookup("车辆类型", "类型", "轿车");
    addLookup("车辆类型", "类型", "客车");
    addLookup("车辆名称", "名称", "捷达");
    addLookup("车辆颜色", "颜色", "红");
    // 京A1 gets a picture file that exists; 京A2 names a file in the same folder that was never
    // written.
    addVehicle({"京A1", "待租", "红", "轿车", picture("a.png")});
    addVehicle({"京A2", "待租", "红", "轿车", pictures.filePath("missing.png")});
    Tfrmcarinstock screen(session());
    screen.FormShow();

    EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆入库"));
    EXPECT_EQ(screen.addButton->text(), QStringLiteral("  添加  "));
    EXPECT_EQ(screen.showAllButton->text(), QStringLiteral("刷新"));
    EXPECT_EQ(screen.checkButton->text(), QStringLiteral("校验状态"));
    EXPECT_EQ(screen.grid()->bandCaption(), QStringLiteral("车辆档案列表"));
    // The footer counts the vehicles the list holds: two here.
    EXPECT_EQ(screen.grid()->footerText("车辆编号"), QStringLiteral("车辆总数:2"));
    // The picture path column is kept out of the grid, even though the list query selects every
    // column.
    EXPECT_EQ(screen.grid()->model()->columnOf("图片路径"), -1);
    EXPECT_EQ(screen.query().sql(), QStringLiteral("select * from [车辆档案] order by [车辆编号]"));

    QStringList tops;
    for (int i = 0; i < screen.TreeView1->topLevelItemCount(); ++i)
        tops << screen.TreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"所有车辆", "车辆类型", "车辆名称", "车辆颜色"}));
    ASSERT_NE(node(screen, "车辆类型"), nullptr);
    // The group's children come back in insertion order, with 轿车 before 客车.
    EXPECT_EQ(node(screen, "车辆类型")->childCount(), 2);
    EXPECT_EQ(node(screen, "车辆类型")->child(0)->text(0), QStringLiteral("轿车"));
    EXPECT_EQ(node(screen, "车辆类型")->child(1)->text(0), QStringLiteral("客车"));

    // The first vehicle's picture is shown; a missing file hides the box without a message.
    EXPECT_EQ(screen.query().recNo(), 0);
    // On opening, the list sits on its first row, 京A1, whose picture exists, so the picture box
    // shows.
    EXPECT_FALSE(screen.Image1->isHidden());
    EXPECT_EQ(screen.picturePath(), pictures.filePath("a.png"));
    screen.query().moveTo(1);
    // Moving to 京A2, whose file is missing, hides the box and clears picturePath without raising a
    // message.
    EXPECT_TRUE(screen.Image1->isHidden());
    EXPECT_TRUE(screen.picturePath().isEmpty());
    EXPECT_TRUE(fakes.messages->empty());

    // "打印": the vehicle report with its labelled values.
    screen.PrintClick();
    // Printing makes exactly one report job, named 车辆档案 and covering both listed rows.
    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("车辆档案"));
    EXPECT_EQ(fakes.report->last().rowCount, 2);
}

// A vehicle's picture fits above the tree and leaves it room for all its rows.
TEST_P(CarInStockTest, ThePictureLeavesTheTreeItsRows) {
    for (const char* t : {"轿车", "客车"}) addLookup("车辆类型", "类型", t);
    for (const char* n : {"捷达", "桑塔纳"}) addLookup("车辆名称", "名称", n);
    for (const char* c : {"红", "白"}) addLookup("车辆颜色", "颜色", c);
    // A 1200x900 picture is far larger than the 800x480 window, so the screen must scale it down.
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QString path = pictures.filePath("large.png");
    ASSERT_TRUE(photo.save(path, "PNG"));
    addVehicle({"京A1", "待租", "红", "轿车", path});
    Tfrmcarinstock screen(session());
    screen.setWindowState(Qt::WindowNoState);
    screen.resize(800, 480);
    screen.show();
    QApplication::processEvents();

    ASSERT_FALSE(screen.Image1->isHidden());
    ASSERT_FALSE(screen.Image1->pixmap().isNull());
    // column is the height from the top of the picture to the bottom of the tree. The picture may
    // use at most a third of it, plus one pixel of rounding. With a 480-pixel column, for example,
    // the limit is 480/3 + 1 = 161.
    const int column = screen.TreeView1->geometry().bottom() - screen.Image1->geometry().top();
    EXPECT_LE(screen.Image1->height(), column / 3 + 1);
    EXPECT_LE(screen.Image1->pixmap().width(), screen.TreeView1->width());
    EXPECT_EQ(screen.TreeView1->verticalScrollBar()->maximum(), 0) << "every tree row shows";
    // The tree holds ten rows: 所有车辆, three groups, and two children in each group. No scrolling
    // and room for ten row heights means all of them show.
    EXPECT_GE(screen.TreeView1->viewport()->height(), 10 * screen.TreeView1->sizeHintForRow(0));
}

TEST_P(CarInStockTest, TreeNarrowsTheList) {
    addLookup("车辆颜色", "颜色", "红");
    addLookup("车辆颜色", "颜色", "白");
    addLookup("车辆类型", "类型", "客车");
    addVehicle({"京A1", "待租", "红", "轿车"});
    addVehicle({"京A2", "待租", "白", "客车"});
    addVehicle({"京A3", "待租", "红", "客车"});
    Tfrmcarinstock screen(session());
    screen.FormShow();

    // A colour child filters the list on equality with 颜色, which leaves 京A1 and 京A3.
    screen.TreeView1Click(node(screen, "车辆颜色", "红"));
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京A3"}));
    EXPECT_EQ(screen.query().sql(), QStringLiteral("select * from [车辆档案] where [颜色]=") + s("红"));
    screen.TreeView1Click(node(screen, "车辆名称"));  // a group node leaves the list alone
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京A3"}));
    screen.TreeView1Click(node(screen, "车辆类型", "客车"));
    EXPECT_EQ(plates(screen), (QStringList{"京A2", "京A3"}));
    // The all-vehicles node drops the filter and lists every vehicle again.
    screen.TreeView1Click(node(screen, "所有车辆"));
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京A2", "京A3"}));

    // A renamed colour is offered under its new text, under which the vehicles of the old text are not found.
    conn().execute(QStringLiteral("update [车辆颜色] set [颜色]=") + s("大红") + " where [颜色]=" + s("红"));
    // Calling FormShow again rebuilds the tree from the lookup tables, so 大红 replaces 红.
    screen.FormShow();
    ASSERT_EQ(node(screen, "车辆颜色", "红"), nullptr);
    screen.TreeView1Click(node(screen, "车辆颜色", "大红"));
    // Vehicles still store 红, so filtering on 大红 finds none. Renaming the lookup value did not
    // touch the vehicles, as the unchanged status shows.
    EXPECT_TRUE(plates(screen).isEmpty());
    EXPECT_EQ(statusOf("京A1"), QStringLiteral("待租"));
}

// A vehicle is modified or deleted only while it is "待租"; the refusals come before any question.
TEST_P(CarInStockTest, RentedAndReservedVehiclesAreNotModifiedOrDeleted) {
    const struct {
        const char* status;
        const char* modify;
        const char* remove;
    } cases[] = {
        {"租出", "该车处于租出状态，暂时无法修改！", "该车处于租出状态，无法删除！"},
        {"预租", "该车处于预租状态，暂时无法修改！", "该车处于预租状态，无法删除！"},
    };
    // Each case empties the vehicle table and builds a new screen, so the single vehicle 京A1 is
    // the current row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        conn().execute("delete from [车辆档案]");
        addVehicle({"京A1", c.status});
        Tfrmcarinstock screen(session());
        screen.show();
        fakes.messages->clear();
        // Modify, double-click and delete are all tried. The first two give the same modify
        // refusal, and delete gives its own.
        screen.ModifyClick();
        screen.GridDblClick();
        screen.DeleteClick();
        EXPECT_EQ(fakes.messages->texts(),
                  (QStringList{QString::fromUtf8(c.modify), QString::fromUtf8(c.modify),
                               QString::fromUtf8(c.remove)}));
        // No editor was opened and the status is unchanged, so the refusals stopped everything.
        EXPECT_EQ(fakes.modal->shown().size(), 0);
        EXPECT_EQ(statusOf("京A1"), QString::fromUtf8(c.status));
    }
}

TEST_P(CarInStockTest, EmptyListAndDelete) {
    Tfrmcarinstock screen(session());
    screen.FormShow();
    // On an empty list, modify, delete and check status each report their own error instead of
    // acting.
    screen.ModifyClick();
    screen.DeleteClick();
    screen.CheckStatusClick();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"数据为空，没有可以修改的对象！", "数据为空，没有可以删除的对象！",
                           "数据为空，没有可以校验的对象！"}));

    addVehicle({"京A1"});
    addVehicle({"京A2"});
    conn().execute(QStringLiteral("insert into [加油登记] ([车牌号]) values (") + s("京A2") + ")");
    // ShowAllClick reloads the list so the two new vehicles appear. Row 1 is 京A2, the plate that
    // has a fuel record.
    screen.ShowAllClick();
    screen.query().moveTo(1);
    fakes.messages->clear();
    fakes.messages->answer({true});
    // One true answer confirms the single delete question.
    screen.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    EXPECT_EQ(plates(screen), QStringList{"京A1"});
    EXPECT_EQ(statusOf("京A2"), QStringLiteral("(none)"));
    db::Dataset fuel(&conn());
    fuel.open("select * from [加油登记]");
    EXPECT_EQ(fuel.recordCount(), 1);  // the registers of the plate stay
}

// "校验状态" frees the vehicles that no open rental or reservation names as a whole plate, and touches
// nothing else.
TEST_P(CarInStockTest, StatusCheckComparesWholePlates) {
    const struct {
        const char* plate;
        const char* status;
        const char* expected;
    } vehicles[] = {
        {"京A1", "租出", "待租"},   // only "京A12" is out: a longer plate is not this one
        {"京A12", "租出", "租出"},  // named by an open rental
        {"京B1", "租出", "租出"},   // its rental is partly settled
        {"京B2", "租出", "待租"},   // its rentals are all settled
        {"京C1", "租出", "租出"},   // second plate of a list
        {"京C2", "待租", "待租"},   // named by an open rental, but the check never sets "租出"
        {"京D1", "预租", "预租"},   // reserved
        {"京D2", "预租", "待租"},   // only "京D22" is reserved
        {"京E1", "租出", "租出"},   // a single plate without "/"
    };
    for (const auto& v : vehicles) addVehicle({v.plate, v.status});
    // A plate list ends with "/" after each plate. The 京E1 rental below leaves it out.
    addRental("京A12/", "未结算");
    addRental("京B1/", "部分结算");
    addRental("京B2/京A1/", "已结算");
    addRental("京B2/", "挂帐");
    addRental("京X9/京C1/京C2/", "未结算");
    addRental("京E1", "未结算");
    addReservation("京D22/京D1/");

    Tfrmcarinstock screen(session());
    screen.FormShow();
    screen.TreeView1Click(node(screen, "所有车辆"));
    // The check reports completion once, as an information message.
    screen.CheckStatusClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"校验完成！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Information);
    for (const auto& v : vehicles)
        EXPECT_EQ(statusOf(QString::fromUtf8(v.plate)), QString::fromUtf8(v.expected)) << v.plate;
    // The list shows the repaired statuses.
    EXPECT_EQ(screen.query().sql(), Tfrmcarinstock::kListSql);
    // After the check, the list is reloaded with the unfiltered list SQL. Its first row, 京A1,
    // already shows the repaired 待租.
    screen.query().first();
    EXPECT_EQ(screen.query().fieldByName("状态").asString(), QStringLiteral("待租"));
}

// With the list narrowed to one colour, only the listed vehicles are checked.
TEST_P(CarInStockTest, StatusCheckCoversTheListedVehiclesOnly) {
    addLookup("车辆颜色", "颜色", "白");
    addVehicle({"京A1", "租出", "红"});
    addVehicle({"京A2", "租出", "白"});
    addVehicle({"京A3", "预租", "红"});
    Tfrmcarinstock screen(session());
    screen.FormShow();
    // Filtered to 白, only 京A2 is checked. It has no rental, so it is freed, while 京A1 and 京A3 are
    // outside the list and keep their statuses.
    screen.TreeView1Click(node(screen, "车辆颜色", "白"));
    screen.CheckStatusClick();
    EXPECT_EQ(statusOf("京A1"), QStringLiteral("租出"));
    EXPECT_EQ(statusOf("京A2"), QStringLiteral("待租"));
    EXPECT_EQ(statusOf("京A3"), QStringLiteral("预租"));
    // The reload after the check drops the colour filter, so all three vehicles show again.
    EXPECT_EQ(plates(screen).size(), 3);  // reloaded as by "刷新"
}

TEST(PlateList, NamesWholePlatesOnly) {
    const struct {
        const char* list;
        const char* plate;
        bool named;
    } cases[] = {
        {"京A12/", "京A1", false},       {"京A1/", "京A1", true},
        {"京B2/京A1/", "京A1", true},    {"京A1", "京A1", true},
        {"京A11/京A12/", "京A1", false}, {"京a1/", "京A1", true},
        {" 京A1 /", "京A1", true},       {"", "", false},
        {"京A1//", "", false},
    };
    // The cases show plateListNames splitting the list on "/" and comparing whole entries. Entries
    // are trimmed, and letters are compared without regard to case, so 京a1 names 京A1. A list
    // without "/" is one plate. An empty plate names nothing, even when the list holds empty
    // entries.
    for (const auto& c : cases)
        EXPECT_EQ(Tfrmcarinstock::plateListNames(QString::fromUtf8(c.list), QString::fromUtf8(c.plate)),
                  c.named)
            << c.list << " / " << c.plate;
}

TEST_P(CarInStockTest, AddThroughTheEditor) {
    for (const char* t : {"轿车", "客车", "货车"}) addLookup("车辆类型", "类型", t);
    addLookup("车辆燃油", "燃油", "汽油");
    Tfrmcarinstock screen(session());
    screen.FormShow();
    // The script runs when AddClick below opens the editor. Its first checks cover the add-mode
    // captions and the lookup rows loaded into the combo boxes in insertion order.
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("车辆档案录入"));
        EXPECT_FALSE(e.saveContinueButton->isHidden());
        EXPECT_EQ(e.saveExitButton->text(), QStringLiteral("保存退出"));
        EXPECT_EQ(e.cancelButton->text(), QStringLiteral("取消退出"));
        EXPECT_TRUE(e.saveExitButton->isDefault());
        EXPECT_EQ(e.ComboBox1->count(), 3);
        EXPECT_EQ(e.ComboBox1->itemText(0), QStringLiteral("轿车"));
        EXPECT_EQ(e.ComboBox1->itemText(2), QStringLiteral("货车"));
        EXPECT_EQ(e.ComboBox4->itemText(0), QStringLiteral("汽油"));
        EXPECT_EQ(e.DateBox2->value(), QDate(2024, 3, 15));  // today
        EXPECT_TRUE(e.photoPath().isEmpty());

        QTest::keyClicks(e.Edit1, QStringLiteral("A/12"));  // "/" never enters a plate
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("A12"));
        fillRequired(e, QStringLiteral("京A12"));
        e.ComboBox1->setEditText(QStringLiteral("越野车"));  // free text is allowed
        e.Edit4->setText(QStringLiteral("12000"));
        e.Edit13->setText(QStringLiteral("0.5"));
        e.Memo1->setPlainText(QStringLiteral("新车"));
        // Save-and-exit posts the row and closes the editor, which hands control back to AddClick.
        e.SaveExitClick();
    });
    screen.AddClick();
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();

    db::Dataset v(&conn());
    v.open("select * from [车辆档案]");
    ASSERT_EQ(v.recordCount(), 1);
    v.first();
    EXPECT_EQ(v.fieldByName("车牌号").asString(), QStringLiteral("京A12"));
    EXPECT_EQ(v.fieldByName("车型").asString(), QStringLiteral("越野车"));
    EXPECT_EQ(v.fieldByName("状态").asString(), QStringLiteral("待租"));
    // The two counters are stored as 0 rather than left null, although the editor never asked for
    // them.
    EXPECT_EQ(v.fieldByName("违规次数").asInteger(), 0);
    EXPECT_EQ(v.fieldByName("出险次数").asInteger(), 0);
    EXPECT_FALSE(v.fieldByName("违规次数").isNull());
    EXPECT_EQ(v.fieldByName("里程").asInteger(), 12000);
    // Numeric text becomes money: 150.5 from fillRequired's Edit10 goes to 日租价格, and 0.5 from
    // Edit13 goes to 超里程罚金.
    EXPECT_EQ(v.fieldByName("日租价格").asMoney(), db::Money::fromDouble(150.5));
    EXPECT_EQ(v.fieldByName("超里程罚金").asMoney(), db::Money::fromDouble(0.5));
    // 登记日期 comes from DateBox2's preset value, and 下次验车 from the DateBox3 value that fillRequired
    // set.
    EXPECT_EQ(v.fieldByName("登记日期").asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(v.fieldByName("下次验车").asDate(), QDate(2025, 1, 31));
    EXPECT_EQ(v.fieldByName("备注").asString(), QStringLiteral("新车"));
    EXPECT_TRUE(v.fieldByName("图片路径").asString().isEmpty());
    EXPECT_EQ(plates(screen), QStringList{"京A12"});  // the list behind was reloaded
}

using keyboard::focusedInput;

// Tab walks down the left column, then down the right one (the deposit and the prices included), passes
// over the remark, on to the photo and the buttons; Enter in a one-line input moves on too.
TEST_P(CarInStockTest, TheKeyboardWalksTheEditorInScreenOrder) {
    Tfrmcarinstock screen(session());
    screen.FormShow();
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        // The editor must be the active window before key clicks move its focus.
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        const QList<QPushButton*> photoButtons = e.findChildren<QPushButton*>();
        // The photo buttons are found by their captions among all of the editor's push buttons.
        auto button = [&](const QString& text) -> QWidget* {
            for (QPushButton* b : photoButtons)
                if (b->text() == text) return b;
            return nullptr;
        };
        const QList<QWidget*> expected{e.Edit1,
                                       e.Edit2,
                                       e.Edit3,
                                       e.ComboBox1,
                                       e.ComboBox2,
                                       e.ComboBox3,
                                       e.DateBox1,
                                       e.Edit4,
                                       e.ComboBox4,
                                       e.DateBox2,
                                       e.DateBox3,
                                       e.Edit5,
                                       e.Edit6,
                                       e.Edit7,
                                       e.Edit8,
                                       e.Edit9,
                                       e.Edit10,
                                       e.Edit11,
                                       e.Edit12,
                                       e.Edit13,
                                       e.Memo1,
                                       button("添加照片"),
                                       button("清除照片"),
                                       e.saveContinueButton,
                                       e.saveExitButton,
                                       e.cancelButton};
        e.Edit1->setFocus();
        // The walk starts on Edit1 and records one focused input per Tab, so walked ends the same
        // length as expected.
        QList<QWidget*> walked{focusedInput()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusedInput();
        }
        EXPECT_EQ(walked, expected);
        // Tab pressed in Memo1 moved the focus on instead of inserting a tab character.
        EXPECT_FALSE(e.Memo1->toPlainText().contains(QLatin1Char('\t')));

        // Enter: the plate, then the licence; a typed date is taken and Enter goes on to the right column.
        e.Edit1->setFocus();
        // A plate typed without "/" is accepted as typed, and Return moves on to Edit2.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focusedInput(), e.Edit2);
        e.DateBox3->setFocus();
        // The typed date is taken when Enter is pressed, and the focus then moves to Edit5, the
        // next input in Tab order.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2025-1-31"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        EXPECT_EQ(focusedInput(), e.Edit5);
        EXPECT_EQ(e.DateBox3->value(), QDate(2025, 1, 31));
        e.ComboBox1->setFocus();
        // Return in an editable combo box moves to ComboBox2, just as Tab would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focusedInput(), e.ComboBox2);
        EXPECT_TRUE(e.isVisible()) << "Enter in an input does not save";
        e.CancelClick();
    });
    screen.AddClick();
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

// The required inputs are checked in screen order, one warning at a time, with the focus on the input.
TEST_P(CarInStockTest, RequiredInputsInScreenOrder) {
    Tfrmcarinstock screen(session());
    screen.FormShow();
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        const std::vector<std::pair<QWidget*, QString>> order = {
            {e.Edit1, "请您填写车牌号！"},        {e.Edit2, "请您填写行驶证号！"},
            {e.ComboBox1, "请您填写车型！"},      {e.ComboBox2, "请您填写车名！"},
            {e.ComboBox3, "请您填写车辆颜色！"},  {e.DateBox3, "请您填写下次验车时间！"},
            {e.Edit8, "请您填写车辆租赁押金！"},  {e.Edit9, "请您填写车辆时租租金！"},
            {e.Edit10, "请您填写车辆日租租金！"}, {e.Edit11, "请您填写车辆月租租金！"},
            {e.Edit12, "请您填写车辆年租租金！"},
        };
        fillRequired(e, QStringLiteral("京A1"));
        // Each input blanked (or only blanks) in turn gives exactly its own warning.
        for (const auto& [input, message] : order) {
            fakes.messages->clear();
            fillRequired(e, QStringLiteral("京A1"));
            if (auto* date = qobject_cast<ui::DateBox*>(input))
                date->clear();
            else if (auto* combo = qobject_cast<QComboBox*>(input))
                combo->setEditText(QStringLiteral("  "));
            else
                static_cast<QLineEdit*>(input)->setText(QStringLiteral(" "));
            e.SaveExitClick();
            EXPECT_EQ(fakes.messages->texts(), QStringList{message});
            EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
            // The focus may rest on a child of the input, such as the line edit inside a combo
            // box.
            EXPECT_TRUE(e.focusWidget() == input || input->isAncestorOf(e.focusWidget()))
                << message.toStdString();
        }
        // All empty: only the first.
        fakes.messages->clear();
        // With every required input empty at once, only the first input in screen order is
        // reported.
        for (const auto& [input, message] : order) {
            if (auto* date = qobject_cast<ui::DateBox*>(input))
                date->clear();
            else if (auto* combo = qobject_cast<QComboBox*>(input))
                combo->setEditText(QString());
            else
                static_cast<QLineEdit*>(input)->clear();
        }
        // Save-and-continue runs the same checks in the same order as save-and-exit.
        e.SaveContinueClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"请您填写车牌号！"});
        e.CancelClick();
    });
    screen.AddClick();
    db::Dataset v(&conn());
    v.open("select * from [车辆档案]");
    // No attempt passed the checks, so no vehicle was stored.
    EXPECT_EQ(v.recordCount(), 0);
}

// "保存继续" stores the vehicle with its picture and starts the next one with every input and the picture
// path cleared, so the next vehicle does not inherit the photo.
TEST_P(CarInStockTest, SaveContinueClearsThePicture) {
    const QString photo = picture("car.png");
    Tfrmcarinstock screen(session());
    screen.FormShow();
    // The fake file service will return the photo path for the next file request.
    fakes.files->answer(photo);
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        fillRequired(e, QStringLiteral("京A1"));
        // ChoosePhotoClick asks with the caption 添加图片 and takes the returned path as the editor's
        // photo.
        e.ChoosePhotoClick();
        EXPECT_EQ(fakes.files->requests().back().caption, QStringLiteral("添加图片"));
        EXPECT_EQ(e.photoPath(), photo);
        EXPECT_TRUE(e.photoShown());
        // Save-and-continue posts the row, reloads the list behind the editor and then starts a
        // new insert with empty inputs.
        e.SaveContinueClick();
        ASSERT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
        EXPECT_EQ(plates(screen), QStringList{"京A1"});  // the list behind is reloaded
        EXPECT_TRUE(e.photoPath().isEmpty());
        EXPECT_FALSE(e.photoShown());
        EXPECT_TRUE(e.Edit1->text().isEmpty());
        EXPECT_TRUE(e.ComboBox3->currentText().isEmpty());
        EXPECT_TRUE(e.DateBox2->isEmpty());  // the registration date is not preset again
        EXPECT_EQ(e.focusWidget(), e.Edit1);
        EXPECT_EQ(e.data().state(), db::Dataset::State::Insert);

        fillRequired(e, QStringLiteral("京A2"));
        e.SaveExitClick();
    });
    screen.AddClick();
    db::Dataset v(&conn());
    v.open("select [车牌号],[图片路径],[状态] from [车辆档案] order by [车辆编号]");
    ASSERT_EQ(v.recordCount(), 2);
    // Only the first vehicle keeps the photo path. The second is stored with no path and with the
    // default 待租 status.
    EXPECT_EQ(v.text(0, 1), photo);
    EXPECT_EQ(v.text(1, 0), QStringLiteral("京A2"));
    EXPECT_TRUE(v.text(1, 1).isEmpty());
    EXPECT_EQ(v.text(1, 2), QStringLiteral("待租"));
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京A2"}));
}

TEST_P(CarInStockTest, ModifyThroughTheEditor) {
    const QString photo = picture("old.png");
    addVehicle({"京A1", "待租", "红", "轿车", photo});
    addVehicle({"京A2"});
    Tfrmcarinstock screen(session());
    // show() opens the list without a prior FormShow call. The current row is set to 京A1 before
    // the double-click opens the editor.
    screen.show();
    screen.query().moveTo(0);
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("车辆档案修改"));
        // In modify mode the save-and-continue button is hidden and the other two buttons change
        // their captions.
        EXPECT_TRUE(e.saveContinueButton->isHidden());
        EXPECT_EQ(e.saveExitButton->text(), QStringLiteral("保存"));
        EXPECT_EQ(e.cancelButton->text(), QStringLiteral("取消"));
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("京A1"));
        EXPECT_EQ(e.ComboBox3->currentText(), QStringLiteral("红"));
        EXPECT_EQ(e.photoPath(), photo);
        EXPECT_TRUE(e.photoShown());
        fillRequired(e, QStringLiteral("京A1"));
        e.ComboBox3->setEditText(QStringLiteral("黑"));
        // Clearing the photo empties the stored path once the row is saved.
        e.ClearPhotoClick();
        e.SaveExitClick();
    });
    screen.GridDblClick();
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
    // A successful modify reports once with an information message. Adding, by contrast, raises
    // none.
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据修改成功！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Information);
    db::Dataset v(&conn());
    v.open(QStringLiteral("select * from [车辆档案] where [车牌号]=") + s("京A1"));
    v.first();
    EXPECT_EQ(v.fieldByName("颜色").asString(), QStringLiteral("黑"));
    EXPECT_TRUE(v.fieldByName("图片路径").asString().isEmpty());
    EXPECT_EQ(v.fieldByName("状态").asString(), QStringLiteral("待租"));
    // The list keeps vehicle-number order after the modify reloads it.
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京A2"}));

    // "取消" leaves the row as it was.
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        // The colour is changed to 蓝 and then cancelled, so the stored 黑 must survive.
        e.ComboBox3->setEditText(QStringLiteral("蓝"));
        e.CancelClick();
    });
    // The row is moved again because the reload after the modify may have changed the current row.
    screen.query().moveTo(0);
    screen.ModifyClick();
    EXPECT_EQ(statusOf("京A1"), QStringLiteral("待租"));
    v.close();
    v.open(QStringLiteral("select [颜色] from [车辆档案] where [车牌号]=") + s("京A1"));
    EXPECT_EQ(v.text(0, 0), QStringLiteral("黑"));
}

// A save the database refuses is reported and keeps the editor open with the input.
TEST_P(CarInStockTest, RefusedSaveKeepsTheInput) {
    Tfrmcarinstock screen(session());
    screen.FormShow();
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        fillRequired(e, QStringLiteral("京A1"));
        // The table is renamed inside the editor, so the save fails at the database after the
        // required checks pass.
        conn().execute("alter table 车辆档案 rename to 车辆档案旧");
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"数据库发生异常，存储失败！"});
        // The result stays 0, not Accepted: the editor remains open with the typed plate.
        EXPECT_EQ(e.result(), 0);
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("京A1"));
        conn().execute("alter table 车辆档案旧 rename to 车辆档案");
        // With the table name restored, the same input saves, and the new vehicle gets the default
        // 待租 status.
        e.SaveExitClick();
    });
    screen.AddClick();
    EXPECT_EQ(statusOf("京A1"), QStringLiteral("待租"));
}

// Plates are unique: a plate another vehicle already has is refused with the plate named, on adding and on
// modifying; the input stays for the operator to correct.
TEST_P(CarInStockTest, APlateInUseIsRefusedAndNamed) {
    addVehicle({"京A1", "待租", "红", "轿车"});
    addVehicle({"京B2", "待租", "红", "轿车"});
    const QString refusal = QStringLiteral("车牌号[京A1]已被其他车辆使用，请您检查车牌号！");
    Tfrmcarinstock screen(session());
    screen.FormShow();
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        fillRequired(e, QStringLiteral("京A1"));
        // Save-and-continue with a plate already in use is refused with the plate named, and the
        // focus goes back to Edit1.
        e.SaveContinueClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{refusal});
        EXPECT_EQ(e.focusWidget(), e.Edit1);
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("京A1"));
        fakes.messages->clear();
        e.Edit1->setText(QStringLiteral("京A3"));
        e.SaveExitClick();
        EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join('|').toStdString();
    });
    screen.AddClick();
    // 京A3 is added after the two earlier vehicles in list order.
    EXPECT_EQ(plates(screen), (QStringList{"京A1", "京B2", "京A3"}));

    screen.query().moveTo(1);  // 京B2
    fakes.modal->push<Tfrmcarinstocka>([&](Tfrmcarinstocka& e) {
        // Changing 京B2's plate to 京A1 is refused the same way. 京B2 then survives the cancel with
        // its status intact.
        fillRequired(e, QStringLiteral("京A1"));
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList{refusal});
        e.CancelClick();
    });
    screen.ModifyClick();
    EXPECT_EQ(statusOf("京B2"), QStringLiteral("待租"));
}

// The main window's commands open the two fleet screens: "基本设置", and "车辆入库" with its toolbar button
// "车辆档案".
TEST_P(CarInStockTest, MainWindowCommandsOpenTheScreens) {
    TfrmMain main(session());
    QStringList captions;
    // Each command first checks it is available, then queues one script that records the caption
    // of the dialog it opens.
    for (const char* command : {"基本设置", "车辆入库", "车辆档案"}) {
        EXPECT_TRUE(main.registry().isAvailable(QString::fromUtf8(command))) << command;
        fakes.modal->push([&](QDialog& d) { captions << d.windowTitle(); });
        main.registry().run(QString::fromUtf8(command));
    }
    // shown() lists the class names opened, so 车辆档案 opens the same screen class as 车辆入库.
    EXPECT_EQ(fakes.modal->shown(), (QStringList{"Tfrmcarcolor", "Tfrmcarinstock", "Tfrmcarinstock"}));
    EXPECT_EQ(captions, (QStringList{"车辆基本设置", "车辆入库", "车辆入库"}));
}

// Runs every TEST_P of the fixture under both engines. PlateList needs no database and runs only
// once.
KT_BOTH_ENGINES(CarInStockTest);

}  // namespace
