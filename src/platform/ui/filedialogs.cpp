/*
 * Wraps QFileDialog's static dialogs, each parented to the application's active window, or to none
 * when no window is active; a cancelled dialog yields an empty text.
 */
#include "filedialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace ui {

QString QtFileDialogs::openFile(const QString& caption, const QString& directory, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, directory, filter);
}

QString QtFileDialogs::saveFile(const QString& caption, const QString& suggestedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggestedPath, filter);
}

QString QtFileDialogs::chooseDirectory(const QString& caption, const QString& directory) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, directory);
}

}  // namespace ui
