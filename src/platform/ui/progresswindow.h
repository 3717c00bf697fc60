#pragma once

#include <QString>
#include <memory>

class QProgressDialog;

namespace ui {

// The small always-on-top window with a text and a progress bar that long operations show (exports,
// statistics). Shown while the object lives and closed when it goes, whichever way the operation ends.
// Without a widget application (a command-line tool, a benchmark) there is no window.
class ProgressWindow {
  public:
    // maximum 0 shows a busy bar until setMaximum(); the bar is redrawn every `interval` steps.
    ProgressWindow(const QString& text, int maximum, int interval = 1);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void setMaximum(int maximum);
    // Moves the bar to value, drawing only every interval steps and at the end.
    void advanceTo(int value);
    // Closes the window before the object goes (so that a dialog that follows is not under it).
    void close();
    // The window, nullptr without a widget application.
    QProgressDialog* dialog() const { return dialog_.get(); }

  private:
    std::unique_ptr<QProgressDialog> dialog_;
    int interval_;
    int shown_ = 0;
};

}  // namespace ui
