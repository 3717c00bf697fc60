#pragma once

class QDialog;

namespace ui {

// Shows a screen modally and waits until it is closed. Tests replace it with a runner that scripts the
// screen (presses its buttons, types into it) instead of blocking in an event loop.
class ModalRunner {
  public:
    virtual ~ModalRunner() = default;
    // Returns the dialog's result code (QDialog::Accepted or QDialog::Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

class QtModalRunner : public ModalRunner {
  public:
    int exec(QDialog& dialog) override;
};

}  // namespace ui
