#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/Clock.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "shell/QtAlerts.h"
#include "shell/IslandStageView.h"
#include "shell/IslandWindow.h"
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
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace glimmet;

// The controller with the real island, hot key and desktop seams on the private X server of
// tests/support/with-xvfb.sh; only the device sources are stand-ins.

namespace {

class NoLoginItem : public LoginItem {
public:
    Result<void> registerApp() override { return {}; }
    Result<void> unregisterApp() override { return {}; }
    bool isEnabled() const override { return false; }
};

void key(const QString& combination) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}), 0);
}

class ShellEndToEnd : public ::testing::Test {
protected:
    ShellEndToEnd() {
        settings = std::make_unique<AppSettings>(defaults, login);
        auto shellOwned = std::make_unique<QtIslandShell>(QtIslandShell::Options{});
        shell = shellOwned.get();
        StudioParts parts;
        parts.phone = std::make_unique<FakeWirelessLink>(folder.file(QStringLiteral("Captures")));
        parts.usb = std::make_unique<FakeUsbScreens>();
        parts.devBoost = std::make_unique<DudodezevAzuze>(defaults, FakeXcrun::tool());
        parts.settings = settings.get();
        parts.defaults = &defaults;
        parts.editing = std::make_unique<BasicEditingFactory>();
        parts.shell = std::move(shellOwned);
        parts.screens = std::make_unique<QtScreens>();
        parts.pasteboard = std::make_unique<QtPasteboard>();
        parts.apps = std::make_unique<X11RunningApps>([this] { return (QWidget*)shell->window(); });
        parts.alerts = std::make_unique<QtAlerts>();
        parts.clock = std::make_unique<QtClock>();
        parts.motion = std::make_unique<FakeMotion>();
        parts.hotKeys = std::make_unique<X11HotKeyRegistrar>();
        parts.storage = folder.file(QStringLiteral("Captures"));
        studio = std::make_unique<Studio>(std::move(parts));
        shell->setBars(&studio->barSprings());
        shell->setRootView([] {
            auto* label = new QLabel(QStringLiteral("Workspace"));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: white; font-size: 24px;"));
            return label;
        });
        xcrun.list("json:list-empty");
    }
    ~ShellEndToEnd() override {
        waitUntil([&] { return !studio->devBoost().refreshing(); }, 10000);
    }

    bool settled() { return !shell->stage()->springs().animating(); }

    FakeXcrun xcrun;
    TempFolder folder;
    MemoryUserDefaults defaults;
    NoLoginItem login;
    std::unique_ptr<AppSettings> settings;
    QtIslandShell* shell = nullptr;
    std::unique_ptr<Studio> studio;
};

}  // namespace

TEST_F(ShellEndToEnd, AltSpaceShowsAndHidesTheIsland) {
    studio->ensureIslandPanel();
    ASSERT_TRUE(shell->isVisible());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(studio->barSprings().header(), 58.0);

    key(QStringLiteral("alt+space"));
    ASSERT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
    key(QStringLiteral("alt+space"));
    ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && settled(); }, 5000));
    EXPECT_EQ(shell->window()->geometry(), QRect(198, 14, 1044, 900));
}

TEST_F(ShellEndToEnd, AChordAnotherProgramHoldsIsRefusedWithTheIssueText) {
    // Another program takes Control-Option-K first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'k');
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    studio->ensureIslandPanel();
    studio->registerChord(Chord{40, Chord::kControl | Chord::kOption, QStringLiteral("⌃⌥K")});
    EXPECT_EQ(studio->shortcutIssue(), QStringLiteral("⌃⌥K is in use. Choose another shortcut."));
    EXPECT_EQ(studio->chord(), Chord::defaultChord());

    // The old shortcut still works.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    key(QStringLiteral("alt+space"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
    xcb_disconnect(other);
}

TEST_F(ShellEndToEnd, ANewChordReplacesTheOldOneAndIsStored) {
    studio->ensureIslandPanel();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    const Chord chord{35, Chord::kControl | Chord::kShift, QStringLiteral("⌃⇧P")};
    studio->registerChord(chord);
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(studio->chord(), chord);
    EXPECT_EQ(Chord::fromJson(defaults.value(Studio::kOpenShortcutKey)), chord);

    key(QStringLiteral("alt+space"));
    spinFor(500);
    EXPECT_TRUE(shell->isVisible());
    key(QStringLiteral("ctrl+shift+p"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
}
