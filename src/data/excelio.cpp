/*
 * Writes query results, caller-built grids and list-view contents to .xlsx workbooks through
 * libxlsxwriter, sizing each column from the widest text it received. ExportSQL and ExportGrid
 * follow one path: they clear Caption and DonotShowFields on exit, refuse empty input, show
 * progress, take a path from newWorkbookPath, and write title, header and rows through a Workbook.
 * They then set column widths, close, and let finish handle Save-as, opening and the final
 * message. Both throw ExcelIoError to their caller, while ListViewToExcel catches its own errors
 * and shows them. With Save, workbooks are first written into a temporary directory held in
 * scratch_.
 */
#include "excelio.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/progresswindow.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"

namespace {

constexpr lxw_color_t kDarkRed = 0xC80000;  // colour 200 of the original sheets: RGB(200, 0, 0)
constexpr int kMaxCellText = 32767;         // the longest text a spreadsheet cell holds
// Upper bound of a column's width, applied by columnWidth.
constexpr double kMaxColumnWidth = 255;

// Clears Caption and DonotShowFields when an export ends, whichever way it ends.
class ClearOnExit {
  public:
    ClearOnExit(QString& caption, QStringList& hidden) : caption_(caption), hidden_(hidden) {}
    ~ClearOnExit() {
        caption_.clear();
        hidden_.clear();
    }

  private:
    QString& caption_;
    QStringList& hidden_;
};

// One workbook being written. The file appears when close() succeeds; a workbook given up on an error path
// is closed and its file removed.
class Workbook {
  public:
    // The encoded file name is kept in file_ for the workbook's lifetime rather than as a
    // temporary.
    explicit Workbook(const QString& path) : path_(path), file_(QFile::encodeName(path)) {
        lxw_workbook_options options{};
        // In this mode rows must be written in ascending order; every writer here goes strictly
        // top to bottom.
        options.constant_memory = LXW_TRUE;  // rows go to disk as they are finished
        book_ = workbook_new_opt(file_.constData(), &options);
        if (!book_) throw ExcelIoError(QStringLiteral("无法创建EXCEL文件：") + path);
        sheet_ = workbook_add_worksheet(book_, nullptr);
    }
    ~Workbook() {
        // book_ is still set only when close() was never reached, that is when an exception left
        // the export: the half-written file is closed and deleted.
        if (!book_) return;
        workbook_close(book_);
        QFile::remove(path_);
    }
    lxw_workbook* book() { return book_; }
    lxw_worksheet* sheet() { return sheet_; }
    // Each call adds a new format to the workbook, so callers make their formats once per export
    // and reuse them.
    lxw_format* format() { return workbook_add_format(book_); }
    // The exports' cell formats: thin dark red borders; the header's bold.
    lxw_format* bordered(const char* numberFormat = nullptr) {
        lxw_format* f = format();
        format_set_border(f, LXW_BORDER_THIN);
        format_set_border_color(f, kDarkRed);
        if (numberFormat) format_set_num_format(f, numberFormat);
        return f;
    }
    lxw_format* header() {
        lxw_format* f = bordered();
        format_set_bold(f);
        return f;
    }
    lxw_format* plain() { return bordered(); }
    void close() {
        lxw_workbook* book = book_;
        // book_ is cleared before closing so the destructor never closes a second time, even when
        // close throws; on failure the file is removed here.
        book_ = nullptr;
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR) {
            QFile::remove(path_);
            throw ExcelIoError(QStringLiteral("无法写入EXCEL文件：") + path_ + QStringLiteral("（") +
                               QString::fromUtf8(lxw_strerror(error)) + QStringLiteral("）"));
        }
    }

  private:
    QString path_;
    QByteArray file_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
};

// Code points that displayWidth and displayWidthUtf8 count as two columns.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Characters of v in decimal with the minus sign: -120 gives 4, and 0 gives 1. The magnitude is
// taken in unsigned arithmetic, so the smallest qint64 does not overflow when negated.
int digitCount(qint64 v) {
    int n = v < 0 ? 2 : 1;
    quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    while (u >= 10) {
        u /= 10;
        ++n;
    }
    return n;
}

