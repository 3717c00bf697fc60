/*
 * Tests TExcelIo, which writes a dataset, an SQL result or a list into an .xlsx workbook, opens it
 * through a shell service and reports through a message service. Each workbook is read back by
 * running the openpyxl script kReader in a child Python process. The script prints JSON, which is
 * parsed into a Sheet so the tests can check values, cell types, number formats, fonts, borders
 * and column widths. ExcelIoTest runs on both engines with a temporary workbook directory. Caption
 * and DonotShowFields apply to one export only: every export, whether it succeeds or fails, clears
 * them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "data/excelio.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "support/fakes.h"
#include "support/readback.h"
#include "support/testdb.h"

namespace {

// Reads a workbook back with a real spreadsheet reader (openpyxl): every cell of the first sheet with its
// value and type, the fonts and borders of the cells, and the column widths.
const char* kReader = R"PY(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat(sep=' ') if isinstance(v, datetime.datetime) else v.isoformat()
        b = c.border.left
        cells[c.coordinate] = {
            "v": v, "t": c.data_type, "fmt": c.number_format,
            "bold": bool(c.font.b), "size": c.font.sz,
            "color": (c.font.color.rgb if c.font.color is not None and c.font.color.type == 'rgb' else None),
            "border": b.style, "bcolor": (b.color.rgb if b.color is not None else None)}
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"cells": cells, "widths": widths, "maxrow": ws.max_row, "maxcol": ws.max_column}))
)PY";

// Holds the JSON printed by kReader. cell() returns an empty object for a reference that has no
// entry, so value() is then undefined and type() empty; neither call fails.
struct Sheet {
    QJsonObject cells;
    QJsonObject widths;
    int maxRow = 0;
    int maxColumn = 0;
    QJsonObject cell(const QString& ref) const { return cells.value(ref).toObject(); }
    QJsonValue value(const QString& ref) const { return cell(ref).value(QStringLiteral("v")); }
    QString type(const QString& ref) const { return cell(ref).value(QStringLiteral("t")).toString(); }
    double width(const QString& column) const { return widths.value(column).toDouble(); }
};

// When no Python with openpyxl is found, an empty Sheet is returned without a failure. Otherwise
// the script gets 60 seconds. A timeout or a non-zero exit records a test failure with the
// script's stderr, and the Sheet stays empty.
Sheet readSheet(const QString& path) {
    const QString python = pythonWithOpenpyxl();
    Sheet sheet;
    if (python.isEmpty()) return sheet;
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return sheet;
    }
    // The root keys match those that kReader prints: cells, widths, maxrow and maxcol.
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    sheet.cells = root.value(QStringLiteral("cells")).toObject();
    sheet.widths = root.value(QStringLiteral("widths")).toObject();
    sheet.maxRow = root.value(QStringLiteral("maxrow")).toInt();
    sheet.maxColumn = root.value(QStringLiteral("maxcol")).toInt();
    return sheet;
}

// True while any visible QProgressDialog is a top-level widget. Tests use it to prove that an
// export closes its progress window on every path.
bool progressWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) return true;
    return false;
}

class ExcelIoTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        excel_.SetExcelConection(&conn());
        excel_.setWorkbookDirectory(dir_.path());
        excel_.setProgressInterval(1);
    }

    // Builds the insert with the engine helpers s(), d() and the true/false literals, so the same
    // call works on both engines. The deposit goes in unquoted as a number. A null QString remark
    // becomes SQL null, not an empty string.
    void addRental(const QString& contract, const QString& customer, const QString& deposit,
                   const QString& out, const QString& registered, bool installments, const QString& remark) {
        conn().execute(
            QStringLiteral(
                "insert into [车辆出租] ([合同号],[客户编号],[押金],[租车时间],[登记日期],[分期结算],"
                "[状态],[备注]) values (") +
            s(contract) + "," + s(customer) + "," + deposit + "," + d(out) + "," + d(registered) + "," +
            (installments ? trueLiteral() : falseLiteral()) + "," + s(QStringLiteral("已结算")) + "," +
            (remark.isNull() ? QStringLiteral("null") : s(remark)) + ")");
    }

    QTemporaryDir dir_;
    FakeServices fakes_;
    // Declared after fakes_, so the services it is given already exist when it is constructed.
    TExcelIo excel_{fakes_.messages.get(), fakes_.files.get(), fakes_.shell.get()};
};

// Ordering by ID makes the row order in the sheet predictable.
const QString kRentalSql = QStringLiteral(
    "select [ID],[合同号],[客户编号],[押金],[租车时间],[登记日期],[分期结算],[备注] from [车辆出租] order by "
    "[ID]");

TEST_P(ExcelIoTest, TitledSheetKeepsTypesFormatsAndWidths) {
    addRental("2007030800001", "00041", "1234.5", "2008-05-01 09:30:00", "2008-05-01", true,
              QStringLiteral("客户要求开发票并送车上门"));
    addRental("2007030800002", "00007", "0", "2008-05-02 00:00:00", "2008-05-02", false, QString());

    db::Dataset shown(&conn());
    shown.open(kRentalSql);
    shown.last();
    // The caption and the left-out field name carry surrounding spaces. The title comes out
    // trimmed, and " ID " still drops the ID field, which shows that names are compared after
    // trimming.
    excel_.Caption = QStringLiteral("  租出车辆纪录明细 ");
    excel_.DonotShowFields = {QStringLiteral(" ID ")};
    excel_.ExportQuery(shown);

    EXPECT_EQ(shown.recNo(), 1) << "the caller's dataset is not disturbed";
    EXPECT_TRUE(excel_.Caption.isEmpty());
    EXPECT_TRUE(excel_.DonotShowFields.isEmpty());
    EXPECT_FALSE(progressWindowOpen());
    // A successful export opens only the written workbook, once, and shows one message naming it.
    ASSERT_EQ(fakes_.shell->opened, QStringList{excel_.lastWorkbook()});
    EXPECT_EQ(fakes_.messages->texts(), QStringList{TExcelIo::writtenText(excel_.lastWorkbook())});

    const Sheet sheet = readSheet(excel_.lastWorkbook());
    // Title in A1, row 2 empty, header in row 3, data from row 4; ID left out, the rest without gaps.
    EXPECT_EQ(sheet.value("A1").toString(), QStringLiteral("租出车辆纪录明细"));
    // The title font is bold, size 20, with colour FFC80000 in openpyxl's ARGB form.
    EXPECT_TRUE(sheet.cell("A1")["bold"].toBool());
    EXPECT_EQ(sheet.cell("A1")["size"].toDouble(), 20);
    EXPECT_EQ(sheet.cell("A1")["color"].toString(), QStringLiteral("FFC80000"));
    EXPECT_FALSE(sheet.cells.contains("A2"));
    const QStringList header{"合同号", "客户编号", "押金", "租车时间", "登记日期", "分期结算", "备注"};
    for (int c = 0; c < header.size(); ++c) {
        const QString ref = TExcelIo::columnName(c) + "3";
        EXPECT_EQ(sheet.value(ref).toString(), header[c]) << ref.toStdString();
        EXPECT_TRUE(sheet.cell(ref)["bold"].toBool()) << ref.toStdString();
    }
    // Seven columns, because ID is dropped. Five rows: the title, a blank row, the header and two
    // records.
    EXPECT_EQ(sheet.maxColumn, 7);
    EXPECT_EQ(sheet.maxRow, 5);

    // Digit strings stay text; numbers, dates and booleans keep their types; a null is an empty cell.
    EXPECT_EQ(sheet.value("A4").toString(), QStringLiteral("2007030800001"));
    // openpyxl type codes are "s" for string, "n" for number and "b" for boolean. Digit-only
    // contract and customer codes must stay "s" so their leading zeros survive.
    EXPECT_EQ(sheet.type("A4"), "s");
    EXPECT_EQ(sheet.value("B4").toString(), QStringLiteral("00041"));
    EXPECT_EQ(sheet.type("B4"), "s");
    EXPECT_EQ(sheet.value("C4").toDouble(), 1234.5);
    EXPECT_EQ(sheet.type("C4"), "n");
    EXPECT_EQ(sheet.value("D4").toString(), QStringLiteral("2008-05-01 09:30:00"));
    // A date-only field becomes a midnight date-time with a yyyy-mm-dd format, so only the date is
    // displayed.
    EXPECT_EQ(sheet.value("E4").toString(), QStringLiteral("2008-05-01 00:00:00"));
    EXPECT_EQ(sheet.cell("E4")["fmt"].toString(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sheet.value("F4"), QJsonValue(true));
    EXPECT_EQ(sheet.type("F4"), "b");
    EXPECT_EQ(sheet.value("F5"), QJsonValue(false));
    EXPECT_EQ(sheet.value("C5").toDouble(), 0.0);
    // The remark in row 5 was inserted as null. kReader reports the cell only because it is
    // styled, and its value is null.
    EXPECT_TRUE(sheet.value("G5").isNull());

    // Thin dark red borders over the block from the header to the last row, empty cells included.
    for (const char* ref : {"A3", "G3", "A4", "G5"}) {
        EXPECT_EQ(sheet.cell(ref)["border"].toString(), QStringLiteral("thin")) << ref;
        EXPECT_EQ(sheet.cell(ref)["bcolor"].toString(), QStringLiteral("FFC80000")) << ref;
    }
    // The title row lies outside the bordered block.
    EXPECT_TRUE(sheet.cell("A1")["border"].isNull());

    // Widths fit the longest text: 13 digits; 12 CJK characters count as 24; the header when it is longest.
    EXPECT_GE(sheet.width("A"), 13);
    EXPECT_LT(sheet.width("A"), 18);
    EXPECT_GE(sheet.width("G"), 24);
    EXPECT_LT(sheet.width("G"), 30);
    EXPECT_GE(sheet.width("F"), 8);
    EXPECT_GE(sheet.width("D"), 19);
}

// Figures a query computes (sums, counts) go out as numbers formatted as amounts and counts.
TEST_P(ExcelIoTest, ComputedFiguresAreNumbersWithTheirFormats) {
    addRental("2007030800001", "00041", "1234.5", "2008-05-01 09:30:00", "2008-05-01", true, QString());
    addRental("2007030800002", "00041", "300", "2008-05-02 00:00:00", "2008-05-02", false, QString());
    // Without a caption, the header is row 1 and data starts in row 2. Customer 00041 has two
    // rentals, so count gives 2 with format "0". The sum 1234.5+300 gives 1534.5 and half of it
    // gives 767.25, both with format "0.00".
    excel_.ExportSQL(
        &conn(),
        "select [客户编号], count(*) as 次数, sum([押金]) as 押金合计, sum([押金])/2 as 一半 from "
        "[车辆出租] group by [客户编号]");
    const Sheet sheet = readSheet(excel_.lastWorkbook());
    EXPECT_EQ(sheet.type("A2"), "s");
    EXPECT_EQ(sheet.value("B2").toDouble(), 2);
    EXPECT_EQ(sheet.cell("B2")["fmt"].toString(), QStringLiteral("0"));
    EXPECT_EQ(sheet.value("C2").toDouble(), 1534.5);
    EXPECT_EQ(sheet.value("D2").toDouble(), 767.25);
    for (const char* ref : {"C2", "D2"}) {
        EXPECT_EQ(sheet.type(ref), "n") << ref;
        EXPECT_EQ(sheet.cell(ref)["fmt"].toString(), QStringLiteral("0.00")) << ref;
    }
}

TEST_P(ExcelIoTest, NextExportForgetsTitleAndLeftOutFields) {
    addRental("2007030800001", "00041", "10", "2008-05-01 09:30:00", "2008-05-01", false, QString());
    excel_.Caption = QStringLiteral("第一次");
    excel_.DonotShowFields = {QStringLiteral("ID")};
    excel_.ExportSQL(&conn(), kRentalSql, -1, -1);
    // The first export uses the caption and the left-out field. This second export sets neither
    // again and is the one read back, which proves both were cleared.
    excel_.ExportSQL(&conn(), kRentalSql, -1, 0);

    const Sheet sheet = readSheet(excel_.lastWorkbook());
    // Compared in upper case, so the check does not depend on the case in which the engine reports
    // the column name.
    EXPECT_EQ(sheet.value("A1").toString().toUpper(), QStringLiteral("ID")) << "no title: header in row 1";
    EXPECT_EQ(sheet.value("B2").toString(), QStringLiteral("2007030800001"));
    EXPECT_EQ(sheet.maxRow, 2);
    EXPECT_EQ(sheet.maxColumn, 8);
}

TEST_P(ExcelIoTest, FieldRangeFromFirstToLast) {
    addRental("2007030800001", "00041", "10", "2008-05-01 09:30:00", "2008-05-01", false, QString());
    // first/last beyond the fields fall back to the first and the last field.
    excel_.ExportSQL(&conn(), kRentalSql, 2, 1);
    Sheet sheet = readSheet(excel_.lastWorkbook());
    EXPECT_EQ(sheet.value("A1").toString(), QStringLiteral("合同号"));
    EXPECT_EQ(sheet.value("B1").toString(), QStringLiteral("客户编号"));
    EXPECT_EQ(sheet.maxColumn, 2);
    // Indices far beyond the eight fields still produce all eight columns.
    excel_.ExportSQL(&conn(), kRentalSql, 99, 99);
    sheet = readSheet(excel_.lastWorkbook());
    EXPECT_EQ(sheet.maxColumn, 8);
}

// Every way an export fails leaves the title and the left-out fields cleared and no progress window open.
TEST_P(ExcelIoTest, FailuresClearSettingsAndCloseProgress) {
    // Each case runs an export that must throw. message holds the expected ExcelIoError text.
    // written marks the case where the workbook was saved before opening it failed.
    struct Case {
        const char* what;
        std::function<void(TExcelIo&, db::Connection&)> run;
        QString message;       // ExcelIoError text; empty for a database error
        bool written = false;  // the workbook was written: the message names it on a second line
    };
    // A dataset with SQL but no connection. With the component's connection also set to null,
    // ExportQuery has nothing to run it on.
    db::Dataset unbound;
    unbound.setSql(kRentalSql);
    const std::vector<Case> cases{
        {"empty result", [](TExcelIo& x, db::Connection& c) { x.ExportSQL(&c, kRentalSql); },
         TExcelIo::emptyText()},
        {"bad statement",
         [](TExcelIo& x, db::Connection& c) {
             x.ExportSQL(&c, QStringLiteral("select * from [没有这个表]"));
         },
         QString()},
        {"no connection",
         [&unbound](TExcelIo& x, db::Connection&) {
             x.SetExcelConection(nullptr);
             x.ExportQuery(unbound);
         },
         TExcelIo::noConnectionText()},
        {"no spreadsheet program",
         [this](TExcelIo& x, db::Connection& c) {
             addRental("2007030800001", "00041", "10", "2008-05-01", "2008-05-01", false, QString());
             // The shell reports that opening failed. The error then names the missing office
             // program, followed by the line naming the written file.
             fakes_.shell->succeed = false;
             x.ExportSQL(&c, kRentalSql);
         },
         TExcelIo::noOfficeText(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are set again before each case, so their clearing is proven separately for
        // every failure path.
        excel_.Caption = QStringLiteral("标题");
        excel_.DonotShowFields = {QStringLiteral("ID")};
        try {
            c.run(excel_, conn());
            // Reaching this line means no exception was thrown, which is itself a failure. A
            // database error must arrive as db::DbError, not wrapped in an ExcelIoError.
            ADD_FAILURE() << "no error";
        } catch (const ExcelIoError& e) {
            if (c.written) {
                EXPECT_EQ(e.message(),
                          c.message + QLatin1Char('\n') + TExcelIo::writtenText(excel_.lastWorkbook()));
                EXPECT_TRUE(QFile::exists(excel_.lastWorkbook()));
            } else {
                EXPECT_EQ(e.message(), c.message);
            }
        } catch (const db::DbError&) {
            EXPECT_TRUE(c.message.isEmpty());
        }
        EXPECT_TRUE(excel_.Caption.isEmpty());
        EXPECT_TRUE(excel_.DonotShowFields.isEmpty());
        EXPECT_FALSE(progressWindowOpen());
        // Restores the connection that the "no connection" case removed, so later cases still run
        // against the database.
        excel_.SetExcelConection(&conn());
    }
}

TEST_P(ExcelIoTest, SaveAsksForFileAndOpensTheSavedCopy) {
    addRental("2007030800001", "00041", "10", "2008-05-01", "2008-05-01", false, QString());
    excel_.Save = true;
    // The answer has no extension; the workbook is saved with .xlsx appended, and that saved copy
    // is the one opened.
    fakes_.files->answer(dir_.path() + QStringLiteral("/租出明细"));
    excel_.ExportSQL(&conn(), kRentalSql);
    const QString saved = dir_.path() + QStringLiteral("/租出明细.xlsx");
    EXPECT_EQ(excel_.lastWorkbook(), saved);
    EXPECT_EQ(fakes_.shell->opened, QStringList{saved});
    EXPECT_EQ(fakes_.files->requests().at(0).kind, QStringLiteral("save"));
    EXPECT_EQ(readSheet(saved).value("B2").toString(), QStringLiteral("2007030800001"));

    // Cancelling the save dialog leaves the workbook opened unsaved; not visible: nothing is opened.
    excel_.ExportSQL(&conn(), kRentalSql);
    EXPECT_NE(fakes_.shell->opened.last(), saved);
    EXPECT_TRUE(QFile::exists(fakes_.shell->opened.last()));
    // With Visible off nothing is opened, so the list keeps only the two workbooks opened earlier.
    excel_.Visible = false;
    excel_.Save = false;
    excel_.ExportSQL(&conn(), kRentalSql);
    EXPECT_EQ(fakes_.shell->opened.size(), 2);
}

// Workbooks land in the exports folder under their title, where the operator finds them; the unsaved copy of
// a workbook to be saved elsewhere lives in a temporary folder that goes with the component (the program).
TEST_P(ExcelIoTest, WorkbooksGoToTheExportsFolderAndTemporaryCopiesGoAtTheEnd) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default directory ends in a fixed folder name. It lies under Documents when the platform
    // provides one, and never under the temporary path.
    EXPECT_TRUE(TExcelIo::defaultWorkbookDirectory().endsWith(QStringLiteral("/嘉途汽车租赁导出")));
    if (!documents.isEmpty()) {
        EXPECT_TRUE(TExcelIo::defaultWorkbookDirectory().startsWith(documents));
    }
    EXPECT_FALSE(TExcelIo::defaultWorkbookDirectory().startsWith(QDir::tempPath()));

    addRental("2007030800001", "00041", "10", "2008-05-01", "2008-05-01", false, QString());
    // The slash in the caption is dropped from the file name, which starts with the caption
    // followed by a hyphen.
    excel_.Caption = QStringLiteral("租出车辆/纪录明细");
    excel_.ExportSQL(&conn(), kRentalSql);
    const QFileInfo written(excel_.lastWorkbook());
    EXPECT_EQ(written.absolutePath(), QDir(dir_.path()).absolutePath());
    EXPECT_TRUE(written.fileName().startsWith(QStringLiteral("租出车辆纪录明细-")))
        << written.fileName().toStdString();

    QString unsaved;
    {
        // Scoped so that destroying this second TExcelIo also removes its temporary folder.
        // Afterwards neither the unsaved workbook nor its folder exists.
        TExcelIo excel(fakes_.messages.get(), fakes_.files.get(), fakes_.shell.get());
        excel.setWorkbookDirectory(dir_.path());
        excel.Save = true;
        // An empty answer stands for a cancelled dialog, so the workbook stays in a temporary
        // place outside the exports folder.
        fakes_.files->answer(QString());  // the save dialog cancelled
        excel.ExportSQL(&conn(), kRentalSql);
        unsaved = excel.lastWorkbook();
        EXPECT_TRUE(QFile::exists(unsaved));
        EXPECT_FALSE(unsaved.startsWith(dir_.path()));
    }
    EXPECT_FALSE(QFile::exists(unsaved));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(unsaved).absolutePath()));
}

KT_BOTH_ENGINES(ExcelIoTest);

// Column names count in bijective base 26: 0 is A, 25 is Z, 26 is AA, 701 = 26+26*26-1 is ZZ, and
// 702 is AAA. In display width a Latin character counts 1, while CJK, full-width and Hangul
// characters count 2. So "A1租车" is 1+1+2+2 = 6, and "（元）" is 6.
TEST(ExcelIoText, ColumnNamesAndWidths) {
    const std::vector<std::pair<int, QString>> names{{0, "A"},   {25, "Z"},   {26, "AA"},
                                                     {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [column, name] : names) EXPECT_EQ(TExcelIo::columnName(column), name) << column;

    const std::vector<std::pair<QString, int>> widths{{"", 0},       {"00041", 5},  {"车辆出租", 8},
                                                      {"A1租车", 6}, {"（元）", 6}, {"ＡＢ", 4},
                                                      {"𠀋", 2},     {"한국", 4}};
    for (const auto& [text, width] : widths)
        EXPECT_EQ(TExcelIo::displayWidth(text), width) << text.toStdString();
}

// Amounts and counts of a list go out as numbers that the workbook can add up, amounts with two decimals and
// counts whole; codes (plates, contract, party, phone and ID numbers) and labels stay text.
TEST(ExcelIoListView, FiguresAsNumbersCodesAsText) {
    QTemporaryDir dir;
    FakeServices fakes;
    TExcelIo excel(fakes.messages.get(), fakes.files.get(), fakes.shell.get());
    excel.setWorkbookDirectory(dir.path());
    // The header names decide the typing. 租金 values become numbers with "0.00", and 次数 values
    // become whole numbers with "0". Code columns stay text even when they are all digits, and the
    // remark "07" stays text. The total row's label keeps A4 as text while its figures are
    // numbers.
    excel.ListViewToExcel(
        {"车牌号", "合同号", "客户编号", "联系电话", "证件号码", "租金", "次数", "备注"},
        {{"京A12345", "2007030800001", "10041", "13800138000", "110101198001010011", "300.00", "2", "07"},
         {"京B00001", "2007030800002", "00007", "010-1", "", "1200.50", "10", "-"},
         {"合计:", "", "", "", "", "1500.50", "12", ""}});
    // There is no caption, so the header is in row 1 and the three rows are in rows 2 to 4.
    const Sheet sheet = readSheet(excel.lastWorkbook());
    for (const char* ref : {"A2", "B2", "C2", "C3", "D2", "E2", "H2", "A4"})
        EXPECT_EQ(sheet.type(ref), "s") << ref;
    EXPECT_EQ(sheet.value("B2").toString(), QStringLiteral("2007030800001"));
    EXPECT_EQ(sheet.value("C3").toString(), QStringLiteral("00007"));
    EXPECT_EQ(sheet.value("H2").toString(), QStringLiteral("07"));
    double rent = 0;
    for (const char* ref : {"F2", "F3"}) {
        EXPECT_EQ(sheet.type(ref), "n") << ref;
        EXPECT_EQ(sheet.cell(ref)["fmt"].toString(), QStringLiteral("0.00")) << ref;
        rent += sheet.value(ref).toDouble();
    }
    // The total row's rent must equal the sum of the two rent cells as read back.
    EXPECT_DOUBLE_EQ(rent, sheet.value("F4").toDouble());
    EXPECT_EQ(sheet.value("G3").toDouble(), 10);
    EXPECT_EQ(sheet.type("G3"), "n");
    EXPECT_EQ(sheet.cell("G3")["fmt"].toString(), QStringLiteral("0"));
}

TEST(ExcelIoListView, RowsAsTextAndMessages) {
    QTemporaryDir dir;
    FakeServices fakes;
    TExcelIo excel(fakes.messages.get(), fakes.files.get(), fakes.shell.get());
    excel.setWorkbookDirectory(dir.path());

    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("车牌号"), QStringLiteral("租金"), QStringLiteral("客户编号")});
    // The list has headers but no items, so the export only shows a warning and opens nothing.
    excel.ListViewToExcel(list);
    EXPECT_EQ(fakes.messages->texts(), QStringList{QStringLiteral("暂无要导出的数据!")});
    EXPECT_EQ(fakes.messages->last().kind, ui::MessageKind::Warning);
    EXPECT_TRUE(fakes.shell->opened.isEmpty());

    // Each item is parented to the list, which owns and later deletes it.
    new QTreeWidgetItem(&list, {QStringLiteral("京A12345"), QStringLiteral("300"), QStringLiteral("00041")});
    new QTreeWidgetItem(&list, {QStringLiteral("京B00001"), QStringLiteral("1200.5"), QString()});
    excel.ListViewToExcel(list);
    ASSERT_EQ(fakes.shell->opened.size(), 1);
    EXPECT_EQ(fakes.messages->last().text, TExcelIo::writtenText(fakes.shell->opened.at(0)));
    const Sheet sheet = readSheet(fakes.shell->opened.at(0));
    EXPECT_EQ(sheet.value("A1").toString(), QStringLiteral("车牌号"));
    // Unlike the query exports, the header of a list export is not bold.
    EXPECT_FALSE(sheet.cell("A1")["bold"].toBool());
    EXPECT_EQ(sheet.value("A2").toString(), QStringLiteral("京A12345"));
    EXPECT_EQ(sheet.value("C2").toString(), QStringLiteral("00041"));
    EXPECT_EQ(sheet.type("C2"), "s");
    // The rent "1200.5" comes out as the number 1200.5.
    EXPECT_EQ(sheet.value("B3").toDouble(), 1200.5);
    EXPECT_EQ(sheet.maxRow, 3);
    EXPECT_GE(sheet.width("A"), 9);

    fakes.messages->clear();
    fakes.shell->succeed = false;
    // When opening fails, the list export does not throw. It shows one message captioned 提示 that
    // names the missing office program and then the written file.
    excel.ListViewToExcel(list);
    ASSERT_EQ(fakes.messages->messages().size(), 1u);
    EXPECT_EQ(fakes.messages->last().caption, QStringLiteral("提示"));
    EXPECT_EQ(fakes.messages->last().text, QStringLiteral("您的系统没有安装OFFICE，不能进行Excel导出！\n") +
                                               TExcelIo::writtenText(excel.lastWorkbook()));
}

}  // namespace
