/*
 * Exercises the driver list Tfrmmotorman and its editor Tfrmmotormana on every engine the fixture
 * is run against. Each test builds a list over the shared session and queues a script for the
 * editor. It then fires a list action (add, modify, delete or double-click), and the script runs
 * against the editor that action opens. Outcomes are read back from the rows of 司机档案 and from the
 * texts the fake message box collected. The fixture's helpers seed a driver directly, fill every
 * required editor input with fixed values and queue editor scripts.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <map>

#include "parties/motormanadlg.h"
#include "parties/motormandlg.h"
#include "partiestest.h"
#include "platform/ui/datebox.h"

namespace {

class DriversTest : public PartiesTest {
  protected:
    // Seeds a driver with 2 violations and 3 accidents, written straight to the table, so an edit
    // can be checked to leave the counters as they were.
    void insertDriver(const QString& name, const QString& sex) {
        conn().execute(
            QStringLiteral("insert into [司机档案] ([姓名],[性别],[违章次数],[出险次数]) values (") +
            s(name) + "," + s(sex) + ",2,3)");
    }
    // Sets every input the required-input check looks at; sex, education and the counters are left
    // alone, so a test sets only what it is about.
    static void fill(Tfrmmotormana& e, const QString& name) {
        e.nameEdit->setText(name);
        e.licenceEdit->setText(QStringLiteral("L1"));
        e.idNumberEdit->setText(QStringLiteral("110"));
        e.phoneEdit->setText(QStringLiteral("010-1"));
        e.birthBox->setValue(QDate(1980, 1, 2));
        e.licensedBox->setValue(QDate(2000, 3, 4));
        e.hiredBox->setValue(QDate(2020, 5, 6));
        e.classBox->setEditText(QStringLiteral("B2"));
        e.idKindBox->setEditText(QStringLiteral("护照"));
    }
    // The script must be queued before the list action that opens the editor, since that action is
    // what runs it.
    void script(std::function<void(Tfrmmotormana&)> f) { fakes.modal->push<Tfrmmotormana>(std::move(f)); }
};

TEST_P(DriversTest, AddsWithContinueThenExitAndCountersStartAtZero) {
    Tfrmmotorman list(*session);
    list.FormShow();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("司机管理"));
    EXPECT_EQ(list.addButton->text(), QStringLiteral(" 添加 "));
    // Runs inside the editor that AddClick opens below; the list's query is read while the editor
    // is still open, so the count of 1 shows the list reloads after each save.
    script([&](Tfrmmotormana& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("添加司机档案"));
        EXPECT_TRUE(e.maleRadio->isChecked());
        EXPECT_EQ(e.violationsEdit->text(), QStringLiteral("0"));
        fill(e, QStringLiteral("张三"));
        e.femaleRadio->setChecked(true);
        e.educationBox->setEditText(QStringLiteral("大专"));
        // Save-continue stores the row and resets the form: name emptied, male selected again,
        // focus back on the name.
        e.SaveContinueClick();
        EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
        EXPECT_EQ(e.nameEdit->text(), QString());
        EXPECT_TRUE(e.maleRadio->isChecked());
        EXPECT_EQ(e.focusWidget(), e.nameEdit);
        EXPECT_EQ(list.query().recordCount(), 1);
        fill(e, QStringLiteral("张三"));  // names need not be unique
        e.violationsEdit->clear();        // an emptied counter is stored as 0
        e.accidentsEdit->setText(QStringLiteral("4"));
        // The second row is stored with male (reset by save-continue), 0 violations (the emptied
        // counter), 4 accidents and no education, because the reset also cleared the education
        // box.
        e.SaveExitClick();
    });
    list.AddClick();
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
    // Ordering by ID gives insertion order, so the first row is the female one saved through
    // save-continue.
    EXPECT_EQ(
        rows("select 姓名,性别,出生年月,领照日期,聘用日期,驾驶证号,准驾车型,证件,证件号码,联系电话,违章次数,"
             "出险次数,学历 from 司机档案 order by ID"),
        QStringList({"张三|女|1980-01-02|2000-03-04|2020-05-06|L1|B2|护照|110|010-1|0|0|大专",
                     "张三|男|1980-01-02|2000-03-04|2020-05-06|L1|B2|护照|110|010-1|0|4|"}));
    EXPECT_EQ(list.query().recordCount(), 2);
}

TEST_P(DriversTest, ChecksRequiredInputsInOrderWithTheFocusOnEach) {
    // The nine warnings in the order the editor checks them; the test expects exactly this
    // sequence.
    const QStringList order = {"请您填写司机姓名！", "请您填写驾驶证号！", "请您填写证件号码！",
                               "请您填写联系电话！", "请您填写出生年月！", "请您填写领照日期！",
                               "请您填写聘用日期！", "请您填写准驾车型！", "请您填写证件！"};
    // Both save buttons must run the same checks in the same order.
    for (const bool viaContinue : {true, false}) {
        SCOPED_TRACE(viaContinue ? "保存继续" : "保存退出");
        conn().execute("delete from 司机档案");
        Tfrmmotorman list(*session);
        list.FormShow();
        QStringList shown;
        script([&](Tfrmmotormana& e) {
            // Inputs holding only spaces count as empty, so the first warning is about the name.
            e.nameEdit->setText(QStringLiteral("  "));
            e.classBox->setEditText(QString());
            e.idKindBox->setEditText(QStringLiteral(" "));
            // Maps each input that can take the focus after a warning to an action that makes its
            // check pass.
            const std::map<QWidget*, std::function<void()>> fillers = {
                {e.nameEdit, [&] { e.nameEdit->setText(QStringLiteral("李四")); }},
                {e.licenceEdit, [&] { e.licenceEdit->setText(QStringLiteral("L")); }},
                {e.idNumberEdit, [&] { e.idNumberEdit->setText(QStringLiteral("I")); }},
                {e.phoneEdit, [&] { e.phoneEdit->setText(QStringLiteral("P")); }},
                {e.birthBox, [&] { e.birthBox->setValue(QDate(1980, 1, 1)); }},
                {e.licensedBox, [&] { e.licensedBox->setValue(QDate(2000, 1, 1)); }},
                {e.hiredBox, [&] { e.hiredBox->setValue(QDate(2020, 1, 1)); }},
                {e.classBox, [&] { e.classBox->setEditText(QStringLiteral("C1")); }},
                {e.idKindBox, [&] { e.idKindBox->setEditText(QStringLiteral("其他")); }},
            };
            // Twelve passes exceed the nine checks, so a save that never succeeds still ends. Each
            // pass saves, stops at the first save that shows nothing, and otherwise records the
            // warning and fills the focused input. A focus on any input not in the map fails the
            // assertion and leaves the script.
            for (int i = 0; i < 12; ++i) {
                fakes.messages->clear();
                viaContinue ? e.SaveContinueClick() : e.SaveExitClick();
                if (fakes.messages->empty()) break;
                shown << fakes.messages->last().text;
                const auto filler = fillers.find(e.focusWidget());
                ASSERT_NE(filler, fillers.end()) << shown.last().toStdString();
                filler->second();
            }
            // After a successful save-continue the editor stays open, so it is cancelled to let
            // AddClick return; save-exit closes it by itself.
            if (viaContinue) e.CancelClick();
        });
        list.AddClick();
        EXPECT_EQ(shown, order);
        // Only one row exists because the loop stops at the first silent save; education stays
        // empty since no filler sets it.
        EXPECT_EQ(rows("select 姓名,准驾车型,证件,学历 from 司机档案"), QStringList({"李四|C1|其他|"}));
    }
}

TEST_P(DriversTest, EditKeepsTheCaptionAndReportsTheChange) {
    insertDriver("张三", "F");
    Tfrmmotorman list(*session);
    list.FormShow();
    script([&](Tfrmmotormana& e) {
        // An edit keeps the add caption, hides save-continue and renames save-exit to 保存.
        EXPECT_EQ(e.windowTitle(), QStringLiteral("添加司机档案"));
        EXPECT_FALSE(e.saveContinueButton->isVisible());
        EXPECT_EQ(e.saveExitButton->text(), QStringLiteral("保存"));
        // The seeded sex is "F", and any value other than 男 shows as female.
        EXPECT_TRUE(e.femaleRadio->isChecked());  // anything but "男"
        EXPECT_EQ(e.violationsEdit->text(), QStringLiteral("2"));
        fill(e, QStringLiteral("张三丰"));
        // fill leaves the counters alone, so the stored 2 and 3 must come back unchanged.
        e.SaveExitClick();
    });
    list.ModifyClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList({"数据修改成功！"}));
    // The seeded "F" is written back as 女, the value the female radio stores.
    EXPECT_EQ(rows("select 姓名,性别,违章次数,出险次数 from 司机档案"), QStringList({"张三丰|女|2|3"}));
}

TEST_P(DriversTest, ARefusedPostKeepsTheEditorOpenWithItsText) {
    Tfrmmotorman list(*session);
    list.FormShow();
    script([&](Tfrmmotormana& e) {
        fill(e, QStringLiteral("张三"));
        e.violationsEdit->setText(QStringLiteral("1"));
        // Dropping the table makes the save's post fail, so the editor must show the storage error
        // and stay open with the operator's input intact.
        conn().execute("drop table 司机档案");
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList({"数据库发生异常，造成存储失败！"}));
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(e.nameEdit->text(), QStringLiteral("张三"));
        // Cancelling is required to close the editor so AddClick returns.
        e.CancelClick();
    });
    list.AddClick();
}

TEST_P(DriversTest, DeleteAsksAndIgnoresRentalsNamingTheDriver) {
    insertDriver("张三", "男");
    // A rental whose 司机 holds the name followed by a slash; deleting the driver must leave this
    // row as it is.
    conn().execute("insert into [车辆出租] ([合同号],[司机],[状态]) values (" + s("R1") + "," + s("张三/") +
                   "," + s("未结算") + ")");
    Tfrmmotorman list(*session);
    list.FormShow();
    // The first confirmation is answered no and the second yes.
    fakes.messages->answer({false, true});
    list.DeleteClick();
    EXPECT_EQ(rows("select 姓名 from 司机档案"), QStringList({"张三"}));
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList({"您确信要删除此条记录吗？", "您确信要删除此条记录吗？"}));
    EXPECT_TRUE(rows("select * from 司机档案").isEmpty());
    EXPECT_EQ(rows("select 司机 from 车辆出租"), QStringList({"张三/"}));
    // With the table now empty, modify and delete each report that there is nothing to act on
    // instead of opening the editor or asking.
    list.ModifyClick();
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts().mid(2),
              QStringList({"数据为空，没有可以修改的对象！", "数据为空，没有可以删除的对象！"}));
}

TEST_P(DriversTest, ModifyAndDeleteFollowThePermission) {
    insertDriver("张三", "男");
    for (const bool allowed : {false, true}) {
        // The permission is read when the list is built, so each pass builds a new list.
        session->AllowModifyDelete = allowed;
        Tfrmmotorman list(*session);
        list.show();
        EXPECT_EQ(list.modifyButton->isEnabled(), allowed);
        EXPECT_EQ(list.deleteButton->isEnabled(), allowed);
        if (allowed) script([](Tfrmmotormana& e) { e.CancelClick(); });
        // A double-click opens the editor only when allowed; the cancel script is queued just
        // then, and the modal runner's count of shown dialogs tells whether it opened.
        list.GridDblClick();
        EXPECT_EQ(fakes.modal->shown().size(), allowed ? 1 : 0);
    }
}

// Instantiates the parameterized fixture so every TEST_P above runs once per engine.
KT_BOTH_ENGINES(DriversTest);

}  // namespace
