#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// The operating system shell: opening a document with the desktop's program for it (a workbook, the help)
// and starting a program.
class Shell {
  public:
    virtual ~Shell() = default;
    // False when no program could be started for the file.
    virtual bool openDocument(const QString& path) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};

// Opens documents with the program the desktop names for their type (xdg-mime, xdg-open); a file of a
// type no program is named for is not opened.
class DesktopShell : public Shell {
  public:
    bool openDocument(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

}  // namespace ui
