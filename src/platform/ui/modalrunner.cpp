/*
 * Shows a dialog through QDialog::exec and returns its result code.
 */
#include "modalrunner.h"

#include <QDialog>

namespace ui {

int QtModalRunner::exec(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace ui
