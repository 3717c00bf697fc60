// A dataset that reads its rows a window at a time shows what a dataset read whole shows: the same rows in
// the same order (ties, nulls, joins, sorts, edits), and the same footer; statements it cannot read in
// windows are read whole.

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"
#include "support/testdb.h"

namespace {

class WindowedDatasetTest : public EngineTest {
  protected:
    // 53 rows over a few days (ties), some amounts and some plates null, three vehicles to join with.
    void SetUp() override {
        EngineTest::SetUp();
        db::Transaction t(conn());
        for (const char* plate : {"京A1", "京A2", "京A3"})
            conn().execute(QStringLiteral("insert into [车辆档案] ([车牌号],[车型]) values (") +
                           s(QString::fromUtf8(plate)) + "," + s("轿车") + ")");
        for (int i = 1; i <= 53; ++i)
            conn().execute(
                QStringLiteral("insert into [额外收支] ([日期],[收支类型],[金额],[涉及车辆]) values (") +
                d(QStringLiteral("2008-05-%1").arg(i % 4 + 1)) + "," +
                s(i % 2 ? QStringLiteral("收入") : QStringLiteral("支出")) + "," +
                (i % 5 == 0 ? QStringLiteral("null") : QString::number(i * 1.15, 'f', 2)) + "," +
                (i % 7 == 0 ? QStringLiteral("null") : s(QStringLiteral("京A%1").arg(i % 3 + 1))) + ")");
        t.commit();
    }

    static QStringList rowsOf(db::Dataset& data) {
        QStringList rows;
        for (int r = 0; r < data.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < data.fieldCount(); ++c) cells << data.text(r, c);
            rows << cells.join(u'|');
        }
        return rows;
    }
    // The statement read whole and read in windows of 7 rows, with footers over 金额.
    struct Pair {
        db::Dataset whole;
        db::Dataset windowed;
    };
    // The whole result is read with the key as the last order, as the windows are: rows of equal sort
    // values come in an order the engine chooses, the same one for every window only with the key.
    void openBoth(Pair& p, const QString& sql, const QString& key = QStringLiteral("[id]")) {
        p.whole.setConnection(&conn());
        p.windowed.setConnection(&conn());
        p.windowed.setWindowed(true, 7);
        p.whole.open(sql +
                     (sql.contains(QStringLiteral(" order by ")) ? QStringLiteral(", ")
                                                                 : QStringLiteral(" order by ")) +
                     key);
        p.windowed.open(sql);
    }
    static QString footer(db::Dataset& data) {
        ui::Grid grid;
        grid.setDataset(&data);
        grid.setFooter({{QStringLiteral("金额"), ui::FooterItem::Kind::Sum, QStringLiteral("总计: 0.00元")},
                        {QStringLiteral("日期"), ui::FooterItem::Kind::Count, QStringLiteral("共0条")}});
        const QString text =
            grid.footerText(QStringLiteral("金额")) + " " + grid.footerText(QStringLiteral("日期"));
        grid.setDataset(nullptr);
        return text;
    }
};

TEST_P(WindowedDatasetTest, ShowsTheRowsOrderAndFootersOfTheWholeResult) {
    const QStringList statements{
        QStringLiteral("select * from [额外收支] order by [日期] desc"),
        QStringLiteral("select * from [额外收支] where [收支类型]=") + s("收入") +
            QStringLiteral(" order by [日期]"),
        QStringLiteral("select * from [额外收支] order by [id]"),
        QStringLiteral(
            "select [额外收支].[id] as idkey,[日期],[金额],[车型] from [额外收支],[车辆档案] where "
            "[额外收支].[涉及车辆]=[车辆档案].[车牌号] order by [日期] desc"),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        Pair p;
        openBoth(p, sql,
                 sql.contains(QStringLiteral("idkey")) ? QStringLiteral("idkey") : QStringLiteral("[id]"));
        ASSERT_TRUE(p.windowed.isWindowed());
        EXPECT_TRUE(rowsOf(p.windowed) == rowsOf(p.whole));
        EXPECT_EQ(footer(p.windowed), footer(p.whole));
    }
    Pair p;
    openBoth(p, statements[0]);
    // Reading backwards and jumping about reads the same rows.
    for (int r = p.whole.recordCount() - 1; r >= 0; r -= 5)
        EXPECT_EQ(p.windowed.text(r, 0), p.whole.text(r, 0)) << r;
    EXPECT_EQ(footer(p.windowed), QStringLiteral("总计: 1329.40元 共53条"));
}

