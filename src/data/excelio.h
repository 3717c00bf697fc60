#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QTemporaryDir;
class QTreeWidget;

namespace db {
class Connection;
class Dataset;
}  // namespace db
namespace ui {
class FileDialogs;
class MessageService;
class Shell;
}  // namespace ui

enum TExcelDBObject { pExcelAccess = 0, pExcelMSSQL = 1 };

// One cell of a grid handed to TExcelIo::ExportGrid: its text and, when set, its fill colour (0xRRGGBB).
struct ExcelCell {
    QString text;
    std::optional<unsigned> fill;
};

// A failure of an export that the caller reports to the operator (the text is the operator's message).
class ExcelIoError : public std::runtime_error {
  public:
    explicit ExcelIoError(const QString& message)
        : std::runtime_error(message.toUtf8().toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Hands lists to the desktop's spreadsheet program: the rows of a query (ExportQuery, ExportSQL) or of an
// on-screen list (ListViewToExcel) are written into an .xlsx workbook, which is then opened, or saved where
// the operator chooses when Save is set. The operator is told where the workbook was written (writtenText),
// also when no program opens it.
//
// Sheet layout of ExportSQL: the title (Caption) in A1, bold, dark red, size 20, with the header row in row
// 3; without a title the header row is row 1. The header holds the field names in bold; the data rows follow,
// text fields as text (leading zeros and long digit strings stay as typed), numbers, money, booleans and
// dates as such, nulls as empty cells. The block from the header to the last row has thin dark red borders
// and the column widths fit the longest text of each column (CJK characters count double).
class TExcelIo {
  public:
    TExcelIo(ui::MessageService* messages, ui::FileDialogs* files, ui::Shell* shell);
    ~TExcelIo();

    db::Connection* ExcelConection() const { return connection_; }
    void SetExcelConection(db::Connection* connection) { connection_ = connection; }
    // Set at start-up with the database kind; the export does not depend on it.
    TExcelDBObject DBOjbect() const { return kind_; }
    void SetDBOjbect(TExcelDBObject kind) { kind_ = kind; }

    // Set by the caller immediately before an export; both are cleared when an export ends, however it ends.
    QString Caption;
    QStringList DonotShowFields;
    bool Visible = true;  // open the workbook in the spreadsheet program when done
    bool Save = false;    // ask for a file name and save the workbook there when done

    // Exports every row of the query's SQL text, run again on a query of its own over ExcelConection (the
    // caller's dataset is not touched); the workbook's path is then shown. Throws ExcelIoError (for a
    // workbook no program opens: noOfficeText() and writtenText()) or db::DbError.
    void ExportQuery(const db::Dataset& query);
    // Exports the rows of sql run on connection, fields first to last (0-based; a negative index or one
    // beyond the last field means the first resp. the last field). Throws ExcelIoError or db::DbError.
    void ExportSQL(db::Connection* connection, const QString& sql, int last = -1, int first = 0);
    // Exports a grid the caller computes: the title (Caption) and the header row laid out as ExportSQL lays
    // them out, then rowCount rows, each asked of row(r) when it is written (a long grid is never held
    // whole), all cells as text inside the thin dark red borders, a cell with a fill colour filled with it;
    // widths fitted. An empty grid is refused. Throws ExcelIoError, or what row() throws.
    void ExportGrid(const QStringList& header, int rowCount,
                    const std::function<std::vector<ExcelCell>(int row)>& row);
    // True when the trimmed name equals a trimmed entry of DonotShowFields. Letter case is ignored, as the
    // database ignores it in column names (the server engine reports "ID" as "id").
    bool IsHiddenField(const QString& name) const;

    // Exports an on-screen list: the column captions in row 1, then per list row its caption and sub-items,
    // all as text, widths fitted; no title, bold or borders. An empty list is refused with a warning. Errors
    // are reported to the operator here.
    void ListViewToExcel(const QTreeWidget& list);
    void ListViewToExcel(const QStringList& columns, const QList<QStringList>& rows);

    // Folder of the exported workbooks, where the operator finds them again (empty: the default, a folder
    // "嘉途汽车租赁导出" in the user's documents folder; the settings may name another, [SYS] EXCELPATH).
    // A workbook exported with Save is written to a temporary folder first and removed from there once
    // saved; what is left there goes when the component (the program) ends.
    void setWorkbookDirectory(const QString& directory) { workbookDirectory_ = directory; }
    QString workbookDirectory() const;
    static QString defaultWorkbookDirectory();
    // The workbook written by the last export (the saved copy when one was saved), empty before any.
    const QString& lastWorkbook() const { return lastWorkbook_; }
    // The rows of the first window an export reads (the later ones grow up to the dataset's largest).
    static constexpr int kExportWindowRows = 2000;
    // The progress window advances every this many rows.
    void setProgressInterval(int rows) { progressInterval_ = rows > 0 ? rows : 1; }

    // Spreadsheet column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA".
    static QString columnName(int column);
    // Width of text in character cells: East Asian wide and full-width characters count 2, others 1.
    static int displayWidth(QStringView text);

    static QString emptyText() { return QStringLiteral("当前数据为空,没有可以导出的对象!"); }
    static QString noConnectionText() {
        return QStringLiteral("请先设置好数据源,或是直接使用带有数据源参数的方式的");
    }
    static QString noOfficeText() {
        return QStringLiteral("你的操作系统没有安装OFFICE,没法进行导出数据到EXCEL");
    }
    static QString progressText() { return QStringLiteral("正在进行数据导出操作,请稍候......"); }
    // "EXCEL文件已保存在：" and the workbook's path.
    static QString writtenText(const QString& path);

  private:
    QString newWorkbookPath();
    // Asks for a file name when Save is set and copies the workbook there, then opens it when Visible.
    void finish(const QString& written);

    ui::MessageService* messages_;
    ui::FileDialogs* files_;
    ui::Shell* shell_;
    db::Connection* connection_ = nullptr;
    TExcelDBObject kind_ = pExcelAccess;
    QString workbookDirectory_;
    std::unique_ptr<QTemporaryDir> scratch_;
    QString lastWorkbook_;
    int progressInterval_ = 1000;
};
