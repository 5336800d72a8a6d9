/*
 * Puts a Studio together for tests and keeps raw pointers to the fakes inside it, so a test can
 * raise events through them and read back what the studio called. The constructor creates the
 * fakes, notes their addresses, moves them into StudioParts and hands those to the studio, after
 * which the pointers are good for as long as the studio lives. Options replace the phone, the USB
 * screens or the editing factory, and the pointer to a replaced fake is then null. Unless told
 * otherwise, the constructor returns once the store has been read.
 */
#pragma once

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "store/AppSettings.h"
#include "store/ThoughtShelf.h"
#include "devices/usb/USBDeviceCapture.h"
#include "studio/BasicEditing.h"
#include "studio/UsbCaptureScreens.h"
#include "studio/Studio.h"
#include "support/FakeDesktop.h"
#include "support/FakeEditing.h"
#include "support/FakeHotKeyRegistrar.h"
#include "support/FakeScreenDirectory.h"
#include "support/FakeSources.h"
#include "support/FakeXcrun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QImage>

// Keeps no state: registering reports success, yet isEnabled() stays false afterwards. Settings
// can therefore be exercised without changing the login items of the machine running the tests.
class NoLoginItem : public glimmet::LoginItem {
public:
    glimmet::Result<void> registerApp() override { return {}; }
    glimmet::Result<void> unregisterApp() override { return {}; }
    bool isEnabled() const override { return false; }
};

// A controller on a real store in a temporary folder, with every desktop seam and source faked except
// the devicectl bridge, which runs the fake tool script.
class StudioHarness {
public:
    // An empty folder means Captures inside the harness's own temporary folder. A shared defaults
    // object or login item is used by reference and must outlive the harness; sharing defaults
    // lets a test prepare values before the studio exists.
    explicit StudioHarness(glimmet::MemoryUserDefaults* sharedDefaults = nullptr, QString folder = {},
                           bool realUsb = false, std::unique_ptr<glimmet::WirelessLink> realPhone = nullptr,
                           bool fakeEditing = false, glimmet::LoginItem* loginItem = nullptr,
                           std::unique_ptr<glimmet::EditingFactory> editingFactory = nullptr,
                           bool storeOpensWhenFirstUsed = false)
        : defaults(sharedDefaults ? *sharedDefaults : m_ownDefaults),
          captures(folder.isEmpty() ? m_folder.file(QStringLiteral("Captures")) : folder) {
        settings = std::make_unique<glimmet::AppSettings>(defaults, loginItem ? *loginItem : m_login);
        glimmet::StudioParts parts;
        auto phoneOwned = std::make_unique<FakeWirelessLink>(captures);
        auto usbOwned = std::make_unique<FakeUsbScreens>();
        auto shellOwned = std::make_unique<FakeIslandShell>();
        auto screensOwned = std::make_unique<FakeScreens>();
        auto appsOwned = std::make_unique<FakeRunningApps>();
        auto clockOwned = std::make_unique<FakeClock>();
        auto motionOwned = std::make_unique<FakeMotion>();
        auto hotKeysOwned = std::make_unique<FakeHotKeyRegistrar>();
        auto alertsOwned = std::make_unique<FakeAlerts>();
        // The addresses have to be read before the moves below, since a moved-from unique_ptr
        // gives null.
        phone = phoneOwned.get();
        usb = usbOwned.get();
        shell = shellOwned.get();
        screens = screensOwned.get();
        apps = appsOwned.get();
        clock = clockOwned.get();
        hotKeys = hotKeysOwned.get();
        alerts = alertsOwned.get();
        motion = motionOwned.get();
        if (realPhone) {
            // The unused fake stays in phoneOwned and is destroyed when the constructor returns,
            // so the pointer to it must not survive. The USB branch clears its pointer for the
            // same reason.
            phone = nullptr;
            parts.phone = std::move(realPhone);
        } else {
            parts.phone = std::move(phoneOwned);
        }
        if (realUsb) {
            // The unique_ptr made in the next statement takes ownership; the member is just a way
            // for tests to reach the directory.
            directory = new FakeScreenDirectory;
            auto capture =
                std::make_unique<glimmet::USBDeviceCapture>(std::unique_ptr<glimmet::ScreenDirectory>(directory));
            capture->setLockedModelLookup(nullptr);
            // This local hides the member of the same name inside the block. The member keeps
            // pointing at the FakeScreens set above.
            auto screens = std::make_unique<glimmet::UsbCaptureScreens>(std::move(capture));
            realScreens = screens.get();
            usb = nullptr;
            parts.usb = std::move(screens);
        } else {
            parts.usb = std::move(usbOwned);
        }
        parts.devBoost = std::make_unique<glimmet::DudodezevAzuze>(defaults, FakeXcrun::tool());
        parts.settings = settings.get();
        parts.defaults = &defaults;
        // A factory passed in wins over fakeEditing, and in that case editing stays null even if
        // fakeEditing is true.
        if (editingFactory) {
            parts.editing = std::move(editingFactory);
        } else if (fakeEditing) {
            auto factory = std::make_unique<FakeEditingFactory>();
            editing = factory.get();
            parts.editing = std::move(factory);
        } else {
            parts.editing = std::make_unique<glimmet::BasicEditingFactory>();
        }
        parts.shell = std::move(shellOwned);
        parts.screens = std::move(screensOwned);
        auto pasteboardOwned = std::make_unique<FakePasteboard>();
        pasteboard = pasteboardOwned.get();
        parts.pasteboard = std::move(pasteboardOwned);
        parts.apps = std::move(appsOwned);
        parts.alerts = std::move(alertsOwned);
        parts.clock = std::move(clockOwned);
        parts.motion = std::move(motionOwned);
        parts.hotKeys = std::move(hotKeysOwned);
        parts.storage = captures;
        // When true, the wait below is skipped and a test can look at the studio while the list is
        // still missing, then call waitForOpen() itself.
        parts.storeOpensWhenFirstUsed = storeOpensWhenFirstUsed;
        studio = std::make_unique<glimmet::Studio>(std::move(parts));
        // Tests start from a store whose list is in, as the app is a moment after launch.
        if (!storeOpensWhenFirstUsed) shelf().waitForOpen();
    }

