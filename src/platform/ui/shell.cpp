#include "shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

bool DesktopShell::openDocument(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString mimeQuery = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (opener.isEmpty() || mimeQuery.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // xdg-open starts in the background and reports nothing when no program handles the file: ask the
    // desktop for the program first.
    QProcess query;
    query.start(mimeQuery, {QStringLiteral("query"), QStringLiteral("default"),
                            QMimeDatabase().mimeTypeForFile(path).name()});
    if (!query.waitForFinished(10000) || query.exitCode() != 0 ||
        query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QProcess::startDetached(opener, {path});
}

bool DesktopShell::startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace ui
