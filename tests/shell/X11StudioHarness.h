/*
 * Builds a Studio from a bundle of parts for tests that need a real window system. The constructor
 * creates the island shell first and keeps a plain pointer to it, then hands ownership to the
 * studio along with the other parts, and only after that connects the shell to the studio's
 * springs and a placeholder root view. Settings, defaults and the temporary folder stay members
 * here, because the studio works on them through pointers and paths.
 */
#pragma once

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "shell/IslandStageView.h"
#include "shell/IslandWindow.h"
#include "shell/QtAlerts.h"
#include "shell/QtIslandShell.h"
#include "shell/QtPasteboard.h"
#include "shell/QtScreens.h"
#include "shell/X11HotKeyRegistrar.h"
#include "shell/X11RunningApps.h"
#include "store/AppSettings.h"
#include "studio/BasicEditing.h"
#include "studio/Studio.h"

#include "support/FakeDesktop.h"
#include "support/FakeSources.h"
#include "support/FakeXcrun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QLabel>

// The controller with the real island, hot key and desktop seams on the private X server of
// tests/support/with-xvfb.sh; only the device sources are stand-ins.
class X11StudioHarness {
public:
    class NoLoginItem : public glimmet::LoginItem {
    public:
        // Reports success without registering anything, so a test run leaves the desktop's
        // autostart alone.
        glimmet::Result<void> registerApp() override { return {}; }
        glimmet::Result<void> unregisterApp() override { return {}; }
        bool isEnabled() const override { return false; }
    };

    // Another phone side than the stand-in, such as the real receiver on loopback.
    explicit X11StudioHarness(std::unique_ptr<glimmet::WirelessLink> phone = nullptr) {
        using namespace glimmet;
        settings = std::make_unique<AppSettings>(defaults, login);
        auto shellOwned = std::make_unique<QtIslandShell>(QtIslandShell::Options{});
        // The plain pointer has to be taken before the unique_ptr moves into the parts; afterwards
        // the shell is reachable only through it.
        shell = shellOwned.get();
        StudioParts parts;
        parts.phone =
            phone ? std::move(phone) : std::make_unique<FakeWirelessLink>(folder.file(QStringLiteral("Captures")));
        parts.usb = std::make_unique<FakeUsbScreens>();
        parts.devBoost = std::make_unique<DudodezevAzuze>(defaults, FakeXcrun::tool());
        parts.settings = settings.get();
        parts.defaults = &defaults;
        parts.editing = std::make_unique<BasicEditingFactory>();
        parts.shell = std::move(shellOwned);
        parts.screens = std::make_unique<QtScreens>();
        parts.pasteboard = std::make_unique<QtPasteboard>();
        // Captures the harness and not the window, so the window is looked up at the time of the
        // call.
        parts.apps = std::make_unique<X11RunningApps>([this] { return (QWidget*)shell->window(); });
        parts.alerts = std::make_unique<QtAlerts>();
        parts.clock = std::make_unique<QtClock>();
        parts.motion = std::make_unique<FakeMotion>();
        parts.hotKeys = std::make_unique<X11HotKeyRegistrar>();
        parts.storage = folder.file(QStringLiteral("Captures"));
        studio = std::make_unique<Studio>(std::move(parts));
        // The springs belong to the studio, so this can only follow its construction.
        shell->setBars(&studio->barSprings());
        shell->setRootView([] {
            auto* label = new QLabel(QStringLiteral("Workspace"));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: white; font-size: 24px;"));
            return label;
        });
        xcrun.list("json:list-empty");
    }
    // Waits up to 10 seconds for a running refresh to end while the fake tool and the folder still
    // exist; members are destroyed after this body.
    ~X11StudioHarness() {
        waitUntil([&] { return !studio->devBoost().refreshing(); }, 10000);
    }

    bool settled() { return !shell->stage()->springs().animating(); }

    // Declaration order matters: members are destroyed in reverse, so the studio goes first,
    // before the settings, defaults and folder it was given pointers or paths to.
    FakeXcrun xcrun;
    TempFolder folder;
    glimmet::MemoryUserDefaults defaults;
    NoLoginItem login;
    std::unique_ptr<glimmet::AppSettings> settings;
    glimmet::QtIslandShell* shell = nullptr;
    std::unique_ptr<glimmet::Studio> studio;
};
