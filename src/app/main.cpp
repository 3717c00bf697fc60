#include <QFont>
#include <QFontDatabase>

#include "app/application.h"
#include "app/logindlg.h"
#include "platform/db/memory.h"
#include "platform/log/log.h"
#include "platform/ui/counterlook.h"

int main(int argc, char** argv) {
    db::keepFreedMemoryForReuse();
    KartoviaApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kartovia"));
    logging::setFile(logging::defaultFile(QCoreApplication::applicationDirPath()));
    // The operators read Chinese: a CJK font where the desktop has one, and Qt's own texts in Chinese.
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSize(10);
            QApplication::setFont(font);
            break;
        }
    }
    KartoviaApplication::useChinese();
    ui::applyCounterLook(app);

    Services services = Services::real();
    app.setMessageService(services.messages.get());
    // The login window's caption is the application title "嘉途汽车租赁管理系统".
    TfrmLogin login(std::move(services), QCoreApplication::applicationDirPath());
    if (login.session().app().terminated()) return 0;
    login.show();
    const int code = app.exec();
    app.setMessageService(nullptr);
    return code;
}
