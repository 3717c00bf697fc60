#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Printed and exported files read back by real readers.

// The text of a PDF as poppler's pdftotext reads it (layout kept), pages separated by form feeds.
QString pdfText(const QString& path);

// The cells of the first sheet of a workbook as openpyxl reads them, row by row (empty cells as "", numbers
// as Python prints them). A missing reader or an unreadable file fails the test.
std::vector<QStringList> sheetRows(const QString& path);
