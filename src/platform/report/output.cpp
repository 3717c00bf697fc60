/*
 * Sends a report Document to Qt's print preview, to a printer chosen in the print dialog, or to a
 * PDF file. Printing and preview go through renderOn, which wraps Document::render between the
 * painter's begin and end.
 */
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "report.h"

namespace report {

namespace {

bool renderOn(const Document& document, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    document.render(painter, printer);
    // end() finishes the output, so its result tells whether the pages reached the device.
    return painter.end();
}

}  // namespace

void setUpPreview(QPrintPreviewDialog& dialog, const Document& document) {
    if (QPrinter* printer = dialog.printer()) {
        printer->setPageLayout(document.pageLayout());
        printer->setDocName(document.name());
    }
    dialog.setWindowTitle(document.name());
    dialog.resize(900, 700);
    // The lambda holds the document by reference, so the document must outlive the dialog, as it
    // does in preview, where exec blocks.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { renderOn(document, *target); });
}

void QtOutput::preview(Document& document) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent_);
    setUpPreview(dialog, document);
    dialog.exec();
}

bool QtOutput::print(Document& document) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.pageLayout());
    printer.setDocName(document.name());
    QPrintDialog dialog(&printer, parent_);
    // A cancelled dialog returns false without rendering anything.
    if (dialog.exec() != QDialog::Accepted) return false;
    return renderOn(document, printer);
}

bool QtOutput::savePdf(Document& document, const QString& path) {
    return writePdf(document, path);
}

}  // namespace report
