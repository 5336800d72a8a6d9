#include "app/RunGlimmet.h"

#include "app/GlimmetApp.h"
#include "kit/FontConfiguration.h"
#include "kit/KitFont.h"
#include "kit/MotionSettings.h"
#include "platform/AppPaths.h"
#include "platform/DisplayPlatform.h"
#include "platform/ExitDeadline.h"
#include "platform/WindingDownThreads.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace glimmet {

namespace {

// Quitting ends within 2 s of the request whatever a job is stuck in, with room for a signal that reaches a
// busy main thread late. The clock starts when the quit does, so slow quit steps leave teardown less time
// rather than adding to it.
constexpr std::chrono::milliseconds kQuitLimit(1000);

}  // namespace

int runGlimmet(int argc, char** argv, const std::function<void(Studio&)>& launched) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    // The desktop's motion setting is asked for on a thread of its own while Qt starts.
    MotionSettings::readAhead();
    const DisplayPlatform display = DisplayPlatform::fromEnvironment();
    if (!display.refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(display.refusal));
        return 1;
    }
    // Asked for on the command line rather than in the environment, so programs the app starts keep theirs.
    std::vector<char*> arguments(argv, argv + argc);
    QByteArray platformArgument = display.platform.toLatin1();
    char platformOption[] = "-platform";
    if (!display.platform.isEmpty()) arguments.insert(arguments.begin() + 1, {platformOption, platformArgument.data()});
    arguments.push_back(nullptr);
    int argumentCount = int(arguments.size()) - 1;
    // The font configuration is read while Qt starts: the island's first text would wait for it.
    std::thread fontConfiguration([] { readFontConfiguration(); });
    QApplication app(argumentCount, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationDomain(QStringLiteral("kestrow.dev"));
    QApplication::setDesktopFileName(QLatin1String(kBundleIdentifier));
    QApplication::setQuitOnLastWindowClosed(false);
    // And the system's fonts are listed while the app is put together: the island's first build measures text.
    std::thread fonts([&fontConfiguration] {
        fontConfiguration.join();
        KitFont::ensureLoaded();
    });
    // The session bus is connected meanwhile too: the island's first accessible name starts Qt's accessibility
    // bridge, which waits for the bus.
    std::thread sessionBus([] { QDBusConnection::sessionBus(); });
    // Connected before the app's own quit steps, so it runs first.
    QElapsedTimer sinceQuit;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&sinceQuit] { sinceQuit.start(); });

    auto glimmet = std::make_unique<GlimmetApp>();
    glimmet->launch();
    if (launched) launched(glimmet->studio());
    const int status = QApplication::exec();
    fonts.join();
    sessionBus.join();
    // The quit steps have run (the last manifest write has landed): what is left is teardown.
    const std::chrono::milliseconds spent(sinceQuit.isValid() ? sinceQuit.elapsed() : 0);
    const std::chrono::milliseconds left = std::max(kQuitLimit - spent, std::chrono::milliseconds(0));
    const auto deadline = std::chrono::steady_clock::now() + left;
    endProcessWithin(left, status);
    glimmet.reset();
    // A capture stopped by the teardown may still be opening or closing its device on a thread of its own;
    // the exit handlers wait for it, but not past the deadline.
    if (!WindingDownThreads::waitUntilEnded(deadline)) endProcessNow(status);
    return status;
}

}  // namespace glimmet