// Days since 1899-12-30, the spreadsheet's date serial.
double dateSerial(const QDate& day, int secondsOfDay) {
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    // Example: 1900-01-01 at noon is 2 days after the epoch plus 43200 / 86400, giving 2.5. The
    // epoch is computed once, on the first call.
    return static_cast<double>(day.toJulianDay() - epoch) + secondsOfDay / 86400.0;
}

// Display width of UTF-8 text, wide characters counted twice.
int displayWidthUtf8(QByteArrayView utf8) {
    // Decodes UTF-8 by hand from the lead byte, avoiding a QString per cell. For E4 B8 AD the lead
    // leaves 4, and two continuation bytes fold in six bits each to give 0x4E2D, which counts 2. A
    // stray continuation byte counts as one column, and a sequence cut short at the end counts
    // with the bits it has.
    int width = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t c = *p;
        int extra = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        }
        ++p;
        for (; extra > 0 && p < end; --extra, ++p) c = (c << 6) | (*p & 0x3F);
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

double columnWidth(int characters) {
    // Two characters of padding, capped: 10 characters give 12, and 300 give 255.
    return std::min(kMaxColumnWidth, characters + 2.0);
}

constexpr const char* kAmountFormat = "0.00";
constexpr const char* kCountFormat = "0";

// A text that a list shows as a figure: plain decimal digits, an optional minus and decimals, no leading
// zero (which would make it a code such as 00041) and no more digits than a double keeps exactly.
bool isFigure(const QString& text) {
    // At most 15 integer digits and 4 decimals. "-12.5" and "0.75" match, while "00041", "1e5",
    // "1,000" and ".5" do not.
    static const QRegularExpression figure(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]{1,4})?$"));
    return figure.match(text).hasMatch();
}

// A column of codes by its caption (plates, contract, party and ID numbers, phones, postcodes): its digits
// stay text.
bool isCodeColumn(const QString& caption) {
    // A caption containing any of the words anywhere counts, and ListViewToExcel then never turns
    // that column into numbers.
    for (const char* word : {"号", "编码", "代码", "电话", "手机", "邮编", "证件"})
        if (caption.contains(QString::fromUtf8(word))) return true;
    return false;
}

void writeText(lxw_worksheet* sheet, int row, int column, const QString& text, lxw_format* format) {
    // The cut counts UTF-16 units and happens before encoding.
    const QByteArray utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                           utf8.constData(), format);
}

// Writes stored UTF-8 text straight from the dataset (the common case of an export); returns its width.
int writeUtf8(lxw_worksheet* sheet, int row, int column, QByteArrayView utf8, lxw_format* format,
              std::string& scratch) {
    // The byte count is larger than the character count for non-ASCII text, so some texts take
    // this path and are then written whole because they have fewer than kMaxCellText characters.
    if (utf8.size() > kMaxCellText) {  // rare: cut by characters through QString
        const QString text = QString::fromUtf8(utf8);
        writeText(sheet, row, column, text, format);
        return TExcelIo::displayWidth(text);
    }
    scratch.assign(utf8.data(), static_cast<size_t>(utf8.size()));  // the writer wants a terminated text
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                           scratch.c_str(), format);
    return displayWidthUtf8(utf8);
}

// The title in A1, bold, dark red, size 20; returns the row of the header (2 below a title, else 0).
int writeTitle(Workbook& book, const QString& caption) {
    const QString title = caption.trimmed();
    if (title.isEmpty()) return 0;
    lxw_format* titleFormat = book.format();
    format_set_bold(titleFormat);
    format_set_font_color(titleFormat, kDarkRed);
    format_set_font_size(titleFormat, 20);
    writeText(book.sheet(), 0, 0, title, titleFormat);
    return 2;
}

}  // namespace

TExcelIo::TExcelIo(ui::MessageService* messages, ui::FileDialogs* files, ui::Shell* shell)
    : messages_(messages), files_(files), shell_(shell) {}

