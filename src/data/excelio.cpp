#include "excelio.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScreen>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"

namespace {

constexpr lxw_color_t kDarkRed = 0xC80000;  // colour 200 of the original sheets: RGB(200, 0, 0)
constexpr int kMaxCellText = 32767;         // the longest text a spreadsheet cell holds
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

// The small always-on-top window that shows how far an export has come. Without a widget application (a
// command-line tool, a benchmark) there is no window. Closed when the export ends, errors included.
class ProgressWindow {
  public:
    ProgressWindow(int maximum, int interval) : interval_(interval) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        dialog_ = std::make_unique<QProgressDialog>();
        dialog_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint);
        dialog_->setLabelText(TExcelIo::progressText());
        dialog_->setCancelButton(nullptr);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, maximum);
        dialog_->setFixedSize(300, 140);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dialog_->move(screen->availableGeometry().center() - QPoint(150, 70));
        dialog_->setValue(0);
        dialog_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~ProgressWindow() { close(); }
    void close() {
        if (dialog_) dialog_->close();
        dialog_.reset();
    }
    // Moves the bar to value, drawing only every interval steps and at the end.
    void advanceTo(int value) {
        if (!dialog_) return;
        if (value - shown_ < interval_ && value < dialog_->maximum()) return;
        shown_ = value;
        dialog_->setValue(value);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

  private:
    std::unique_ptr<QProgressDialog> dialog_;
    int interval_;
    int shown_ = 0;
};

// One workbook being written. The file appears when close() succeeds; a workbook given up on an error path
// is closed and its file removed.
class Workbook {
  public:
    explicit Workbook(const QString& path) : path_(path), file_(QFile::encodeName(path)) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to disk as they are finished
        book_ = workbook_new_opt(file_.constData(), &options);
        if (!book_) throw ExcelIoError(QStringLiteral("无法创建EXCEL文件：") + path);
        sheet_ = workbook_add_worksheet(book_, nullptr);
    }
    ~Workbook() {
        if (!book_) return;
        workbook_close(book_);
        QFile::remove(path_);
    }
    lxw_workbook* book() { return book_; }
    lxw_worksheet* sheet() { return sheet_; }
    lxw_format* format() { return workbook_add_format(book_); }
    void close() {
        lxw_workbook* book = book_;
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

lxw_format* borderFormat(Workbook& book, const char* numberFormat = nullptr) {
    lxw_format* f = book.format();
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, kDarkRed);
    if (numberFormat) format_set_num_format(f, numberFormat);
    return f;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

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
    return static_cast<double>(day.toJulianDay() - epoch) + secondsOfDay / 86400.0;
}

// Display width of UTF-8 text, wide characters counted twice.
int displayWidthUtf8(QByteArrayView utf8) {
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
    return std::min(kMaxColumnWidth, characters + 2.0);
}

void writeText(lxw_worksheet* sheet, int row, int column, const QString& text, lxw_format* format) {
    const QByteArray utf8 = (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                           utf8.constData(), format);
}

// Writes stored UTF-8 text straight from the dataset (the common case of an export); returns its width.
int writeUtf8(lxw_worksheet* sheet, int row, int column, QByteArrayView utf8, lxw_format* format,
              std::string& scratch) {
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

}  // namespace

TExcelIo::TExcelIo(ui::MessageService* messages, ui::FileDialogs* files, ui::Shell* shell)
    : messages_(messages), files_(files), shell_(shell) {}

bool TExcelIo::IsHiddenField(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const QString& entry : DonotShowFields)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString TExcelIo::columnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int TExcelIo::displayWidth(QStringView text) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

