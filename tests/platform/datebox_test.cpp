/*
 * Drives a DateBox with real key, input-method, wheel and mouse events in an active window, with a
 * FakeClock fixing today. Typed text is taken only once it forms a whole date on or after
 * firstDate. Until then the raw text shows, typing() is true and the value stays. An empty box
 * steps from today, and no step goes below firstDate. The calendar popup opens on today's month
 * and sets the date only when a date is activated.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "platform/ui/datebox.h"
#include "support/fakes.h"

namespace {

// Types text key by key ("\b" is Backspace), as the keyboard sends it: each key with its character.
void typeKeys(QWidget* widget, const QString& text) {
    // Sending Key_unknown with the character as text means the box must go by each key's text, not
    // its key code.
    for (const QChar ch : text) {
        if (ch == u'\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

class DateBoxTest : public testing::Test {
  protected:
    void SetUp() override {
        box.setClock(&clock);
        box.show();
        box.activateWindow();
        // The test stops if the window never becomes active, before focus is set and any key is
        // sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.setFocus();
    }

    FakeClock clock;  // today is 2024-03-15
    ui::DateBox box;
};

TEST_F(DateBoxTest, TypedDatesAreTakenAsTyped) {
    const QDate before(2008, 5, 3);
    const QDate typedDate(2022, 5, 1);
    struct Case {
        const char* what;
        QDate start;
        const char* keys;
        Qt::Key then;  // Qt::Key_unknown: nothing
        QDate expected;
    };
    // A complete text that is no real date leaves the previous value; 2023-02-29 is one such case,
    // since 2023 is no leap year. A date before 1900 also leaves the previous value. Half a date
    // is dropped on Escape or Tab.
    const Case cases[] = {
        {"with separators into an empty box", {}, "2022-05-01", Qt::Key_unknown, typedDate},
        {"without separators over a date", before, "20220501", Qt::Key_unknown, typedDate},
        {"slashes, short month and day, Enter", {}, "2022/5/1", Qt::Key_Enter, typedDate},
        {"dots, then Tab", before, "2022.5.1", Qt::Key_Tab, typedDate},
        {"year, month and day in Chinese", before, "2022年5月1日", Qt::Key_unknown, typedDate},
        {"no such month: the date stays", before, "2022-13-01", Qt::Key_unknown, before},
        {"no such day: the date stays", before, "20230229", Qt::Key_unknown, before},
        {"before 1900: the date stays", before, "1899-12-31", Qt::Key_unknown, before},
        {"before 1900: an empty box stays empty", {}, "18991231", Qt::Key_unknown, QDate()},
        {"half a date, Esc", before, "2022-5", Qt::Key_Escape, before},
        {"half a date, moving on", before, "2022", Qt::Key_Tab, before},
        {"a typing slip mended with Backspace", before, "20221\b0501", Qt::Key_unknown, typedDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.setFocus();
        box.setValue(c.start);
        typeKeys(&box, QString::fromUtf8(c.keys));
        if (c.then != Qt::Key_unknown) QTest::keyClick(&box, c.then);
        // Whether the last key or Enter, Tab or Escape finishes the entry, typing has ended. The
        // text then shows the value in ISO form, or nothing.
        EXPECT_FALSE(box.typing());
        EXPECT_EQ(box.value(), c.expected);
        EXPECT_EQ(box.text().trimmed(), c.expected.isValid() ? c.expected.toString(Qt::ISODate) : QString());
    }

    // Full-width digits from an input method.
    box.clear();
    QInputMethodEvent input;
    // Full-width digits and a full-width dash committed by an input method are read as 2022-05-01.
    input.setCommitString(QStringLiteral("２０２２－０５－０１"));
    QApplication::sendEvent(&box, &input);
    EXPECT_EQ(box.value(), typedDate);
}

TEST_F(DateBoxTest, ShowsWhatIsTypedUntilTheDateIsComplete) {
    box.setValue(QDate(2008, 5, 3));
    QSignalSpy changes(&box, &ui::DateBox::valueChanged);
    typeKeys(&box, QStringLiteral("2022-0"));
    EXPECT_TRUE(box.typing());
    EXPECT_EQ(box.text(), QStringLiteral("2022-0"));
    EXPECT_EQ(box.value(), QDate(2008, 5, 3));
    // A partial date neither changes the value nor emits valueChanged; typing the rest emits it
    // exactly once.
    EXPECT_EQ(changes.count(), 0);
    typeKeys(&box, QStringLiteral("5-01"));
    EXPECT_EQ(box.valueText(), QStringLiteral("2022-05-01"));
    EXPECT_EQ(changes.count(), 1);

    // Deleting the whole text empties the box; Backspace in a typed text takes back one character.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_TRUE(box.isEmpty());
    // Two digits followed by two Backspaces leave no text, and Enter keeps the box empty.
    typeKeys(&box, QStringLiteral("20\b\b"));
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_TRUE(box.isEmpty());
}

TEST_F(DateBoxTest, AnEmptyBoxStepsFromTodayAndNoStepGoesBefore1900) {
    const QDate today = clock.today();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"Up", [&] { QTest::keyClick(&box, Qt::Key_Up); }},
        {"Down", [&] { QTest::keyClick(&box, Qt::Key_Down); }},
        {"Page Down", [&] { QTest::keyClick(&box, Qt::Key_PageDown); }},
        {"wheel",
         [&] {
             const QPointF at(box.width() / 2.0, box.height() / 2.0);
             // An angle delta of -120 is one wheel notch downward.
             QWheelEvent wheel(at, box.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(&box, &wheel);
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        box.clear();
        step();
        EXPECT_EQ(box.value(), today);
    }

    // Stepping down from the first day of 1900 stays there.
    box.setValue(ui::DateBox::firstDate());
    // Each of the three sections is made current in turn, and stepping it down from firstDate
    // leaves the value unchanged.
    for (int section = 0; section < 3; ++section) {
        box.setCurrentSectionIndex(section);
        QTest::keyClick(&box, Qt::Key_Down);
        EXPECT_EQ(box.value(), ui::DateBox::firstDate()) << section;
    }
    // A stored date before 1900 (a stray value) is not shown, so it is never saved back.
    box.setValue(QDate(1753, 9, 14));
    // A date before 1900 set in code empties the box instead of showing it.
    EXPECT_TRUE(box.isEmpty());
}

TEST_F(DateBoxTest, TheCalendarOfAnEmptyBoxOpensOnTodayAndTakesOnlyAChosenDate) {
    QCalendarWidget* calendar = box.calendarWidget();
    // The click lands five pixels in from the right edge, halfway down, where the drop-down arrow
    // is.
    const QPoint arrow(box.width() - 5, box.height() / 2);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, arrow);
    ASSERT_TRUE(calendar->isVisible());
    // The calendar of an empty box opens on the FakeClock's month, March 2024.
    EXPECT_EQ(calendar->yearShown(), 2024);
    EXPECT_EQ(calendar->monthShown(), 3);
    calendar->window()->close();
    EXPECT_TRUE(box.isEmpty()) << "dismissing the calendar takes no date";

    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, arrow);
    ASSERT_TRUE(calendar->isVisible());
    // Emitting activated is how a chosen date reaches the box, and it sets the value.
    Q_EMIT calendar->activated(QDate(2024, 3, 20));
    EXPECT_EQ(box.value(), QDate(2024, 3, 20));
}

}  // namespace