TEST_P(WindowedDatasetTest, SortsLikeTheWholeResult) {
    Pair p;
    openBoth(p, QStringLiteral("select * from [额外收支] order by [日期] desc"));
    const int amount = p.whole.fieldIndex(QStringLiteral("金额"));
    const int plate = p.whole.fieldIndex(QStringLiteral("涉及车辆"));
    // Nulls first ascending and last descending; equal values keep the order they had before the sort.
    for (auto [column, ascending] :
         std::vector<std::pair<int, bool>>{{amount, true}, {amount, false}, {plate, true}, {plate, false}}) {
        p.whole.sortBy(column, ascending);
        p.windowed.sortBy(column, ascending);
        EXPECT_TRUE(rowsOf(p.windowed) == rowsOf(p.whole)) << column << ascending;
    }
}

TEST_P(WindowedDatasetTest, EditsAppendsAndDeletesAsTheWholeResult) {
    Pair p;
    openBoth(p, QStringLiteral("select * from [额外收支] order by [id]"));
    for (db::Dataset* data : {&p.windowed, &p.whole}) {
        data->moveTo(30);
        data->edit();
        data->fieldByName(QStringLiteral("金额")).setString(QStringLiteral("1000"));
        data->post();
        data->moveTo(12);
        data->deleteCurrent();
    }
    // Only one of them writes the new row; the other one reads it back on reopening.
    p.windowed.append();
    p.windowed.fieldByName(QStringLiteral("金额")).setString(QStringLiteral("0.05"));
    EXPECT_EQ(footer(p.windowed), QStringLiteral("总计: 2278.80元 共53条"))
        << "a row not yet stored has no amount yet";
    p.windowed.post();
    EXPECT_EQ(p.windowed.recordCount(), 53);
    p.whole.open(p.whole.sql());
    EXPECT_EQ(footer(p.windowed), QStringLiteral("总计: 2278.85元 共53条"));
    EXPECT_EQ(footer(p.windowed), footer(p.whole));
    EXPECT_TRUE(rowsOf(p.windowed) == rowsOf(p.whole)) << "the rows after the deleted one read again";
    p.windowed.open(p.windowed.sql());
    EXPECT_TRUE(rowsOf(p.windowed) == rowsOf(p.whole));
}

// The first window is all a list reads to open: the count comes when a row past it is asked for (the
// grid asks once the screen is drawn), and a list shorter than its window needs none.
TEST_P(WindowedDatasetTest, CountsOnlyWhenRowsPastTheFirstWindowAreAskedFor) {
    auto counts = [](const db::Dataset& data) {
        return data.statementsRun().filter(QStringLiteral("count(")).size();
    };
    db::Dataset data(&conn());
    data.setWindowed(true, 7);
    data.open(QStringLiteral("select * from [额外收支] order by [日期] desc"));
    EXPECT_TRUE(data.countPending());
    EXPECT_EQ(data.rowsKnown(), 7);
    EXPECT_FALSE(data.isEmpty());
    data.first();
    for (int i = 0; i < 6; ++i) data.next();
    EXPECT_EQ(counts(data), 0) << "browsing the first window";
    data.next();
    EXPECT_EQ(data.recNo(), 7);
    EXPECT_FALSE(data.eof());
    EXPECT_EQ(counts(data), 1);
    EXPECT_EQ(data.recordCount(), 53);

    // The grid shows the first window, then every row where the scroll bar is.
    data.open(data.sql());
    ui::DatasetModel model;
    model.setDataset(&data);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 53);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    model.setDataset(nullptr);

    // 5 rows with an amount over 55 (48, 49, 51, 52, 53): fewer than a window.
    data.open(QStringLiteral("select * from [额外收支] where [金额]>55 order by [id]"));
    EXPECT_FALSE(data.countPending());
    EXPECT_EQ(data.recordCount(), 5);
    EXPECT_EQ(counts(data), 0);
}

TEST_P(WindowedDatasetTest, StatementsWithoutKeysOrWithTheirOwnLimitAreReadWhole) {
    for (const QString& sql :
         {QStringLiteral("select [收支类型], sum([金额]) as 金额 from [额外收支] group by [收支类型]"),
          QStringLiteral("select top 5 * from [额外收支] order by [id]")}) {
        Pair p;
        p.windowed.setConnection(&conn());
        p.windowed.setWindowed(true, 7);
        p.windowed.open(sql);
        EXPECT_FALSE(p.windowed.isWindowed()) << sql.toStdString();
    }
}

KT_BOTH_ENGINES(WindowedDatasetTest);

}  // namespace
