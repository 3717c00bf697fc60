#pragma once

#include <QString>

// Documents read back by real readers.

// The text of a PDF as poppler's pdftotext reads it (layout kept), pages separated by form feeds.
QString pdfText(const QString& path);

// A python3 that has openpyxl (a real spreadsheet reader); empty, with a test failure, when there is none.
QString pythonWithOpenpyxl();
