#pragma once

#include <QDate>
#include <QFont>
#include <QMap>
#include <QPageLayout>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

namespace db {
class Dataset;
}

// Printed documents: fixed forms whose named text fields a screen fills before printing, and list reports
// over the rows of a dataset (or over rows of texts a screen collected). Documents are laid out in
// millimetres on their page and drawn with QPainter; the replaceable Output service previews, prints and
// saves them as PDF.
namespace report {

enum class Align { Left, Center, Right };

// The family every document is printed in, Latin and Chinese alike: a copy of "Noto Sans CJK SC" whose
// characters read back from a PDF as the characters printed (no radical look-alikes), registered with the
// application on first use; the system's font when that face is missing.
QString fontFamily();
// The font of the documents, in fontFamily().
QFont documentFont(double pointSize, bool bold = false);

// ---------------------------------------------------------------------------------------------------------
// Documents

class Document {
  public:
    enum class Kind { Form, List };
    virtual ~Document();

    virtual Kind kind() const = 0;
    // The form name or the report title; what the fake output records.
    virtual QString name() const = 0;

    // A4 portrait with 10 mm margins unless set otherwise.
    const QPageLayout& pageLayout() const { return pageLayout_; }
    void setPageLayout(const QPageLayout& layout) { pageLayout_ = layout; }

    // Lays the document out for the device and draws every page, starting a new page between pages. The
    // painter must be active on the device. Returns the number of pages drawn.
    int render(QPainter& painter, QPagedPaintDevice& device) const;
    // The number of pages the document takes on A4 at printer resolution.
    int pageCount() const;

  protected:
    Document();
    // Page geometry handed to the drawing code: the printable rectangle in device pixels and the scale.
    struct Page {
        QRectF area;           // inside the margins, device pixels
        double pxPerMm = 1.0;  // device pixels per millimetre
        double mm(double v) const { return v * pxPerMm; }
    };
    // Number of pages this document needs on that page geometry (the painter gives font metrics).
    virtual int paginate(QPainter& painter, const Page& page) const = 0;
    // Draws page `index` (0-based) of `count`.
    virtual void paintPage(QPainter& painter, const Page& page, int index, int count) const = 0;

  private:
    QPageLayout pageLayout_;
};

// ---------------------------------------------------------------------------------------------------------
// Fixed forms

// One item of a form layout. Positions and sizes are millimetres from the top-left corner of the printable
// area; a font size is in points.
struct FormItem {
    enum class Type {
        Text,     // fixed text
        Field,    // the value of the named field (empty until set)
        Barcode,  // the value of the named field drawn as a Code 128 barcode with its text below
        Image,    // the picture whose file path is the value of the named field; nothing when it cannot load
        Line,     // a line from the rectangle's top-left to its bottom-right corner
        Box       // a rectangle frame
    };
    Type type = Type::Text;
    QRectF rect;   // millimetres
    QString text;  // Text: the text; Field/Barcode/Image: the field name
    double pointSize = 10.5;
    bool bold = false;
    Align align = Align::Left;
    bool wrap = false;      // break the text into lines inside the rectangle
    bool vertical = false;  // one character per line (labels written downwards)
    QString group;          // items of a group can be hidden together; empty: always drawn
};

// The layout of a fixed form, built in code by the screen's print module.
class FormLayout {
  public:
    explicit FormLayout(QString name = QString()) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    const std::vector<FormItem>& items() const { return items_; }
    // Every field name the layout draws (Field, Barcode and Image items), in layout order.
    QStringList fieldNames() const;

    FormItem& add(const FormItem& item);
    FormItem& text(const QRectF& mm, const QString& text, double pointSize = 10.5, Align align = Align::Left);
    FormItem& field(const QRectF& mm, const QString& name, double pointSize = 10.5,
                    Align align = Align::Left);
    FormItem& barcode(const QRectF& mm, const QString& name);
    FormItem& image(const QRectF& mm, const QString& name);
    FormItem& line(const QPointF& fromMm, const QPointF& toMm);
    FormItem& box(const QRectF& mm);
    // Items added from here on belong to this group (empty: no group).
    void beginGroup(const QString& group) { group_ = group; }
    void endGroup() { group_.clear(); }

  private:
    QString name_;
    std::vector<FormItem> items_;
    QString group_;
};

// A fixed form of one or more identical pages (one by default), filled field by field.
class FixedForm : public Document {
  public:
    explicit FixedForm(FormLayout layout);

    Kind kind() const override { return Kind::Form; }
    QString name() const override { return layout_.name(); }
    const FormLayout& layout() const { return layout_; }

    // Sets a field's text. Setting a name the layout does not draw is a programming error: it is kept (so
    // that tests see it) but printed nowhere.
    void setField(const QString& name, const QString& value) { fields_[name] = value; }
    QString field(const QString& name) const { return fields_.value(name); }
    const QMap<QString, QString>& fields() const { return fields_; }

    void setGroupVisible(const QString& group, bool visible);
    bool groupVisible(const QString& group) const { return !hiddenGroups_.contains(group); }
    QStringList hiddenGroups() const;

  protected:
    int paginate(QPainter& painter, const Page& page) const override;
    void paintPage(QPainter& painter, const Page& page, int index, int count) const override;

