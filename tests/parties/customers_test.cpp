/*
 * Tests the customer list screen (Tfrmcum) and its modal editor (Tfrmcusa) by driving their click
 * handlers directly and then reading the tables back. An editor test first queues a script with
 * fakes.modal, then presses Add or Modify on the list; the script runs inside the editor once the
 * list opens it. Messages the screens show are recorded in fakes.messages, and the answers to
 * their questions are queued in it before the click that asks. Rows are set up with plain SQL, so
 * each test controls exactly which customers, rentals, reservations and members exist.
 */
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>

#include "parties/cumdlg.h"
#include "parties/cusadlg.h"
#include "partiestest.h"
#include "platform/ui/datebox.h"

namespace {

// The exit-save warning for a number found in use; it comes last in that save's check order, after
// every required input has passed.
const QString kTaken = QStringLiteral("该编号已存在,系统将重新生成一个编号,请您重新保存数据!");
// The refusal for a number that is in use and must be changed; save-continue gives it right after
// the empty-number check, and editing gives it for a changed number.
const QString kNumberInUse = QStringLiteral("当前填写的客户编号编号已存在,请更换其他编号！");

class CustomersTest : public PartiesTest {
  protected:
    // Sex is always 男, and the blacklist flag goes in through the connection's own true/false
    // literal, because the tables compare it against that literal.
    void insertCustomer(const QString& number, const QString& name, bool blacklisted = false) {
        conn().execute(QStringLiteral("insert into [客户档案] ([客户编号],[姓名],[性别],[黑名单]) values (") +
                       s(number) + "," + s(name) + "," + s("男") + "," +
                       (blacklisted ? trueLiteral() : falseLiteral()) + ")");
    }
    // Takes the table name, so the same insert serves 车辆出租, 车辆预租 and 预租撤消; only contract, customer
    // type and customer number are set.
    void insertRental(const QString& table, const QString& contract, const QString& type,
                      const QString& number) {
        conn().execute(QStringLiteral("insert into [") + table +
                       "] ([合同号],[客户类型],[客户编号]) values (" + s(contract) + "," + s(type) + "," +
                       s(number) + ")");
    }
    // Fills the inputs a save needs (the mobile number stands for the telephone).
    static void fill(Tfrmcusa& e, const QString& name) {
        e.nameEdit->setText(name);
        e.birthdayBox->setValue(QDate(1990, 5, 6));
        e.idKindBox->setEditText(QStringLiteral("身份证"));
        e.idNumberEdit->setText(QStringLiteral("110101199005060011"));
        e.mobileEdit->setText(QStringLiteral("13900000000"));
        // The registration date is set only when the box is empty, so a date the editor preset or
        // the test chose is kept.
        if (e.registeredBox->isEmpty()) e.registeredBox->setValue(QDate(2024, 1, 1));
    }
    // The queued function is run by fakes.modal on the next Tfrmcusa shown modally, so it must be
    // queued before the list click that opens the editor.
    void script(std::function<void(Tfrmcusa&)> f) { fakes.modal->push<Tfrmcusa>(std::move(f)); }
};

TEST_P(CustomersTest, AddsWithContinueThenExitAndClearsThePhotoForTheNextCustomer) {
    const QString photo = picture(QStringLiteral("a.png"));
    Tfrmcum list(*session);
    list.FormShow();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("客户档案管理"));
    // The file dialog's answer is queued before ChoosePhotoClick opens that dialog.
    fakes.files->answer(photo);
    script([&](Tfrmcusa& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("添加客户档案 "));
        EXPECT_EQ(e.numberEdit->text(), QStringLiteral("00001"));
        // A new customer's registration date starts as the fixture clock's today.
        EXPECT_EQ(e.registeredBox->value(), QDate(2024, 3, 15));
        EXPECT_TRUE(e.saveContinueButton->isVisible());
        fill(e, QStringLiteral("张三"));
        e.phoneEdit->setText(QStringLiteral("010-1"));
        e.femaleRadio->setChecked(true);
        e.ChoosePhotoClick();
        EXPECT_TRUE(e.photoShown());
        // Save-continue stores the row and resets the editor for the next customer without closing
        // it; the count of 1 below shows that the list behind was already reloaded.
        e.SaveContinueClick();
        EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
        // The next customer starts empty: new number, today, "男", no photo.
        EXPECT_EQ(e.numberEdit->text(), QStringLiteral("00002"));
        EXPECT_EQ(e.nameEdit->text(), QString());
        EXPECT_TRUE(e.maleRadio->isChecked());
        EXPECT_EQ(e.photoPath(), QString());
        EXPECT_FALSE(e.photoShown());
        EXPECT_EQ(e.focusWidget(), e.idKindBox);
        EXPECT_EQ(list.query().recordCount(), 1);
        fill(e, QStringLiteral("李四"));
        e.SaveExitClick();
    });
    list.AddClick();
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
    // The second row has no telephone and no photo path, which proves the reset after the first
    // save cleared them; the mobile number alone satisfies the telephone check.
    EXPECT_EQ(
        rows("select 客户编号,姓名,性别,联系电话,联系手机,照片路径,登记日期 from 客户档案 order by 客户编号"),
        QStringList({"00001|张三|女|010-1|13900000000|" + photo + "|2024-03-15",
                     "00002|李四|男||13900000000||2024-03-15"}));
    // The list behind was reloaded in ID order.
    EXPECT_EQ(list.query().sql(), QStringLiteral("select * from [客户档案] order by [ID]"));
    EXPECT_EQ(list.query().recordCount(), 2);
}

