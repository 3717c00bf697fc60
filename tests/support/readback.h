#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Files read back by real readers, for tests that check what the program wrote.

// The text of a PDF as poppler's pdftotext reads it (-layout), pages separated by form feeds; CJK radicals
// that stand for ideographs are given as the ideograph.
QString pdfText(const QString& path);
// The same text with every blank and line break removed, for looking up texts laid out over several boxes.
QString pdfTextCompact(const QString& path);

// A Python that has openpyxl (the system's own first); empty when there is none.
QString pythonWithOpenpyxl();

// Every row of the first sheet of a workbook as openpyxl reads it: one list of cell texts per row (numbers
// in Python's str() form, empty cells as ""). A failing reader fails the test.
std::vector<QStringList> sheetRows(const QString& path);
