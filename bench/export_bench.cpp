// Exporting a list of 100,000 rentals to a workbook through TExcelIo (the query run, the typed cells, the
// formats, the fitted widths), against writing the same cells with the same formats with libxlsxwriter alone
// from rows already in memory.

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "data/excelio.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"

namespace {

// Both export benchmarks use this query, so the layer and the library write the same 100,000 rows
// in the same order.
const QString kRentalList = QStringLiteral("select * from [车辆出租] where [ID]<=100000 order by [ID]");
const QString kTitle = QStringLiteral("租出车辆纪录明细");

// show drops every box, and confirm answers no to every question, so the export never waits on an
// operator.
class NoMessages : public ui::MessageService {
  public:
    void show(ui::MessageKind, const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};
// Every dialog returns an empty path, as if cancelled.
class NoDialogs : public ui::FileDialogs {
  public:
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
};
// Both calls report success without opening anything.
class NoShell : public ui::Shell {
  public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&) override { return true; }
};

// The connection and TExcelIo are built once; each iteration times the caption set and ExportSQL
// (query, cells, formats, widths).
void BM_Export100k_SQLite_Layer(benchmark::State& state) {
    db::Connection connection;
    connection.open(largeDatabase(db::EngineKind::SQLite));
    QTemporaryDir dir;
    NoMessages messages;
    NoDialogs dialogs;
    NoShell shell;
    TExcelIo excel(&messages, &dialogs, &shell);
    // Workbooks go into the temporary directory, which is removed when dir goes out of scope.
    excel.setWorkbookDirectory(dir.path());
    excel.Visible = false;
    for (auto _ : state) {
        excel.Caption = kTitle;
        excel.ExportSQL(&connection, kRentalList);
        state.PauseTiming();
        // Deleting the written workbook is kept out of the measured time.
        QFile::remove(excel.lastWorkbook());
        state.ResumeTiming();
    }
}

// The cells of the list as the library takes them.
struct Cell {
    // kind selects the library call and the number format. number holds the amount, 0 or 1 for
    // Boolean, or a serial day for dates.
    enum Kind { Blank, Text, Number, Money, Date, DateTime, Boolean } kind = Blank;
    double number = 0;
    QByteArray text;
};

struct Prepared {
    std::vector<QByteArray> header;
    // The cell of row r and field f sits at r * fieldCount + f; the writer recovers the column as
    // i % columns.
    std::vector<Cell> cells;  // row-major
    std::vector<double> widths;
};

// Built once on first call (a function-local static) and called before the timed loop, so reading
// and converting the rows is never measured. Each field is mapped to a Cell kind by its type.
const Prepared& prepared() {
    static const Prepared p = [] {
        Prepared out;
        db::Connection connection;
        connection.open(largeDatabase(db::EngineKind::SQLite));
        db::Dataset data(&connection);
        data.open(kRentalList);
        // Day zero of spreadsheet serial dates: 1900-01-01 becomes 2, and a time of 12:00 adds
        // 43200000 / 86400000 = 0.5.
        const QDate epoch(1899, 12, 30);
        for (int f = 0; f < data.fieldCount(); ++f) out.header.push_back(data.fieldDef(f).name.toUtf8());
        // Every column gets width 12, with no fitting from content.
        out.widths.assign(data.fieldCount(), 12);
        out.cells.reserve(static_cast<size_t>(data.recordCount()) * data.fieldCount());
        for (int r = 0; r < data.recordCount(); ++r)
            for (int f = 0; f < data.fieldCount(); ++f) {
                Cell c;
                // Null values skip the switch and stay Blank.
                if (!data.isNull(r, f)) switch (data.fieldDef(f).type) {
                        case db::FieldType::Text:
                        case db::FieldType::Memo:
                            c.kind = Cell::Text;
                            c.text = data.text(r, f).toUtf8();
                            break;
                        case db::FieldType::Money:
                            c.kind = Cell::Money;
                            c.number = data.value(r, f).toDouble();
                            break;
                        case db::FieldType::Boolean:
                            c.kind = Cell::Boolean;
                            c.number = data.value(r, f).toBool();
                            break;
                        case db::FieldType::Date:
                        case db::FieldType::DateTime: {
                            const QDateTime dt = data.value(r, f).toDateTime();
                            // Only a value at exactly midnight is a Date. For example, 09:00 makes
                            // a DateTime with fraction 0.375.
                            c.kind = dt.time().msecsSinceStartOfDay() ? Cell::DateTime : Cell::Date;
                            c.number =
                                epoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                            break;
                        }
                        default:
                            c.kind = Cell::Number;
                            c.number = data.value(r, f).toDouble();
                    }
                out.cells.push_back(std::move(c));
            }
        return out;
    }();
    return p;
}

// Only the writing with libxlsxwriter is timed, from cells prepared outside the loop. A new
// workbook with its formats is built in each iteration.
void BM_Export100k_SQLite_Library(benchmark::State& state) {
    const Prepared& p = prepared();
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path() + QStringLiteral("/library.xlsx"));
    const QByteArray title = kTitle.toUtf8();
    const auto columns = static_cast<lxw_col_t>(p.header.size());
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant-memory mode the library writes rows out as it goes, so cells must come in
        // row order; the row-major loop does that.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // Each format has a thin border in the same colour, plus an optional number format; the
        // formats belong to this book.
        auto border = [book](const char* numberFormat) {
            lxw_format* f = workbook_add_format(book);
            format_set_border(f, LXW_BORDER_THIN);
            format_set_border_color(f, 0xC80000);
            if (numberFormat) format_set_num_format(f, numberFormat);
            return f;
        };
        lxw_format* titleFormat = workbook_add_format(book);
        format_set_bold(titleFormat);
        format_set_font_color(titleFormat, 0xC80000);
        format_set_font_size(titleFormat, 20);
        lxw_format* header = border(nullptr);
        format_set_bold(header);
        lxw_format* plain = border(nullptr);
        lxw_format* money = border("0.00");
        lxw_format* date = border("yyyy-mm-dd");
        lxw_format* dateTime = border("yyyy-mm-dd hh:mm:ss");

