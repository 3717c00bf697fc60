/*
 * Drives the query-condition dialog through TBast::ShowQueryDialog on both database engines and
 * checks the SQL it writes back into a shared list dataset, along with the rows that dataset then
 * holds. Before each dialog is shown, a test pushes a script onto the fake modal service. The
 * script fills the condition grid the way an operator would, mostly through addCondition, and
 * presses OK (BitBtn1) or Cancel (BitBtn2); search() then keeps the dialog's result. A successful
 * search replaces the list's SQL. Refused, cancelled or failing searches are judged by whether the
 * list keeps kOriginal, stays open and keeps its rows. Mode 0 offers the columns of a table, and
 * mode 1 offers a select list whose conditions go after a join condition.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "data/bast.h"
#include "data/searchesdlg.h"
#include "data/sqltext.h"
#include "data/valuelistdlg.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "schema/schema.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

const QString kDeposits = QStringLiteral("违章押金");
// The SQL the list starts from; a test that expects the search to leave the list alone compares
// list->sql() against this, and a successful search drops its order by.
const QString kOriginal = QStringLiteral("select * from 违章押金 order by id");

class SearchesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Messages go to fakes.messages, where the tests read each text, caption and kind.
        bast = std::make_unique<TBast>(fakes.clock.get(), fakes.messages.get());
        bast->SetAdoConnection(&conn());
        bast->SetDBObject(isSqlite() ? pAccess : pMSSQL);
        // Hooks the dialog to bast and the fake modal service, so the scripts pushed in search()
        // are what drive each shown dialog.
        installQueryDialog(*bast, *fakes.messages, fakes.modal.get());
        list = std::make_unique<db::Dataset>(&conn());
    }
    void TearDown() override {
        // Both the dataset and TBast were handed &conn(), so they are released before the base
        // teardown runs.
        list.reset();
        bast.reset();
        EngineTest::TearDown();
    }

    // Three deposits: contract numbers 2007030800001, 2007030800002 and one holding both delimiters.
    void addDeposits() {
        // Worked values: amounts 100, 250.5 and -30; processed true, false, false; reasons 超速,
        // null and 闯红灯(罚50%), the third with a literal % and parentheses.
        const QString head =
            "insert into 违章押金 (合同编号,交纳日期,交纳金额,扣除金额,已处理,扣除原因) values (";
        conn().execute(head + s("2007030800001") + "," + d("2024-03-01") + ",100,0," + trueLiteral() + "," +
                       s("超速") + ")");
        conn().execute(head + s("2007030800002") + "," + d("2024-03-10") + ",250.5,0," + falseLiteral() +
                       ",null)");
        conn().execute(head + s(kQuoted) + "," + d("2024-03-20") + ",-30,0," + falseLiteral() + "," +
                       s("闯红灯(罚50%)") + ")");
        // The list starts as kOriginal with three rows, the state a refused search must leave
        // untouched.
        list->open(kOriginal);
    }

    // Shows the dialog through TBast and lets script drive it.
    void search(const QString& tables, const QString& fields, int mode, const QString& join,
                std::function<void(Tfrmsearches&)> script) {
        // The script must be queued before ShowQueryDialog, which takes it when the dialog is
        // shown.
        fakes.modal->push<Tfrmsearches>(std::move(script));
        // result stays at its earlier value (-1 at first) only if ShowQueryDialog does not return;
        // every call overwrites it.
        result = bast->ShowQueryDialog(tables, fields, mode, list.get(), join);
    }

    QStringList contracts(const QString& column = QStringLiteral("合同编号")) {
        QStringList out;
        for (int row = 0; row < list->recordCount(); ++row) out << list->text(row, list->fieldIndex(column));
        // Sorted, so the expected lists need not follow the order the query returns.
        out.sort();
        return out;
    }

    const QString kQuoted = QStringLiteral("A'B\"C");
    FakeServices fakes;
    std::unique_ptr<TBast> bast;
    std::unique_ptr<db::Dataset> list;
    // The dialog result of the last search(), compared with QDialog::Accepted or Rejected.
    int result = -1;
};

QStringList listed(const Tfrmsearches& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.ListBox1->count(); ++i) names << dialog.ListBox1->item(i)->text();
    return names;
}

// Adds a condition on the column the way the operator does: select it in the list, ">", then the operator
// and value editors of the new row.
void addCondition(Tfrmsearches& dialog, const QString& column, const QString& word, const QString& value,
                  const QString& connective = QString()) {
    const auto found = dialog.ListBox1->findItems(column, Qt::MatchExactly);
    // An ASSERT in a void helper returns only from the helper, so a missing column abandons this
    // condition while the calling test goes on and fails later on the SQL.
    ASSERT_EQ(found.size(), 1) << column.toStdString();
    // Clears any earlier selection so that only this column is moved across by the ">" button.
    dialog.ListBox1->clearSelection();
    found.first()->setSelected(true);
    dialog.SpeedButton1Click();
    // The new condition sits in the last row. That is row 1 when the dialog's single empty
    // starting row was filled instead of a new row being appended.
    const int row =
        dialog.cells(2, 1) == column && dialog.conditionCount() == 1 ? 1 : dialog.conditionCount();
    if (!connective.isEmpty()) {
        // Grid column 1 holds the connective; row 1 never keeps one, so a connective is only
        // passed for later rows.
        dialog.StringGrid1SelectCell(1, row);
        dialog.ComboBox1->setCurrentText(connective);
    }
    // Column 3 is the operator cell; selecting it must show ComboBox2. The operator must belong to
    // the column's value class, so a typo in a case fails here and not in the SQL.
    dialog.StringGrid1SelectCell(3, row);
    ASSERT_TRUE(dialog.ComboBox2->isVisible());
    ASSERT_TRUE(Tfrmsearches::operatorsOf(dialog.valueClassOf(column)).contains(word)) << word.toStdString();
    dialog.ComboBox2->setCurrentText(word);
    // Column 4 is the value cell; the editor that appears depends on the column's value class, so
    // each class is typed into its own widget.
    dialog.StringGrid1SelectCell(4, row);
    switch (dialog.valueClassOf(column)) {
        case Tfrmsearches::ValueClass::Text:
            dialog.Edit1->setText(value);
            break;
        case Tfrmsearches::ValueClass::Boolean:
            dialog.ComboBox3->setCurrentText(value);
            break;
        case Tfrmsearches::ValueClass::DateTime:
            // Dates are given as yyyy-MM-dd; an unparsable string gives an invalid QDate.
            dialog.DateTimePicker1->setValue(QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
            break;
        case Tfrmsearches::ValueClass::Number:
            dialog.Edit2->setText(value);
            break;
    }
}

}  // namespace

class SearchesConditionTest : public SearchesTest {
  public:
    // Exposes the engine's literal helpers as const members, so the case lambdas, which receive a
    // const T&, can build each engine's expected SQL.
    QString str(const QString& v) const { return s(v); }
    // The delimiter handed to sqlContains is a double quote on SQLite and a single quote on the
    // server.
    QString contains(const QString& v) const { return sqlContains(isSqlite() ? "\"" : "'", v); }
    QString day(const QString& v) const { return d(v); }
    QString yes() const { return trueLiteral(); }
    QString no() const { return falseLiteral(); }
};

TEST_P(SearchesConditionTest, EveryValueClassAndOperatorBuildsItsSqlAndFindsItsRows) {
    addDeposits();
    const QString one = "2007030800001", two = "2007030800002";
    using T = SearchesConditionTest;
    struct Case {
        QString column, word, value;
        // Builds the expected text after "where ", including its leading space.
        std::function<QString(const T&)> condition;
        QStringList found;
    };
    // Worked pattern case: "3_8" as a LIKE pattern would match "308" inside both 20070308000x
    // numbers, but a typed _ is literal, so nothing is found. Numbers are normalised: "0100.50"
    // becomes 100.5, ".5" becomes 0.5 and "-30.0" becomes (-30). An empty boolean value compares
    // with false.
    const std::vector<Case> cases = {
        {"合同编号",
         "近似",
         "0800",
         [](const T& t) { return " 合同编号 like " + t.contains("0800"); },
         {one, two}},
        // A % or _ typed is matched as itself, not as a pattern.
        {"合同编号", "近似", "0%0", [](const T& t) { return " 合同编号 like " + t.contains("0%0"); }, {}},
        {"合同编号", "近似", "3_8", [](const T& t) { return " 合同编号 like " + t.contains("3_8"); }, {}},
        {"扣除原因", "近似", "灯_", [](const T& t) { return " 扣除原因 like " + t.contains("灯_"); }, {}},
        {"扣除原因",
         "近似",
         "50%)",
         [](const T& t) { return " 扣除原因 like " + t.contains("50%)"); },
         {kQuoted}},
        {"合同编号",
         "等于",
         kQuoted,
         [this](const T& t) { return " 合同编号=" + t.str(kQuoted); },
         {kQuoted}},
        {"合同编号",
         "近似",
         "'B\"",
         [](const T& t) { return " 合同编号 like " + t.contains("'B\""); },
         {kQuoted}},
        {"合同编号", "大于", one, [=](const T& t) { return " 合同编号>" + t.str(one); }, {two, kQuoted}},
        {"合同编号", "小于", two, [=](const T& t) { return " 合同编号<" + t.str(two); }, {one}},
        {"扣除原因", "不等于", "超速", [](const T& t) { return " 扣除原因<>" + t.str("超速"); }, {kQuoted}},
        {"已处理", "等于", "是", [](const T& t) { return " 已处理=" + t.yes(); }, {one}},
        {"已处理", "不等于", "否", [](const T& t) { return " 已处理<>" + t.no(); }, {one}},
        {"已处理", "等于", "", [](const T& t) { return " 已处理=" + t.no(); }, {two, kQuoted}},
        {"交纳日期",
         "等于",
         "2024-03-10",
         [](const T& t) { return " 交纳日期=" + t.day("2024-03-10"); },
         {two}},
        {"交纳日期",
         "大于等于",
         "2024-03-10",
         [](const T& t) { return " 交纳日期>=" + t.day("2024-03-10"); },
         {two, kQuoted}},
        {"交纳日期",
         "小于等于",
         "2024-03-10",
         [](const T& t) { return " 交纳日期<=" + t.day("2024-03-10"); },
         {one, two}},
        {"交纳日期",
         "不等于",
         "2024-03-01",
         [](const T& t) { return " 交纳日期<>" + t.day("2024-03-01"); },
         {two, kQuoted}},
        {"交纳金额", "大于", "0100.50", [](const T&) { return QStringLiteral(" 交纳金额>100.5"); }, {two}},
        {"交纳金额",
         "小于等于",
         "100",
         [](const T&) { return QStringLiteral(" 交纳金额<=100"); },
         {one, kQuoted}},
        {"交纳金额", "大于", "-30.0", [](const T&) { return QStringLiteral(" 交纳金额>(-30)"); }, {one, two}},
        {"交纳金额",
         "不等于",
         "250.50",
         [](const T&) { return QStringLiteral(" 交纳金额<>250.5"); },
         {one, kQuoted}},
        {"交纳金额", "小于", ".5", [](const T&) { return QStringLiteral(" 交纳金额<0.5"); }, {kQuoted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.column + " " + c.word + " " + c.value).toStdString());
        // Mode 0 on the deposits table, with only id as the left-out field.
        search(kDeposits, "id", 0, QString(), [&](Tfrmsearches& dialog) {
            addCondition(dialog, c.column, c.word, c.value);
            dialog.BitBtn1Click();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        // The dialog's SQL is "where " plus a fragment that starts with its own space, which gives
        // the double space, and the original order by is gone.
        EXPECT_EQ(list->sql(), "select * from 违章押金 where " + c.condition(*this));
        EXPECT_EQ(contracts(), c.found);
        EXPECT_TRUE(fakes.messages->empty()) << fakes.messages->texts().join(" ").toStdString();
    }
}

TEST_P(SearchesConditionTest, RowsJoinedByConnectivesInGridOrder) {
    addDeposits();
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) {
        addCondition(dialog, "已处理", "等于", "否");
        addCondition(dialog, "交纳金额", "大于", "0", "并且");
        addCondition(dialog, "合同编号", "近似", "0001", "或者");
        EXPECT_EQ(dialog.Memo1->text(), "[1] 并且 [2] 或者 [3]");
        dialog.BitBtn1Click();
    });
    // Worked precedence: with no parentheses in mode 0, this reads (not processed and amount > 0)
    // or contract like 0001. The first part finds 2007030800002 (250.5), the second finds
    // 2007030800001, and kQuoted with -30 fails both.
    EXPECT_EQ(list->sql(), "select * from 违章押金 where  已处理=" + no() +
                               " and  交纳金额>0 or  合同编号 like " + contains("0001"));
    EXPECT_EQ(contracts(), QStringList({"2007030800001", "2007030800002"}));
}

TEST_P(SearchesConditionTest, NumberThatIsNoNumberIsRefusedBeforeAnySql) {
    addDeposits();
    // Each value is refused for a number column, an empty one included, while the text condition
    // before it is valid, so the check covers rows after the first.
    for (const QString typed : {"12a", "", "1.2.3", "1--"}) {
        SCOPED_TRACE(typed.toStdString());
        fakes.messages->clear();
        bool stillOpen = false;
        search(kDeposits, "id", 0, QString(), [&](Tfrmsearches& dialog) {
            addCondition(dialog, "合同编号", "近似", "0");
            addCondition(dialog, "交纳金额", "大于", typed);
            dialog.BitBtn1Click();
            stillOpen = dialog.isVisible();
        });
        // The refusal keeps the dialog open, so the script ends without it closing and the result
        // is Rejected.
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(fakes.messages->messages().size(), 1u);
        EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
        EXPECT_EQ(fakes.messages->last().caption, "系统提示");
        EXPECT_EQ(fakes.messages->last().text, "请输入有效的数值！");
        // The warning comes before any SQL runs: the list keeps kOriginal and all three rows.
        EXPECT_EQ(list->sql(), kOriginal);
        EXPECT_EQ(list->recordCount(), 3);
    }
}

TEST_P(SearchesConditionTest, NoConditionCancelAndFailingQuery) {
    addDeposits();
    // OK with only the empty starting row yields one warning and no SQL.
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) { dialog.BitBtn1Click(); });
    ASSERT_EQ(fakes.messages->texts(), QStringList{"请添加查询条件!"});
    EXPECT_EQ(fakes.messages->last().caption, "系统提示");
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);

    fakes.messages->clear();
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) {
        addCondition(dialog, "合同编号", "等于", "x");
        // Cancel leaves the list on kOriginal and still open.
        dialog.BitBtn2Click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(list->sql(), kOriginal);
    EXPECT_TRUE(list->isOpen());

    // A value the database cannot take: the retry from the rows fails too.
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) {
        addCondition(dialog, "交纳日期", "等于", "2024-03-01");
        // Writes straight into the value cell, past the date picker, so the database receives a
        // date it cannot read.
        dialog.StringGrid1->item(0, 4)->setText("2024-13-45x");
        dialog.BitBtn1Click();
    });
    // Exactly these two texts: the cancel above added none. The error comes from the failing query
    // and the warning from the retry that also finds nothing.
    EXPECT_EQ(fakes.messages->texts(), QStringList({"查询语句有误!", "当前条件下的检索值为空!"}));
    EXPECT_EQ(fakes.messages->messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(fakes.messages->messages()[1].kind, ui::MessageKind::Warning);
    // After both attempts fail, the list is left closed.
    EXPECT_FALSE(list->isOpen());

    // A first attempt that finds nothing is no error.
    fakes.messages->clear();
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) {
        addCondition(dialog, "合同编号", "等于", "none");
        dialog.BitBtn1Click();
    });
    EXPECT_TRUE(fakes.messages->empty());
    EXPECT_TRUE(list->isOpen());
    EXPECT_TRUE(list->isEmpty());
}

TEST_P(SearchesConditionTest, ModeZeroListsColumnsExceptLeftOutOnesAndId) {
    auto columnsOf = [](const QString& table, const QStringList& leftOut) {
        QStringList names;
        for (const schema::Column& c : schema::findTable(table)->columns)
            if (!leftOut.contains(c.name) && c.name != "ID") names << c.name;
        return names;
    };
    search("事故登记", "登记编号", 0, QString(), [&](Tfrmsearches& dialog) {
        EXPECT_EQ(listed(dialog), columnsOf("事故登记", {"登记编号"}));
        EXPECT_EQ(dialog.cells(2, 1), "");
        EXPECT_EQ(dialog.conditionCount(), 1);
        EXPECT_EQ(dialog.windowTitle(), "数据查询");
    });
    // The blanks after the commas do not stop these names from being left out.
    search("会员档案", "会员类型, 照片路径, ID", 0, QString(), [&](Tfrmsearches& dialog) {
        EXPECT_EQ(listed(dialog), columnsOf("会员档案", {"会员类型", "照片路径"}));
    });
    // A probe that fails is reported and leaves the list empty.
    search("没有的表", "", 0, QString(),
           [&](Tfrmsearches& dialog) { EXPECT_EQ(dialog.ListBox1->count(), 0); });
    ASSERT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Error);
    // "id" and "ID" go even when the field list does not name them.
    search("客户档案", "", 0, QString(), [&](Tfrmsearches& dialog) {
        EXPECT_EQ(listed(dialog), columnsOf("客户档案", {}));
        // Value classes follow the column types: a flag is Boolean, a birthday is DateTime, and
        // remarks are Text.
        EXPECT_EQ(dialog.valueClassOf("黑名单"), Tfrmsearches::ValueClass::Boolean);
        EXPECT_EQ(dialog.valueClassOf("生日"), Tfrmsearches::ValueClass::DateTime);
        EXPECT_EQ(dialog.valueClassOf("备注"), Tfrmsearches::ValueClass::Text);
    });
}

TEST_P(SearchesConditionTest, ModeOneUsesTheSelectListAndTheJoin) {
    conn().execute("insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,状态) values (" +
                   s("2024031500001") + "," + s("00001") + "," + s("普通") + "," + s("京A001/") + "," +
                   s("部分结算") + ")");
    conn().execute("insert into 车辆出租 (合同号,客户编号,客户类型,车牌号,状态) values (" +
                   s("2024031500002") + "," + s("00002") + "," + s("会员") + "," + s("京A002/") + "," +
                   s("部分结算") + ")");
    // Raw literals through executeNative, which are valid in both engines' SQL.
    for (const char* row : {"'2024031500001',100", "'2024031500001',300", "'2024031500002',500"})
        conn().executeNative(QString("insert into 分期结算 (关联合同,结算金额) values (%1)").arg(row));
    const QString tables = "车辆出租,分期结算";
    const QString fields = "分期结算.id as idkey,合同号,登记日期,客户类型,客户编号,车牌号,结算日期,结算金额";
    const QString join = "车辆出租.合同号=分期结算.关联合同";
    // Opened like a screen over joined tables, with an order by that the search replaces.
    list->open("select " + fields + " from " + tables + " where " + join + " order by 结算日期 desc");

    search(tables, fields, 1, join, [&](Tfrmsearches& dialog) {
        // Mode 1 lists the select list's output names in their given order, with the alias idkey
        // in place of its expression.
        EXPECT_EQ(listed(dialog), QStringList({"idkey", "合同号", "登记日期", "客户类型", "客户编号",
                                               "车牌号", "结算日期", "结算金额"}));
        addCondition(dialog, "结算金额", "大于等于", "300");
        addCondition(dialog, "客户类型", "等于", "会员", "或者");
        dialog.BitBtn1Click();
    });
    EXPECT_EQ(list->sql(), "select " + fields + " from " + tables + " where " + join +
                               " and ( 结算金额>=300 or  客户类型=" + s("会员") + ")");
    QStringList amounts;
    for (int row = 0; row < list->recordCount(); ++row)
        amounts << list->text(row, list->fieldIndex("结算金额"));
    amounts.sort();
    // Worked: the installments 100, 300 and 500 belong to contracts 普通, 普通 and 会员. Only 100 fails
    // both >= 300 and 会员.
    EXPECT_EQ(amounts, QStringList({"300", "500"}));

    // An aliased column is compared by its expression.
    const qint64 lowest = [&] {
        db::Dataset q(&conn());
        q.open("select min(id) from 分期结算");
        return q.field(0).asInteger();
    }();
    search(tables, fields, 1, join, [&](Tfrmsearches& dialog) {
        addCondition(dialog, "idkey", "等于", QString::number(lowest));
        dialog.BitBtn1Click();
    });
    EXPECT_EQ(list->sql(), "select " + fields + " from " + tables + " where " + join +
                               " and ( 分期结算.id =" + QString::number(lowest) + ")");
    ASSERT_EQ(list->recordCount(), 1);
    // The lowest id is expected to be the 100 installment.
    EXPECT_EQ(list->fieldByName("结算金额").asString(), "100");
}

TEST_P(SearchesConditionTest, RemovingRowsMovesTheLastRowIntoThePlace) {
    search(kDeposits, "id", 0, QString(), [](Tfrmsearches& dialog) {
        for (const char* name : {"合同编号", "交纳日期", "交纳金额", "扣除金额"})
            addCondition(dialog, name, "等于", "");
        // Grid row 3 (交纳金额) gets 或者; rows 2 and 4 keep the connective added rows get by default,
        // 并且.
        dialog.StringGrid1SelectCell(1, 3);
        dialog.ComboBox1->setCurrentText("或者");
        // QTableWidget rows start at 0 below the 1-based cells() rows, so this selects condition
        // row 2 (交纳日期).
        dialog.StringGrid1->setCurrentCell(1, 0);
        dialog.SpeedButton3Click();
        auto column = [&](int c) {
            QStringList cells;
            for (int r = 1; r <= dialog.conditionCount(); ++r) cells << dialog.cells(c, r);
            return cells;
        };
        // Worked: removing row 2 moves the last row (扣除金额) into its place and renumbers 1 to 3.
        // Each row keeps its connective, so 或者 stays with 交纳金额, now row 3.
        EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));
        EXPECT_EQ(column(2), QStringList({"合同编号", "扣除金额", "交纳金额"}));
        EXPECT_EQ(dialog.Memo1->text(), "[1] 并且 [2] 或者 [3]");
        // Row 1 never keeps a connective.
        dialog.StringGrid1->setCurrentCell(0, 0);
        // Removing row 1 moves 交纳金额 into it, and its 或者 is dropped there, while 扣除金额 keeps 并且.
        dialog.SpeedButton3Click();
        EXPECT_EQ(column(2), QStringList({"交纳金额", "扣除金额"}));
        EXPECT_EQ(column(1), QStringList({"", "并且"}));
        // Clears every condition back to the single empty starting row.
        dialog.SpeedButton4Click();
        EXPECT_EQ(dialog.conditionCount(), 1);
        EXPECT_EQ(dialog.cells(2, 1), "");
        // The only row is refilled by the next column.
        addCondition(dialog, "合同编号", "近似", "x");
        // Filling the only empty row does not append a second one, and row 1 still has no
        // connective.
        EXPECT_EQ(dialog.conditionCount(), 1);
        EXPECT_EQ(dialog.cells(1, 1), "");
    });
}

TEST_P(SearchesConditionTest, ValueListButtonPutsTheChosenValueIntoTheCondition) {
    addDeposits();
    search(kDeposits, "id", 0, QString(), [&](Tfrmsearches& dialog) {
        addCondition(dialog, "扣除原因", "等于", "");
        fakes.modal->push<Tfrmvaluelist>([](Tfrmvaluelist& values) {
            EXPECT_EQ(values.windowTitle(), "可选条件-扣除原因");
            // The three deposits have two reasons and one null, and the value list offers two
            // rows.
            ASSERT_EQ(values.DBGrid1->rowCount(), 2);
            values.DBGrid1TitleClick(0);
            // After the title click, row 1 is expected to hold 闯红灯(罚50%); choosing it writes it
            // into the condition's value cell.
            values.DBGrid1->setCurrentCell(1, 0);
            values.BitBtn1Click();
        });
        dialog.EditButtonClick();
        EXPECT_EQ(dialog.cells(4, 1), "闯红灯(罚50%)");
        dialog.BitBtn1Click();
    });
    // The chosen value, % and all, matches only the third deposit.
    ASSERT_EQ(list->recordCount(), 1);
}

// At the dialog's own size every column of the condition grid shows; adding a column puts the operator in
// its value cell, ready to type.
TEST_P(SearchesConditionTest, TheValueCellShowsAndTakesTheFocusWhenAColumnIsAdded) {
    addDeposits();
    search(kDeposits, "id", 0, QString(), [&](Tfrmsearches& dialog) {
        dialog.activateWindow();
        // Focus checks need an active window, so the test waits until the dialog is activated.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTableWidget* grid = dialog.StringGrid1;
        auto valueCellShows = [&](int row) {
            // Condition row r is QTableWidget row r-1; the value cell must lie inside the
            // viewport, be at least 150 wide and need no horizontal scroll.
            const QRect cell = grid->visualItemRect(grid->item(row - 1, 4));
            EXPECT_GE(cell.left(), 0);
            EXPECT_LE(cell.right(), grid->viewport()->width());
            EXPECT_GE(cell.width(), 150);
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        };
        auto add = [&](const QString& column, bool doubleClick) {
            const QList<QListWidgetItem*> found = dialog.ListBox1->findItems(column, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            const QPoint at = dialog.ListBox1->visualItemRect(found.first()).center();
            QTest::mouseClick(dialog.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // Double clicking a listed column adds it like the ">" button does; both ways are
            // covered.
            if (doubleClick)
                QTest::mouseDClick(dialog.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton, Qt::NoModifier);
        };

        add("扣除原因", false);
        valueCellShows(1);
        ASSERT_EQ(QApplication::focusWidget(), dialog.Edit1);
        // The text editor is placed over the value cell, and what is typed into it is written
        // through to the cell.
        EXPECT_TRUE(dialog.EditPanel->geometry().intersects(grid->visualItemRect(grid->item(0, 4))));
        QTest::keyClicks(dialog.Edit1, "speed");
        EXPECT_EQ(dialog.cells(4, 1), "speed");

        add("交纳金额", true);
        valueCellShows(2);
        ASSERT_EQ(QApplication::focusWidget(), dialog.Edit2);
        QTest::keyClicks(dialog.Edit2, "250.5");
        EXPECT_EQ(dialog.cells(4, 2), "250.5");

        add("交纳日期", false);
        ASSERT_EQ(QApplication::focusWidget(), dialog.DateTimePicker1);
        // The digits typed into the date picker end up in the cell as yyyy-MM-dd.
        QTest::keyClicks(dialog.DateTimePicker1, "20240310");
        EXPECT_EQ(dialog.cells(4, 3), "2024-03-10");
        dialog.BitBtn2Click();
    });
}

// Instantiates each parameterized test per engine; isSqlite() inside a test picks that engine's
// literals and delimiter.
KT_BOTH_ENGINES(SearchesConditionTest);