// The form has two inputs to a line: Tab reads it line by line and passes over the remark; Enter in a
// one-line input moves on.
TEST_P(CustomersTest, TabAndEnterWalkTheEditorLineByLine) {
    Tfrmcum list(*session);
    list.FormShow();
    script([&](Tfrmcusa& e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // The inner line edit of a combo box or spin box takes the focus itself, so mapping it to
        // its parent lets the walk be compared with the editor's members.
        auto focused = [] {
            QWidget* focus = QApplication::focusWidget();
            if (focus && (qobject_cast<QComboBox*>(focus->parentWidget()) ||
                          qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
                return focus->parentWidget();
            return focus;
        };
        const QList<QWidget*> expected{e.numberEdit,    e.nameEdit,     e.maleRadio,   e.birthdayBox,
                                       e.idKindBox,     e.idNumberEdit, e.licenceEdit, e.phoneEdit,
                                       e.mobileEdit,    e.mailEdit,     e.addressEdit, e.postcodeEdit,
                                       e.registeredBox, e.remarkEdit};
        e.numberEdit->setFocus();
        QList<QWidget*> walked{focused()};
        // One Tab per expected widget gives expected.size()+1 entries, and the extra last entry
        // shows where Tab goes after the remark.
        for (int i = 1; i <= expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focused();
        }
        EXPECT_EQ(walked.mid(0, expected.size()), expected);
        // The remark is a multi-line input, which would otherwise keep Tab for itself; the focus
        // must move on to some other widget inside the editor.
        EXPECT_TRUE(walked.last() != e.remarkEdit && e.isAncestorOf(walked.last()))
            << "the remark passes Tab on";

        e.phoneEdit->setFocus();
        // In a one-line input, Enter moves the focus on the way Tab does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focused(), e.mobileEdit);
        e.CancelClick();
    });
    list.AddClick();
    // No script left pending proves the editor really opened and ran it.
    EXPECT_EQ(fakes.modal->pendingScripts(), 0u);
}

// Each save is pressed until it stores; after each warning the input holding the focus is filled. The
// warnings therefore show the order of the checks and that the focus lands on the offending input.
TEST_P(CustomersTest, ChecksRequiredInputsInScreenOrderWithTheFocusOnEach) {
    insertCustomer("00001", "老客户");
    // Save-continue checks in this order, with the in-use number checked right after the empty
    // one.
    const QStringList continueOrder = {
        "请您填写客户编号！", kNumberInUse,         "请您填写客户姓名！", "请您填写客户生日！",
        "请您填写登记日期！", "请您填写客户证件！", "请您填写证件号码！", "请您填写客户联系电话！"};
    // Save-exit puts the telephone before the ID, and it finds a number in use only at the very
    // end.
    const QStringList exitOrder = {
        "请您填写客户编号！",     "请您填写客户姓名！", "请您填写客户生日！", "请您填写登记日期！",
        "请您填写客户联系电话！", "请您填写客户证件！", "请您填写证件号码！", kTaken};
    for (const bool viaContinue : {true, false}) {
        SCOPED_TRACE(viaContinue ? "保存继续" : "保存退出");
        // Each pass starts from the pre-existing 00001 customer alone.
        conn().execute("delete from 客户档案 where 客户编号<>" + s("00001"));
        Tfrmcum list(*session);
        list.FormShow();
        fakes.messages->clear();
        QStringList shown;
        script([&](Tfrmcusa& e) {
            e.numberEdit->clear();
            e.registeredBox->clear();
            // Inputs holding only spaces still count as empty.
            e.idKindBox->setEditText(QStringLiteral("  "));
            e.nameEdit->setText(QStringLiteral("   "));
            // Keyed by the widget that holds the focus after a warning, so a missing entry means
            // the focus landed on the wrong input, and the ASSERT below stops the loop.
            const std::map<QWidget*, std::function<void()>> fillers = {
                // An empty number box first gets a number in use.
                {e.numberEdit,
                 [&] {
                     // The first fill uses 00001, which is in use, to provoke the in-use warning;
                     // on the next warning the box is no longer empty, so 00007 is written.
                     e.numberEdit->setText(e.numberEdit->text().isEmpty() ? QStringLiteral("00001")
                                                                          : QStringLiteral("00007"));
                 }},
                {e.nameEdit, [&] { e.nameEdit->setText(QStringLiteral("王五")); }},
                {e.birthdayBox, [&] { e.birthdayBox->setValue(QDate(1990, 1, 2)); }},
                {e.registeredBox, [&] { e.registeredBox->setValue(QDate(2024, 3, 1)); }},
                {e.idKindBox, [&] { e.idKindBox->setEditText(QStringLiteral("驾驶证")); }},
                {e.idNumberEdit, [&] { e.idNumberEdit->setText(QStringLiteral("X1")); }},
                {e.phoneEdit, [&] { e.mobileEdit->setText(QStringLiteral("139")); }},
            };
            // The cap of 12 rounds ends the loop if a save never stores; a save that shows no
            // message has stored, and the loop breaks.
            for (int i = 0; i < 12; ++i) {
                fakes.messages->clear();
                viaContinue ? e.SaveContinueClick() : e.SaveExitClick();
                if (fakes.messages->empty()) break;
                shown << fakes.messages->last().text;
                const auto filler = fillers.find(e.focusWidget());
                ASSERT_NE(filler, fillers.end()) << shown.last().toStdString();
                filler->second();
            }
            // Save-continue leaves the editor open after storing, so it must be cancelled;
            // save-exit closes it by itself.
            if (viaContinue) e.CancelClick();
        });
        list.AddClick();
        EXPECT_EQ(shown, viaContinue ? continueOrder : exitOrder);
        // Exactly one new row, 00007, shows that no refused save stored anything.
        EXPECT_EQ(rows("select 客户编号,姓名,证件 from 客户档案 where 客户编号<>" + s("00001")),
                  QStringList({"00007|王五|驾驶证"}));
    }
}

TEST_P(CustomersTest, EditsARowAndRefusesAChangedNumberThatIsInUse) {
    insertCustomer("00001", "张三");
    insertCustomer("00002", "李四");
    // A sex other than 男 loads with the female radio checked, as the check at 604 expects.
    conn().execute("update 客户档案 set 性别=" + s("未知") + " where 客户编号=" + s("00002"));
    Tfrmcum list(*session);
    list.FormShow();
    // Moving to the last row makes Modify edit 00002.
    list.query().last();
    script([&](Tfrmcusa& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("客户档案修改"));
        EXPECT_FALSE(e.saveContinueButton->isVisible());
        EXPECT_EQ(e.saveExitButton->text(), QStringLiteral("保存"));
        EXPECT_EQ(e.cancelButton->text(), QStringLiteral("取消"));
        EXPECT_EQ(e.numberEdit->text(), QStringLiteral("00002"));
        EXPECT_EQ(e.nameEdit->text(), QStringLiteral("李四"));
        EXPECT_TRUE(e.femaleRadio->isChecked());
        fill(e, QStringLiteral("李四改"));
        // The surrounding spaces are trimmed, so this is read as 00001, which belongs to another
        // customer.
        e.numberEdit->setText(QStringLiteral(" 00001 "));
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList({kNumberInUse}));
        EXPECT_EQ(e.focusWidget(), e.numberEdit);
        fakes.messages->clear();
        // A customer's own current number does not count as in use.
        e.numberEdit->setText(QStringLiteral("00002"));  // its own number passes
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList({"数据修改成功！"}));
        fakes.messages->clear();
    });
    list.ModifyClick();
    EXPECT_EQ(rows("select 客户编号,姓名,性别 from 客户档案 order by 客户编号"),
              QStringList({"00001|张三|男", "00002|李四改|女"}));

    // A free number is taken over.
    list.query().last();
    script([&](Tfrmcusa& e) {
        e.numberEdit->setText(QStringLiteral("00010"));
        e.SaveExitClick();
    });
    list.ModifyClick();
    EXPECT_EQ(rows("select 客户编号,姓名 from 客户档案 order by 客户编号"),
              QStringList({"00001|张三", "00010|李四改"}));

    // A customer named by a rental keeps its number: a new one would cut the rental off.
    insertRental("车辆出租", "2024031500001", "普通", "00010");
    list.query().last();
    script([&](Tfrmcusa& e) {
        e.numberEdit->setText(QStringLiteral("00011"));
        e.SaveExitClick();
        EXPECT_EQ(fakes.messages->texts(), QStringList({"该客户尚有租车或预租记录，不能修改客户编号！"}));
        EXPECT_EQ(e.focusWidget(), e.numberEdit);
        e.CancelClick();
    });
    fakes.messages->clear();
    // The script queued at 633 runs here; the messages were cleared first so that only its refusal
    // is recorded.
    list.ModifyClick();
    EXPECT_EQ(rows("select 客户编号 from 客户档案 order by 客户编号"), QStringList({"00001", "00010"}));
}

