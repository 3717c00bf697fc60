#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "platform/ui/datebox.h"

namespace {

// Qt's own dialogs, the calendar pop-up of a date box and number formats speak Chinese once the program
// has set them up, as main() does.
TEST(ChineseTexts, QtDialogsCalendarsAndNumbersSpeakChinese) {
    ASSERT_TRUE(KartoviaApplication::useChinese())
        << "Qt's Chinese translations (Debian package qt6-translations-l10n) are not installed";
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), QStringLiteral("1,234,567.50"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // The file dialog as Qt draws it where the desktop has none of its own.
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_TRUE(lookIn->text().contains(QChar(0x67E5))) << lookIn->text().toStdString();  // 查看

    // The calendar of a date box names the month in Chinese.
    ui::DateBox box;
    box.setValue(QDate(2024, 3, 15));
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.width() - 5, box.height() / 2));
    QCalendarWidget* calendar = box.calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("三月"));
    calendar->window()->close();
}

}  // namespace