QString TExcelIo::newWorkbookPath() const {
    const QString directory = workbookDirectory_.isEmpty()
                                  ? QDir::tempPath() + QStringLiteral("/kartovia-excel")
                                  : workbookDirectory_;
    QDir().mkpath(directory);
    QTemporaryFile file(directory + QStringLiteral("/Book-XXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open()) throw ExcelIoError(QStringLiteral("无法创建EXCEL文件：") + directory);
    return file.fileName();
}

void TExcelIo::ExportQuery(const db::Dataset& query) {
    if (!connection_) {
        ClearOnExit clear(Caption, DonotShowFields);
        throw ExcelIoError(noConnectionText());
    }
    ExportSQL(connection_, query.sql(), -1, 0);
}

void TExcelIo::ExportSQL(db::Connection* connection, const QString& sql, int last, int first) {
    ClearOnExit clear(Caption, DonotShowFields);

    db::Dataset data(connection);
    data.open(sql.trimmed());
    const int rows = data.recordCount();
    if (rows == 0) throw ExcelIoError(emptyText());

    ProgressWindow progress(rows + 1, progressInterval_);

    // The exported fields, in field order, fill the sheet's columns without gaps.
    const int lastField = data.fieldCount() - 1;
    if (first < 0 || first > lastField) first = 0;
    if (last < 0 || last > lastField) last = lastField;
    std::vector<int> fields;
    for (int f = first; f <= last; ++f)
        if (!IsHiddenField(data.fieldDef(f).name)) fields.push_back(f);
    const int columns = static_cast<int>(fields.size());

    const QString path = newWorkbookPath();
    Workbook book(path);
    lxw_worksheet* sheet = book.sheet();

    lxw_format* titleFormat = book.format();
    format_set_bold(titleFormat);
    format_set_font_color(titleFormat, kDarkRed);
    format_set_font_size(titleFormat, 20);
    lxw_format* headerFormat = borderFormat(book);
    format_set_bold(headerFormat);
    lxw_format* plain = borderFormat(book);
    lxw_format* money = borderFormat(book, "0.00");
    lxw_format* date = borderFormat(book, "yyyy-mm-dd");
    lxw_format* dateTime = borderFormat(book, "yyyy-mm-dd hh:mm:ss");

    int row = 0;
    const QString title = Caption.trimmed();
    if (!title.isEmpty()) {
        writeText(sheet, 0, 0, title, titleFormat);
        row = 2;
    }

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
                worksheet_write_blank(sheet, sheetRow, col, plain);
                continue;
            }
            int width = 0;
            switch (data.fieldDef(f).type) {
                case db::FieldType::Text:
                case db::FieldType::Memo: {
                    QByteArrayView utf8;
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
                    const qint64 v = static_cast<qint64>(data.number(r, f));
                    worksheet_write_number(sheet, sheetRow, col, static_cast<double>(v), plain);
                    width = digitCount(v);
                    break;
                }
                case db::FieldType::Money: {
                    const double v = data.number(r, f);
                    worksheet_write_number(sheet, sheetRow, col, v, money);
                    width = digitCount(static_cast<qint64>(v)) + 3;
                    break;
                }
                case db::FieldType::Float: {
                    const double v = data.number(r, f);
                    if (!std::isfinite(v)) {
                        worksheet_write_blank(sheet, sheetRow, col, plain);
                        break;
                    }
                    worksheet_write_number(sheet, sheetRow, col, v, plain);
                    width = static_cast<int>(QByteArray::number(v, 'g', 11).size());
                    break;
                }
                case db::FieldType::Boolean: {
                    const bool v = data.value(r, f).toBool();
                    worksheet_write_boolean(sheet, sheetRow, col, v, plain);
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
    book.close();
    // The rows are written: the save dialog and the messages are not to sit under the progress window.
    progress.close();
    finish(path);
}

void TExcelIo::finish(const QString& written) {
    lastWorkbook_ = written;
    if (Save) {
        QString target =
            files_->saveFile(QStringLiteral("另存为"), QString(), QStringLiteral("EXCEL文件(*.xlsx)"));
        if (!target.isEmpty()) {
            if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".xlsx");
            if (QFileInfo(target).absoluteFilePath() != QFileInfo(written).absoluteFilePath()) {
                QFile::remove(target);
                if (!QFile::copy(written, target))
                    throw ExcelIoError(QStringLiteral("无法保存EXCEL文件：") + target);
                QFile::remove(written);
            }
            lastWorkbook_ = target;
        }
    }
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
    if (rows.isEmpty()) {
        messages_->warning(QStringLiteral("暂无要导出的数据!"));
        return;
    }
    try {
        const QString path = newWorkbookPath();
        Workbook book(path);
        lxw_worksheet* sheet = book.sheet();
        std::vector<int> widths;
        auto put = [&](int row, int column, const QString& text) {
            if (column >= static_cast<int>(widths.size())) widths.resize(column + 1, 0);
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
