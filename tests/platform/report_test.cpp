/*
 * Tests the report layer end to end: fixed forms built from a FormLayout and filled through
 * FixedForm, list reports fed from text rows or a db::Dataset, barcodes and the print preview.
 * Each document is written to a temporary PDF with report::writePdf and read back through
 * pdftotext, so the checks run on the text a reader extracts, and packed strips spacing where
 * layout does not matter. FakeServices stands in for the report output and records the job a
 * preview would send, which the first and last list tests read back. The preview and barcode
 * checks look at pixels instead, from a grabbed widget or a painted QImage.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include "platform/db/dataset.h"
#include "platform/report/barcode.h"
#include "platform/report/report.h"
#include "support/fakes.h"
#include "support/testdb.h"

namespace {

// The text of a PDF as poppler reads it, pages separated by form feeds.
QString pdfText(const QString& path) {
    // Runs pdftotext on the file and returns its standard output decoded as UTF-8; every PDF check
    // in this file works on this extracted text, not on the PDF bytes.
    QProcess process;
    // -layout keeps the page's columns in place, so a label and the value beside it come out on
    // one line, and the output name "-" sends the text to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // These are EXPECT checks because ASSERT cannot leave a function that returns a value: on a
    // timeout or a failed run the failure is recorded with the tool's error output and the test
    // goes on with whatever text was read.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Blanks and line breaks are the reader's own choice.
QString packed(QString text) {
    // A packed text loses its page breaks along with its blanks, so it can only be searched or
    // compared whole; tabs and carriage returns are left in.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\f'));
    return text;
}

// The unified ideographs that the system's CJK font draws with the glyph of a radical (车 and ⻫, 金 and
// ⾦): the characters a PDF in that font reads back wrong.
QString radicalLookAlikes() {
    // The glyph indexes come from the named CJK font as Qt resolves it on this system; if another
    // font is substituted, the set of look-alikes changes with it.
    const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    QString radicals;
    // U+2E80 to U+2FDF spans the CJK radical blocks; the glyph index of every radical in it is
    // collected below.
    for (char16_t c = 0x2E80; c <= 0x2FDF; ++c) radicals += QChar(c);
    QSet<quint32> radicalGlyphs;
    // Index 0 is the font's missing-glyph slot, so radicals the font cannot draw are left out;
    // otherwise every undrawable radical would match every undrawable ideograph.
    for (const quint32 glyph : font.glyphIndexesForString(radicals))
        if (glyph) radicalGlyphs.insert(glyph);
    QString ideographs;
    // The CJK Unified Ideographs block lies wholly in the Basic Multilingual Plane, so each
    // character is one UTF-16 unit and glyphs[i] belongs to ideographs[i].
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) ideographs += QChar(c);
    const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
    QString out;
    for (qsizetype i = 0; i < ideographs.size(); ++i)
        if (radicalGlyphs.contains(glyphs.value(i))) out += ideographs[i];
    return out;
}

// Builds the receipt shared by the first two tests: fixed texts, loose fields, a right-aligned
// number field with a barcode on the same field, and a group whose rule and second field are shown
// or hidden together.
report::FormLayout receiptLayout() {
    report::FormLayout layout(QStringLiteral("租金收据"));
    layout.text({10, 10, 60, 8}, QStringLiteral("今 收 到"));
    layout.text({10, 20, 20, 8}, QStringLiteral("交    来"));
    layout.field({32, 20, 120, 8}, QStringLiteral("交来"));
    layout.text({10, 30, 40, 8}, QStringLiteral("人 民 币（大写）"));
    layout.field({52, 30, 120, 8}, QStringLiteral("大写"));
    layout.field({150, 10, 40, 8}, QStringLiteral("编号"), 10.5, report::Align::Right);
    // The barcode names the field 编号, the same name as the number field above, so it draws
    // whatever value the form gives that field.
    layout.barcode({120, 40, 60, 18}, QStringLiteral("编号"));
    // Items added between beginGroup and endGroup belong to the group, so setGroupVisible on its
    // name acts on the rule and the 交来2 field at once.
    layout.beginGroup(QStringLiteral("违章押金"));
    layout.line({0, 70}, {190, 70});
    layout.field({32, 80, 120, 8}, QStringLiteral("交来2"));
    layout.endGroup();
    return layout;
}

// Previewing through the fake services draws nothing: the fake records one job holding what the
// output was given, and the test reads that job back.
TEST(ReportForms, FakeOutputRecordsFormAndFields) {
    FakeServices fakes;
    report::FixedForm form(receiptLayout());
    form.setField(QStringLiteral("交来"), QStringLiteral("京A1/租金"));
    form.setField(QStringLiteral("大写"), QStringLiteral("壹佰圆整"));
    // Hiding the group before the preview is what puts its name in the job's hiddenGroups list.
    form.setGroupVisible(QStringLiteral("违章押金"), false);
    Services services = fakes.services();
    services.report->preview(form);

    ASSERT_EQ(fakes.report->jobs().size(), 1u);
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.action, QStringLiteral("preview"));
    EXPECT_EQ(job.kind, report::Document::Kind::Form);
    EXPECT_EQ(job.name, QStringLiteral("租金收据"));
    EXPECT_EQ(job.fields.value(QStringLiteral("交来")), QStringLiteral("京A1/租金"));
    EXPECT_EQ(job.fields.value(QStringLiteral("大写")), QStringLiteral("壹佰圆整"));
    EXPECT_EQ(job.hiddenGroups, QStringList{QStringLiteral("违章押金")});
    // fieldNames lists fields only, not fixed texts, in the order they were added, including 编号
    // that was never set and the field inside the hidden group.
    EXPECT_EQ(form.layout().fieldNames(), QStringList({"交来", "大写", "编号", "交来2"}));
}

TEST(ReportForms, PdfHoldsFixedTextsFieldsAndOnlyVisibleGroups) {
    QTemporaryDir dir;
    report::FixedForm form(receiptLayout());
    form.setField(QStringLiteral("交来"), QStringLiteral("京A1/京B2/租金"));
    form.setField(QStringLiteral("大写"), QStringLiteral("壹佰贰拾叁圆肆角伍分整"));
    form.setField(QStringLiteral("编号"), QStringLiteral("2024031500001"));
    form.setField(QStringLiteral("交来2"), QStringLiteral("京A1/违章押金"));
    // With its group hidden, 交来2 must stay out of the PDF even though a value was set for it.
    form.setGroupVisible(QStringLiteral("违章押金"), false);
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    ASSERT_TRUE(report::writePdf(form, path));

    const QString text = pdfText(path);
    // The reader spaces CJK text as it likes: compare without blanks.
    for (const char* expected : {"今收到", "京A1/京B2/租金", "壹佰贰拾叁圆肆角伍分整", "2024031500001"})
        EXPECT_TRUE(packed(text).contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                        << text.toStdString();
    // The group's name is part of the hidden field's value 京A1/违章押金, so finding it in the text
    // would mean the hidden field printed.
    EXPECT_FALSE(text.contains(QStringLiteral("违章押金")));
    // pdftotext ends every page with a form feed, so exactly one feed means the receipt fits on
    // one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1);  // one page

    // Writing to the same path again replaces the earlier PDF, so the next check reads the version
    // with the group shown.
    form.setGroupVisible(QStringLiteral("违章押金"), true);
    ASSERT_TRUE(report::writePdf(form, path));
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("京A1/违章押金")));

    // writePdf reports a target directory that does not exist by returning false; it does not
    // create the directory.
    EXPECT_FALSE(report::writePdf(form, dir.filePath(QStringLiteral("missing/dir/x.pdf"))));
}

TEST(ReportFont, PdfTextReadsBackAsPrinted) {
    // Printing every look-alike tests the PDF's text layer: a PDF that maps a shared glyph back to
    // the radical would read these characters as radicals.
    const QString lookAlikes = radicalLookAlikes();
    // With no shared glyphs the list would be empty and the round trip below would pass without
    // proving anything, so the test stops here.
    ASSERT_GT(lookAlikes.size(), 100) << "the system font shares no glyphs: nothing to show";
    ASSERT_TRUE(lookAlikes.contains(QStringLiteral("车")));
    ASSERT_TRUE(lookAlikes.contains(QStringLiteral("金")));
    // Latin letters and digits inside Chinese text, full-width punctuation, a price.
    QStringList lines{QStringLiteral("车牌号：京A1/京B2/沪C3D45"),
                      QStringLiteral("租车押金：1234.50元（人民币）"),
                      QStringLiteral("日期：2024-03-15 09:30，第1页")};
    // The look-alikes are cut into lines of 30 characters; with 150 of them this adds five lines
    // after the three fixed ones.
    for (qsizetype at = 0; at < lookAlikes.size(); at += 30) lines << lookAlikes.mid(at, 30);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.pdf"));

    // A fixed form: texts and fields.
    report::FormLayout layout(QStringLiteral("字样"));
    for (int i = 0; i < lines.size(); ++i) {
        // Each line is its own field, placed 12 apart in boxes 11 high so neighbours never
        // overlap; wrap lets a line too long for the width of 190 go on instead of being cut.
        report::FormItem& item = layout.field({0, 12.0 * i, 190, 11}, QStringLiteral("行%1").arg(i), 9);
        item.wrap = true;
    }
    report::FixedForm form(layout);
    for (int i = 0; i < lines.size(); ++i) form.setField(QStringLiteral("行%1").arg(i), lines[i]);
    ASSERT_TRUE(report::writePdf(form, path));
    // The whole packed text must equal the joined lines: the form has no fixed texts, so any
    // character added, dropped, swapped or read back as a radical fails the test.
    EXPECT_EQ(packed(pdfText(path)), packed(lines.join(QString())));

    // A list report: a title, the column captions, rows, the footer.
    report::ListReport list(QStringLiteral("车辆档案"));
    // A fixed print date keeps the header text the same on every run.
    list.setPrintDate(QDate(2024, 3, 15));
    // The first argument is empty because these rows come from setRows, not from a dataset column;
    // the second is the caption and the third the width.
    list.addColumn(QString(), QStringLiteral("车牌号"), 40);
    list.addColumn(QString(), QStringLiteral("备注"), 140);
    std::vector<QStringList> rows;
    for (int i = 0; i < lines.size(); ++i) rows.push_back({QStringLiteral("京A%1").arg(i), lines[i]});
    list.setRows(rows);
    ASSERT_TRUE(report::writePdf(list, path));
    const QString listText = packed(pdfText(path));
    // startsWith also checks the order: the title, then the print date, then both captions, all
    // before any row.
    EXPECT_TRUE(listText.startsWith(QStringLiteral("车辆档案打印日期：2024-03-15车牌号备注")))
        << listText.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(listText.contains(packed(QStringLiteral("京A%1").arg(i) + lines[i]))) << i;
    // The page footer must be the last text on the page, with nothing printed after it.
    EXPECT_TRUE(listText.endsWith(QStringLiteral("第1页"))) << listText.toStdString();
}

// The preview draws Chinese beside Latin letters as the page prints it: the same size, on the same line.
TEST(ReportPreview, ChineseBesideLatinKeepsItsSizeAndLine) {
    report::FormLayout layout(QStringLiteral("预览"));
    // A single large text item; the Latin pair HH is the reference that the two Chinese characters
    // are measured against.
    layout.text({0, 0, 190, 40}, QStringLiteral("HH车车"), 60);
    report::FixedForm form(layout);
    // A high-resolution printer makes the preview render the page as it would print.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer);
    // setUpPreview prepares the dialog to draw the form; the preview widget is then looked up
    // inside the dialog.
    report::setUpPreview(dialog, form);
    dialog.resize(900, 1200);
    dialog.show();
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    // Fitting the page, forcing a fresh render and processing events gets the page painted before
    // the widget is grabbed.
    view->fitInView();
    view->updatePreview();
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();

    // The page is the white area; the glyphs are the dark columns near its top, split where a column is
    // blank.
    QRect page;
    // The page rectangle is the union of every pure white pixel, which is right only while nothing
    // else on the widget is pure white.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(255, 255, 255)) page |= QRect(x, y, 1, 1);
    ASSERT_TRUE(page.isValid());
    // A 2-pixel inset keeps the page edge out of the scan, and the top quarter of the page holds
    // the text item.
    const QRect top(page.left() + 2, page.top() + 2, page.width() - 4, page.height() / 4);
    struct Glyph {
        int top = INT_MAX, bottom = -1;
    };
    std::vector<Glyph> glyphs;
    bool inGlyph = false;
    // Each column of the band is scanned for dark pixels (grey below 128); neighbouring dark
    // columns make one glyph and a blank column closes it, so characters that touch would merge
    // into one.
    for (int x = top.left(); x <= top.right(); ++x) {
        Glyph column;
        for (int y = top.top(); y <= top.bottom(); ++y) {
            if (qGray(shot.pixel(x, y)) >= 128) continue;
            column.top = std::min(column.top, y);
            column.bottom = std::max(column.bottom, y);
        }
        // A column with no dark pixel keeps bottom at -1 and ends the current glyph.
        if (column.bottom < 0) {
            inGlyph = false;
            continue;
        }
        if (!inGlyph) glyphs.emplace_back();
        inGlyph = true;
        glyphs.back().top = std::min(glyphs.back().top, column.top);
        glyphs.back().bottom = std::max(glyphs.back().bottom, column.bottom);
    }
    // The four runs are H, H, 车 and 车; any other count means characters merged or split, and the
    // measurements below would compare the wrong shapes.
    ASSERT_EQ(glyphs.size(), 4u);
    // The first H gives the reference height and vertical middle: rows 100 to 150, for example,
    // give a height of 50 and a middle of 125.
    const double latinHeight = glyphs[0].bottom - glyphs[0].top;
    const double latinMiddle = (glyphs[0].bottom + glyphs[0].top) / 2.0;
    // Under 10 pixels the 0.9 and 0.2 tolerances would shrink to a pixel or two, too coarse to
    // tell a small or shifted glyph apart.
    ASSERT_GT(latinHeight, 10);
    // Only the two 车 glyphs are checked: with an H 50 high, each must be at least 45 high and have
    // its middle within 10 pixels of 125.
    for (int i = 2; i < 4; ++i) {
        EXPECT_GE(glyphs[i].bottom - glyphs[i].top, 0.9 * latinHeight) << "车 drawn small";
        EXPECT_LE(std::abs((glyphs[i].bottom + glyphs[i].top) / 2.0 - latinMiddle), 0.2 * latinHeight)
            << "车 off the line of the Latin letters";
    }
}

TEST(ReportBarcode, EncodesCode128AndDrawsBars) {
    // The number is encoded alone first; its bar pattern must be valid and wider than 40.
    const report::BarcodeBars bars = report::encodeBarcode(QStringLiteral("2024031500001"));
    ASSERT_TRUE(bars.valid());
    EXPECT_GT(bars.width, 40);
    // An empty text and a Chinese text both give invalid bars, since Code 128 encodes ASCII
    // characters only.
    EXPECT_FALSE(report::encodeBarcode(QString()).valid());
    EXPECT_FALSE(report::encodeBarcode(QStringLiteral("合同")).valid());

    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        EXPECT_TRUE(report::drawBarcode(painter, QRectF(0, 0, 600, 200), QStringLiteral("2024031500001")));
    }
    // Across the bars the colour changes many times: dark bars on white.
    int changes = 0;
    // Counts the dark-to-light and light-to-dark changes along row 40; each bar adds two, so more
    // than 40 changes means more than 20 bars.
    for (int x = 1; x < image.width(); ++x)
        if ((qGray(image.pixel(x, 40)) < 128) != (qGray(image.pixel(x - 1, 40)) < 128)) ++changes;
    EXPECT_GT(changes, 40);
}

// The fixture for the list tests that read from a database; conn() and the literal helpers come
// from EngineTest.
class ReportListTest : public EngineTest {};

TEST_P(ReportListTest, PdfOfDatasetRowsOverSeveralPages) {
    // 120 rows: odd i is 收入 and even i 支出, the day is i%28+1 (i=1 gives 2024-03-02, i=120 gives
    // 2024-03-09), the amount is i.5 and the handler is 经手 with i in three digits.
    for (int i = 1; i <= 120; ++i)
        conn().execute(QStringLiteral("insert into 额外收支 (日期,收支类型,金额,经手人,备注) values (") +
                       d(QStringLiteral("2024-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))) +
                       QStringLiteral(",") + s(i % 2 ? QStringLiteral("收入") : QStringLiteral("支出")) +
                       QStringLiteral(",") + QString::number(i) + QStringLiteral(".5,") +
                       s(QStringLiteral("经手%1").arg(i, 3, 10, QLatin1Char('0'))) + QStringLiteral(",") +
                       s(QStringLiteral("备注")) + QStringLiteral(")"));
    // The dataset is ordered by id, so the list's rows follow the order of insertion.
    db::Dataset rows(&conn());
    rows.open(QStringLiteral("select * from 额外收支 order by id"));

    report::ListReport list(QStringLiteral("收支报表"));
    list.setPrintDate(QDate(2024, 3, 15));
    list.setPeriodText(QStringLiteral("2024-03-01 至 2024-03-15"));
    list.setBarcode(QStringLiteral("2024031500001"));
    list.addColumn(QStringLiteral("收支类型"), QStringLiteral("收支类型"), 25);
    list.addColumn(QStringLiteral("经手人"), QStringLiteral("经手人"), 25);
    // The format arguments turn the stored date into 2024-03-02 and the amount 1.5 into 1.50, as
    // rowTexts(0) shows.
    list.addColumn(QStringLiteral("日期"), QStringLiteral("日期"), 30, report::Align::Left,
                   report::Format::Date);
    list.addColumn(QStringLiteral("金额"), QStringLiteral("金额"), 25, report::Align::Right,
                   report::Format::Money);
    list.addColumn(QStringLiteral("备注"), QStringLiteral("备注"), 60);
    list.setDataset(&rows);
    // The totals line is given as text, not computed: 7320.00 is the sum of i+0.5 for i from 1 to
    // 120, that is 7260 plus 60.
    list.setTotalsLine({QStringLiteral("合计:"), QString(), QString(), QStringLiteral("7320.00")});

    EXPECT_EQ(list.rowCount(), 120);
    EXPECT_EQ(list.rowTexts(0), QStringList({"收入", "经手001", "2024-03-02", "1.50", "备注"}));
    // pageCount is worked out before the PDF is written, and the PDF must then have exactly that
    // many pages.
    const int pages = list.pageCount();
    EXPECT_GE(pages, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(report::writePdf(list, path));
    const QString text = pdfText(path);
    // Splitting on form feeds with SkipEmptyParts drops the empty piece after the last feed, which
    // leaves one text per page.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    EXPECT_TRUE(pageTexts.first().contains(QStringLiteral("收支报表")));
    EXPECT_TRUE(pageTexts.first().contains(QStringLiteral("打印日期：2024-03-15")));
    EXPECT_TRUE(pageTexts.first().contains(QStringLiteral("统计范围：2024-03-01 至 2024-03-15")));
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("第%1页").arg(p + 1))) << p;
        // The column captions repeat on every page; the 经手人 caption stands for all of them.
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("经手人"))) << "column header on page " << p + 1;
    }
    // Every row is printed once, in order.
    qsizetype at = 0;
    // Each handler name is searched from the previous match onwards, so all 120 names must appear
    // in ascending order.
    for (int i = 1; i <= 120; ++i) {
        const qsizetype found = text.indexOf(QStringLiteral("经手%1").arg(i, 3, 10, QLatin1Char('0')), at);
        ASSERT_GE(found, 0) << i;
        at = found;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("120.50")));
    // The totals line comes after the last row, so it must land on the last page.
    EXPECT_TRUE(pageTexts.last().contains(QStringLiteral("7320.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("2024031500001")));

    // The fake records the report with its rows as they print.
    FakeServices fakes;
    // Previewing the same list through the fake records its rows with the column formats already
    // applied.
    fakes.services().report->preview(list);
    const FakeReportOutput::Job& job = fakes.report->last();
    EXPECT_EQ(job.kind, report::Document::Kind::List);
    EXPECT_EQ(job.name, QStringLiteral("收支报表"));
    EXPECT_EQ(job.rowCount, 120);
    // Row 119 is i=120: even, so 支出; the day is 120%28+1=9; the amount is 120.50.
    EXPECT_EQ(job.rows.at(119), QStringList({"支出", "经手120", "2024-03-09", "120.50", "备注"}));
    EXPECT_EQ(job.printDate, QStringLiteral("打印日期：2024-03-15"));
}

TEST_P(ReportListTest, RecordStyleAndTextRows) {
    // The first deposit leaves 扣除原因 unset, so its record shows an empty reason.
    conn().execute(QStringLiteral("insert into 违章押金 (合同编号,交纳金额,已处理) values (") +
                   s(QStringLiteral("2024031500001")) + QStringLiteral(",500,") + trueLiteral() +
                   QStringLiteral(")"));
    conn().execute(QStringLiteral("insert into 违章押金 (合同编号,交纳金额,已处理,扣除原因) values (") +
                   s(QStringLiteral("2024031500002")) + QStringLiteral(",12.345,") + falseLiteral() +
                   QStringLiteral(",") + s(QStringLiteral("车门长见风飞，金马龙黄：A1车")) +
                   QStringLiteral(")"));
    db::Dataset rows(&conn());
    rows.open(QStringLiteral("select * from 违章押金 order by id"));

    report::ListReport cards(QStringLiteral("违章押金明细"));
    // Each entry is a label, a dataset column and an optional format: Money1 shows one decimal
    // (12.345 as 12.3, 500 as 500.0), and YesNo shows true as 是 and false as 否.
    cards.setRecordStyle({{QStringLiteral("合同编号"), QStringLiteral("合同编号")},
                          {QStringLiteral("交纳金额"), QStringLiteral("交纳金额"), report::Format::Money1},
                          {QStringLiteral("已处理："), QStringLiteral("已处理"), report::Format::YesNo},
                          {QStringLiteral("车辆扣除原因"), QStringLiteral("扣除原因")}});
    cards.setDataset(&rows);
    EXPECT_EQ(cards.rowTexts(0), QStringList({"2024031500001", "500.0", "是", ""}));
    EXPECT_EQ(cards.rowTexts(1),
              QStringList({"2024031500002", "12.3", "否", "车门长见风飞，金马龙黄：A1车"}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(report::writePdf(cards, path));
    const QString text = pdfText(path);
    // A label and its value are joined by a full-width colon; the label 已处理： already ends in one
    // and does not get a second, as 已处理：否 shows.
    EXPECT_TRUE(text.contains(QStringLiteral("合同编号：2024031500002"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("已处理：否")));
    // The reason mixes look-alike ideographs with Latin letters and full-width punctuation and may
    // wrap, so it is compared packed.
    EXPECT_TRUE(packed(text).contains(QStringLiteral("车辆扣除原因：车门长见风飞，金马龙黄：A1车")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第1页")));

    report::ListReport ranking(QStringLiteral("车辆租赁排名"));
    // In the footer %1 is the page number and %2 the page count, which gives 第1页 共1页 for this
    // one-page list.
    ranking.setPageFooter(QStringLiteral("第%1页 共%2页"));
    // This column is added without a width, unlike every other column in the file.
    ranking.addColumn(QString(), QStringLiteral("车牌号"));
    ranking.addColumn(QString(), QStringLiteral("租赁次数"), 20, report::Align::Right);
    ranking.setRows(
        {{QStringLiteral("京A1"), QStringLiteral("3")}, {QStringLiteral("京B2"), QStringLiteral("1")}});
    EXPECT_EQ(ranking.rowCount(), 2);
    ASSERT_TRUE(report::writePdf(ranking, path));
    const QString rankingText = pdfText(path);
    EXPECT_TRUE(rankingText.contains(QStringLiteral("京B2"))) << rankingText.toStdString();
    EXPECT_TRUE(rankingText.contains(QStringLiteral("第1页 共1页")));
}

KT_BOTH_ENGINES(ReportListTest);

}  // namespace
