#include "support/readback.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace {

const char* kSheetReader = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([["" if c.value is None else str(c.value) for c in row] for row in ws.iter_rows()]))
)PY";

}  // namespace

// A Python that has openpyxl: the system's own first.
QString pythonWithOpenpyxl() {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}


QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The printed documents embed a font whose ideographs read back as themselves: the text is taken as is.
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfTextCompact(const QString& path) {
    QString text = pdfText(path);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QList<QStringList> sheetRows(const QString& path) {
    QList<QStringList> rows;
    static const QString python = pythonWithOpenpyxl();
    if (python.isEmpty()) {
        ADD_FAILURE() << "no python3 with openpyxl to read the workbook back";
        return rows;
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kSheetReader), path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString()
                      << " back with openpyxl failed: " << p.readAllStandardError().toStdString();
        return rows;
    }
    const QJsonArray sheet = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue& row : sheet) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

void PdfPreviewOutput::preview(report::Document& document) {
    FakeReportOutput::preview(document);
    lastPdf_ = directory_ + QStringLiteral("/preview%1.pdf").arg(++count_);
    EXPECT_TRUE(report::writePdf(document, lastPdf_));
}
