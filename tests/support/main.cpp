#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/counterlook.h"

// Test programs run the screens for real, on Qt's offscreen platform unless the environment names another,
// in the program's own look and keyboard rules.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applyCounterLook(app);
    return RUN_ALL_TESTS();
}