  private:
    FormLayout layout_;
    QMap<QString, QString> fields_;
    QSet<QString> hiddenGroups_;
};

// ---------------------------------------------------------------------------------------------------------
// List reports

// How a column's value is written.
enum class Format {
    Text,      // the field's text as the dataset gives it
    Money,     // "0.00"
    Money1,    // "0.0"
    Date,      // "yyyy-MM-dd"
    DateTime,  // "yyyy-MM-dd hh:mm"
    YesNo      // booleans as "是" / "否"
};

struct Column {
    QString field;    // dataset field name; for text rows ignored (columns go by position)
    QString caption;  // header text
    double widthMm = 25;
    Align align = Align::Left;
    Format format = Format::Text;
};

// In record style each row is printed as a block of labelled values instead of a table line.
struct LabelledValue {
    QString label;  // printed followed by "：" unless it already ends in a colon
    QString field;
    Format format = Format::Text;
    QString fixedText;  // printed for every row when field is empty
};

class ListReport : public Document {
  public:
    explicit ListReport(QString title = QString());

    Kind kind() const override { return Kind::List; }
    QString name() const override { return title_; }

    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }
    // The print date line under the title, "打印日期：2024-03-15" by default; an invalid date prints no line.
    void setPrintDate(const QDate& date, const QString& label = QStringLiteral("打印日期："));
    QString printDateText() const;
    // The period line, "统计范围：" + text by default; empty text prints no line.
    void setPeriodText(const QString& text, const QString& label = QStringLiteral("统计范围："));
    QString periodLine() const;
    // A barcode (Code 128) printed at the top right of the first page; empty: none.
    void setBarcode(const QString& data) { barcode_ = data; }
    const QString& barcode() const { return barcode_; }
    // The page footer; "%1" is the page number, "%2" the page count. Default "第%1页".
    void setPageFooter(const QString& format) { footer_ = format; }
    QString pageFooterText(int page, int count) const;

    // Table style: one line per row with these columns.
    void addColumn(const Column& column) { columns_.push_back(column); }
    void addColumn(const QString& field, const QString& caption, double widthMm = 25,
                   Align align = Align::Left, Format format = Format::Text) {
        columns_.push_back({field, caption, widthMm, align, format});
    }
    const std::vector<Column>& columns() const { return columns_; }
    // Record style: each row printed as labelled values, `perLine` pairs to a line. A picture field (a file
    // path) is drawn beside the block under its label when the file loads.
    void setRecordStyle(std::vector<LabelledValue> values, int perLine = 2,
                        const QString& pictureField = QString(), const QString& pictureLabel = QString());
    bool recordStyle() const { return !labelled_.empty(); }

    // The rows: the current rows of a dataset (read when the report is laid out and when it is recorded; the
    // dataset must outlive the report), or texts already formatted, one list per row in column order.
    void setDataset(db::Dataset* dataset) { dataset_ = dataset; }
    db::Dataset* dataset() const { return dataset_; }
    void setRows(std::vector<QStringList> rows) { rows_ = std::move(rows); }
    int rowCount() const;
    // The printed texts of a row (table style: per column; record style: per labelled value).
    QStringList rowTexts(int row) const;

    // Lines printed after the last row: a totals line in column order (table style), then free text lines.
    void setTotalsLine(const QStringList& cells) { totals_ = cells; }
    const QStringList& totalsLine() const { return totals_; }
    void addClosingLine(const QString& text) { closing_ << text; }
    const QStringList& closingLines() const { return closing_; }

  protected:
    int paginate(QPainter& painter, const Page& page) const override;
    void paintPage(QPainter& painter, const Page& page, int index, int count) const override;

  private:
    struct Layout;
    Layout layoutFor(QPainter& painter, const Page& page) const;
    QString formatValue(int row, const QString& field, Format format) const;

    QString title_;
    QDate printDate_;
    QString printDateLabel_ = QStringLiteral("打印日期：");
    QString period_;
    QString periodLabel_ = QStringLiteral("统计范围：");
    QString barcode_;
    QString footer_ = QStringLiteral("第%1页");
    std::vector<Column> columns_;
    std::vector<LabelledValue> labelled_;
    int perLine_ = 2;
    QString pictureField_;
    QString pictureLabel_;
    db::Dataset* dataset_ = nullptr;
    std::vector<QStringList> rows_;
    mutable std::shared_ptr<const Layout> laidOut_;  // from the last paginate(), for its paintPage() calls
    QStringList totals_;
    QStringList closing_;
};

// ---------------------------------------------------------------------------------------------------------
// Output service

// Where documents go. Screens call it through the session; tests replace it with a recording fake.
class Output {
  public:
    virtual ~Output() = default;
    // The print preview, from which the operator prints; returns when it is closed.
    virtual void preview(Document& document) = 0;
    // Prints on the printer the operator chooses; false when cancelled or failed.
    virtual bool print(Document& document) = 0;
    // Writes the document as a PDF file; false when the file cannot be written.
    virtual bool savePdf(Document& document, const QString& path) = 0;
};

// The real output: QPrintPreviewDialog, QPrintDialog/QPrinter, QPdfWriter.
class QtOutput : public Output {
  public:
    explicit QtOutput(QWidget* parent = nullptr) : parent_(parent) {}
    void preview(Document& document) override;
    bool print(Document& document) override;
    bool savePdf(Document& document, const QString& path) override;

  private:
    QWidget* parent_;
};

// Sets a preview dialog up to show the document on the dialog's printer (what QtOutput::preview shows).
void setUpPreview(QPrintPreviewDialog& dialog, const Document& document);

// Writes a document as PDF (what QtOutput::savePdf does). False when the file cannot be written.
bool writePdf(const Document& document, const QString& path);

}  // namespace report
