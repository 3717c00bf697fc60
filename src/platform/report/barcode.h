#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace report {

// The bars of a Code 128 symbol, as rectangles in the symbol's own units (one unit = one module).
struct BarcodeBars {
    double width = 0;  // of the whole symbol
    double height = 0;
    std::vector<QRectF> bars;
    bool valid() const { return !bars.empty(); }
};

// Encodes `data` as Code 128. Empty (no bars) when the text cannot be encoded (empty, or characters outside
// Latin-1); `error` then receives the reason.
BarcodeBars encodeBarcode(const QString& data, QString* error = nullptr);

// Draws the symbol filling `rect` (device pixels) with `data` printed under the bars. When the data cannot be
// encoded only the text is drawn and false is returned.
bool drawBarcode(QPainter& painter, const QRectF& rect, const QString& data);

}  // namespace report
