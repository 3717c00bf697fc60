/*
 * Implements the recording fakes behind the UI and report services. Message boxes and
 * confirmations are appended to a list, modal dialogs are driven by queued scripts, and documents
 * sent to the report output are captured as Job records. Queued answers and scripts are used front
 * first, one per call, so a test must queue them in the order the code under test will ask for
 * them. Running out of either adds a non-fatal GoogleTest failure, and the call falls back to "no"
 * or Rejected so the code under test keeps going.
 */
#include "fakes.h"

#include <gtest/gtest.h>

#include <QDialog>

void FakeMessageService::show(ui::MessageKind kind, const QString& caption, const QString& text) {
    // An empty caption is stored as defaultCaption(kind), so tests compare against the caption the
    // box would show.
    messages_.push_back({kind, caption.isEmpty() ? defaultCaption(kind) : caption, text, false});
    // onShow gets a reference into messages_, which is only valid until the next message is
    // pushed.
    if (onShow) onShow(messages_.back());
}

bool FakeMessageService::confirm(const QString& caption, const QString& text) {
    bool answer = false;
    if (answers_.empty()) {
        // ADD_FAILURE is non-fatal: the test is marked failed, but the caller still receives
        // false.
        ADD_FAILURE() << "unexpected confirmation: " << text.toStdString();
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    messages_.push_back({ui::MessageKind::Question,
                         caption.isEmpty() ? defaultCaption(ui::MessageKind::Question) : caption, text,
                         answer});
    if (onShow) onShow(messages_.back());
    return answer;
}

QStringList FakeMessageService::texts() const {
    QStringList out;
    for (const Message& m : messages_) out << m.text;
    return out;
}

int FakeModalRunner::exec(QDialog& dialog) {
    shown_ << QString::fromLatin1(dialog.metaObject()->className());
    if (scripts_.empty()) {
        ADD_FAILURE() << "unexpected modal screen " << dialog.metaObject()->className();
        return QDialog::Rejected;
    }
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    // Rejected is preset so that a script that never accepts or finishes the dialog yields
    // Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    script(dialog);
    const int result = dialog.result();
    dialog.hide();
    return result;
}

Services FakeServices::services() const {
    Services s;
    s.messages = messages;
    s.clock = clock;
    s.modal = modal;
    s.app = app;
    s.files = files;
    s.shell = shell;
    s.card = card;
    s.report = report;
    return s;
}

bool FakeReportOutput::savePdf(report::Document& document, const QString& path) {
    record("pdf", document, path);
    // With writePdfFiles set, the real writer's result is returned and succeed is ignored.
    if (writePdfFiles) return report::writePdf(document, path);
    return succeed;
}

void FakeReportOutput::record(const char* action, report::Document& document, const QString& path) {
    Job job;
    job.action = QString::fromLatin1(action);
    job.kind = document.kind();
    job.name = document.name();
    job.path = path;
    // Only FixedForm and ListReport contents are captured; any other document records just action,
    // kind, name and path.
    if (auto* form = dynamic_cast<report::FixedForm*>(&document)) {
        job.fields = form->fields();
        job.hiddenGroups = form->hiddenGroups();
    } else if (auto* list = dynamic_cast<report::ListReport*>(&document)) {
        job.rowCount = list->rowCount();
        for (int r = 0; r < job.rowCount; ++r) job.rows.push_back(list->rowTexts(r));
        job.printDate = list->printDateText();
        job.period = list->periodLine();
    }
    jobs_.push_back(std::move(job));
}
