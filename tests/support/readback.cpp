/*
 * Reads written files back with outside tools: pdftotext for a PDF's text, and a probed python3
 * that can import openpyxl for workbooks.
 */
#include "support/readback.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

QString pdfText(const QString& path) {
    QProcess process;
    // The "-" output argument makes pdftotext write the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pythonWithOpenpyxl() {
    // The probe runs once per process and its result, found or empty, is cached; the failure is
    // still added on every call that finds none.
    static const QString found = [] {
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    if (found.isEmpty()) ADD_FAILURE() << "no python3 with openpyxl to read the workbook back";
    return found;
}
