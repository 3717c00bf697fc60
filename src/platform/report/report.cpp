/*
 * Lays out and paints the program's printed documents. Document::render asks a subclass how many
 * pages it needs (paginate), then paints each page (paintPage), both in device pixels, with Page
 * converting millimetres; pageCount and writePdf take the same path on a 300 dpi PDF writer.
 * FixedForm paints one page of items placed in millimetres, fills named items from its field
 * values and skips hidden groups. ListReport places title, rows, a totals line and closing lines
 * into pages on each paginate, keeps that layout, and paints each page from it, either as a column
 * table or as labelled records with an optional picture.
 */
#include "report.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "barcode.h"
#include "platform/db/dataset.h"
#include "platform/db/money.h"

namespace report {

namespace {

// Every text of these reports goes through documentFont, so preview, print and PDF all use one
// family.
QFont makeFont(double pointSize, bool bold = false) {
    return documentFont(pointSize, bold);
}

Qt::Alignment horizontal(Align align) {
    switch (align) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

// The full-width colon is added unless the label already ends in a full-width or ASCII colon, so
// "Name" and "Name:" both print with one colon.
QString withColon(const QString& label) {
    if (label.isEmpty()) return label;  // a value without a label (a filler cell)
    if (label.endsWith(QStringLiteral("：")) || label.endsWith(QLatin1Char(':'))) return label;
    return label + QStringLiteral("：");
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Document

Document::Document()
    : pageLayout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                  QPageLayout::Millimeter) {}

Document::~Document() = default;

int Document::render(QPainter& painter, QPagedPaintDevice& device) const {
    Page page;
    // Example: a 300 dpi device gives 300 / 25.4, about 11.81 pixels per millimetre; area is the
    // device's width and height in pixels from 0,0.
    page.pxPerMm = device.logicalDpiX() / 25.4;
    page.area = QRectF(0, 0, device.width(), device.height());
    // At least one page is painted even if paginate returns 0, so an empty report still prints its
    // title and footer.
    const int count = std::max(1, paginate(painter, page));
    for (int i = 0; i < count; ++i) {
        // The device starts on its first page, so newPage is called only before each later page.
        if (i > 0) device.newPage();
        paintPage(painter, page, i, count);
    }
    return count;
}

int Document::pageCount() const {
    // Counts pages by paginating against an in-memory 300 dpi PDF writer with the document's page
    // layout; nothing is painted and the buffer is thrown away.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageLayout(pageLayout_);
    QPainter painter(&writer);
    Page page;
    page.pxPerMm = writer.logicalDpiX() / 25.4;
    page.area = QRectF(0, 0, writer.width(), writer.height());
    return std::max(1, paginate(painter, page));
}

bool writePdf(const Document& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageLayout(document.pageLayout());
    writer.setTitle(document.name());
    writer.setCreator(QStringLiteral("kartovia"));
    QPainter painter;
    // False when the painter cannot begin on the writer, as when the file cannot be created.
    if (!painter.begin(&writer)) return false;
    document.render(painter, writer);
    return painter.end();
}

// ---------------------------------------------------------------------------------------------------------
// Fixed forms

QStringList FormLayout::fieldNames() const {
    // Collects the names a caller must supply values for: Field, Barcode and Image items, each
    // name once, in the order first met.
    QStringList names;
    for (const FormItem& item : items_) {
        const bool named = item.type == FormItem::Type::Field || item.type == FormItem::Type::Barcode ||
                           item.type == FormItem::Type::Image;
        if (named && !names.contains(item.text)) names << item.text;
    }
    return names;
}

FormItem& FormLayout::add(const FormItem& item) {
    // An item without its own group joins the layout's current group. The returned reference
    // points into items_ and is valid only until the next add, which may reallocate the vector.
    items_.push_back(item);
    if (items_.back().group.isEmpty()) items_.back().group = group_;
    return items_.back();
}

FormItem& FormLayout::text(const QRectF& mm, const QString& text, double pointSize, Align align) {
    FormItem item;
    item.type = FormItem::Type::Text;
    item.rect = mm;
    item.text = text;
    item.pointSize = pointSize;
    item.align = align;
    return add(item);
}

FormItem& FormLayout::field(const QRectF& mm, const QString& name, double pointSize, Align align) {
    // Field, barcode and image items are built as text items and then retyped; barcode and image
    // keep text's default point size and alignment.
    FormItem& item = text(mm, name, pointSize, align);
    item.type = FormItem::Type::Field;
    return item;
}

FormItem& FormLayout::barcode(const QRectF& mm, const QString& name) {
    FormItem& item = text(mm, name);
    item.type = FormItem::Type::Barcode;
    return item;
}

FormItem& FormLayout::image(const QRectF& mm, const QString& name) {
    FormItem& item = text(mm, name);
    item.type = FormItem::Type::Image;
    return item;
}

FormItem& FormLayout::line(const QPointF& fromMm, const QPointF& toMm) {
    FormItem item;
    item.type = FormItem::Type::Line;
    // QRectF(from, to) is not normalised, so topLeft stays the start point and bottomRight the end
    // point even for a line drawn upward or to the left; paintPage draws between exactly those
    // corners.
    item.rect = QRectF(fromMm, toMm);
    return add(item);
}

FormItem& FormLayout::box(const QRectF& mm) {
    FormItem item;
    item.type = FormItem::Type::Box;
    item.rect = mm;
    return add(item);
}

FixedForm::FixedForm(FormLayout layout) : layout_(std::move(layout)) {}

void FixedForm::setGroupVisible(const QString& group, bool visible) {
    // A set of names, so hiding a group twice, or showing one that was never hidden, needs no
    // check.
    if (visible)
        hiddenGroups_.remove(group);
    else
        hiddenGroups_.insert(group);
}

QStringList FixedForm::hiddenGroups() const {
    // Sorted so the result does not depend on the set's internal order.
    QStringList groups(hiddenGroups_.begin(), hiddenGroups_.end());
    groups.sort();
    return groups;
}

int FixedForm::paginate(QPainter&, const Page&) const {
    // A fixed form is always one page.
    return 1;
}

void FixedForm::paintPage(QPainter& painter, const Page& page, int, int) const {
    const QPointF origin = page.area.topLeft();
    // Converts millimetres to pixels from the page area's origin: at 11.81 px/mm, (10, 20, 30, 5)
    // mm becomes about (118, 236, 354, 59) px.
    auto toPx = [&](const QRectF& mm) {
        return QRectF(origin.x() + page.mm(mm.x()), origin.y() + page.mm(mm.y()), page.mm(mm.width()),
                      page.mm(mm.height()));
    };
    QPen pen(Qt::black);
    pen.setWidthF(page.mm(0.3));
    for (const FormItem& item : layout_.items()) {
        // Items with no group are always drawn; grouped ones only while their group is not hidden.
        if (!item.group.isEmpty() && hiddenGroups_.contains(item.group)) continue;
        const QRectF rect = toPx(item.rect);
        painter.save();
        painter.setPen(pen);
        switch (item.type) {
            case FormItem::Type::Text:
            case FormItem::Type::Field: {
                // A Field prints the value stored under its name, and a name with no value prints
                // nothing; a Text prints its own text.
                QString text = item.type == FormItem::Type::Text ? item.text : fields_.value(item.text);
                // Vertical text is drawn one character per line, from the top.
                if (item.vertical) {
                    QStringList chars;
                    for (const QChar c : text) chars << QString(c);
                    text = chars.join(QLatin1Char('\n'));
                }
                painter.setFont(makeFont(item.pointSize, item.bold));
                Qt::Alignment flags = horizontal(item.align);
                // Single-line text is centred vertically in its box; wrapped or vertical text
                // starts at the top so extra lines grow downward.
                flags |= (item.wrap || item.vertical) ? Qt::AlignTop : Qt::AlignVCenter;
                painter.drawText(rect, int(flags) | (item.wrap ? int(Qt::TextWordWrap) : 0), text);
                break;
            }
            case FormItem::Type::Barcode:
                drawBarcode(painter, rect, fields_.value(item.text));
                break;
            case FormItem::Type::Image: {
                // The field value is used as an image file name; an image that cannot be loaded
                // leaves the box empty. A loaded one keeps its aspect ratio and sits in the box's
                // top-left corner.
                const QImage image(fields_.value(item.text));
                if (!image.isNull()) {
                    const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                    painter.drawImage(QRectF(rect.topLeft(), size), image);
                }
                break;
            }
            case FormItem::Type::Line:
                painter.drawLine(rect.topLeft(), rect.bottomRight());
                break;
            case FormItem::Type::Box:
                // Boxes are outlines only, without fill.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
                break;
        }
        painter.restore();
    }
}

// ---------------------------------------------------------------------------------------------------------
// List reports

namespace {
// Font sizes in points and barcode and picture sizes in millimetres, used both when layoutFor
// measures and when paintPage draws, so the two stay in step.
constexpr double kTitlePt = 16;
constexpr double kTextPt = 9;
constexpr double kBarcodeWidthMm = 50;
constexpr double kBarcodeHeightMm = 14;
constexpr double kPictureWidthMm = 40;
constexpr double kPictureHeightMm = 30;
}  // namespace

// Where every block of the report goes: the pages and, on each, the blocks from top to bottom.
struct ListReport::Layout {
    // Row indexes a data row and Closing an entry of closing_; Totals always uses index 0.
    enum class Kind { Row, Totals, Closing };
    struct Block {
        Kind kind;
        int index;  // row or closing line
        double y;   // from the page area's top, pixels
        double height;
    };
    // One list of blocks per page, top to bottom; a block taller than a page sits alone on its
    // page.
    std::vector<std::vector<Block>> pages;
    std::vector<double> columnWidths;  // pixels
    // Applies to the first page only; later pages start at the column header.
    double headerBottom = 0;           // first page: below title and header lines
    double columnHeaderHeight = 0;
    double lineHeight = 0;
    double footerHeight = 0;
};

ListReport::ListReport(QString title) : title_(std::move(title)) {}

void ListReport::setPrintDate(const QDate& date, const QString& label) {
    printDate_ = date;
    printDateLabel_ = label;
}

QString ListReport::printDateText() const {
    // An invalid date, such as a default QDate, hides the date line.
    if (!printDate_.isValid()) return QString();
    return printDateLabel_ + printDate_.toString(QStringLiteral("yyyy-MM-dd"));
}

void ListReport::setPeriodText(const QString& text, const QString& label) {
    period_ = text;
    periodLabel_ = label;
}

QString ListReport::periodLine() const {
    return period_.isEmpty() ? QString() : periodLabel_ + period_;
}

QString ListReport::pageFooterText(int page, int count) const {
    // Example: the footer "Page %1 of %2" on page 3 of 7 gives "Page 3 of 7"; a footer without
    // these markers prints unchanged.
    QString text = footer_;
    text.replace(QStringLiteral("%1"), QString::number(page));
    text.replace(QStringLiteral("%2"), QString::number(count));
    return text;
}

void ListReport::setRecordStyle(std::vector<LabelledValue> values, int perLine, const QString& pictureField,
                                const QString& pictureLabel) {
    labelled_ = std::move(values);
    // At least 1, because layoutFor and paintPage divide the text width by it.
    perLine_ = std::max(1, perLine);
    pictureField_ = pictureField;
    pictureLabel_ = pictureLabel;
}

int ListReport::rowCount() const {
    // A dataset that is not open counts as no rows; without a dataset, the rows set directly are
    // used.
    if (dataset_) return dataset_->isOpen() ? dataset_->recordCount() : 0;
    return static_cast<int>(rows_.size());
}

QString ListReport::formatValue(int row, const QString& field, Format format) const {
    // Called only when dataset_ is set. An unknown field or a null value prints empty.
    const int column = dataset_->fieldIndex(field);
    if (column < 0 || dataset_->isNull(row, column)) return QString();
    const QString text = dataset_->text(row, column);
    switch (format) {
        case Format::Text:
            return text;
        case Format::Money:
        case Format::Money1: {
            db::Money money;
            // Text that does not parse as money prints unchanged; Money prints 2 decimals, Money1
            // one.
            if (!db::Money::parse(text, &money)) return text;
            return money.toString(format == Format::Money ? 2 : 1);
        }
        case Format::Date:
        case Format::DateTime: {
            const QVariant value = dataset_->value(row, column);
            const QDateTime dt = value.toDateTime();
            // A value that does not convert to a date and time prints as its raw text.
            if (!dt.isValid()) return text;
            return dt.toString(format == Format::Date ? QStringLiteral("yyyy-MM-dd")
                                                      : QStringLiteral("yyyy-MM-dd hh:mm"));
        }
        case Format::YesNo: {
            const QVariant value = dataset_->value(row, column);
            bool yes = false;
            // A text value is yes when it reads True in any letter case, or 1; other types use
            // QVariant's bool conversion, so a nonzero number is yes.
            if (value.typeId() == QMetaType::QString)
                yes = text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                      text == QStringLiteral("1");
            else
                yes = value.toBool();
            return yes ? QStringLiteral("是") : QStringLiteral("否");
        }
    }
    return text;
}

QStringList ListReport::rowTexts(int row) const {
    // Rows given without a dataset are returned as stored; an index outside them gives an empty
    // list.
    if (!dataset_) return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : QStringList();
    QStringList texts;
    if (recordStyle()) {
        for (const LabelledValue& v : labelled_)
            texts << (v.field.isEmpty() ? v.fixedText : formatValue(row, v.field, v.format));
    } else {
        for (const Column& c : columns_) texts << formatValue(row, c.field, c.format);
    }
    return texts;
}

ListReport::Layout ListReport::layoutFor(QPainter& painter, const Page& page) const {
    Layout layout;
    const QFont body = makeFont(kTextPt);
    const QFontMetricsF bodyMetrics(body, painter.device());
    const QFontMetricsF titleMetrics(makeFont(kTitlePt, true), painter.device());
    const double pad = page.mm(1.2);
    // A body line is the font height plus 1.2 mm of padding; the footer band is one line plus 2
    // mm.
    layout.lineHeight = bodyMetrics.height() + pad;
    layout.footerHeight = layout.lineHeight + page.mm(2);

    // Title block (first page only).
    double y = titleMetrics.height() + page.mm(3);
    // The title block grows by one line each for date and period, and is at least the barcode's
    // height plus 2 mm, because the barcode sits beside these lines.
    if (!printDateText().isEmpty()) y += layout.lineHeight;
    if (!periodLine().isEmpty()) y += layout.lineHeight;
    if (!barcode_.isEmpty()) y = std::max(y, page.mm(kBarcodeHeightMm + 2));
    layout.headerBottom = y + page.mm(2);

    const double width = page.area.width();
    if (!recordStyle()) {
        double total = 0;
        for (const Column& c : columns_) total += page.mm(c.widthMm);
        // Columns wider than the area shrink in proportion and are never widened: 120 and 100 mm
        // on a 190 mm area become about 103.6 and 86.4 mm.
        const double scale = total > width ? width / total : 1.0;
        for (const Column& c : columns_) layout.columnWidths.push_back(page.mm(c.widthMm) * scale);
        // Only tables have a column header; in record style it stays 0, so rows start right under
        // the title block.
        layout.columnHeaderHeight = layout.lineHeight + pad;
    }

    auto cellHeight = [&](const QString& text, double w) {
        // Wraps the text in the cell width less padding on both sides (at least 1 px) with
        // unbounded height; the result is never less than one line, and empty text counts as one
        // line.
        if (text.isEmpty()) return layout.lineHeight;
        const QRectF r = bodyMetrics.boundingRect(QRectF(0, 0, std::max(1.0, w - 2 * pad), 1e7),
                                                  Qt::TextWordWrap | Qt::AlignLeft, text);
        return std::max(layout.lineHeight, r.height() + pad);
    };
    auto rowHeight = [&](int row) {
        const QStringList texts = rowTexts(row);
        if (!recordStyle()) {
            double h = layout.lineHeight;
            // A table row is as tall as its tallest wrapped cell; texts beyond the number of
            // columns are ignored.
            for (int c = 0; c < std::min<int>(texts.size(), layout.columnWidths.size()); ++c)
                h = std::max(h, cellHeight(texts[c], layout.columnWidths[c]));
            return h;
        }
        double textWidth = width;
        if (!pictureField_.isEmpty() && dataset_) {
            const int col = dataset_->fieldIndex(pictureField_);
            // A record whose picture loads loses 44 mm of text width, the 40 mm picture and a 4 mm
            // gap; paintPage repeats the same test so both agree.
            if (col >= 0 && !QImage(dataset_->text(row, col)).isNull())
                textWidth -= page.mm(kPictureWidthMm + 4);
        }
        // Example: on a 190 mm area with a picture, 146 mm of text is left, so 2 values per line
        // get 73 mm each.
        const double cellW = textWidth / perLine_;
        double h = 0;
        for (int i = 0; i < static_cast<int>(labelled_.size()); i += perLine_) {
            double lineH = layout.lineHeight;
            for (int j = i; j < std::min<int>(i + perLine_, labelled_.size()); ++j)
                lineH = std::max(lineH, cellHeight(withColon(labelled_[j].label) + texts.value(j), cellW));
            h += lineH;
        }
        // A record with a picture is at least the picture's height plus 6 mm tall.
        if (textWidth < width) h = std::max(h, page.mm(kPictureHeightMm + 6));
        return h + page.mm(3);  // the separating rule
    };

    const double bottom = page.area.height() - layout.footerHeight;
    layout.pages.emplace_back();
    y = layout.headerBottom + layout.columnHeaderHeight;
    auto place = [&](Layout::Kind kind, int index, double height) {
        // A block that does not fit starts a new page, unless the page is still empty: a block
        // taller than a page is placed alone and overflows, so the loop still ends.
        if (y + height > bottom && !layout.pages.back().empty()) {
            layout.pages.emplace_back();
            // Later pages have no title block, so blocks start just below the column header.
            y = layout.columnHeaderHeight;
        }
        layout.pages.back().push_back({kind, index, y, height});
        y += height;
    };
    const int rows = rowCount();
    // Rows first, then the totals line, then the closing lines; the order within a page is the
    // drawing order.
    for (int r = 0; r < rows; ++r) place(Layout::Kind::Row, r, rowHeight(r));
    if (!totals_.isEmpty()) place(Layout::Kind::Totals, 0, layout.lineHeight + pad);
    // Closing lines wrap across the whole area width.
    for (int i = 0; i < closing_.size(); ++i) place(Layout::Kind::Closing, i, cellHeight(closing_[i], width));
    return layout;
}

int ListReport::paginate(QPainter& painter, const Page& page) const {
    // Kept so that paintPage draws exactly the pages that were counted; each paginate replaces it.
    laidOut_ = std::make_shared<const Layout>(layoutFor(painter, page));
    return static_cast<int>(laidOut_->pages.size());
}

void ListReport::paintPage(QPainter& painter, const Page& page, int index, int count) const {
    // render() lays the report out once before drawing its pages.
    if (!laidOut_) laidOut_ = std::make_shared<const Layout>(layoutFor(painter, page));
    const Layout& layout = *laidOut_;
    const QRectF area = page.area;
    const double pad = page.mm(1.2);
    QPen thin(Qt::black);
    thin.setWidthF(page.mm(0.2));
    painter.save();
    painter.setPen(thin);

    double top = area.top();
    // The title block appears on the first page only, matching the headerBottom offset that
    // layoutFor reserved.
    if (index == 0) {
        const QFont titleFont = makeFont(kTitlePt, true);
        painter.setFont(titleFont);
        const double titleHeight = QFontMetricsF(titleFont, painter.device()).height();
        painter.drawText(QRectF(area.left(), top, area.width(), titleHeight), Qt::AlignCenter, title_);
        double y = top + titleHeight + page.mm(3);
        painter.setFont(makeFont(kTextPt));
        for (const QString& line : {printDateText(), periodLine()}) {
            if (line.isEmpty()) continue;
            painter.drawText(QRectF(area.left(), y, area.width(), layout.lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += layout.lineHeight;
        }
        // The barcode sits in the top-right corner, 50 by 14 mm, beside the title and the date
        // lines.
        if (!barcode_.isEmpty())
            drawBarcode(painter,
                        QRectF(area.right() - page.mm(kBarcodeWidthMm), top, page.mm(kBarcodeWidthMm),
                               page.mm(kBarcodeHeightMm)),
                        barcode_);
        top += layout.headerBottom;
    }

    const QFont body = makeFont(kTextPt);
    const QFont bold = makeFont(kTextPt, true);
    // Each text is drawn in its column with padding on both sides, wrapped and centred vertically.
    // Headers are centred, other rows, totals included, follow their column's alignment, and a
    // rule is drawn under the row across all columns.
    auto drawCells = [&](double y, double h, const QStringList& texts, bool header) {
        double x = area.left();
        for (size_t c = 0; c < layout.columnWidths.size(); ++c) {
            const double w = layout.columnWidths[c];
            const QRectF cell(x, y, w, h);
            const Qt::Alignment align = header ? Qt::AlignHCenter : horizontal(columns_[c].align);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(align | Qt::AlignVCenter) | Qt::TextWordWrap,
                             texts.value(static_cast<int>(c)));
            x += w;
        }
        painter.drawLine(QPointF(area.left(), y + h), QPointF(x, y + h));
    };

    // Column header on every page.
    if (!recordStyle() && !layout.columnWidths.empty()) {
        painter.setFont(bold);
        QStringList captions;
        for (const Column& c : columns_) captions << c.caption;
        // On the first page the header sits below the title block, on the others at the top; the
        // rule drawn here is the table's top edge.
        const double y = (index == 0 ? area.top() + layout.headerBottom : area.top());
        double totalW = 0;
        for (double w : layout.columnWidths) totalW += w;
        painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + totalW, y));
        drawCells(y, layout.columnHeaderHeight, captions, true);
    }

    // A page index beyond the stored layout gets only its header and footer.
    if (index < static_cast<int>(layout.pages.size())) {
        for (const Layout::Block& block : layout.pages[index]) {
            // Block positions were stored relative to the page area's top.
            const double y = area.top() + block.y;
            switch (block.kind) {
                case Layout::Kind::Row: {
                    const QStringList texts = rowTexts(block.index);
                    painter.setFont(body);
                    if (!recordStyle()) {
                        drawCells(y, block.height, texts, false);
                        break;
                    }
                    double textWidth = area.width();
                    if (!pictureField_.isEmpty() && dataset_) {
                        const int col = dataset_->fieldIndex(pictureField_);
                        // The picture path is read again here rather than kept from layout. The
                        // picture's label goes on the line above it at the right edge, and the
                        // picture under that label.
                        const QImage picture(col >= 0 ? dataset_->text(block.index, col) : QString());
                        if (!picture.isNull()) {
                            textWidth -= page.mm(kPictureWidthMm + 4);
                            const double px = area.right() - page.mm(kPictureWidthMm);
                            painter.drawText(QRectF(px, y, page.mm(kPictureWidthMm), layout.lineHeight),
                                             Qt::AlignLeft | Qt::AlignVCenter, pictureLabel_);
                            const QRectF box(px, y + layout.lineHeight, page.mm(kPictureWidthMm),
                                             page.mm(kPictureHeightMm));
                            const QSizeF size =
                                QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
                            painter.drawImage(QRectF(box.topLeft(), size), picture);
                        }
                    }
                    const double cellW = textWidth / perLine_;
                    double ly = y;
                    for (int i = 0; i < static_cast<int>(labelled_.size()); i += perLine_) {
                        double lineH = layout.lineHeight;
                        for (int j = i; j < std::min<int>(i + perLine_, labelled_.size()); ++j) {
                            const QRectF cell(area.left() + (j - i) * cellW, ly, cellW, 1e7);
                            const QString text = withColon(labelled_[j].label) + texts.value(j);
                            // Each cell is measured with the painter's current font while drawing,
                            // so the next line of values starts below the tallest cell of this
                            // one.
                            const QRectF used = painter.boundingRect(cell.adjusted(0, 0, -pad, 0),
                                                                     Qt::TextWordWrap | Qt::AlignLeft, text);
                            painter.drawText(cell.adjusted(0, 0, -pad, 0), Qt::TextWordWrap | Qt::AlignLeft,
                                             text);
                            lineH = std::max(lineH, used.height() + pad);
                        }
                        ly += lineH;
                    }
                    // The rule lies 1.5 mm above the block's bottom, inside the 3 mm that
                    // layoutFor added for it.
                    const double ruleY = y + block.height - page.mm(1.5);
                    painter.drawLine(QPointF(area.left(), ruleY), QPointF(area.right(), ruleY));
                    break;
                }
                case Layout::Kind::Totals:
                    painter.setFont(bold);
                    // The totals_ texts fill the columns like a row, in bold.
                    drawCells(y, block.height, totals_, false);
                    break;
                case Layout::Kind::Closing:
                    painter.setFont(body);
                    painter.drawText(QRectF(area.left(), y, area.width(), block.height),
                                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                                     closing_[block.index]);
                    break;
            }
        }
    }

    // Every page gets its page number and page count in the bottom line of the area.
    painter.setFont(body);
    painter.drawText(QRectF(area.left(), area.bottom() - layout.lineHeight, area.width(), layout.lineHeight),
                     Qt::AlignCenter, pageFooterText(index + 1, count));
    painter.restore();
}

}  // namespace report