    glimmet::ThoughtShelf& shelf() const { return studio->shelf(); }
    glimmet::DudodezevAzuze& devBoost() const { return studio->devBoost(); }

    // A real PNG in the Captures folder.
    QString png(const QString& name, QSize size = {30, 60}) const {
        QDir().mkpath(captures);
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels; filling it gives the file the same picture on
        // each run.
        image.fill(Qt::green);
        const QString path = captures + u'/' + name;
        image.save(path, "PNG");
        return path;
    }
    // Just joins the path. Neither the file nor the Captures folder has to exist yet.
    QString file(const QString& name) const { return captures + u'/' + name; }

    // Lists one devicectl device and waits for the bridge to read it.
    void listToolDevices(const QByteArray& answer) {
        xcrun.list(answer);
        // The answer must be in place before the refresh starts the tool that gives it.
        devBoost().refresh(true);
        waitUntil([this] { return !devBoost().refreshing(); }, 10000);
    }

    FakeXcrun xcrun;

private:
    // These three come before defaults and captures because members are built in declaration
    // order, and the constructor's initialisers already read m_ownDefaults and m_folder.
    TempFolder m_folder;
    glimmet::MemoryUserDefaults m_ownDefaults;
    NoLoginItem m_login;

public:
    glimmet::MemoryUserDefaults& defaults;
    QString captures;
    std::unique_ptr<glimmet::AppSettings> settings;
    FakeWirelessLink* phone = nullptr;
    FakeUsbScreens* usb = nullptr;
    // Set just when fakeEditing is true and no editing factory was passed in.
    FakeEditingFactory* editing = nullptr;
    // With real USB screens: the capture behind the seam and the screens plugged into it.
    glimmet::UsbCaptureScreens* realScreens = nullptr;
    FakeScreenDirectory* directory = nullptr;
    FakeIslandShell* shell = nullptr;
    FakeScreens* screens = nullptr;
    FakeRunningApps* apps = nullptr;
    FakeClock* clock = nullptr;
    FakeHotKeyRegistrar* hotKeys = nullptr;
    FakeAlerts* alerts = nullptr;
    FakeMotion* motion = nullptr;
    FakePasteboard* pasteboard = nullptr;
    // Declared last so that it is destroyed first, while the settings and defaults it was given as
    // plain pointers still exist.
    std::unique_ptr<glimmet::Studio> studio;
};
