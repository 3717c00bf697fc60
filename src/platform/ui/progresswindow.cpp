/*
 * Shows a fixed-size, always-on-top progress dialog without a cancel button, and forces a repaint
 * on each drawn step.
 */
#include "platform/ui/progresswindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>

namespace ui {

ProgressWindow::ProgressWindow(const QString& text, int maximum, int interval)
    : interval_(interval > 0 ? interval : 1) {
    // Without a QApplication, dialog_ stays null and every other method does nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    dialog_ = std::make_unique<QProgressDialog>();
    dialog_->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint);
    dialog_->setLabelText(text);
    dialog_->setCancelButton(nullptr);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the bar;
    // only close or destruction ends the window.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setRange(0, maximum);
    dialog_->setFixedSize(300, 140);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog_->move(screen->availableGeometry().center() - QPoint(150, 70));
    dialog_->setValue(0);
    dialog_->show();
    // Paints the window before the caller's long work blocks the thread; user input is left queued
    // so no clicks run mid-operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressWindow::~ProgressWindow() {
    if (dialog_) dialog_->close();
}

void ProgressWindow::setMaximum(int maximum) {
    if (dialog_) dialog_->setMaximum(maximum);
}

void ProgressWindow::advanceTo(int value) {
    if (!dialog_) return;
    // A value is drawn only once it has moved interval steps past the last one drawn, or has
    // reached the maximum. Example: interval 50, last drawn 100: 120 is skipped, 150 is drawn.
    if (value - shown_ < interval_ && value < dialog_->maximum()) return;
    shown_ = value;
    dialog_->setValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::close() {
    if (dialog_) dialog_->close();
    // Resetting after closing makes the destructor and later calls do nothing.
    dialog_.reset();
}

}  // namespace ui
