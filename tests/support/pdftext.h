#pragma once

#include <QString>

// The PDF's text maps a CJK glyph back to the lowest code point the font gives it, which for characters that
// double as radicals is the radical (U+2E80..U+2FDF). Readers show these as the ideograph; so do we.
QString ideographs(QString text);

// The text of a PDF as poppler reads it (pdftotext -layout), pages separated by form feeds, radicals shown
// as their ideographs.
QString pdfText(const QString& path);