// Two counters save a new customer at the same moment: the one that loses the race to the number the
// program drew stores under the next number, without bothering the operator; a number the operator typed
// is not changed behind the operator's back but refused.
TEST_P(CustomersTest, ANumberTakenAtTheLastMomentIsDrawnAgainUnlessTyped) {
    using RacedCustomerEditor = LateRacingEditor<Tfrmcusa, &Tfrmcusa::numberEdit>;
    // The editor's callback is handed the number about to be stored and inserts a rival row under
    // it, making the number taken at the last moment.
    RacedCustomerEditor drawn([&](const QString& n) { insertCustomer(n, "别的柜台"); }, *session);
    drawn.openNew(nullptr);
    ASSERT_EQ(drawn.numberEdit->text(), QStringLiteral("00001"));
    fill(drawn, QStringLiteral("张三"));
    drawn.SaveExitClick();
    EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(',').toStdString();
    EXPECT_EQ(drawn.result(), QDialog::Accepted);
    // The drawn number was replaced by the next one, 00002, and the dialog still closed as
    // accepted with no message.
    EXPECT_EQ(drawn.numberEdit->text(), QStringLiteral("00002"));
    EXPECT_EQ(rows("select 客户编号,姓名 from 客户档案 order by 客户编号"),
              QStringList({"00001|别的柜台", "00002|张三"}));

    RacedCustomerEditor typed([&](const QString& n) { insertCustomer(n, "又一个柜台"); }, *session);
    typed.openNew(nullptr);
    fill(typed, QStringLiteral("李四"));
    // A typed number is refused when the rival takes it, and it stays in the box with the focus on
    // it.
    typed.numberEdit->setText(QStringLiteral("00077"));
    typed.SaveContinueClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList({kNumberInUse}));
    EXPECT_EQ(typed.numberEdit->text(), QStringLiteral("00077"));
    EXPECT_EQ(typed.focusWidget(), typed.numberEdit);
    EXPECT_EQ(rows("select 客户编号,姓名 from 客户档案 order by 客户编号"),
              QStringList({"00001|别的柜台", "00002|张三", "00077|又一个柜台"}));
}