        // Title in row 0, headers in row 2, data from row 3.
        worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat);
        for (lxw_col_t c = 0; c < columns; ++c)
            worksheet_write_string(sheet, 2, c, p.header[c].constData(), header);
        // row starts at 2 and goes up whenever column 0 comes round: cell 0 lands in row 3, cell
        // `columns` in row 4.
        lxw_row_t row = 2;
        for (size_t i = 0; i < p.cells.size(); ++i) {
            const auto c = static_cast<lxw_col_t>(i % columns);
            if (c == 0) ++row;
            const Cell& cell = p.cells[i];
            switch (cell.kind) {
                case Cell::Blank:
                    worksheet_write_blank(sheet, row, c, plain);
                    break;
                case Cell::Text:
                    worksheet_write_string(sheet, row, c, cell.text.constData(), plain);
                    break;
                case Cell::Number:
                    worksheet_write_number(sheet, row, c, cell.number, plain);
                    break;
                case Cell::Money:
                    worksheet_write_number(sheet, row, c, cell.number, money);
                    break;
                case Cell::Date:
                    worksheet_write_number(sheet, row, c, cell.number, date);
                    break;
                case Cell::DateTime:
                    worksheet_write_number(sheet, row, c, cell.number, dateTime);
                    break;
                case Cell::Boolean:
                    // A Boolean is stored as 0 or 1 and written as true when nonzero.
                    worksheet_write_boolean(sheet, row, c, cell.number != 0, plain);
                    break;
            }
        }
        for (lxw_col_t c = 0; c < columns; ++c) worksheet_set_column(sheet, c, c, p.widths[c], nullptr);
        // Closing writes the file and frees the book with its formats.
        workbook_close(book);
    }
    // The row count is derived from the cells, since Prepared keeps no row count.
    state.counters["rows"] = static_cast<double>(p.cells.size() / columns);
}

}  // namespace

// Each export benchmark runs exactly three iterations, reported in milliseconds.
BENCHMARK(BM_Export100k_SQLite_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export100k_SQLite_Library)->Unit(benchmark::kMillisecond)->Iterations(3);
