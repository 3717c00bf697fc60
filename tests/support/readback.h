#pragma once

#include <QString>

// Documents read back by real readers.

// The text of a PDF as poppler's pdftotext reads it (layout kept), pages separated by form feeds; CJK
// radicals the font maps glyphs back to are shown as their ideographs, as readers show them.
QString pdfText(const QString& path);
// The same mapping on any text read out of a PDF.
QString ideographs(QString text);

// A python3 that has openpyxl (a real spreadsheet reader); empty, with a test failure, when there is none.
QString pythonWithOpenpyxl();
