#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "support/fakes.h"

// Files read back by real readers, for tests that check what the program wrote.

// The text of a PDF as poppler's pdftotext reads it (-layout), pages separated by form feeds, as is.
QString pdfText(const QString& path);
// The same text with every blank and line break removed, for looking up texts laid out over several boxes.
QString pdfTextCompact(const QString& path);

// A Python that has openpyxl (the system's own first); empty when there is none.
QString pythonWithOpenpyxl();

// Every row of the first sheet of a workbook as openpyxl reads it: one list of cell texts per row (numbers
// in Python's str() form, empty cells as ""). A failing reader fails the test.
QList<QStringList> sheetRows(const QString& path);

// The recording output that also writes every previewed document to a PDF file, so that a test can read the
// printout back.
class PdfPreviewOutput : public FakeReportOutput {
  public:
    explicit PdfPreviewOutput(QString directory) : directory_(std::move(directory)) {}
    void preview(report::Document& document) override;
    // The PDF of the last document previewed.
    const QString& lastPdf() const { return lastPdf_; }

  private:
    QString directory_;
    QString lastPdf_;
    int count_ = 0;
};
