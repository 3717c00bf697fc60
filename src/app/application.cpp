/*
 * Catches any exception that escapes an event handler in notify. It turns the exception into text
 * by rethrowing it into a chain of typed catches, logs that text, and shows it through the message
 * service when one is set, otherwise in a plain critical box. The event then counts as not
 * handled. useChinese sets the Chinese default locale on every call and installs Qt's Chinese
 * catalogue at most once per run.
 */
#include "application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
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

// Only valid inside a catch block: the bare throw rethrows the exception being handled, and with
// none active the language calls std::terminate.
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

bool KartoviaApplication::useChinese() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    static QTranslator* qtTexts = nullptr;
    // The locale is set above on every call; the static pointer only keeps a second call from
    // installing a second translator.
    if (qtTexts) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt" gathers the catalogues of Qt's modules (qtbase and the rest) that are installed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The combined "qt" catalogue is tried first, then "qtbase" alone, each named from the locale,
    // e.g. qt_zh_CN.qm, then qtbase_zh_CN.qm in Qt's translations folder.
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
        !translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // A translator that loaded nothing is freed and not remembered, so a later call tries
        // again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTexts = translator;
    return true;
}
