/*
 * Drives the six-tab lookup-table editor through its browse and edit modes under both engines.
 * Each tab pairs a query over one lookup table with a grid and a text box. The tool buttons add,
 * modify, delete, save, cancel and close. browsing() and editing() check the full pattern of
 * enabled buttons, grids, text boxes and tabs that each mode must show. values() reads a table
 * straight from the database in ID order, so stored rows can be compared with what shown() reads
 * from a tab's grid model. Messages go to a fake service whose queued answers reply to the delete
 * question.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/appsession.h"
#include "fleet/carcolordlg.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"

namespace {

class CarColorTest : public AppSessionTest {
  protected:
    // The values of a lookup table in ID order.
    QStringList values(const QString& table, const QString& column) {
        db::Dataset ds(&conn());
        // Ordering by ID makes insertion order the expected order, so a test can list values in
        // the order it added them.
        ds.open(QStringLiteral("select * from [") + table + QStringLiteral("] order by [ID]"));
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) out << ds.text(r, ds.fieldIndex(column));
        return out;
    }
    void insert(const QString& table, const QString& column, const QString& value) {
        // Only the value goes through s(); the table and column names are spliced between brackets
        // as given.
        conn().execute(QStringLiteral("insert into [") + table + QStringLiteral("] ([") + column +
                       QStringLiteral("]) values (") + s(value) + QStringLiteral(")"));
    }
    // The texts the grid of a tab shows.
    static QStringList shown(Tfrmcarcolor& screen, int tab) {
        // Reads only column 0, the one field each lookup grid displays, through the model's
        // display text.
        ui::DatasetModel* model = screen.list(tab).grid->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->displayText(r, 0);
        return out;
    }
    static bool browsing(Tfrmcarcolor& screen) {
        // Browse mode means add, modify and delete are on and save and cancel are off. On every
        // tab the grid is enabled, the text box is disabled and the tab itself can be selected.
        bool ok = screen.mode() == Tfrmcarcolor::Mode::Browse && screen.ToolButton1->isEnabled() &&
                  screen.ToolButton2->isEnabled() && screen.ToolButton3->isEnabled() &&
                  !screen.ToolButton4->isEnabled() && !screen.ToolButton5->isEnabled();
        for (int i = 0; i < Tfrmcarcolor::kLists; ++i)
            ok = ok && screen.list(i).grid->isEnabled() && !screen.list(i).edit->isEnabled() &&
                 screen.PageControl1->isTabEnabled(i);
        return ok;
    }
    static bool editing(Tfrmcarcolor& screen) {
        // For the five mode buttons, edit mode is the exact mirror of browse mode.
        bool ok = screen.mode() == Tfrmcarcolor::Mode::Edit && !screen.ToolButton1->isEnabled() &&
                  !screen.ToolButton2->isEnabled() && !screen.ToolButton3->isEnabled() &&
                  screen.ToolButton4->isEnabled() && screen.ToolButton5->isEnabled();
        // Only the active tab can be reached; the others are disabled with everything on them.
        for (int i = 0; i < Tfrmcarcolor::kLists; ++i)
            ok = ok && !screen.list(i).grid->isEnabled() &&
                 screen.PageControl1->isTabEnabled(i) == (i == screen.activeIndex());
        // Besides the tab check above, the active tab's text box must be the one input left
        // enabled.
        return ok && screen.active().edit->isEnabled();
    }
};

TEST_P(CarColorTest, CaptionsAndTheFirstList) {
    // One type row is seeded so the first tab has a current row to show in both its grid and its
    // text box.
    insert(QStringLiteral("车辆类型"), QStringLiteral("类型"), QStringLiteral("轿车"));
    Tfrmcarcolor screen(session());
    screen.FormShow();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("车辆基本设置"));
    QStringList buttons;
    for (QPushButton* b : {screen.ToolButton1, screen.ToolButton2, screen.ToolButton3, screen.ToolButton4,
                           screen.ToolButton5, screen.ToolButton6})
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"添加", "修改", "删除", "保存", "取消", "退出"}));
    QStringList tabs;
    QStringList headers;
    for (int i = 0; i < Tfrmcarcolor::kLists; ++i) {
        tabs << screen.PageControl1->tabText(i);
        headers << screen.list(i).grid->model()->headerData(0, Qt::Horizontal).toString();
    }
    EXPECT_EQ(tabs, (QStringList{"类型", "名称", "颜色", "燃油", "随车附件", "付款方式"}));
    EXPECT_EQ(headers, (QStringList{"车辆类型", "车辆名称", "车辆颜色", "车辆燃油", "随车附件", "付款方式"}));

    EXPECT_EQ(screen.activeIndex(), 0);
    EXPECT_TRUE(browsing(screen));
    // The type list is read without an order clause, while the colour list checked below is read
    // in ID order.
    EXPECT_EQ(screen.list(0).query->sql(), QStringLiteral("select * from [车辆类型]"));
    EXPECT_EQ(shown(screen, 0), QStringList{"轿车"});
    EXPECT_EQ(screen.list(0).edit->text(), QStringLiteral("轿车"));  // the text box shows the current row

    screen.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(screen.list(2).query->sql(), QStringLiteral("select * from [车辆颜色] order by [ID]"));
}

// Adding on every tab stores the value as typed in that tab's table: blanks and repeats are accepted.
TEST_P(CarColorTest, AddAndSaveOnEveryTab) {
    const struct {
        const char* table;
        const char* column;
    } lists[] = {{"车辆类型", "类型"}, {"车辆名称", "名称"}, {"车辆颜色", "颜色"},
                 {"车辆燃油", "燃油"}, {"随车附件", "附件"}, {"付款方式", "方式"}};
    Tfrmcarcolor screen(session());
    screen.FormShow();
    // Each tab is first made current so that the add and save buttons act on its own query and
    // table.
    for (int i = 0; i < Tfrmcarcolor::kLists; ++i) {
        SCOPED_TRACE(lists[i].table);
        screen.PageControl1->setCurrentIndex(i);
        // The accessory list starts with the usual accessories; the others start empty.
        const QStringList before =
            values(QString::fromUtf8(lists[i].table), QString::fromUtf8(lists[i].column));
        for (const QString& typed : {QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral(" ")}) {
            screen.ToolButton1Click();
            ASSERT_TRUE(editing(screen));
            // Each add starts from an empty text box, even though the previous save left 甲 showing
            // as the current row.
            EXPECT_TRUE(screen.list(i).edit->text().isEmpty());
            screen.list(i).edit->setText(typed);
            screen.ToolButton4Click();
            EXPECT_TRUE(browsing(screen));
        }
        EXPECT_EQ(values(QString::fromUtf8(lists[i].table), QString::fromUtf8(lists[i].column)),
                  before + (QStringList{"甲", "甲", " "}));
        // The grid grows by three as well, so each save also reloads the tab's query.
        EXPECT_EQ(shown(screen, i).size(), before.size() + 3);
    }
    // On failure, every message raised is printed joined by commas.
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
}

TEST_P(CarColorTest, ModifyRenamesTheCurrentRow) {
    insert(QStringLiteral("车辆颜色"), QStringLiteral("颜色"), QStringLiteral("红"));
    insert(QStringLiteral("车辆颜色"), QStringLiteral("颜色"), QStringLiteral("白"));
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.PageControl1->setCurrentIndex(2);
    // moveTo(1) selects 白, the second row in ID order. Modify must load that row's text and select
    // all of it so that typing replaces it.
    screen.list(2).query->moveTo(1);
    screen.ToolButton2Click();
    ASSERT_TRUE(editing(screen));
    EXPECT_EQ(screen.list(2).edit->text(), QStringLiteral("白"));
    EXPECT_EQ(screen.list(2).edit->selectedText(), QStringLiteral("白"));
    screen.list(2).edit->setText(QStringLiteral("银灰"));
    screen.ToolButton4Click();
    EXPECT_TRUE(browsing(screen));
    // Only the current row changes: 红 keeps its place and 白 becomes 银灰.
    EXPECT_EQ(values(QStringLiteral("车辆颜色"), QStringLiteral("颜色")), (QStringList{"红", "银灰"}));
}

TEST_P(CarColorTest, ModifyAndDeleteOnAnEmptyList) {
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.PageControl1->setCurrentIndex(3);
    // The fuel tab has no rows, so modify reports an error and never leaves browse mode.
    screen.ToolButton2Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空，没有可以修改的对象！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(browsing(screen));

    // "删除" asks before it looks at the list.
    fakes.messages->clear();
    // Answers are used in order. false refuses the first delete, so it stops after its question.
    // true accepts the second, which then finds the list empty and adds the error after its
    // question.
    fakes.messages->answer({false, true});
    screen.ToolButton3Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    screen.ToolButton3Click();
    EXPECT_EQ(fakes.messages->texts(), (QStringList{"您确信要删除此条纪录吗？", "您确信要删除此条纪录吗？",
                                                    "数据为空，没有可以删除的对象！"}));
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
}

TEST_P(CarColorTest, DeleteAsksAndRemovesTheCurrentRow) {
    for (const char* v : {"汽油", "柴油", "电"})
        insert(QStringLiteral("车辆燃油"), QStringLiteral("燃油"), QString::fromUtf8(v));
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.PageControl1->setCurrentIndex(3);
    // Row 1 in ID order is 柴油, the row the confirmed delete below must remove.
    screen.list(3).query->moveTo(1);

    fakes.messages->answer({false});
    screen.ToolButton3Click();
    // A refused question leaves all three rows in place.
    EXPECT_EQ(values(QStringLiteral("车辆燃油"), QStringLiteral("燃油")).size(), 3);

    fakes.messages->answer({true});
    screen.ToolButton3Click();
    EXPECT_EQ(values(QStringLiteral("车辆燃油"), QStringLiteral("燃油")), (QStringList{"汽油", "电"}));
    EXPECT_EQ(shown(screen, 3), (QStringList{"汽油", "电"}));
    // After the delete, the tab's query is reopened with the same ordered SQL, and the grid
    // mirrors the table.
    EXPECT_EQ(screen.list(3).query->sql(), QStringLiteral("select * from [车辆燃油] order by [ID]"));
    EXPECT_TRUE(browsing(screen));
}

// "取消" discards the pending row of its own tab only.
TEST_P(CarColorTest, CancelDiscardsThePendingRow) {
    insert(QStringLiteral("车辆燃油"), QStringLiteral("燃油"), QStringLiteral("汽油"));
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.PageControl1->setCurrentIndex(3);
    screen.ToolButton1Click();
    screen.list(3).edit->setText(QStringLiteral("氢"));
    // Cancel on an add drops the pending row. The grid still holds only 汽油, and the text box goes
    // back to showing the current row.
    screen.ToolButton5Click();
    EXPECT_TRUE(browsing(screen));
    EXPECT_EQ(shown(screen, 3), QStringList{"汽油"});
    EXPECT_EQ(screen.list(3).edit->text(), QStringLiteral("汽油"));

    // Modify followed by cancel leaves the stored 汽油 unchanged in the table.
    screen.ToolButton2Click();
    screen.list(3).edit->setText(QStringLiteral("氢"));
    screen.ToolButton5Click();
    EXPECT_EQ(values(QStringLiteral("车辆燃油"), QStringLiteral("燃油")), QStringList{"汽油"});
}

// While a row is pending, the other lists cannot be reached: no row is left pending on a tab the operator
// has left, and "保存" always posts the row that was begun.
TEST_P(CarColorTest, OtherListsAreLockedWhileARowIsPending) {
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.ToolButton1Click();
    screen.list(0).edit->setText(QStringLiteral("客车"));
    for (int i = 1; i < Tfrmcarcolor::kLists; ++i) EXPECT_FALSE(screen.PageControl1->isTabEnabled(i));
    EXPECT_TRUE(screen.PageControl1->isTabEnabled(0));

    // Even a change forced past the disabled tabs comes back to the pending row's tab.
    screen.PageControl1->setCurrentIndex(2);
    // Selecting a disabled tab in code is undone. The active index stays 0 and the insert is still
    // pending on that tab's query.
    EXPECT_EQ(screen.activeIndex(), 0);
    EXPECT_EQ(screen.list(0).query->state(), db::Dataset::State::Insert);

    screen.ToolButton4Click();
    EXPECT_TRUE(browsing(screen));
    EXPECT_EQ(values(QStringLiteral("车辆类型"), QStringLiteral("类型")), QStringList{"客车"});
    EXPECT_TRUE(values(QStringLiteral("车辆颜色"), QStringLiteral("颜色")).isEmpty());

    screen.PageControl1->setCurrentIndex(2);
    // Once the row is saved, the tabs are free again and no query is left in insert state.
    EXPECT_EQ(screen.activeIndex(), 2);
    for (int i = 0; i < Tfrmcarcolor::kLists; ++i)
        EXPECT_NE(screen.list(i).query->state(), db::Dataset::State::Insert) << i;
}

// A refused save keeps the pending row and the edit mode; the operator can save again once the database
// takes it, or cancel.
TEST_P(CarColorTest, RefusedSaveKeepsThePendingRow) {
    Tfrmcarcolor screen(session());
    screen.FormShow();
    screen.PageControl1->setCurrentIndex(1);
    screen.ToolButton1Click();
    screen.list(1).edit->setText(QStringLiteral("捷达"));
    // Renaming the table under the open query makes the post fail at the database rather than in
    // the screen's own checks.
    conn().execute(QStringLiteral("alter table 车辆名称 rename to 车辆名称旧"));
    screen.ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据库发生异常，造成存储失败！"});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(editing(screen));
    EXPECT_EQ(screen.list(1).query->state(), db::Dataset::State::Insert);
    EXPECT_EQ(screen.list(1).edit->text(), QStringLiteral("捷达"));

    // With the name restored, a second save posts the same pending row that the failed save kept.
    conn().execute(QStringLiteral("alter table 车辆名称旧 rename to 车辆名称"));
    screen.ToolButton4Click();
    EXPECT_TRUE(browsing(screen));
    EXPECT_EQ(values(QStringLiteral("车辆名称"), QStringLiteral("名称")), QStringList{"捷达"});
}

// Closing the screen with a pending row stores nothing.
TEST_P(CarColorTest, ExitDiscardsAPendingRow) {
    Tfrmcarcolor screen(session());
    // show() is used so that the visibility check after exit means something.
    screen.show();
    screen.ToolButton1Click();
    screen.list(0).edit->setText(QStringLiteral("跑车"));
    // Exit hides the screen. The pending insert is dropped rather than posted, so the type table
    // stays empty.
    screen.ToolButton6Click();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_TRUE(values(QStringLiteral("车辆类型"), QStringLiteral("类型")).isEmpty());
}

// Runs each TEST_P of the fixture under both engines, which the fixture's isSqlite() tells apart.
KT_BOTH_ENGINES(CarColorTest);

}  // namespace
