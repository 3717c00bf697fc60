#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

class QWidget;

namespace ui {

enum class MessageKind { Information, Warning, Error, Question };

// Modal message boxes. Tests replace this with a scripted fake that records every box and answers the
// confirmations.
class MessageService {
  public:
    virtual ~MessageService() = default;
    // Shows a box and waits for it to be closed. An empty caption gives the kind's own caption.
    virtual void show(MessageKind kind, const QString& caption, const QString& text) = 0;
    // Asks a yes/no question; true for yes.
    virtual bool confirm(const QString& caption, const QString& text) = 0;

    void information(const QString& text) { show(MessageKind::Information, QString(), text); }
    void warning(const QString& text) { show(MessageKind::Warning, QString(), text); }
    void error(const QString& text) { show(MessageKind::Error, QString(), text); }
    bool confirm(const QString& text) { return confirm(QString(), text); }

    // The caption a box of that kind gets when none is given: "信息", "警告", "错误", "确认".
    static QString defaultCaption(MessageKind kind);
};

// The clock of the session: "today" and "now" everywhere come from here.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The real services.
class QtMessageService : public MessageService {
  public:
    explicit QtMessageService(QWidget* parent = nullptr) : parent_(parent) {}
    void show(MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    using MessageService::confirm;

  private:
    QWidget* parent_;
};

// Passes every box on to another service and writes the error boxes to the log file: every action that
// failed in front of the operator leaves a line for support.
class LoggingMessageService : public MessageService {
  public:
    explicit LoggingMessageService(std::shared_ptr<MessageService> shown) : shown_(std::move(shown)) {}
    void show(MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override {
        return shown_->confirm(caption, text);
    }
    using MessageService::confirm;

  private:
    std::shared_ptr<MessageService> shown_;
};

class SystemClock : public Clock {
  public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace ui