TEST_P(CustomersTest, CancelStoresNothingAndEmptyListsAreRefused) {
    Tfrmcum list(*session);
    list.FormShow();
    script([&](Tfrmcusa& e) {
        fill(e, QStringLiteral("张三"));
        e.CancelClick();
    });
    list.AddClick();
    EXPECT_TRUE(rows("select * from 客户档案").isEmpty());

    // Modify, delete and blacklist each warn on an empty list, while convert does nothing, so
    // three messages are expected.
    list.ModifyClick();
    list.DeleteClick();
    list.BlacklistClick();
    list.ConvertClick();  // nothing happens on an empty list
    EXPECT_EQ(fakes.messages->texts(),
              QStringList({"数据为空，没有可以修改的对象！", "数据为空，没有可以删除的对象！",
                           "数据为空，没有可以操作的对象！"}));
    EXPECT_TRUE(rows("select * from 会员档案").isEmpty());
}

TEST_P(CustomersTest, DeleteIsRefusedOnlyForRentalsAndReservationsOfWalkInType) {
    struct Case {
        const char* rentalType;       // 车辆出租 row naming 00001, or null
        const char* reservationType;  // 车辆预租 row naming 00001, or null
        // An empty refusal means the delete question is asked, answered yes, and the row deleted.
        QString refusal;              // empty: the question is asked and the row deleted
    };
    const Case cases[] = {
        {"普通", nullptr, "该客户尚有租车记录，为了保证数据的完整性，禁止删除！"},
        {"普通", "普通", "该客户尚有租车记录，为了保证数据的完整性，禁止删除！"},
        {nullptr, "普通", "该客户尚有预租记录，为了保证数据的完整性，禁止删除！"},
        {"会员", "会员", QString()},  // a member with the same number does not block the customer
        {nullptr, nullptr, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        conn().execute("delete from 客户档案");
        conn().execute("delete from 车辆出租");
        conn().execute("delete from 车辆预租");
        insertCustomer("00001", "张三");
        if (c.rentalType) insertRental("车辆出租", "R1", c.rentalType, "00001");
        if (c.reservationType) insertRental("车辆预租", "B1", c.reservationType, "00001");
        Tfrmcum list(*session);
        list.FormShow();
        fakes.messages->clear();
        // The yes answer is queued only when the question is expected.
        if (c.refusal.isEmpty()) fakes.messages->answer({true});
        list.DeleteClick();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(fakes.messages->texts(), QStringList({"您确信要删除此条纪录吗？"}));
            EXPECT_TRUE(rows("select * from 客户档案").isEmpty());
        } else {
            EXPECT_EQ(fakes.messages->texts(), QStringList({c.refusal}));
            EXPECT_EQ(rows("select 客户编号 from 客户档案"), QStringList({"00001"}));
        }
    }
}

