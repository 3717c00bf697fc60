#include "fakes.h"

#include <gtest/gtest.h>

#include <QDialog>

void FakeMessageService::show(ui::MessageKind kind, const QString& caption, const QString& text) {
    messages_.push_back({kind, caption.isEmpty() ? defaultCaption(kind) : caption, text, false});
    if (onShow) onShow(messages_.back());
}

bool FakeMessageService::confirm(const QString& caption, const QString& text) {
    bool answer = false;
    if (answers_.empty()) {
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
    return s;
}
