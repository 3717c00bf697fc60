#include "shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

bool DesktopShell::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace ui