bool TExcelIo::IsHiddenField(const QString& name) const {
    // Both sides are trimmed and compared ignoring case, so " Id " hides a field named "ID".
    const QString wanted = name.trimmed();
    for (const QString& entry : DonotShowFields)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString TExcelIo::columnName(int column) {
    QString name;
    // Bijective base 26 from a zero-based column: 0 gives A, 25 gives Z, 26 gives AA, 701 gives ZZ
    // and 702 gives AAA.
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int TExcelIo::displayWidth(QStringView text) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined into one code point so a wide supplementary character counts
        // 2, not 1 + 1; an unpaired surrogate counts 1.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

TExcelIo::~TExcelIo() = default;

QString TExcelIo::defaultWorkbookDirectory() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder.
    if (documents.isEmpty()) documents = QDir::homePath();
    return documents + QStringLiteral("/嘉途汽车租赁导出");
}

QString TExcelIo::workbookDirectory() const {
    // An empty workbookDirectory_ means the default folder.
    return workbookDirectory_.isEmpty() ? defaultWorkbookDirectory() : workbookDirectory_;
}

QString TExcelIo::newWorkbookPath() {
    // A workbook to be saved elsewhere is only a step on the way: it is written where the program's end
    // removes it. The others are the operator's, in the exports folder, named after their title.
    QString directory;
    if (Save) {
        if (!scratch_) scratch_ = std::make_unique<QTemporaryDir>();
        if (!scratch_->isValid())
            throw ExcelIoError(QStringLiteral("无法创建EXCEL文件：") + scratch_->path());
        directory = scratch_->path();
    } else {
        directory = workbookDirectory();
    }
    // The result is not checked: a folder that cannot be made shows up when the file below fails
    // to open.
    QDir().mkpath(directory);
    QString base = Caption.trimmed();
    // Characters not allowed in file names and all white space are removed, so "May / rentals"
    // becomes "Mayrentals".
    base.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]")));
    if (base.isEmpty()) base = QStringLiteral("导出");
    // QTemporaryFile replaces XXXXXX with a unique part and creates the file, so exports with the
    // same title get distinct names. Auto-removal is off, so the file outlives this object and the
    // Workbook then writes over it.
    QTemporaryFile file(directory + QLatin1Char('/') + base + QStringLiteral("-XXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open()) throw ExcelIoError(QStringLiteral("无法创建EXCEL文件：") + directory);
    return file.fileName();
}

void TExcelIo::ExportQuery(const db::Dataset& query) {
    if (!connection_) {
        // Made here because ExportSQL, which would normally clear both, is never reached.
        ClearOnExit clear(Caption, DonotShowFields);
        throw ExcelIoError(noConnectionText());
    }
    // The dataset's SQL text is run again on the stored connection with every field (last -1,
    // first 0); the rows the dataset holds are not used.
    ExportSQL(connection_, query.sql(), -1, 0);
}

void TExcelIo::ExportSQL(db::Connection* connection, const QString& sql, int last, int first) {
    ClearOnExit clear(Caption, DonotShowFields);

    // Every row goes to the sheet, read from the engine in windows one after the other (as a list shows
    // them), so that a long history is never held whole.
    db::Dataset data(connection);
    data.setWindowed(true, kExportWindowRows);
    data.open(sql.trimmed());
    const int rows = data.recordCount();
    // Checked before newWorkbookPath, so an empty result creates no file.
    if (rows == 0) throw ExcelIoError(emptyText());

    // One step for the header plus one per row, matching advanceTo(1) and advanceTo(r + 2).
    ui::ProgressWindow progress(TExcelIo::progressText(), rows + 1, progressInterval_);

    // The exported fields, in field order, fill the sheet's columns without gaps.
    const int lastField = data.fieldCount() - 1;
    // Out-of-range bounds widen to the whole field list: first -1 becomes 0, and last -1 or past
    // the end becomes the last field. first greater than last gives no columns.
    if (first < 0 || first > lastField) first = 0;
    if (last < 0 || last > lastField) last = lastField;
    std::vector<int> fields;
    for (int f = first; f <= last; ++f)
        if (!IsHiddenField(data.fieldDef(f).name)) fields.push_back(f);
    const int columns = static_cast<int>(fields.size());

    // Chosen only after the query has opened, so a failing query leaves no file behind.
    const QString path = newWorkbookPath();
    Workbook book(path);
    lxw_worksheet* sheet = book.sheet();
    lxw_format* headerFormat = book.header();
    lxw_format* plain = book.plain();
    // Amounts (and computed figures) with two decimals, counts as whole numbers.
    lxw_format* money = book.bordered(kAmountFormat);
    lxw_format* count = book.bordered(kCountFormat);
    lxw_format* date = book.bordered("yyyy-mm-dd");
    lxw_format* dateTime = book.bordered("yyyy-mm-dd hh:mm:ss");

    // row is now the header row, and each data row increments it before use.
    int row = writeTitle(book, Caption);

    std::vector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const QString& name = data.fieldDef(fields[c]).name;
        writeText(sheet, row, c, name, headerFormat);
        widths[c] = displayWidth(name);
    }
    progress.advanceTo(1);

    std::string scratch;
    for (int r = 0; r < rows; ++r) {
        ++row;
        const auto sheetRow = static_cast<lxw_row_t>(row);
        for (int c = 0; c < columns; ++c) {
            const int f = fields[c];
            const auto col = static_cast<lxw_col_t>(c);
            if (data.isNull(r, f)) {
                // A bordered blank keeps the grid lines unbroken where the value is null.
                worksheet_write_blank(sheet, sheetRow, col, plain);
                continue;
            }
            int width = 0;
            switch (data.fieldDef(f).type) {
                case db::FieldType::Text:
                case db::FieldType::Memo: {
                    QByteArrayView utf8;
                    // When the dataset hands out its stored UTF-8 bytes, the cell is written from
                    // them directly; otherwise it is converted through text().
                    if (data.utf8(r, f, &utf8)) {
                        width = writeUtf8(sheet, row, c, utf8, plain, scratch);
                    } else {
                        const QString text = data.text(r, f);
                        writeText(sheet, row, c, text, plain);
                        width = displayWidth(text);
                    }
                    break;
                }
                case db::FieldType::Integer:
                case db::FieldType::AutoInc: {
                    // Integers pass through the double that number() returns and are shown with
                    // the whole-number format.
                    const qint64 v = static_cast<qint64>(data.number(r, f));
                    worksheet_write_number(sheet, sheetRow, col, static_cast<double>(v), count);
                    width = digitCount(v);
                    break;
                }
                case db::FieldType::Money: {
                    const double v = data.number(r, f);
                    worksheet_write_number(sheet, sheetRow, col, v, money);
                    // Integer digits plus point and two decimals: 1234.5 gives 4 + 3 = 7, the
                    // length of "1234.50".
                    width = digitCount(static_cast<qint64>(v)) + 3;
                    break;
                }
                case db::FieldType::Float: {
                    const double v = data.number(r, f);
                    // NaN and infinity cannot be stored as spreadsheet numbers, so those cells are
                    // left blank.
                    if (!std::isfinite(v)) {
                        worksheet_write_blank(sheet, sheetRow, col, plain);
                        break;
                    }
                    worksheet_write_number(sheet, sheetRow, col, v, money);
                    width = static_cast<int>(QByteArray::number(v, 'f', 2).size());
                    break;
                }
                case db::FieldType::Boolean: {
                    const bool v = data.value(r, f).toBool();
                    worksheet_write_boolean(sheet, sheetRow, col, v, plain);
                    // The lengths of TRUE and FALSE.
                    width = v ? 4 : 5;
                    break;
                }
                case db::FieldType::Date:
                case db::FieldType::DateTime: {
                    QDate day;
                    int seconds = 0;
                    if (!data.dateParts(r, f, &day, &seconds)) {  // a stored text that is no date stays
                        const QString text = data.text(r, f);
                        writeText(sheet, row, c, text, plain);
                        width = displayWidth(text);
                        break;
                    }
                    // Midnight counts as no time: a DateTime value at 00:00:00 is shown as a date
                    // only, 10 wide; any other time is 19 wide, the length of yyyy-mm-dd hh:mm:ss.
                    const bool withTime = seconds != 0;
                    worksheet_write_number(sheet, sheetRow, col, dateSerial(day, seconds),
                                           withTime ? dateTime : date);
                    width = withTime ? 19 : 10;
                    break;
                }
            }
            if (width > widths[c]) widths[c] = width;
        }
        progress.advanceTo(r + 2);
    }

    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             columnWidth(widths[c]), nullptr);
    // If close throws, the file is already removed and finish is never reached.
    book.close();
    // The rows are written: the save dialog and the messages are not to sit under the progress window.
    progress.close();
    finish(path);
}

