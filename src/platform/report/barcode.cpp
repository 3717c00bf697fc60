/*
 * Turns a text into Code 128 bars through the zint library and paints them with the text beneath.
 * encodeBarcode returns the bars as rectangles in module units, or an empty result with the
 * library's reason. drawBarcode scales those rectangles into a rectangle on the painter and always
 * draws the text, whether or not encoding worked.
 */
#include "barcode.h"

#include <zint.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "report.h"

namespace report {

BarcodeBars encodeBarcode(const QString& data, QString* error) {
    BarcodeBars out;
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("empty barcode data");
        return out;
    }
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) {
        if (error) *error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = BARCODE_CODE128;
    // The text goes in as UTF-8 in Unicode mode; a character the symbology cannot hold makes the
    // encode fail with errtxt set.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the text is drawn by us, in the document's font
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(utf8.constData()),
                             static_cast<int>(utf8.size()));
    // Return codes below ZINT_ERROR are warnings and still give a symbol; only then are the bars
    // laid out as vector rectangles.
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol, 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error) *error = QString::fromUtf8(symbol->errtxt);
        // The symbol is released on every path after it was created.
        ZBarcode_Delete(symbol);
        return out;
    }
    out.width = symbol->vector->width;
    out.height = symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == 8) continue;  // white
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    ZBarcode_Delete(symbol);
    return out;
}

bool drawBarcode(QPainter& painter, const QRectF& rect, const QString& data) {
    painter.save();
    const QFont font = documentFont(8);
    painter.setFont(font);
    const double textHeight = QFontMetricsF(font, painter.device()).height();
    const QRectF textRect(rect.left(), rect.bottom() - textHeight, rect.width(), textHeight);
    // A bottom band of one line of the 8-point font holds the text, and the bars get the rest,
    // never a negative height. Example: 200 by 60 px with a text height of 15 leaves 200 by 45 for
    // the bars.
    const QRectF barsRect(rect.left(), rect.top(), rect.width(), std::max(0.0, rect.height() - textHeight));

    const BarcodeBars symbol = encodeBarcode(data);
    if (symbol.valid() && symbol.width > 0 && symbol.height > 0) {
        // Each axis is scaled on its own, so the bars stretch to fill the area: a symbol 100
        // modules wide in 200 px gets sx 2, whatever sy is.
        const double sx = barsRect.width() / symbol.width;
        const double sy = barsRect.height() / symbol.height;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (const QRectF& bar : symbol.bars)
            painter.drawRect(QRectF(barsRect.left() + bar.x() * sx, barsRect.top() + bar.y() * sy,
                                    bar.width() * sx, bar.height() * sy));
    }
    painter.setPen(Qt::black);
    painter.drawText(textRect, Qt::AlignCenter, data);
    // Undoes the font, pen and brush set here, leaving the caller's painter state as it was.
    painter.restore();
    return symbol.valid();
}

}  // namespace report
