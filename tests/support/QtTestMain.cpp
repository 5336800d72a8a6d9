#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs inside a Qt application so timers, sockets and widgets behave as in the app.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The desktop's dconf settings backend reads the environment on a thread of its own, which races with
    // tests that set variables (getenv against setenv); tests read settings from memory instead.
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND")) qputenv("GSETTINGS_BACKEND", "memory");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