void TExcelIo::ExportGrid(const QStringList& header, int rowCount,
                          const std::function<std::vector<ExcelCell>(int row)>& row) {
    ClearOnExit clear(Caption, DonotShowFields);
    // Unlike ExportSQL there are no field bounds or hidden fields: the header and the callback's
    // cells are written as given, always as text.
    if (rowCount <= 0) throw ExcelIoError(emptyText());
    ui::ProgressWindow progress(TExcelIo::progressText(), rowCount + 1, progressInterval_);

    const QString path = newWorkbookPath();
    Workbook book(path);
    lxw_worksheet* sheet = book.sheet();
    lxw_format* headerFormat = book.header();
    lxw_format* plain = book.plain();
    // One fill format per colour, made on first use, so the workbook gets only as many as there
    // are distinct colours.
    std::map<unsigned, lxw_format*> filled;
    auto fillFormat = [&](unsigned colour) {
        lxw_format*& f = filled[colour];
        if (!f) {
            f = book.bordered();
            format_set_bg_color(f, colour);
            format_set_pattern(f, LXW_PATTERN_SOLID);
        }
        return f;
    };

    int at = writeTitle(book, Caption);
    std::vector<int> widths(header.size(), 0);
    for (int c = 0; c < header.size(); ++c) {
        writeText(sheet, at, c, header[c], headerFormat);
        widths[c] = displayWidth(header[c]);
    }
    progress.advanceTo(1);
    for (int r = 0; r < rowCount; ++r) {
        ++at;
        // Called once per row, in order. A row may have more cells than the header, and its extra
        // columns grow widths so they are sized too.
        const std::vector<ExcelCell> cells = row(r);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            const ExcelCell& cell = cells[static_cast<size_t>(c)];
            writeText(sheet, at, c, cell.text, cell.fill ? fillFormat(*cell.fill) : plain);
            if (c >= static_cast<int>(widths.size())) widths.resize(static_cast<size_t>(c) + 1, 0);
            widths[static_cast<size_t>(c)] =
                std::max(widths[static_cast<size_t>(c)], displayWidth(cell.text));
        }
        progress.advanceTo(r + 2);
    }
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             columnWidth(widths[static_cast<size_t>(c)]), nullptr);
    book.close();
    progress.close();
    finish(path);
}