TEST_P(CustomersTest, BlacklistAsksAndSetsTheFlagOfTheCurrentRow) {
    insertCustomer("00001", "张三");
    insertCustomer("00002", "李四");
    insertCustomer("00003", "王五", true);
    Tfrmcum list(*session);
    list.FormShow();
    // redRows reads the grid's highlighted rows; the blacklisted customer is shown in red.
    EXPECT_EQ(redRows(list.grid()), QStringList{"00003"});
    // Index 1 is the second row, 00002, since the list is ordered by ID.
    list.query().moveTo(1);
    // The first question is answered no and leaves the flag unset; the second is answered yes.
    fakes.messages->answer({false, true});
    list.BlacklistClick();
    EXPECT_EQ(rows("select 客户编号 from 客户档案 where 黑名单=1"), QStringList{"00003"});
    list.BlacklistClick();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList({"您确信要将编号为[00002]的客户转入黑名单么？",
                           "您确信要将编号为[00002]的客户转入黑名单么？", "操作完成!"}));
    EXPECT_EQ(rows("select 客户编号 from 客户档案 where 黑名单=1 order by 客户编号"),
              QStringList({"00002", "00003"}));
    // The grid's highlighting is refreshed after the flag is set.
    EXPECT_EQ(redRows(list.grid()), QStringList({"00002", "00003"}));
}

