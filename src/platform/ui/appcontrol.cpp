#include "appcontrol.h"

#include <QCoreApplication>

namespace ui {

void QtAppControl::terminate() {
    terminated_ = true;
    // Ends every running event loop, the modal ones included; a loop started later returns at once, so a
    // screen shown after this point cannot hold the program. The caller checks terminated() where the main
    // loop has not started yet.
    QCoreApplication::exit(0);
}

}  // namespace ui
