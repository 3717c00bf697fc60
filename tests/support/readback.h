#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "support/fakes.h"

// Reading what the program wrote with real readers: PDF files through poppler's pdftotext, workbooks
// through python3's openpyxl.

// The text of a PDF as poppler reads it, pages separated by form feeds; CJK radicals shown as the
// ideographs they stand for.
QString pdfText(const QString& path);

// The first sheet of a workbook: one list of cell texts per row (empty cells as ""), numbers as Python
// writes them.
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
