#include "platform/WindingDownThreads.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

// Every test binary runs inside a Qt application so timers, sockets and widgets behave as in the app.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The desktop's dconf settings backend reads the environment on a thread of its own, which races with
    // tests that set variables (getenv against setenv); tests read settings from memory instead.
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND")) qputenv("GSETTINGS_BACKEND", "memory");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    // A queue dropped by its own task may still be at work (opening a device): the exit handlers must not run
    // beside it. One that never ends is a fault of its own.
    if (!glimmet::WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::now() + std::chrono::seconds(20))) {
        std::fprintf(stderr, "Threads were still winding down 20 s after the last test\n");
        std::fflush(stderr);
        ::_exit(1);
    }
    return status;
}
