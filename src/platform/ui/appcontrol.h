#pragma once

namespace ui {

// Control of the running program. terminate() asks the program to end: the handler that calls it runs to its
// end, then every event loop (modal screens included) returns and the program leaves its main loop.
// Tests replace it with a fake that only records the request.
class AppControl {
  public:
    virtual ~AppControl() = default;
    virtual void terminate() = 0;
    // True once terminate() was called.
    virtual bool terminated() const = 0;
};

class QtAppControl : public AppControl {
  public:
    void terminate() override;
    bool terminated() const override { return terminated_; }

  private:
    bool terminated_ = false;
};

}  // namespace ui
