#include "support/readback.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// The PDF's text maps a CJK glyph back to the lowest code point the font gives it, which for characters that
// double as radicals is the radical (U+2E80..U+2FDF), and for a few simplified characters whose glyph the
// font shares with a traditional one the traditional character (the radical ⼾ for 户). Readers show these as
// the simplified ideograph; so do we.
QString ideographs(QString text) {
    static const QHash<QChar, QChar> supplement = {
        {QChar(0x2EA0), QChar(0x6C11)}, {QChar(0x2EC5), QChar(0x89C1)}, {QChar(0x2EC6), QChar(0x89D2)},
        {QChar(0x2EC9), QChar(0x8D1D)}, {QChar(0x2ECB), QChar(0x8F66)}, {QChar(0x2ED3), QChar(0x957F)},
        {QChar(0x2ED4), QChar(0x95E8)}, {QChar(0x2EDA), QChar(0x9875)}, {QChar(0x2EDB), QChar(0x98CE)},
        {QChar(0x2EDC), QChar(0x98DE)}, {QChar(0x2EDD), QChar(0x98DF)}, {QChar(0x2EE2), QChar(0x9A6C)},
        {QChar(0x2EE5), QChar(0x9C7C)}, {QChar(0x2EE9), QChar(0x9EC4)}, {QChar(0x2EEB), QChar(0x8F66)},
        {QChar(0x2EF0), QChar(0x9F99)}, {QChar(0x6236), QChar(0x6237)},
    };
    for (QChar& c : text) {
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF) c = c.decomposition().at(0);
        if (supplement.contains(c)) c = supplement.value(c);
    }
    return text;
}

const char* kSheetReader = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([["" if c is None else str(c) for c in row] for row in ws.iter_rows(values_only=True)]))
)PY";

}  // namespace

QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return ideographs(QString::fromUtf8(process.readAllStandardOutput()));
}

std::vector<QStringList> sheetRows(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kSheetReader), path});
    std::vector<QStringList> rows;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return rows;
    }
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}
