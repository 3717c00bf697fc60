#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "data/session.h"
#include "platform/report/report.h"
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

// Answers file dialogs from a queue (an empty answer is a cancel) and records what was asked.
class FakeFileDialogs : public ui::FileDialogs {
  public:
    struct Request {
        QString kind;  // "open", "save" or "directory"
        QString caption;
        QString path;  // the directory or suggested path given
        QString filter;
    };
    QString openFile(const QString& caption, const QString& directory, const QString& filter) override {
        return take({"open", caption, directory, filter});
    }
    QString saveFile(const QString& caption, const QString& suggestedPath, const QString& filter) override {
        return take({"save", caption, suggestedPath, filter});
    }
    QString chooseDirectory(const QString& caption, const QString& directory) override {
        return take({"directory", caption, directory, QString()});
    }
    void answer(const QString& path) { answers_.push_back(path); }
    const std::vector<Request>& requests() const { return requests_; }

  private:
    QString take(const Request& request) {
        requests_.push_back(request);
        if (answers_.empty()) return QString();
        const QString path = answers_.front();
        answers_.pop_front();
        return path;
    }
    std::deque<QString> answers_;
    std::vector<Request> requests_;
};

// Records documents opened and programs started; each succeeds unless told otherwise.
class FakeShell : public ui::Shell {
  public:
    bool openDocument(const QString& path) override {
        opened.push_back(path);
        return succeed;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        started.push_back(program + QStringLiteral(" ") + arguments.join(QLatin1Char(' ')));
        return succeed;
    }
    QStringList opened;
    QStringList started;
    bool succeed = true;
};

// Records every document sent to the output instead of drawing it: the action, the form name or report
// title, the fields filled, the hidden groups and a list report's rows as they would print. savePdf() still
// writes the file when writePdfFiles is set.
class FakeReportOutput : public report::Output {
  public:
    struct Job {
        QString action;  // "preview", "print" or "pdf"
        report::Document::Kind kind = report::Document::Kind::Form;
        QString name;                   // form name or report title
        QMap<QString, QString> fields;  // forms: the fields as filled
        QStringList hiddenGroups;       // forms
        int rowCount = 0;               // list reports
        std::vector<QStringList> rows;  // list reports: the printed texts per row
        QString printDate;              // list reports: the print date line
        QString period;                 // list reports: the period line
        QString path;                   // "pdf": the file
    };
    void preview(report::Document& document) override { record("preview", document, QString()); }
    bool print(report::Document& document) override {
        record("print", document, QString());
        return succeed;
    }
    bool savePdf(report::Document& document, const QString& path) override;

    const std::vector<Job>& jobs() const { return jobs_; }
    const Job& last() const { return jobs_.back(); }
    bool empty() const { return jobs_.empty(); }
    void clear() { jobs_.clear(); }
    bool succeed = true;
    bool writePdfFiles = false;

  private:
    void record(const char* action, report::Document& document, const QString& path);
    std::vector<Job> jobs_;
};

// One set of fakes, and the services that hand them out.
struct FakeServices {
    std::shared_ptr<FakeMessageService> messages = std::make_shared<FakeMessageService>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeModalRunner> modal = std::make_shared<FakeModalRunner>();
    std::shared_ptr<FakeAppControl> app = std::make_shared<FakeAppControl>();
    std::shared_ptr<FakeFileDialogs> files = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    // No reader attached unless a test puts in another device (a card::FileDevice simulates one).
    std::shared_ptr<card::CardReader> card =
        std::make_shared<card::CardReader>(std::make_shared<card::NoDevice>());
    std::shared_ptr<FakeReportOutput> report = std::make_shared<FakeReportOutput>();

    Services services() const;
};