void TExcelIo::finish(const QString& written) {
    // With Save the chosen target replaces this, and the temporary path stays when the dialog is
    // cancelled.
    lastWorkbook_ = written;
    if (Save) {
        QString target =
            files_->saveFile(QStringLiteral("另存为"), QString(), QStringLiteral("EXCEL文件(*.xlsx)"));
        if (!target.isEmpty()) {
            // A name typed without an extension gets .xlsx, and one with any other extension keeps
            // it.
            if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".xlsx");
            // Picking the written file itself skips the copy. Otherwise an existing target is
            // removed first, since QFile::copy does not overwrite.
            if (QFileInfo(target).absoluteFilePath() != QFileInfo(written).absoluteFilePath()) {
                QFile::remove(target);
                if (!QFile::copy(written, target))
                    throw ExcelIoError(QStringLiteral("无法保存EXCEL文件：") + target);
                QFile::remove(written);
            }
            lastWorkbook_ = target;
        }
    }
    // With Visible, a failed open throws and still names the path. The success message appears
    // only when no exception was thrown.
    if (Visible && !shell_->openDocument(lastWorkbook_))
        throw ExcelIoError(noOfficeText() + QLatin1Char('\n') + writtenText(lastWorkbook_));
    messages_->information(writtenText(lastWorkbook_));
}

