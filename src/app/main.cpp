#include "devices/devicetool/DudodezevAzuze.h"
#include "devices/usb/USBDeviceCapture.h"
#include "devices/wireless/Receiver.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UnixSignalWatcher.h"
#include "platform/UserDefaults.h"
#include "platform/XdgAutostartLoginItem.h"
#include "shell/AppShell.h"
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

using namespace glimmet;

int main(int argc, char** argv) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationDomain(QStringLiteral("kestrow.dev"));
    QApplication::setDesktopFileName(QLatin1String(kBundleIdentifier));
    QApplication::setQuitOnLastWindowClosed(false);

    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    XdgAutostartLoginItem loginItem;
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
