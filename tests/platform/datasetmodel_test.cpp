/*
 * Checks how database values become screen text and how a dataset is shown in a Qt view.
 * formatNumber and DateBox are tested alone. DatasetModel follows a db::Dataset through open,
 * move, reopen and close; it hands rows to the view in batches and keeps the record and the view's
 * current index in step both ways. Grid builds the model from column and footer descriptions and
 * recomputes footer sums and counts after edits and deletions. The fixture tests are instantiated
 * for both engines.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTableView>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datasetmodel.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"
#include "support/testdb.h"

namespace {

// The cases show the mask rules. Text around the digit pattern is kept, and a comma turns on
// thousands grouping. Up to three semicolon-separated sections give the positive, negative and
// zero forms. A half at the last shown digit rounds away from zero: 1234567.125 gives
// 1,234,567.13, -0.005 gives -0.01 and 2.5 gives 3.
TEST(FormatNumber, MasksWithTextAround) {
    struct Case {
        QString mask;
        QString value;
        QString expected;
    };
    const std::vector<Case> cases{
        {"总计:0人", "12", "总计:12人"},
        {"车辆总数:0", "0", "车辆总数:0"},
        {"总计: 0.00元", "1234.5", "总计: 1234.50元"},
        {"#,##0.00", "1234567.125", "1,234,567.13"},
        {"#,##0.00", "-1234.5", "-1,234.50"},
        {"0.0", "12.25", "12.3"},
        {"0.00", "-0.005", "-0.01"},
        {"0", "2.5", "3"},
        {"￥,0.00;-￥,0.00", "1234.5", "￥1,234.50"},
        {"￥,0.00;-￥,0.00", "-1234.5", "-￥1,234.50"},
        {"￥,0.00;-￥,0.00", "0", "￥0.00"},
        {"0.00;(0.00);零", "0", "零"},
    };
    for (const Case& c : cases) {
        db::Money m;
        // Each value is parsed from text into db::Money, so a case starts from exactly the decimal
        // digits written; a failed parse stops the test.
        ASSERT_TRUE(db::Money::parse(c.value, &m));
        EXPECT_EQ(ui::formatNumber(c.mask, m), c.expected)
            << c.mask.toStdString() << " " << c.value.toStdString();
    }
}

// An empty box has an invalid QDate and empty valueText. Setting an invalid QDate empties it
// again, and its shown text may keep padding, hence the trim.
TEST(DateBox, EmptyAndSet) {
    ui::DateBox box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.value().isValid());
    EXPECT_EQ(box.valueText(), QString());
    box.setValue(QDate(2008, 5, 3));
    EXPECT_EQ(box.valueText(), QStringLiteral("2008-05-03"));
    EXPECT_EQ(box.text(), QStringLiteral("2008-05-03"));
    box.setValue(QDate());
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.text().trimmed(), QString());
}

class DatasetModelTest : public EngineTest {
  protected:
    // Inserts count rows in one transaction. The day is i % 28 + 1, so row 1 falls on 2008-05-02
    // and row 28 on 2008-05-01. Row 2 gets a null amount and every other row 0.1, and each remark
    // holds a line break; the display test relies on all three.
    void addRows(int count) {
        db::Transaction t(conn());
        for (int i = 1; i <= count; ++i)
            conn().execute(
                QStringLiteral("insert into [额外收支] ([日期],[收支类型],[金额],[备注]) values (") +
                d(QStringLiteral("2008-05-%1").arg(i % 28 + 1)) + "," + s(QStringLiteral("收入")) + "," +
                (i == 2 ? QStringLiteral("null") : QStringLiteral("0.1")) + "," +
                s(QStringLiteral("第一行\n第二行")) + ")");
        t.commit();
    }
};

TEST_P(DatasetModelTest, HandsRowsToTheViewInBatchesAndFollowsTheCurrentRow) {
    addRows(2500);
    db::Dataset data(&conn());
    ui::DatasetModel model;
    QItemSelectionModel selection(&model);
    model.setDataset(&data);
    model.followCurrent(&selection);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0) << "no columns given and nothing open";

    data.open(QStringLiteral("select * from [额外收支] order by [id]"));
    // Opening hands the view only the first batch; one fetchMore call brings the count of the 2500
    // rows to 2000.
    EXPECT_EQ(model.rowCount(), ui::DatasetModel::kBatch);
    EXPECT_EQ(model.columnCount(), data.fieldCount());
    EXPECT_EQ(selection.currentIndex().row(), 0);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2000);

    // The dataset moving beyond the rows handed out brings them in; the view's current row follows.
    data.moveTo(2400);
    // Moving the dataset to record 2400 brings the row count to all 2500, so nothing is left to
    // fetch.
    EXPECT_EQ(model.rowCount(), 2500);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(selection.currentIndex().row(), 2400);
    // And the dataset follows the view.
    selection.setCurrentIndex(model.index(7, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(data.recNo(), 7);

    // Reopening resets to the first batch; closing empties the model.
    data.open(QStringLiteral("select * from [额外收支] where [id]<=10"));
    EXPECT_EQ(model.rowCount(), 10);
    data.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(DatasetModelTest, DisplayFormatsAndFooterSums) {
    addRows(3);
    db::Dataset data(&conn());
    data.open(QStringLiteral("select * from [额外收支] order by [id]"));
    ui::Grid grid;
    grid.setDataset(&data);
    grid.setColumns({{QStringLiteral("日期"), QStringLiteral("日期")},
                     {QStringLiteral("金额"), QStringLiteral("金额")},
                     {QStringLiteral("金额"), QStringLiteral("金额(元)"), 0, ui::ColumnKind::Auto,
                      QStringLiteral("#,##0.0元")},
                     {QStringLiteral("备注")},
                     {QStringLiteral("id"), QString(), 0, ui::ColumnKind::Text, QString(), false},
                     {QStringLiteral("不存在")}});
    grid.setFooter({{QStringLiteral("金额"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")},
                    {QStringLiteral("日期"), ui::FooterItem::Kind::Count, QStringLiteral("共0条")}});
    ui::DatasetModel* model = grid.model();
    // Six column descriptions give five columns. The id column is marked not visible, while the
    // column for a field that does not exist is still shown, with empty text.
    ASSERT_EQ(model->columnCount(), 5) << "hidden columns are not shown";
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("金额(元)"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("备注"));
    EXPECT_EQ(model->displayText(0, 0), QStringLiteral("2008-05-02"));
    EXPECT_EQ(model->displayText(0, 1), QStringLiteral("0.10"));
    EXPECT_EQ(model->displayText(0, 2), QStringLiteral("0.1元"));
    EXPECT_EQ(model->displayText(1, 1), QString()) << "null";
    EXPECT_EQ(model->displayText(0, 3), QStringLiteral("第一行 第二行"));
    EXPECT_EQ(model->displayText(0, 4), QString()) << "missing field";
    EXPECT_EQ(model->data(model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    // Sums are exact: 0.1 + null + 0.1.
    EXPECT_EQ(grid.footerText(QStringLiteral("金额")), QStringLiteral("总计: 0.20元"));
    EXPECT_EQ(grid.footerText(QStringLiteral("日期")), QStringLiteral("共3条"));

    // Edits and deletions reach the footer.
    data.moveTo(1);
    data.edit();
    data.fieldByName(QStringLiteral("金额")).setString(QStringLiteral("0.7"));
    // Record 1 is the row with the null amount, so the sum becomes 0.1 + 0.7 + 0.1 = 0.90.
    // Deleting that row then returns it to 0.20 and the count to 2.
    data.post();
    EXPECT_EQ(grid.footerText(QStringLiteral("金额")), QStringLiteral("总计: 0.90元"));
    data.deleteCurrent();
    EXPECT_EQ(grid.footerText(QStringLiteral("金额")), QStringLiteral("总计: 0.20元"));
    EXPECT_EQ(grid.footerText(QStringLiteral("日期")), QStringLiteral("共2条"));
}

KT_BOTH_ENGINES(DatasetModelTest);

}  // namespace