QString TExcelIo::writtenText(const QString& path) {
    return QStringLiteral("EXCEL文件已保存在：") + QDir::toNativeSeparators(path);
}

void TExcelIo::ListViewToExcel(const QTreeWidget& list) {
    QStringList columns;
    const QTreeWidgetItem* header = list.headerItem();
    // A missing header item gives empty captions. Only top-level items are copied, never their
    // children.
    for (int c = 0; c < list.columnCount(); ++c) columns << (header ? header->text(c) : QString());
    QList<QStringList> rows;
    rows.reserve(list.topLevelItemCount());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << item->text(c);
        rows << cells;
    }
    ListViewToExcel(columns, rows);
}

void TExcelIo::ListViewToExcel(const QStringList& columns, const QList<QStringList>& rows) {
    // An empty list only warns. Caption names the file below, but it is neither written as a title
    // nor cleared.
    if (rows.isEmpty()) {
        messages_->warning(QStringLiteral("暂无要导出的数据!"));
        return;
    }
    try {
        const QString path = newWorkbookPath();
        Workbook book(path);
        lxw_worksheet* sheet = book.sheet();
        // Figures go out as numbers, so that the workbook can add them up: with two decimals in a column
        // where any figure has decimals (amounts), else as whole numbers (counts). Codes stay text.
        std::vector<lxw_format*> figureFormats(static_cast<size_t>(columns.size()), nullptr);
        lxw_format* amount = nullptr;
        lxw_format* count = nullptr;
        // A column becomes numeric when at least one cell is a figure, and one figure with a point
        // makes the whole column two-decimal. Cells 12, 7.5 and n/a give the amount format: 12 and
        // 7.5 go out as numbers, n/a as text.
        for (int c = 0; c < columns.size(); ++c) {
            if (isCodeColumn(columns[c])) continue;
            bool figures = false, decimals = false;
            for (const QStringList& cells : rows) {
                const QString text = cells.value(c).trimmed();
                if (!isFigure(text)) continue;
                figures = true;
                decimals = decimals || text.contains(u'.');
            }
            if (!figures) continue;
            // Shared: at most one amount format and one count format per workbook.
            lxw_format*& format = decimals ? amount : count;
            if (!format) {
                format = book.format();
                format_set_num_format(format, decimals ? kAmountFormat : kCountFormat);
            }
            figureFormats[static_cast<size_t>(c)] = format;
        }
        std::vector<int> widths;
        auto put = [&](int row, int column, const QString& text) {
            if (column >= static_cast<int>(widths.size())) widths.resize(column + 1, 0);
            // Row 0 is the header and always text; columns beyond the captions have no format and
            // stay text.
            lxw_format* figure = row > 0 && column < columns.size() ? figureFormats[column] : nullptr;
            // Each cell is tested again, so non-figures in a numeric column still go out as text.
            if (figure && isFigure(text.trimmed()))
                worksheet_write_number(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                       text.trimmed().toDouble(), figure);
            else
                writeText(sheet, row, column, text, nullptr);
            widths[column] = std::max(widths[column], displayWidth(text));
        };
        for (int c = 0; c < columns.size(); ++c) put(0, c, columns[c]);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) put(r + 1, c, rows[r][c]);
        for (int c = 0; c < static_cast<int>(widths.size()); ++c)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 columnWidth(widths[c]), nullptr);
        book.close();
        lastWorkbook_ = path;
        // Failing to open the workbook is not an error here: the operator gets an information
        // message with the path instead.
        if (!shell_->openDocument(path)) {
            messages_->show(ui::MessageKind::Information, QStringLiteral("提示"),
                            QStringLiteral("您的系统没有安装OFFICE，不能进行Excel导出！") +
                                QLatin1Char('\n') + writtenText(path));
            return;
        }
        messages_->information(writtenText(path));
    } catch (const ExcelIoError& e) {
        messages_->error(e.message());
    }
}
