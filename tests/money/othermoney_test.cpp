/*
 * Tests of the extra income and expense entry screen, its preset remark editor and its list
 * screen, parameterised through KT_BOTH_ENGINES. The fixture seeds two 待租 vehicles and one preset
 * remark, so the entry screen's boxes have known items. twoEntries adds an expense and an income
 * for the list. The tests drive screens through their click handlers. They queue scripts on the
 * fake modal service before the click that opens a dialog, queue answers for confirmations, and
 * check stored rows by reading the tables back.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "money/othermoneydlg.h"
#include "money/othermoneylistdlg.h"
#include "money/presetgrid.h"
#include "money/soidlg.h"
#include "moneytest.h"
#include "platform/ui/datebox.h"
#include "support/readback.h"

namespace {

class OtherMoneyTest : public MoneyTest {
  protected:
    void SetUp() override {
        MoneyTest::SetUp();
        // 京A1002 is inserted first, yet the entry screen lists 京A1001 first, so its vehicle box is
        // in plate order.
        vehicle("京A1002", "1", "1", "1", "待租");
        vehicle("京A1001", "1", "1", "1", "待租");
        conn().execute("insert into 收支预制 (收支备注信息) values (" + s("洗车费") + ")");
    }
    // An expense of 120.5 for 京A1001 on 03-01 and an income of 300 on 03-05.
    void twoEntries() {
        conn().execute("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (" +
                       d("2024-03-01") + "," + s("支出") + ",120.5," + s("王五") + "," + s("洗车费") + "," +
                       s("京A1001") + ")");
        conn().execute("insert into 额外收支 (日期,收支类型,金额,经手人,备注,涉及车辆) values (" +
                       d("2024-03-05") + "," + s("收入") + ",300," + s("") + "," + s("卖废品") + "," + s("") +
                       ")");
    }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
};

// The checks in screen order, the amount parsed, the texts quoted, and the kind kept for the next entry.
TEST_P(OtherMoneyTest, EntersIncomeAndExpense) {
    Tfrmothermoney f(*session);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("额外收支"));
    EXPECT_EQ(f.BitBtn1->text(), QStringLiteral("确性"));
    EXPECT_EQ(f.DateBox1->value(), QDate(2024, 3, 15));
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_EQ(items(f.ComboBox1), QStringList{"洗车费"});
    EXPECT_EQ(items(f.ComboBox2), (QStringList{"京A1001", "京A1002"}));

    // RadioButton1 starts checked, so each of these four is refused with the expense message:
    // empty, not a number, negative, and exponent notation.
    for (const char* amount : {"", "abc", "-1", "1e2"}) {
        f.Edit1->setText(QString::fromUtf8(amount));
        f.BitBtn1Click();
    }
    // With income chosen, an empty amount gets the income message. 0 then passes the amount check
    // and the empty remark is refused, so the amount is checked before the remark.
    f.RadioButton2->setChecked(true);
    f.BitBtn1Click();
    f.Edit1->setText("0");
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{"请您填写支出金额！", "请您填写支出金额！", "请您填写支出金额！",
                           "请您填写支出金额！", "请您填写收入金额！", "请您填写备注信息！"}));
    EXPECT_TRUE(rows("select * from 额外收支").isEmpty());

    // An income of 0 is an entry; an empty date is today.
    fakes.messages->clear();
    f.DateBox1->clear();
    // The spaces around the handler are trimmed, and the quotes in handler and remark are stored
    // as typed, as the read-back shows.
    f.Edit2->setText(" 王'五 ");
    f.ComboBox1->setEditText("退\"押金\"差额");
    f.ComboBox2->setEditText("京A1001");
    // Answering yes to continue keeps the screen open, with its boxes emptied and the kind kept.
    fakes.messages->answer({true});
    f.BitBtn1Click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"数据保存成功!是否继续操作?"});
    EXPECT_TRUE(f.RadioButton2->isChecked());
    EXPECT_TRUE(f.Edit1->text().isEmpty());
    EXPECT_TRUE(f.Edit2->text().isEmpty());
    EXPECT_TRUE(f.ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(f.ComboBox2->currentText().isEmpty());
    EXPECT_EQ(f.DateBox1->value(), QDate(2024, 3, 15));

    // Stored with all four decimals. The handler and vehicle boxes, emptied by the last save, are
    // stored as empty strings.
    f.Edit1->setText("1234.5678");
    f.DateBox1->setValue(QDate(2024, 3, 1));
    f.ComboBox1->setEditText("洗车费");
    f.RadioButton1->setChecked(true);
    // Answering no to continue closes the screen.
    fakes.messages->answer({false});
    f.BitBtn1Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(rows("select 日期,收支类型,金额,经手人,备注,涉及车辆 from 额外收支 order by 日期"),
              QStringList(
                  {"2024-03-01|支出|1234.5678||洗车费|", "2024-03-15|收入|0|王'五|退\"押金\"差额|京A1001"}));
}

// The preset remarks: what is typed is kept on closing, an empty row never, and the entry offers them at
// once.
TEST_P(OtherMoneyTest, EditsThePresetRemarks) {
    Tfrmothermoney f(*session);
    f.show();
    // Pushed before BitBtn3Click, which opens the preset editor modally; the script runs inside
    // it.
    fakes.modal->push<Tfrmsoi>([](Tfrmsoi& soi) {
        EXPECT_EQ(soi.windowTitle(), QStringLiteral("预制收支备注信息"));
        EXPECT_EQ(soi.hintLabel->text(),
                  QStringLiteral("备注:down键:添加  Del键:删除  鼠标单击:修改  Esc键:退出"));
        EXPECT_EQ(soi.DBGrid1->values(), QStringList{"洗车费"});
        soi.DBGrid1->appendRow();
        soi.DBGrid1->appendRow();  // the first new row is empty: not stored
        soi.DBGrid1->item(1, 0)->setText("停车费");
        QTest::keyClick(&soi, Qt::Key_Escape);
    });
    f.BitBtn3Click();
    EXPECT_EQ(rows("select 收支备注信息 from 收支预制 order by 收支备注信息"),
              (QStringList{"停车费", "洗车费"}));
    // The stored order puts 停车费 first, yet the combo keeps 洗车费 first: new presets are appended,
    // not sorted in.
    EXPECT_EQ(items(f.ComboBox1), (QStringList{"洗车费", "停车费"}));

    // A preset emptied is gone.
    fakes.modal->push<Tfrmsoi>([](Tfrmsoi& soi) {
        soi.DBGrid1->setCurrentCell(0, 0);
        // Whitespace-only text counts as empty, so the row is deleted. Closing with close() saves
        // just as Escape does.
        soi.DBGrid1->item(0, 0)->setText("  ");
        soi.close();
    });
    f.BitBtn3Click();
    EXPECT_EQ(rows("select 收支备注信息 from 收支预制"), QStringList{"停车费"});
}

TEST_P(OtherMoneyTest, ListsDeletesExportsAndPrintsAndHasAReadOnlyVariant) {
    twoEntries();
    QTemporaryDir workbooks;
    // Exports go to the temporary directory, so lastWorkbook can be read back.
    session->excelIo().setWorkbookDirectory(workbooks.path());
    Tfrmothermoneylist list(*session);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("额外收支记录"));
    EXPECT_EQ(list.addButton->text(), QStringLiteral("  添加  "));
    EXPECT_EQ(list.findButton->text(), QStringLiteral(" 查找 "));
    EXPECT_EQ(list.showAllButton->text(), QStringLiteral(" 刷新 "));
    EXPECT_FALSE(list.modifyButton->isVisible());
    EXPECT_EQ(list.query().fieldByName("备注").asString(), QStringLiteral("卖废品"));  // newest first

    list.ExcelClick();
    const QList<QStringList> sheet = sheetRows(session->excelIo().lastWorkbook());
    // The sheet's first row holds the title and its last row the older expense, matching the
    // newest-first order of the list.
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[0].value(0), QStringLiteral("额外收支表"));
    EXPECT_TRUE(sheet[4].contains(QStringLiteral("120.5"))) << sheet[4].join('|').toStdString();
    list.PrintClick();
    EXPECT_EQ(fakes.report->last().name, QStringLiteral("收支报表"));
    // The report formats the amount with two decimals, 120.50, where the sheet kept 120.5.
    EXPECT_EQ(fakes.report->last().rows.at(1),
              (QStringList{"支出", "王五", "2024-03-01", "120.50", "洗车费"}));
    const QString text = pdfText(pdf->lastPdf());
    for (const char* printed : {"收支报表", "打印日期：2024-03-15", "收支类型", "经手人", "备注", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n" << text.toStdString();
    // The income has no handler, so the type is followed directly by the date.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("收入 +2024-03-05 +300\\.00 +卖废品\\n"))))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("支出 +王五 +2024-03-01 +120\\.50 +洗车费\\n"))));

    // The entry screen from "  添加  " refreshes the list when it closes.
    fakes.modal->push<Tfrmothermoney>([](Tfrmothermoney& entry) {
        entry.Edit1->setText("10");
        entry.ComboBox1->setEditText("茶水");
        entry.BitBtn1Click();
    });
    fakes.messages->answer({false});
    list.AddClick();
    EXPECT_EQ(list.query().recordCount(), 3);

    fakes.messages->clear();
    // Yes to the delete question removes the current row.
    fakes.messages->answer({true});
    list.DeleteClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"您确信要删除此条纪录吗？"});
    EXPECT_EQ(list.query().recordCount(), 2);

    Tfrmothermoneylist readOnly(*session);
    // Hiding both buttons through the preset is what makes the list read-only here.
    ScreenPreset preset;
    preset.hiddenButtons = QStringList{"添加", "删除"};
    readOnly.applyPreset(preset);
    readOnly.show();
    EXPECT_FALSE(readOnly.addButton->isVisible());
    EXPECT_FALSE(readOnly.deleteButton->isVisible());
    EXPECT_TRUE(readOnly.isReadOnly());
}

// "查找" filters the list and its printout; " 刷新 " shows every entry again.
TEST_P(OtherMoneyTest, FindFiltersTheListAndRefreshEndsTheFilter) {
    twoEntries();
    Tfrmothermoneylist list(*session);
    list.show();
    // Queued before FindClick opens the query dialog: 收支类型 等于 支出 keeps only the expense.
    findWhere("收支类型", "等于", "支出");
    list.FindClick();
    ASSERT_EQ(list.query().recordCount(), 1);
    EXPECT_EQ(list.query().fieldByName("备注").asString(), QStringLiteral("洗车费"));
    list.PrintClick();
    const QString text = pdfText(pdf->lastPdf());
    // The printout follows the filter: it has the expense's 120.50 and not the income's remark.
    EXPECT_TRUE(text.contains(QStringLiteral("120.50")));
    EXPECT_FALSE(text.contains(QStringLiteral("卖废品")));
    list.ShowAllClick();
    EXPECT_EQ(list.query().recordCount(), 2);
}

// Without the operator's right "删除" is disabled; entries are never changed, so a double click does nothing.
TEST_P(OtherMoneyTest, DeleteFollowsTheOperatorsRight) {
    twoEntries();
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // The right is set before the list is built, and a fresh list is made for each value.
        session->AllowModifyDelete = allowed;
        Tfrmothermoneylist list(*session);
        list.show();
        EXPECT_EQ(list.deleteButton->isEnabled(), allowed);
        EXPECT_TRUE(list.addButton->isEnabled());
        QTableView* view = list.grid()->view();
        // This is the centre of row 0, column 1. Neither the click nor the double click opens a
        // dialog or shows a message.
        const QPoint cell = view->visualRect(view->model()->index(0, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_TRUE(fakes.modal->shown().isEmpty());
        EXPECT_TRUE(fakes.messages->empty());
    }
}

KT_BOTH_ENGINES(OtherMoneyTest);

}  // namespace
