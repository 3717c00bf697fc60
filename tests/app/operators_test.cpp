/*
 * Tests the operator administration screen Tfrmuser and the password change dialog
 * Tfrmchangepastword against the 管理员 table, running each fixture on both database engines.
 * AppSessionTest supplies the session, connection, fakes and helpers such as addOperator, logIn
 * and s. The screen is driven by calling its handlers directly. Results are checked by reading the
 * stored row back: a password hash followed by nine permission flags. The cases cover validation
 * messages, hashing of trimmed passwords, keeping at least one holder of 系统管理, confirmed deletion,
 * and logging in with a changed password.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>

#include "app/changepastworddlg.h"
#include "app/maindlg.h"
#include "app/userdlg.h"
#include "appsession.h"
#include "platform/crypto/passwordhash.h"
#include "platform/db/dataset.h"

namespace {

// Flag columns in the same order as the items of CheckListBox1, so item i and kFlags[i] refer to
// the same permission.
const QStringList kFlags = {"系统管理", "车辆管理", "人员管理", "租车管理", "系统查询",
                            "账目统计", "排名统计", "数据维护", "修改删除"};

}  // namespace

class OperatorsTest : public AppSessionTest {
  protected:
    void SetUp() override {
        AppSessionTest::SetUp();
        // Set before the screen is built, so its modify and delete buttons start enabled.
        session().AllowModifyDelete = true;
        screen = std::make_unique<Tfrmuser>(session());
        screen->show();
    }
    void TearDown() override {
        // The screen is destroyed before the base teardown, which releases the session and
        // connection it uses.
        screen.reset();
        AppSessionTest::TearDown();
    }

    // The stored row of an operator: 密码 and the nine flags; empty when there is none.
    QStringList stored(const QString& name) {
        // s() turns the name into a literal for the query. Index 0 of the result holds the stored
        // hash and indexes 1 to 9 hold "1" or "0" per flag, so mid(1) yields the flags alone.
        db::Dataset q(&conn());
        q.open(QStringLiteral("select * from [管理员] where [名称]=") + s(name));
        if (q.isEmpty()) return {};
        QStringList out{q.fieldByName(QStringLiteral("密码")).asString()};
        for (const QString& f : kFlags) out << (q.fieldByName(f).asBoolean() ? "1" : "0");
        return out;
    }
    int operatorCount() {
        db::Dataset q(&conn());
        q.open(QStringLiteral("select count(*) as n from [管理员]"));
        return static_cast<int>(q.fieldByName(QStringLiteral("n")).asInteger());
    }
    // Scans column 0 of the grid for the name and returns -1 when no row shows it.
    int rowOf(const QString& name) {
        for (int r = 0; r < screen->DBGrid1->rowCount(); ++r)
            if (screen->DBGrid1->item(r, 0)->text() == name) return r;
        return -1;
    }
    // Sets all nine items, checking only the listed indexes, so flags left from an earlier edit do
    // not carry over.
    void check(const QList<int>& items) {
        for (int i = 0; i < 9; ++i)
            screen->CheckListBox1->item(i)->setCheckState(items.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    void add(const QString& name, const QString& password, const QString& confirmation,
             const QList<int>& items) {
        // ToolButton1Click starts a new entry and ToolButton4Click saves it; no validation happens
        // between those two calls.
        screen->ToolButton1Click();
        screen->Edit1->setText(name);
        screen->Edit2->setText(password);
        screen->Edit3->setText(confirmation);
        check(items);
        screen->ToolButton4Click();
    }

    std::unique_ptr<Tfrmuser> screen;
};

TEST_P(OperatorsTest, AddStoresNamePasswordAndFlags) {
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("管理员设置"));
    EXPECT_EQ(screen->CheckListBox1->count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(screen->CheckListBox1->item(i)->text(), kFlags[i]);
    EXPECT_TRUE(screen->browsing());
    EXPECT_FALSE(screen->Edit1->isEnabled());

    // Name and password are padded while the confirmation is not, so the save must trim before
    // comparing them; flags {1,3,8} become 0,1,0,1,0,0,0,0,1.
    add(QStringLiteral(" 李四 "), QStringLiteral(" abc "), QStringLiteral("abc"), {1, 3, 8});

    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据保存成功！"});
    const QStringList row = stored(QStringLiteral("李四"));
    ASSERT_FALSE(row.isEmpty());
    // The saved flags must match exactly what add() checked, {1,3,8}, with every other flag 0.
    EXPECT_EQ(row.mid(1), (QStringList{"0", "1", "0", "1", "0", "0", "0", "0", "1"}));
    // The trimmed password, as a hash only.
    EXPECT_TRUE(crypto::isPasswordHash(row[0])) << row[0].toStdString();
    EXPECT_TRUE(crypto::verifyPassword(row[0], QStringLiteral("abc")));
    // Neither the grid nor the screen's dataset holds a password.
    EXPECT_EQ(screen->DBGrid1->columnCount(), 2);
    // A negative index means the dataset has no 密码 field at all.
    EXPECT_LT(screen->dataset().fieldIndex(QStringLiteral("密码")), 0);
    EXPECT_TRUE(screen->browsing());
    // A successful save returns to browsing with the inputs cleared.
    EXPECT_TRUE(screen->Edit1->text().isEmpty());
    EXPECT_GE(rowOf(QStringLiteral("李四")), 0);
}

TEST_P(OperatorsTest, AddRefusesIncompleteInput) {
    struct Case {
        const char* name;
        const char* password;
        const char* confirmation;
        const char* message;
    };
    // Blank-only name, password or confirmation is treated like an empty one, and a differing
    // confirmation is refused.
    const Case cases[] = {
        {"  ", "a", "a", "管理员不能为空！"},       {"王五", "", "a", "管理口令不能为空！"},
        {"王五", "   ", "a", "管理口令不能为空！"}, {"王五", "a", " ", "请您确认口令！"},
        {"王五", "a", "b", "口令确认有误！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fakes.messages->clear();
        add(QString::fromUtf8(c.name), QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation), {0});
        EXPECT_EQ(fakes.messages->texts(), QStringList{QString::fromUtf8(c.message)});
        // A refused save stays in editing, so ToolButton5Click cancels before the next case.
        EXPECT_FALSE(screen->browsing());
        screen->ToolButton5Click();
        EXPECT_TRUE(screen->browsing());
    }
    // None of the refused adds reached the table; the count stays at the single row present at the
    // start.
    EXPECT_EQ(operatorCount(), 1);
}

// Every flag is written as checked; a modification keeps the password while its inputs are left empty.
TEST_P(OperatorsTest, ModifyChangesEachFlagAndKeepsThePassword) {
    // Inserted straight into the table, so FormShow reloads the grid before the row can be found.
    addOperator(QStringLiteral("赵六"), QStringLiteral("pw"), QList<bool>(9, false));
    screen->FormShow();
    // The hash is taken once, and every round expects it unchanged.
    const QString hash = stored(QStringLiteral("赵六")).value(0);
    for (int flag = 0; flag < 9; ++flag) {
        SCOPED_TRACE(flag);
        fakes.messages->clear();
        screen->DBGrid1CellClick(rowOf(QStringLiteral("赵六")));
        screen->ToolButton2Click();
        // Modify opens with both password inputs empty, and leaving them empty keeps the stored
        // hash.
        EXPECT_TRUE(screen->Edit2->text().isEmpty());
        EXPECT_TRUE(screen->Edit3->text().isEmpty());
        EXPECT_EQ(screen->Edit1->text(), QStringLiteral("赵六"));
        // Exactly one flag per round: round 3, for example, expects 0,0,0,1,0,0,0,0,0.
        check({flag});
        screen->ToolButton4Click();
        EXPECT_EQ(fakes.messages->texts(), QStringList{"数据修改成功！"});
        QStringList expected{hash};
        for (int i = 0; i < 9; ++i) expected << (i == flag ? "1" : "0");
        EXPECT_EQ(stored(QStringLiteral("赵六")), expected);
    }
    // The grid click shows the stored flags.
    screen->DBGrid1CellClick(rowOf(QStringLiteral("赵六")));
    // After the last round only flag 8 is stored, and the grid click loads it back into the list.
    EXPECT_EQ(screen->CheckListBox1->item(8)->checkState(), Qt::Checked);
    EXPECT_EQ(screen->CheckListBox1->item(0)->checkState(), Qt::Unchecked);
}

// A forgotten password is replaced, never read: typed twice on a modification, it is stored as a new hash.
TEST_P(OperatorsTest, ModifyResetsAPasswordTypedTwice) {
    addOperator(QStringLiteral("赵六"), QStringLiteral("pw"), QList<bool>(9, false));
    screen->FormShow();
    screen->DBGrid1CellClick(rowOf(QStringLiteral("赵六")));
    screen->ToolButton2Click();
    EXPECT_TRUE(screen->Edit2->isEnabled());
    // "neu" against "new" is refused and the old hash still verifies "pw".
    screen->Edit2->setText(QStringLiteral("neu"));
    screen->Edit3->setText(QStringLiteral("new"));
    screen->ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"口令确认有误！"});
    EXPECT_TRUE(crypto::verifyPassword(stored(QStringLiteral("赵六")).value(0), QStringLiteral("pw")));

    fakes.messages->clear();
    // A padded password with an unpadded confirmation is accepted, because both are trimmed before
    // they are compared and hashed.
    screen->Edit2->setText(QStringLiteral(" new "));
    screen->Edit3->setText(QStringLiteral("new"));
    screen->ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据修改成功！"});
    const QString hash = stored(QStringLiteral("赵六")).value(0);
    EXPECT_TRUE(crypto::verifyPassword(hash, QStringLiteral("new")));
    EXPECT_FALSE(crypto::verifyPassword(hash, QStringLiteral("pw")));
}

TEST_P(OperatorsTest, DeleteAsksAndKeepsTheLastSystemAdministrator) {
    const int admin = rowOf(QStringLiteral("超级管理员"));
    ASSERT_GE(admin, 0);
    screen->DBGrid1CellClick(admin);
    // Refused while this row is the only one with 系统管理.
    screen->ToolButton3Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"不能删除最后一个拥有系统管理权限的管理员！"});
    EXPECT_EQ(operatorCount(), 1);

    // Taking 系统管理 from the last holder is refused as well.
    fakes.messages->clear();
    screen->ToolButton2Click();
    // Items 1 and 2 without item 0 would remove 系统管理 from its last holder.
    check({1, 2});
    screen->ToolButton4Click();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"不能取消最后一个拥有系统管理权限的管理员的系统管理权限！"});
    screen->ToolButton5Click();
    // value(1) is the 系统管理 flag, still "1" after the cancel.
    EXPECT_EQ(stored(QStringLiteral("超级管理员")).value(1), QStringLiteral("1"));

    // With a second administrator the first one may go, after the confirmation.
    addOperator(QStringLiteral("副管理员"), QStringLiteral("x"), {true});
    screen->FormShow();
    fakes.messages->clear();
    // The first delete prompt is answered no and the second yes, so the row survives the first
    // delete call and goes on the second.
    fakes.messages->answer({false, true});
    screen->DBGrid1CellClick(rowOf(QStringLiteral("超级管理员")));
    screen->ToolButton3Click();
    EXPECT_EQ(operatorCount(), 2);
    screen->DBGrid1CellClick(rowOf(QStringLiteral("超级管理员")));
    screen->ToolButton3Click();
    // Both prompts are recorded, and the no answer alone left the row in place.
    EXPECT_EQ(fakes.messages->texts(), (QStringList{"您确信要删除该数据！", "您确信要删除该数据！"}));
    EXPECT_TRUE(stored(QStringLiteral("超级管理员")).isEmpty());
    EXPECT_EQ(rowOf(QStringLiteral("超级管理员")), -1);

    // An operator without 系统管理 is deleted like any row; an empty table has nothing to delete.
    conn().execute(QStringLiteral("delete from [管理员]"));
    screen->FormShow();
    fakes.messages->clear();
    screen->ToolButton3Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据为空，没有可以删除的数据！"});
}

TEST_P(OperatorsTest, FailedSaveIsReportedAndStaysInEditing) {
    screen->ToolButton1Click();
    screen->Edit1->setText(QStringLiteral("孙七"));
    screen->Edit2->setText(QStringLiteral("1"));
    screen->Edit3->setText(QStringLiteral("1"));
    // The table is dropped after the inputs are filled, so only the save itself can fail.
    conn().execute(QStringLiteral("drop table 管理员"));
    screen->ToolButton4Click();
    ASSERT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    // Only the prefix is fixed; the rest of the text is not checked.
    EXPECT_TRUE(fakes.messages->last().text.startsWith(QStringLiteral("数据保存失败！")));
    EXPECT_FALSE(screen->browsing());
}

TEST_P(OperatorsTest, WithoutModifyDeleteTheButtonsAreOff) {
    // Changed after construction, so controlflag(true) must be called to apply it to the buttons.
    session().AllowModifyDelete = false;
    screen->controlflag(true);
    EXPECT_FALSE(screen->ToolButton2->isEnabled());
    EXPECT_FALSE(screen->ToolButton3->isEnabled());
    EXPECT_TRUE(screen->ToolButton1->isEnabled());
    screen->ToolButton1Click();
    // Modify and delete stay off in editing too, while save is on.
    EXPECT_FALSE(screen->ToolButton2->isEnabled());
    EXPECT_FALSE(screen->ToolButton3->isEnabled());
    EXPECT_TRUE(screen->ToolButton4->isEnabled());
}

class PasswordChangeTest : public AppSessionTest {
  protected:
    void SetUp() override {
        AppSessionTest::SetUp();
        // The operator holds the first flag, and the session's current operator row is opened on
        // it, which the dialog reads its name from.
        addOperator(QStringLiteral("钱八"), QStringLiteral("old"), {true});
        session().setOperator(QStringLiteral("钱八"));
        session().operatorRow().open(QStringLiteral("select * from [管理员] where [名称]=") + s("钱八"));
    }
    // The password the stored hash is of, among the ones this test types.
    QString storedPassword() {
        db::Dataset q(&conn());
        q.open(QStringLiteral("select [密码] from [管理员] where [名称]=") + s("钱八"));
        const QString hash = q.fieldByName(QStringLiteral("密码")).asString();
        for (const char* candidate : {"old", "new", " new ", "n"})
            if (crypto::verifyPassword(hash, QString::fromUtf8(candidate)))
                return QString::fromUtf8(candidate);
        return hash;
    }
};

TEST_P(PasswordChangeTest, ChecksThenStoresTheTrimmedPassword) {
    Tfrmchangepastword dialog(session());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("口令修改"));
    EXPECT_EQ(dialog.GroupBox1->title(), QStringLiteral("管理员名称：钱八"));
    struct Case {
        const char* old;
        const char* fresh;
        const char* confirmation;
        const char* caption;
        const char* message;
    };
    const Case cases[] = {
        {"olD", "n", "n", "错误", "您的口令不正确，请您重新输入！"},
        {"old", "", "", "提示", "请您输入您的新口令！"},
        {"old", "  ", "  ", "提示", "请您输入您的新口令！"},
        {"old", "new", "neW", "错误", "您输入的口令前后不一致，请您重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fakes.messages->clear();
        dialog.Edit1->setText(QString::fromUtf8(c.old));
        dialog.Edit2->setText(QString::fromUtf8(c.fresh));
        dialog.Edit3->setText(QString::fromUtf8(c.confirmation));
        dialog.Button1Click();
        ASSERT_EQ(fakes.messages->messages().size(), 1u);
        EXPECT_EQ(fakes.messages->last().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(fakes.messages->last().text, QString::fromUtf8(c.message));
        // No refused case changes the stored password.
        EXPECT_EQ(storedPassword(), QStringLiteral("old"));
    }
    EXPECT_TRUE(dialog.Edit3->text().isEmpty());  // emptied after the mismatch

    fakes.messages->clear();
    // A padded old password still matches, and " new " is stored trimmed, as "new".
    dialog.Edit1->setText(QStringLiteral(" old "));
    dialog.Edit2->setText(QStringLiteral(" new "));
    dialog.Edit3->setText(QStringLiteral("new"));
    dialog.Button1Click();
    ASSERT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(fakes.messages->last().caption, QStringLiteral("修改成功"));
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("您的新口令已经生效，请您记牢！"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(storedPassword(), QStringLiteral("new"));

    // The new password logs in, typed with blanks as well.
    fakes.messages->clear();
    // Queues a handler for the TfrmMain that a successful login opens, so shown() records its
    // class name.
    fakes.modal->push<TfrmMain>([](TfrmMain&) {});
    logIn(QStringLiteral("钱八"), QStringLiteral(" new "));
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(u'|').toStdString();
    EXPECT_EQ(fakes.modal->shown(), QStringList{"TfrmMain"});
}

// The password change opened from the main window's toolbar.
TEST_P(PasswordChangeTest, OpensFromTheMainWindow) {
    TfrmMain main(session());
    // Button2Click closes the dialog without changing anything.
    fakes.modal->push<Tfrmchangepastword>([](Tfrmchangepastword& d) { d.Button2Click(); });
    // The toolbar button is looked up by its text.
    main.toolButton(QStringLiteral("修改口令"))->trigger();
    EXPECT_EQ(fakes.modal->shown(), QStringList{"Tfrmchangepastword"});
}

// Instantiates each parameterized fixture once per database engine.
KT_BOTH_ENGINES(OperatorsTest);
KT_BOTH_ENGINES(PasswordChangeTest);
