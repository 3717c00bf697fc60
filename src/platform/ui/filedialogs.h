#pragma once

#include <QString>

class QWidget;

namespace ui {

// File and picture dialogs. Each returns the chosen path, or an empty text when the operator cancels.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(const QString& caption, const QString& directory, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& suggestedPath, const QString& filter) = 0;
    virtual QString chooseDirectory(const QString& caption, const QString& directory) = 0;
};

class QtFileDialogs : public FileDialogs {
  public:
    QString openFile(const QString& caption, const QString& directory, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggestedPath, const QString& filter) override;
    QString chooseDirectory(const QString& caption, const QString& directory) override;
};

}  // namespace ui
