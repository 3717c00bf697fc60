#include "application.h"

#include <QMessageBox>
#include <exception>

#include "data/iniio.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/services.h"

KartoviaApplication::KartoviaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KartoviaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(describeCurrentException());
        return false;
    }
}

QString KartoviaApplication::describeCurrentException() {
    try {
        throw;
    } catch (const db::DbError& e) {
        return e.fullText();
    } catch (const IniError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void KartoviaApplication::report(const QString& text) {
    logging::error(QStringLiteral("未处理的错误：") + text);
    if (messages_) {
        messages_->error(text);
        return;
    }
    QMessageBox::critical(nullptr, ui::MessageService::defaultCaption(ui::MessageKind::Error), text);
}
