#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/session.h"
#include "platform/ui/appcontrol.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/services.h"

class QDialog;

// Records every message box and answers confirmations from a queue.
class FakeMessageService : public ui::MessageService {
  public:
    struct Message {
        ui::MessageKind kind;
        QString caption;  // as the box shows it: the kind's own caption when none was given
        QString text;
        bool answer = false;  // confirmations: the answer given
    };

    void show(ui::MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    using MessageService::confirm;

    // Answers for the coming confirmations, in order. A confirmation with no answer left fails the test and
    // is answered "no".
    void answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }
    // Called after a box is recorded, before the code that showed it goes on.
    std::function<void(const Message&)> onShow;

    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    const Message& last() const { return messages_.back(); }
    bool empty() const { return messages_.empty(); }
    void clear() { messages_.clear(); }
    size_t pendingAnswers() const { return answers_.size(); }

  private:
    std::vector<Message> messages_;
    std::deque<bool> answers_;
};

// A clock standing still at a set moment.
class FakeClock : public ui::Clock {
  public:
    explicit FakeClock(const QDateTime& now = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0))) : now_(now) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }

  private:
    QDateTime now_;
};

// Runs modal screens by script instead of an event loop: each exec() shows the dialog (offscreen), takes the
// next script and lets it drive the dialog, then returns the dialog's result. A screen opened with no script
// left fails the test and is returned unanswered.
class FakeModalRunner : public ui::ModalRunner {
  public:
    using Script = std::function<void(QDialog&)>;
    int exec(QDialog& dialog) override;

    void push(Script script) { scripts_.push_back(std::move(script)); }
    // Scripts for one dialog class: the dialog is cast for the script.
    template <typename Dialog>
    void push(std::function<void(Dialog&)> script) {
        push(Script([script = std::move(script)](QDialog& d) { script(dynamic_cast<Dialog&>(d)); }));
    }

    // Class names of the dialogs run so far, in order.
    const QStringList& shown() const { return shown_; }
    size_t pendingScripts() const { return scripts_.size(); }

  private:
    std::deque<Script> scripts_;
    QStringList shown_;
};

// Records requests to end the program.
class FakeAppControl : public ui::AppControl {
  public:
    void terminate() override { ++terminateCount_; }
    bool terminated() const override { return terminateCount_ > 0; }
    int terminateCount() const { return terminateCount_; }

  private:
    int terminateCount_ = 0;
};

// One set of fakes, and the services that hand them out.
struct FakeServices {
    std::shared_ptr<FakeMessageService> messages = std::make_shared<FakeMessageService>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeModalRunner> modal = std::make_shared<FakeModalRunner>();
    std::shared_ptr<FakeAppControl> app = std::make_shared<FakeAppControl>();

    Services services() const;
};
