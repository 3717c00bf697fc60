/*
 * Maps each message kind to a caption and a QMessageBox icon, and shows modal boxes with their
 * buttons relabelled. The logging service writes error boxes to the log before passing every call
 * to the wrapped service.
 */
#include "services.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/log/log.h"

namespace ui {

QString MessageService::defaultCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return QStringLiteral("信息");
        case MessageKind::Warning:
            return QStringLiteral("警告");
        case MessageKind::Error:
            return QStringLiteral("错误");
        case MessageKind::Question:
            return QStringLiteral("确认");
    }
    // Reached only for a value outside the enumeration; it gives an empty caption.
    return QString();
}

namespace {

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Question:
            return QMessageBox::Question;
    }
    // Likewise, a value outside the enumeration gets no icon.
    return QMessageBox::NoIcon;
}

QString captionOr(MessageKind kind, const QString& caption) {
    return caption.isEmpty() ? MessageService::defaultCaption(kind) : caption;
}

}  // namespace

void QtMessageService::show(MessageKind kind, const QString& caption, const QString& text) {
    // The box lives on the stack and runs modally over parent_, which may be null.
    QMessageBox box(iconOf(kind), captionOr(kind, caption), text, QMessageBox::Ok, parent_);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool QtMessageService::confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, captionOr(MessageKind::Question, caption), text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Yes is the default, so Enter answers yes; any other result returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void LoggingMessageService::show(MessageKind kind, const QString& caption, const QString& text) {
    // Only error boxes are logged, and the line is written before the box is shown; the caption
    // and its separator appear only when a caption is given.
    if (kind == MessageKind::Error)
        logging::error(QStringLiteral("告知操作员：") +
                       (caption.isEmpty() ? QString() : caption + QStringLiteral("：")) + text);
    shown_->show(kind, caption, text);
}

}  // namespace ui
