#pragma once

#include <QApplication>

namespace ui {
class MessageService;
}

// The program's application object. An error that a screen's handler does not catch is shown by the general
// error report (an error box with the message, and the statement for a database error) and the program goes
// on with the next event.
class KartoviaApplication : public QApplication {
  public:
    KartoviaApplication(int& argc, char** argv);

    // Where the general error report goes; without one it uses a plain message box.
    void setMessageService(ui::MessageService* messages) { messages_ = messages; }
    bool notify(QObject* receiver, QEvent* event) override;

    // The text the general error report shows for the exception being handled.
    static QString describeCurrentException();

    // Qt's own texts (file, print and message dialogs, the calendar, the print preview) in Chinese from Qt's
    // translations, and the Chinese locale (China) for calendars and number formats. False when Qt's Chinese
    // translations are not installed; the locale is set either way.
    static bool useChinese();

  private:
    void report(const QString& text);
    ui::MessageService* messages_ = nullptr;
};
