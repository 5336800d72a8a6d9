#include "app/GlimmetApp.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "devices/usb/USBDeviceCapture.h"
#include "devices/wireless/Receiver.h"
#include "kit/AppIconArt.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/SecretServiceKeychain.h"
#include "shell/DesktopMotion.h"
#include "shell/FirstFrame.h"
#include "shell/IslandWindow.h"
#include "shell/QtAlerts.h"
#include "shell/QtIslandShell.h"
#include "shell/QtPasteboard.h"
#include "shell/QtScreens.h"
#include "shell/X11HotKeyRegistrar.h"
#include "shell/X11RunningApps.h"
#include "studio/BasicEditing.h"
#include "studio/ReceiverLink.h"
#include "studio/UsbCaptureScreens.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QMenu>

#include <csignal>

namespace glimmet {

GlimmetApp::GlimmetApp() : m_defaults(JsonFileUserDefaults::standardPath()), m_signalWatcher({SIGINT, SIGTERM}) {
    // Opening at login starts whichever copy of the app the user ran last: the installed one or a build.
    (void)m_loginItem.followRunningExecutable();
    m_settings = std::make_unique<AppSettings>(m_defaults, m_loginItem);
    auto motion = std::make_unique<DesktopMotion>();

    QtIslandShell::Options island;
    island.reduceMotion = motion->reduceMotion();
    auto islandShell = std::make_unique<QtIslandShell>(island);
    QtIslandShell* shell = islandShell.get();
    m_shell = shell;

    StudioParts parts;
    // The remembered pairing lives in the Secret Service keychain.
    parts.phone = std::make_unique<ReceiverLink>(std::make_unique<Receiver>(std::make_shared<SecretServiceKeychain>()));
    parts.usb = std::make_unique<UsbCaptureScreens>(std::make_unique<USBDeviceCapture>());
    parts.devBoost = std::make_unique<DudodezevAzuze>(m_defaults);
    parts.settings = m_settings.get();
    parts.defaults = &m_defaults;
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
    m_studio = std::make_unique<Studio>(std::move(parts));
    Studio& studio = *m_studio;

    // The controller is made after its shell; the shell reads these when it builds the island.
    shell->setBars(&studio.barSprings());
    shell->setScreenVisibleSize([&studio](QSizeF size) { studio.setScreenVisibleSize(size); });
    m_appShell = std::make_unique<AppShell>(studio);
    AppShell& appShell = *m_appShell;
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
    m_requests = std::make_unique<StudioRequests>(studio);

    QObject::connect(&m_signalWatcher, &UnixSignalWatcher::received, qApp, [] { QApplication::quit(); });
}

// The parts go in the reverse order of their making, as they did as locals of main.
GlimmetApp::~GlimmetApp() {
    m_requests.reset();
    m_appShell.reset();
    m_studio.reset();
}

void GlimmetApp::launch() {
    m_appShell->launch();
    // The island's first frame shows neither the window icon (a theme lookup and eight painted sizes) nor the
    // tray: both follow it.
    afterFirstFrame(m_shell->window(), [this] {
        QApplication::setWindowIcon(QIcon::fromTheme(QLatin1String(kBundleIdentifier), AppIconArt::icon()));
        m_appShell->showTray();
    });
}

}  // namespace glimmet
