/*
 * Exercises the distinct-value picker dialog against seeded vehicle rows under both SQL dialects.
 * The fixture inserts six vehicles with null, empty, repeated and quote-bearing values. show()
 * binds a dialog to a table, a column and an optional join condition, then runs FormShow, and
 * rows() reads the grid's first column back as text. The tests check the SQL the dialog builds,
 * how the text typed into Edit1 filters, how header clicks sort, and what the two buttons leave as
 * the chosen value.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "data/sqltext.h"
#include "data/valuelistdlg.h"
#include "platform/db/dataset.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

class ValueListTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Plates with nulls, an empty one and one holding both delimiters (plates are unique); mileages with
        // a repeat and nulls.
        const struct {
            const char* plate;
            const char* mileage;
        } vehicles[] = {{"京A001", "100"}, {"京A002", "2000"}, {nullptr, "null"},
                        {nullptr, "100"},  {"", "null"},       {"沪B'9\"", "30"}};
        // A null plate is written as the bare word null instead of going through s(). Mileage text
        // is spliced in raw, so its "null" entries also become SQL NULL rather than the string.
        for (const auto& v : vehicles)
            conn().execute(QString("insert into 车辆档案 (车牌号,里程,状态) values (%1,%2,%3)")
                               .arg(v.plate ? s(QString::fromUtf8(v.plate)) : QString("null"),
                                    QString::fromLatin1(v.mileage), s("待租")));
    }

    std::unique_ptr<Tfrmvaluelist> show(const QString& column, const QString& tables = "车辆档案",
                                        const QString& join = QString()) {
        auto dialog = std::make_unique<Tfrmvaluelist>(messages);
        // The last two arguments differ per dialect: a double quote and '#' under SQLite, a single
        // quote for both on the other engine. The valueSql() checks below show the first one used
        // as the empty-string literal.
        dialog->setSource(&conn(), tables, column, join, isSqlite() ? "\"" : "'", isSqlite() ? "#" : "'");
        dialog->FormShow();
        return dialog;
    }

    static QStringList rows(const Tfrmvaluelist& dialog) {
        QStringList out;
        // Rows come back in grid order, so callers wrap the result in sorted() wherever the
        // engine's row order is not part of the check.
        for (int r = 0; r < dialog.DBGrid1->rowCount(); ++r) out << dialog.DBGrid1->item(r, 0)->text();
        return out;
    }
    static QStringList sorted(QStringList values) {
        values.sort();
        return values;
    }

    FakeMessageService messages;
};

}  // namespace

TEST_P(ValueListTest, DistinctNonEmptyValuesInBothDialects) {
    auto dialog = show("车牌号");
    const QString quoted = QStringLiteral("沪B'9\"");
    // Three of the six rows remain. The two null plates and the empty plate all map to '' and the
    // where clause drops them. Because plates are unique, distinct removes nothing else.
    EXPECT_EQ(sorted(rows(*dialog)), sorted({"京A001", "京A002", quoted}));
    EXPECT_EQ(dialog->valueSql(),
              isSqlite() ? "select distinct iif(isnull(车牌号),\"\",车牌号) from 车辆档案 where "
                           "iif(isnull(车牌号),\"\",车牌号)<>\"\""
                         : "select distinct isnull(车牌号,'') from 车辆档案 where isnull(车牌号,'')<>''");
    EXPECT_EQ(dialog->DBGrid1->horizontalHeaderItem(0)->text(), "车牌号");

    // A number column: nulls are left out, values read as text.
    auto mileage = show("车辆档案.里程");
    // The mileages are 100 twice, 2000, 30 and two nulls. They collapse to three text values, and
    // the qualified column name still heads the grid as the bare 里程.
    EXPECT_EQ(sorted(rows(*mileage)), QStringList({"100", "2000", "30"}));
    EXPECT_EQ(mileage->DBGrid1->horizontalHeaderItem(0)->text(), "里程");
    EXPECT_TRUE(messages.empty());
}

TEST_P(ValueListTest, FilterMatchesAnywhereAndIsQuoted) {
    auto dialog = show("车牌号");
    // The padding is trimmed, as the like operand built from "A00" shows. The match is inside the
    // plate, after its first character, not only at its start.
    dialog->Edit1->setText(" A00 ");
    EXPECT_EQ(sorted(rows(*dialog)), QStringList({"京A001", "京A002"}));
    EXPECT_EQ(
        dialog->valueSql(),
        "select distinct " + QString(isSqlite() ? "iif(isnull(车牌号),\"\",车牌号)" : "isnull(车牌号,'')") +
            " from 车辆档案 where " + (isSqlite() ? "iif(isnull(车牌号),\"\",车牌号)" : "isnull(车牌号,'')") +
            " like " + sqlContains(isSqlite() ? "\"" : "'", "A00"));
    // A % or _ typed is matched as itself.
    for (const QString filter : {"A_0", "%", "_"}) {
        // In a plain like pattern, % would match every plate and A_0 would match A001. An empty
        // result therefore shows the characters are taken literally.
        dialog->Edit1->setText(filter);
        EXPECT_TRUE(rows(*dialog).isEmpty()) << filter.toStdString();
    }
    for (const QString filter : {"'", "\"", "'9\""}) {
        // Single quotes, double quotes and their mix all reach the query intact, and each selects
        // only the plate that contains them.
        dialog->Edit1->setText(filter);
        EXPECT_EQ(rows(*dialog), QStringList{"沪B'9\""}) << filter.toStdString();
    }
    dialog->Edit1->setText("none");
    EXPECT_TRUE(rows(*dialog).isEmpty());
    dialog->Edit1->clear();
    // Clearing the filter brings back all three values.
    EXPECT_EQ(rows(*dialog).size(), 3);
    EXPECT_TRUE(messages.empty()) << messages.texts().join(" ").toStdString();
}

TEST_P(ValueListTest, JoinConditionNarrowsTheValues) {
    // Two rentals of one vehicle: the plate is listed once.
    for (const char* contract : {"2024031500001", "2024031500002"})
        conn().execute("insert into 车辆出租 (合同号,车牌号,状态) values (" + s(contract) + "," +
                       s("京A002") + "," + s("未结算") + ")");
    // The join text goes into the where clause ahead of the non-empty test. Distinct lists 京A002
    // once even though two rentals match it.
    auto dialog = show("车辆档案.车牌号", "车辆档案,车辆出租", "车辆出租.车牌号=车辆档案.车牌号");
    EXPECT_EQ(rows(*dialog), QStringList{"京A002"});
    EXPECT_TRUE(dialog->valueSql().contains(" where 车辆出租.车牌号=车辆档案.车牌号 and "));
}

TEST_P(ValueListTest, TitleClicksSortAscendingThenAlternately) {
    auto dialog = show("车牌号");
    const QStringList ascending = sorted(rows(*dialog));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    // The first click sorts ascending and marks the header ▲. Each later click on the same column
    // flips the direction and the marker.
    dialog->DBGrid1TitleClick(0);
    EXPECT_EQ(rows(*dialog), ascending);
    EXPECT_EQ(dialog->DBGrid1->horizontalHeaderItem(0)->text(), "车牌号 ▲");
    dialog->DBGrid1TitleClick(0);
    EXPECT_EQ(rows(*dialog), descending);
    EXPECT_EQ(dialog->DBGrid1->horizontalHeaderItem(0)->text(), "车牌号 ▼");
    dialog->DBGrid1TitleClick(0);
    EXPECT_EQ(rows(*dialog), ascending);
    // Only column 0 exists, so index 5 changes nothing.
    dialog->DBGrid1TitleClick(5);  // no such column: ignored
    EXPECT_EQ(rows(*dialog), ascending);
}

TEST_P(ValueListTest, ChoosingReturnsTheCurrentValue) {
    auto dialog = show("车牌号");
    dialog->DBGrid1TitleClick(0);
    // After one ascending click, row 1 holds 京A002, so that is the value BitBtn1 must hand back
    // with an Accepted result.
    dialog->DBGrid1->setCurrentCell(1, 0);
    dialog->BitBtn1Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->chosen().has_value());
    EXPECT_EQ(*dialog->chosen(), "京A002");

    auto cancelled = show("车牌号");
    cancelled->BitBtn2Click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled->chosen().has_value());

    // Nothing to choose: the list closes without a value.
    conn().execute("update 车辆档案 set 颜色=null");
    // Every colour was just set to null, so the list over 颜色 has no rows. A double-click then
    // closes without any chosen value.
    auto empty = show("颜色");
    EXPECT_EQ(empty->DBGrid1->rowCount(), 0);
    empty->DBGrid1DblClick();
    EXPECT_FALSE(empty->chosen().has_value());
}

KT_BOTH_ENGINES(ValueListTest);
