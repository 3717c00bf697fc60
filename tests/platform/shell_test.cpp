/*
 * Checks that ui::DesktopShell opens a document only when the desktop names a default program for
 * it. Fake xdg-mime and xdg-open scripts go first on PATH: the first prints the program named in
 * an environment variable, and the second writes the path it was given to a note file. Between
 * calls the test changes that variable, then reads the note to see what was opened.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/ui/shell.h"

namespace {

// Writes an executable shell script; an ASSERT failure here ends only this helper, not the calling
// test.
void writeScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// The desktop's opener stands in for a spreadsheet program: xdg-mime names the program the test chooses,
// xdg-open notes the file it was asked to open.
TEST(DesktopShell, OpensADocumentOnlyWhenTheDesktopHasAProgramForIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeScript(dir.filePath("xdg-mime"), "printf '%s\\n' \"$KT_TEST_DEFAULT_PROGRAM\"\n");
    writeScript(dir.filePath("xdg-open"), "printf '%s' \"$1\" > \"$KT_TEST_OPENED\"\n");
    const QString book = dir.filePath(QStringLiteral("导出.xlsx"));
    QFile(book).open(QIODevice::WriteOnly);
    const QString opened = dir.filePath(QStringLiteral("opened"));
    const QByteArray path = qgetenv("PATH");
    // The temporary directory goes first on PATH so the fake scripts are found before any real
    // ones.
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);
    qputenv("KT_TEST_OPENED", QFile::encodeName(opened));

    ui::DesktopShell shell;
    // An empty value makes the fake xdg-mime print a blank line, the answer for a file type with
    // no program.
    qputenv("KT_TEST_DEFAULT_PROGRAM", "");
    EXPECT_FALSE(shell.openDocument(book)) << "no program for the file: not opened";
    EXPECT_FALSE(shell.openDocument(dir.filePath(QStringLiteral("没有.xlsx"))));
    EXPECT_FALSE(QFile::exists(opened));

    qputenv("KT_TEST_DEFAULT_PROGRAM", "spreadsheet.desktop");
    EXPECT_TRUE(shell.openDocument(book));
    // The opener may run in the background, so the note file is polled for up to 10 seconds and
    // then given 50 ms more for the script to finish writing.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(opened) && !deadline.hasExpired()) QThread::msleep(20);
    QThread::msleep(50);
    QFile note(opened);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(note.readAll()), book);

    // PATH and the test variables are restored so later tests see the real environment.
    qputenv("PATH", path);
    qunsetenv("KT_TEST_OPENED");
    qunsetenv("KT_TEST_DEFAULT_PROGRAM");
}

}  // namespace
