#include "devices/devicetool/DudodezevAzuze.h"
#include "devices/usb/USBDeviceCapture.h"
#include "devices/wireless/Receiver.h"
#include "kit/AppIconArt.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DisplayPlatform.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnixSignalWatcher.h"
#include "platform/UserDefaults.h"
#include "platform/XdgAutostartLoginItem.h"
#include "shell/AppShell.h"
#include "shell/DesktopFileTagger.h"
#include "shell/DesktopMotion.h"
#include "shell/IslandWindow.h"
#include "shell/QtAlerts.h"
#include "shell/QtIslandShell.h"
#include "shell/QtPasteboard.h"
#include "shell/QtScreens.h"
#include "shell/StudioRequests.h"
#include "shell/X11HotKeyRegistrar.h"
#include "shell/X11RunningApps.h"
#include "store/AppSettings.h"
#include "studio/BasicEditing.h"
#include "studio/ReceiverLink.h"
#include "studio/Studio.h"
#include "studio/UsbCaptureScreens.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QMenu>

#include <csignal>
#include <cstdio>
#include <vector>

using namespace glimmet;

int main(int argc, char** argv) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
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
    QApplication app(argumentCount, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationDomain(QStringLiteral("kestrow.dev"));
    QApplication::setDesktopFileName(QLatin1String(kBundleIdentifier));
    QApplication::setWindowIcon(QIcon::fromTheme(QLatin1String(kBundleIdentifier), AppIconArt::icon()));
    DesktopFileTagger desktopFileTagger;
    QApplication::setQuitOnLastWindowClosed(false);

    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    XdgAutostartLoginItem loginItem;
    // Opening at login starts whichever copy of the app the user ran last: the installed one or a build.
    (void)loginItem.followRunningExecutable();
    AppSettings settings(defaults, loginItem);
    auto motion = std::make_unique<DesktopMotion>();

    QtIslandShell::Options island;
    island.reduceMotion = motion->reduceMotion();
    auto islandShell = std::make_unique<QtIslandShell>(island);
    QtIslandShell* shell = islandShell.get();

    StudioParts parts;
    // The remembered pairing lives in the Secret Service keychain.
    parts.phone = std::make_unique<ReceiverLink>(std::make_unique<Receiver>(std::make_shared<SecretServiceKeychain>()));
    parts.usb = std::make_unique<UsbCaptureScreens>(std::make_unique<USBDeviceCapture>());
    parts.devBoost = std::make_unique<DudodezevAzuze>(defaults);
    parts.settings = &settings;
    parts.defaults = &defaults;
    parts.editing = std::make_unique<BasicEditingFactory>();
    parts.shell = std::move(islandShell);
    parts.screens = std::make_unique<QtScreens>();
    parts.pasteboard = std::make_unique<QtPasteboard>();
    parts.apps = std::make_unique<X11RunningApps>([shell]() -> QWidget* { return shell->window(); });
    parts.alerts = std::make_unique<QtAlerts>();
    parts.clock = std::make_unique<QtClock>();
    parts.motion = std::move(motion);
    parts.hotKeys = std::make_unique<X11HotKeyRegistrar>();
    parts.storage = defaultCapturesFolder();
    Studio studio(std::move(parts));

    // The controller is made after its shell; the shell reads these when it builds the island.
    shell->setBars(&studio.barSprings());
    shell->setScreenVisibleSize([&studio](QSizeF size) { studio.setScreenVisibleSize(size); });
    AppShell appShell(studio);
    shell->setInitialLayout(Workspace::initialLayout(studio));
    shell->setRootView([&studio, &appShell]() -> QWidget* {
        auto* workspace = new Workspace(studio);
        // The tray menu, also for desktops without a tray.
        workspace->setContextMenu([&appShell](const QPoint& at) {
            appShell.rebuildMenu();
            appShell.menu()->popup(at);
        });
        return workspace;
    });
    StudioRequests requests(studio);

    // SIGINT and SIGTERM take the ordinary way out, so the will-terminate steps run.
    UnixSignalWatcher signalWatcher({SIGINT, SIGTERM});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [] { QApplication::quit(); });

    appShell.launch();
    return QApplication::exec();
}