TEST_P(CustomersTest, ConversionCarriesEveryColumnAndRepointsRentalsAndReservations) {
    conn().execute(
        "insert into [客户档案] ([客户编号],[登记日期],[姓名],[性别],[生日],[证件],[证件号码],[驾驶证号],"
        "[联系电话],[联系手机],[电子信箱],[联系地址],[邮编],[备注],[照片路径],[黑名单]) values (" +
        s("00003") + "," + d("2024-01-02") + "," + s("张三") + "," + s("女") + "," + d("1990-05-06") + "," +
        s("身份证") + "," + s("110") + "," + s("D1") + "," + s("010-1") + "," + s("139") + "," + s("a@b.c") +
        "," + s("北京") + "," + s("100000") + "," + s("备注") + "," + s("/p/a.jpg") + "," + trueLiteral() +
        ")");
    insertRental("车辆出租", "R1", "普通", "00003");
    // The same number under type 会员 already belongs to a member, so this rental is not repointed.
    insertRental("车辆出租", "R2", "会员", "00003");  // a member of the same number keeps its rental
    insertRental("车辆预租", "B1", "普通", "00003");
    // Cancelled reservations keep their walk-in type and old number.
    insertRental("预租撤消", "C1", "普通", "00003");
    // With member 00003 already present, the converted customer gets member number 00004.
    conn().execute("insert into [会员档案] ([会员编号],[姓名]) values (" + s("00003") + "," + s("老会员") +
                   ")");

    Tfrmcum list(*session);
    list.FormShow();
    list.ConvertClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList({"成功导入到会员档案,新生成会员编号为:[00004]"}));
    EXPECT_EQ(
        rows("select 会员编号,登记日期,姓名,性别,生日,证件,证件号码,驾驶证号,联系电话,联系手机,电子信箱,"
             "联系地址,邮编,备注,照片路径,黑名单 from 会员档案 where 会员编号=" +
             s("00004")),
        QStringList({"00004|2024-01-02|张三|女|1990-05-06|身份证|110|D1|010-1|139|a@b.c|北京|100000|备注|/"
                     "p/a.jpg|True"}));
    // The customer row is removed by the conversion, and the list is reloaded empty.
    EXPECT_TRUE(rows("select * from 客户档案").isEmpty());
    EXPECT_EQ(list.query().recordCount(), 0);
    EXPECT_EQ(rows("select 合同号,客户类型,客户编号 from 车辆出租 order by 合同号"),
              QStringList({"R1|会员|00004", "R2|会员|00003"}));
    EXPECT_EQ(rows("select 合同号,客户类型,客户编号 from 车辆预租"), QStringList({"B1|会员|00004"}));
    EXPECT_EQ(rows("select 合同号,客户类型,客户编号 from 预租撤消"), QStringList({"C1|普通|00003"}));
}

TEST_P(CustomersTest, FirstConversionGetsMemberNumberOne) {
    // With no members at all, the member number is 00001 whatever the customer's own number was.
    insertCustomer("00005", "张三");
    Tfrmcum list(*session);
    list.FormShow();
    list.ConvertClick();
    EXPECT_EQ(rows("select 会员编号,姓名 from 会员档案"), QStringList({"00001|张三"}));
}

TEST_P(CustomersTest, AFailedConversionChangesNothing) {
    insertCustomer("00001", "张三");
    insertRental("车辆出租", "R1", "普通", "00001");
    Tfrmcum list(*session);
    list.FormShow();
    // The reservation table is gone: the second update fails after the member row and the rental update.
    conn().execute("drop table 车辆预租");
    list.ConvertClick();
    // A single error message is shown.
    ASSERT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(rows("select * from 会员档案").isEmpty());
    EXPECT_EQ(rows("select 客户编号 from 客户档案"), QStringList({"00001"}));
    EXPECT_EQ(rows("select 客户类型,客户编号 from 车辆出租"), QStringList({"普通|00001"}));
}

TEST_P(CustomersTest, ModifyAndDeleteFollowThePermission) {
    insertCustomer("00001", "张三");
    // The permission is turned off before the list is built, so it is read when the list is set
    // up.
    session->AllowModifyDelete = false;
    Tfrmcum list(*session);
    list.show();
    EXPECT_FALSE(list.modifyButton->isEnabled());
    EXPECT_FALSE(list.deleteButton->isEnabled());
    EXPECT_TRUE(list.convertButton->isEnabled());
    // A double click, which would open the editor for modifying, opens no dialog without the
    // permission.
    list.GridDblClick();
    EXPECT_TRUE(fakes.modal->shown().isEmpty());
    EXPECT_EQ(list.addButton->text(), QStringLiteral("  添加  "));
    EXPECT_EQ(list.showAllButton->text(), QStringLiteral("刷新"));
}

KT_BOTH_ENGINES(CustomersTest);

}  // namespace
