/*
 * Drives the bridge that lists paired devices, takes screenshots, launches the companion app and
 * finds out whether a wired device is locked. The fixture shares a fake xcrun, in-memory
 * preferences and a hand-moved clock with the bridges it makes. Tool runs are asynchronous: a test
 * scripts the fake, starts an operation, spins the event loop until a flag or callback reports the
 * end, and then checks state, signals and recorded calls. Refusals made before a tool is started
 * are answered inside the call itself, so those tests check without waiting. The device matching
 * and lock tests at the end use static functions and need no bridge.
 */
#include "devices/devicetool/DudodezevAzuze.h"

#include "support/FakeXcrun.h"
#include "support/QtWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace glimmet;
using namespace std::chrono_literals;

namespace {

// Tests hold their bridges as locals, so these are destroyed before the fixture members they use.
// That order matters because a bridge writes its preferences straight into defaults and reads the
// time through this.
class DudodezevAzuzeTest : public ::testing::Test {
protected:
    std::unique_ptr<DudodezevAzuze> makeBridge(DevicectlTool tool = FakeXcrun::tool()) {
        auto bridge = std::make_unique<DudodezevAzuze>(defaults, std::move(tool));
        // The lambda reads the member afresh at each call, so adding to now moves the bridge's
        // time without any sleeping.
        bridge->setClock([this] { return now; });
        return bridge;
    }

    // Refreshes with the given list answer and waits for the result.
    void refreshWith(DudodezevAzuze& bridge, const QByteArray& answer, bool force = true) {
        // The answer must be in place first, since refresh() may start the tool straight away.
        fake.list(answer);
        bridge.refresh(force);
        // A failed ASSERT leaves just this helper; the calling test runs on with whatever state
        // the bridge has.
        ASSERT_TRUE(waitUntil([&] { return !bridge.refreshing(); }, 20000));
    }

    // Keeps the order of the published list, so comparisons also check the sorting.
    QStringList deviceIDs(const DudodezevAzuze& bridge) {
        QStringList ids;
        for (const PairedAppleDevice& d : bridge.devices()) ids << d.id;
        return ids;
    }

    FakeXcrun fake;
    MemoryUserDefaults defaults;
    std::chrono::nanoseconds now = 1000s;
};

// Identifiers of devices in the recorded lists: list-one-usb holds kPhone, and list-two-usb holds
// both, with kPad sorted first.
constexpr const char* kPhone = "0F1E2D3C-0000-4000-8000-00000000000A";
constexpr const char* kPad = "0F1E2D3C-0000-4000-8000-00000000000B";

// Collects what a callback delivers. The done flag is needed because an empty failure alone could
// mean either success or a callback that has not run yet.
struct Outcome {
    bool done = false;
    std::optional<Failure> failure;
    QString value;
};

}  // namespace

TEST_F(DudodezevAzuzeTest, StartsFromTheStoredPreferencesWithoutWritingThemBack) {
    // The preferences are read during construction, so they have to be stored before makeBridge().
    defaults.setValue(DudodezevAzuze::kDeviceIDKey, QStringLiteral("ABC"));
    defaults.setValue(DudodezevAzuze::kAutoLaunchKey, true);
    auto bridge = makeBridge();
    EXPECT_EQ(bridge->selectedDeviceID(), QStringLiteral("ABC"));
    EXPECT_TRUE(bridge->autoLaunchCompanion());
    EXPECT_FALSE(bridge->available());
    EXPECT_TRUE(bridge->devices().isEmpty());
    EXPECT_FALSE(bridge->capturing());
    EXPECT_FALSE(bridge->launching());
    EXPECT_EQ(bridge->lastError(), std::nullopt);
    EXPECT_FALSE(bridge->refreshing());
    // Building a bridge starts no tool; a listing has to be asked for with refresh().
    EXPECT_TRUE(fake.calls().isEmpty());

    MemoryUserDefaults mistyped;
    // Values of the wrong JSON type count as absent: the number 12 gives no selected device and
    // the string "yes" gives false. The stored values must survive this, which the last two
    // expectations check.
    mistyped.setValue(DudodezevAzuze::kDeviceIDKey, 12);
    mistyped.setValue(DudodezevAzuze::kAutoLaunchKey, QStringLiteral("yes"));
    DudodezevAzuze other(mistyped, FakeXcrun::tool());
    EXPECT_EQ(other.selectedDeviceID(), std::nullopt);
    EXPECT_FALSE(other.autoLaunchCompanion());
    EXPECT_EQ(mistyped.value(DudodezevAzuze::kDeviceIDKey), QJsonValue(12));
    EXPECT_EQ(mistyped.value(DudodezevAzuze::kAutoLaunchKey), QJsonValue(QStringLiteral("yes")));
}

TEST_F(DudodezevAzuzeTest, PreferencesAreWrittenOnEveryAssignmentAndNotifiedOnlyOnChange) {
    auto bridge = makeBridge();
    QSignalSpy idSpy(bridge.get(), &DudodezevAzuze::selectedDeviceIDChanged);
    QSignalSpy launchSpy(bridge.get(), &DudodezevAzuze::autoLaunchCompanionChanged);

    bridge->setSelectedDeviceID(QStringLiteral("A"));
    // Removing the key behind the bridge's back makes the second write visible. The same value "A"
    // is stored again, but the signal count stays at 1 because the bridge's own value did not
    // change.
    defaults.remove(DudodezevAzuze::kDeviceIDKey);
    bridge->setSelectedDeviceID(QStringLiteral("A"));
    EXPECT_EQ(defaults.value(DudodezevAzuze::kDeviceIDKey), QJsonValue(QStringLiteral("A")));
    EXPECT_EQ(idSpy.count(), 1);

    // False is already the value when nothing is stored, so this writes the key without a signal.
    bridge->setAutoLaunchCompanion(false);
    EXPECT_EQ(defaults.value(DudodezevAzuze::kAutoLaunchKey), QJsonValue(false));
    EXPECT_EQ(launchSpy.count(), 0);
    bridge->setAutoLaunchCompanion(true);
    EXPECT_EQ(launchSpy.count(), 1);

    // Clearing the choice removes the key instead of storing a null.
    bridge->setSelectedDeviceID(std::nullopt);
    EXPECT_TRUE(defaults.value(DudodezevAzuze::kDeviceIDKey).isUndefined());
    EXPECT_EQ(idSpy.count(), 2);
    // New bridges on the same defaults show what the next start of the app would read back.
    EXPECT_EQ(makeBridge()->selectedDeviceID(), std::nullopt);
    EXPECT_TRUE(makeBridge()->autoLaunchCompanion());
}

TEST_F(DudodezevAzuzeTest, RefreshPublishesTheListAndKeepsToTheThirtySecondWindow) {
    auto bridge = makeBridge();
    QSignalSpy devicesSpy(bridge.get(), &DudodezevAzuze::devicesChanged);
    // The first refresh runs even unforced, as no earlier one has opened a window yet.
    refreshWith(*bridge, "json:list-two-usb", false);
    EXPECT_TRUE(bridge->available());
    EXPECT_EQ(deviceIDs(*bridge), (QStringList{kPad, kPhone}));
    EXPECT_EQ(devicesSpy.count(), 1);
    ASSERT_EQ(fake.calls().size(), 1);
    EXPECT_EQ(fake.calls().first(), QStringList{"devicectl"} + DevicectlRunner::listArguments());

    now += 10s;
    bridge->refresh(false);
    // A refused refresh does not raise the flag, so this can be checked at once, and the call
    // count confirms that no tool was started.
    EXPECT_FALSE(bridge->refreshing());
    EXPECT_EQ(fake.calls().size(), 1);

    // The same list again tells no observer.
    refreshWith(*bridge, "json:list-two-usb", true);
    EXPECT_EQ(fake.calls().size(), 2);
    EXPECT_EQ(devicesSpy.count(), 1);

    // The forced refresh at 1010 s restarted the window. At 1039 s, 29 s later, an unforced
    // refresh is still refused although 39 s have passed since the first one; at 1040 s, exactly
    // 30 s later, it runs.
    now += 29s;
    bridge->refresh(false);
    EXPECT_FALSE(bridge->refreshing());
    now += 1s;
    refreshWith(*bridge, "json:list-one-usb", false);
    EXPECT_EQ(fake.calls().size(), 3);
    EXPECT_EQ(deviceIDs(*bridge), (QStringList{kPhone}));
    EXPECT_EQ(devicesSpy.count(), 2);
}

TEST_F(DudodezevAzuzeTest, NoSecondRefreshWhileOneRuns) {
    auto bridge = makeBridge();
    // Keeps the first run alive long enough for the next two calls to meet it.
    fake.delay("0.5");
    fake.list("json:list-one-usb");
    bridge->refresh(true);
    EXPECT_TRUE(bridge->refreshing());
    // Force overrides the thirty-second window but not a refresh already in progress.
    bridge->refresh(true);
    bridge->refresh(false);
    ASSERT_TRUE(waitUntil([&] { return !bridge->refreshing(); }, 20000));
    // Gives a refresh that was queued instead of dropped time to show up; without the pause the
    // count below could be read too early.
    spinFor(100);
    EXPECT_EQ(fake.calls().size(), 1);
    EXPECT_EQ(bridge->devices().size(), 1);
}

TEST_F(DudodezevAzuzeTest, AFailedDiscoveryEmptiesTheListAndStillCountsAsARefresh) {
    auto bridge = makeBridge();
    refreshWith(*bridge, "json:list-two-usb");
    // Created after the successful refresh, so it counts just the change from available to
    // unavailable.
    QSignalSpy availableSpy(bridge.get(), &DudodezevAzuze::availableChanged);
    refreshWith(*bridge, "fail:1");
    EXPECT_FALSE(bridge->available());
    EXPECT_TRUE(bridge->devices().isEmpty());
    EXPECT_EQ(availableSpy.count(), 1);
    // A failed discovery shows in available() and the empty list and leaves lastError() alone,
    // unlike a failed screenshot or launch.
    EXPECT_EQ(bridge->lastError(), std::nullopt);

    // The failed run opened the window too: 20 s later an unforced refresh is refused and the
    // count stays at two, the good listing and the failed one.
    now += 20s;
    bridge->refresh(false);
    EXPECT_FALSE(bridge->refreshing());
    EXPECT_EQ(fake.calls().size(), 2);
}

TEST_F(DudodezevAzuzeTest, WithoutTheToolTheBridgeIsUnavailableAndEveryOperationFails) {
    TempFolder dir;
    // The folder is empty, so the path names a file that does not exist and no process can start.
    auto bridge = makeBridge({dir.file(QStringLiteral("xcrun")), 10s, 10s});
    defaults.setValue(DudodezevAzuze::kDeviceIDKey, QStringLiteral("gone"));
    bridge->refresh(true);
    ASSERT_TRUE(waitUntil([&] { return !bridge->refreshing(); }));
    EXPECT_FALSE(bridge->available());
    EXPECT_TRUE(bridge->devices().isEmpty());

    Outcome shot;
    bridge->captureScreenshot(std::nullopt, dir.file(QStringLiteral("a.png")), [&](Result<QString> r) {
        shot.done = true;
        if (!r) shot.failure = r.failure();
    });
    // With no id given and no device listed there is nothing to capture, so the callback has
    // already run when the call returns.
    ASSERT_TRUE(shot.done);
    EXPECT_EQ(shot.failure->message, QStringLiteral("Choose an iPhone or iPad first."));

    Outcome named;
    bridge->captureScreenshot(QStringLiteral("X"), dir.file(QStringLiteral("a.png")), [&](Result<QString> r) {
        named.done = true;
        if (!r) named.failure = r.failure();
    });
    // A named device needs no listing and gets past that check. The failure then comes from
    // starting the process and arrives through the event loop.
    ASSERT_TRUE(waitUntil([&] { return named.done; }));
    ASSERT_TRUE(named.failure);
    EXPECT_EQ(named.failure->domain, QStringLiteral("QProcess"));
    EXPECT_FALSE(bridge->capturing());
    EXPECT_EQ(bridge->lastError(), named.failure->message);

    Outcome launch;
    bridge->launchCompanion(QStringLiteral("X"), [&](Result<void> r) {
        launch.done = true;
        if (!r) launch.failure = r.failure();
    });
    ASSERT_TRUE(waitUntil([&] { return launch.done; }));
    ASSERT_TRUE(launch.failure);
    EXPECT_FALSE(bridge->launching());

    // The outer optional tells whether the callback has run, the inner one is its answer. A plain
    // optional could not tell "no locked device" from "no answer yet".
    std::optional<std::optional<QString>> locked;
    QObject context;
    // No known devices are passed, so a match would need a fresh listing, which fails here as
    // well; the answer is none and not an error.
    DudodezevAzuze::lockedModel(
        QStringLiteral("X"), QStringLiteral("Phone"), true, {}, &context,
        [&](std::optional<QString> model) { locked = model; }, bridge->tool());
    ASSERT_TRUE(waitUntil([&] { return locked.has_value(); }));
    EXPECT_EQ(*locked, std::nullopt);
}

TEST_F(DudodezevAzuzeTest, SelectedDeviceFallsBackToTheOnlyListedDevice) {
    struct Case {
        const char* list;
        std::optional<QString> chosen;
        std::optional<QString> selected;
        bool needsChoice;
    };
    // A chosen id that is listed wins. Otherwise a single listed device is taken: "gone" with
    // list-one-usb selects kPhone, while "gone" with list-two-usb selects nothing and asks for a
    // choice. With an empty list there is nothing to choose from, so needsDeviceChoice() is false.
    const Case cases[] = {
        {"json:list-one-usb", QStringLiteral("gone"), QString::fromLatin1(kPhone), false},
        {"json:list-one-usb", std::nullopt, QString::fromLatin1(kPhone), false},
        {"json:list-two-usb", QStringLiteral("gone"), std::nullopt, true},
        {"json:list-two-usb", std::nullopt, std::nullopt, true},
        {"json:list-two-usb", QString::fromLatin1(kPhone), QString::fromLatin1(kPhone), false},
        {"json:list-empty", QStringLiteral("gone"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        auto bridge = makeBridge();
        // Rows share one preference store, so the choice is assigned in each of them, nullopt
        // included; otherwise the new bridge would start with the id left by the row before.
        bridge->setSelectedDeviceID(c.chosen);
        refreshWith(*bridge, c.list);
        const std::optional<PairedAppleDevice> selected = bridge->selectedDevice();
        EXPECT_EQ(selected ? std::optional(selected->id) : std::nullopt, c.selected) << c.list;
        EXPECT_EQ(bridge->needsDeviceChoice(), c.needsChoice) << c.list;
        // A refresh never drops the choice.
        EXPECT_EQ(bridge->selectedDeviceID(), c.chosen);
    }
}

TEST_F(DudodezevAzuzeTest, ScreenshotOfTheSelectedDevice) {
    auto bridge = makeBridge();
    refreshWith(*bridge, "json:list-one-usb");
    fake.screenshot("write");
    QSignalSpy capturingSpy(bridge.get(), &DudodezevAzuze::capturingChanged);
    // The space in the name checks that the path reaches the tool as one argument.
    const QString destination = fake.folder().file(QStringLiteral("shot one.png"));
    Outcome outcome;
    bridge->captureScreenshot(std::nullopt, destination, [&](Result<QString> r) {
        outcome.done = true;
        if (r)
            outcome.value = r.value();
        else
            outcome.failure = r.failure();
    });
    // The flag goes up before captureScreenshot() returns, which lets a caller disable its button
    // at once.
    EXPECT_TRUE(bridge->capturing());
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.failure, std::nullopt);
    EXPECT_EQ(outcome.value, destination);
    EXPECT_TRUE(QFileInfo::exists(destination));
    EXPECT_FALSE(bridge->capturing());
    // One change for going up and one for coming down.
    EXPECT_EQ(capturingSpy.count(), 2);
    // The listing made by refreshWith() is recorded first, so the screenshot command is the last
    // call.
    EXPECT_EQ(fake.calls().last(),
              QStringList{"devicectl"} + DevicectlRunner::screenshotArguments(kPhone, destination));
}

TEST_F(DudodezevAzuzeTest, ScreenshotFailures) {
    struct Case {
        const char* what;
        QByteArray answer;
        QByteArray out;
        QByteArray err;
        Failure expected;
    };
    const QString domain = DudodezevAzuze::kErrorDomain;
    // Exit status 0 is not enough, the file must exist too. Without it the code is 3 and the
    // message is the tool's standard output or, failing that, a fixed text; "noise" on standard
    // error is passed over. A failing tool keeps its own status, 4 here, and a hanging one gives
    // -1. No row may write x.png, because the folder is shared and the file would still be there
    // for later rows.
    const Case cases[] = {
        {"no file, tool's text", "say", "Saved nothing\n", "", {domain, 3, QStringLiteral("Saved nothing")}},
        {"no file, silent", "say", "", "noise", {domain, 3, QStringLiteral("Screenshot capture produced no file.")}},
        {"tool failed", "fail:4", "", "ERROR: Device is busy.", {domain, 4, QStringLiteral("ERROR: Device is busy.")}},
        {"tool hung", "hang", "", "", {domain, -1, QStringLiteral("devicectl failed.")}},
    };
    for (const Case& c : cases) {
        // The short limit ends the hanging row after about half a second.
        auto bridge = makeBridge(FakeXcrun::tool(500ms));
        fake.screenshot(c.answer);
        fake.prints(c.out, c.err);
        Outcome outcome;
        bridge->captureScreenshot(QStringLiteral("DEV"), fake.folder().file(QStringLiteral("x.png")),
                                  [&](Result<QString> r) {
                                      outcome.done = true;
                                      if (!r) outcome.failure = r.failure();
                                  });
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }, 20000)) << c.what;
        EXPECT_EQ(outcome.failure, c.expected) << c.what;
        // The message given to the callback is also kept on the bridge.
        EXPECT_EQ(bridge->lastError(), c.expected.message) << c.what;
        EXPECT_FALSE(bridge->capturing()) << c.what;
    }
}

TEST_F(DudodezevAzuzeTest, ScreenshotGuardsLeaveTheFlagsAlone) {
    auto bridge = makeBridge();
    refreshWith(*bridge, "json:list-two-usb");
    Outcome none;
    bridge->captureScreenshot(std::nullopt, fake.folder().file(QStringLiteral("a.png")), [&](Result<QString> r) {
        none.done = true;
        if (!r) none.failure = r.failure();
    });
    // Two devices are listed and none is chosen, so the refusal comes inside the call, with code
    // 1.
    ASSERT_TRUE(none.done);
    EXPECT_EQ(none.failure,
              (Failure{DudodezevAzuze::kErrorDomain, 1, QStringLiteral("Choose an iPhone or iPad first.")}));
    EXPECT_FALSE(bridge->capturing());

    // A failure first, so the guard can be seen to keep lastError.
    fake.screenshot("fail:9");
    fake.prints("", "first failure");
    Outcome failed;
    bridge->captureScreenshot(QString::fromLatin1(kPad), fake.folder().file(QStringLiteral("a.png")),
                              [&](Result<QString>) { failed.done = true; });
    ASSERT_TRUE(waitUntil([&] { return failed.done; }));

    // The delay keeps this capture running while the second one is tried.
    fake.screenshot("write");
    fake.delay("0.5");
    Outcome first, second;
    bridge->captureScreenshot(QString::fromLatin1(kPad), fake.folder().file(QStringLiteral("b.png")),
                              [&](Result<QString> r) {
                                  first.done = true;
                                  if (!r) first.failure = r.failure();
                              });
    // Starting a capture clears the error of the previous one straight away, before the new result
    // is known.
    EXPECT_EQ(bridge->lastError(), std::nullopt);
    // With a device chosen, the nullopt below resolves to kPhone. The call thus passes the "choose
    // first" check and reaches the "already capturing" one, code 2 instead of 1.
    bridge->setSelectedDeviceID(QString::fromLatin1(kPhone));
    bridge->captureScreenshot(std::nullopt, fake.folder().file(QStringLiteral("c.png")), [&](Result<QString> r) {
        second.done = true;
        if (!r) second.failure = r.failure();
    });
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.failure,
              (Failure{DudodezevAzuze::kErrorDomain, 2, QStringLiteral("Already capturing a screenshot.")}));
    // The refused call must not lower the flag, which belongs to the capture still running.
    EXPECT_TRUE(bridge->capturing());
    ASSERT_TRUE(waitUntil([&] { return first.done; }));
    EXPECT_EQ(first.failure, std::nullopt);
    EXPECT_FALSE(bridge->capturing());
}

TEST_F(DudodezevAzuzeTest, LaunchTriesEachBundleIdInOrder) {
    struct Case {
        QByteArray succeeds;
        int calls;
        bool ok;
    };
    // The ids are tried until one launches. If the second succeeds, the first is refused, the
    // second accepted and the third not tried, which makes 2 calls; "none" matches no id, so 3
    // calls are made and the launch fails.
    const Case cases[] = {
        {"dev.kestrow.glimmet.companion", 1, true},
        {"dev.kestrow.glimmet.companion.release", 2, true},
        {"dev.kestrow.glimmet.companion.visual-inspection", 3, true},
        {"none", 3, false},
    };
    for (const Case& c : cases) {
        // Made anew in each row, so calls() counts the launches of this row alone.
        FakeXcrun local;
        auto bridge = makeBridge();
        local.launchSucceedsFor(c.succeeds);
        Outcome outcome;
        bridge->launchCompanion(QStringLiteral("DEV"), [&](Result<void> r) {
            outcome.done = true;
            if (!r) outcome.failure = r.failure();
        });
        EXPECT_TRUE(bridge->launching());
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }, 20000));
        EXPECT_FALSE(bridge->launching());
        const QList<QStringList> calls = local.calls();
        ASSERT_EQ(calls.size(), c.calls) << c.succeeds.data();
        for (int i = 0; i < c.calls; ++i) {
            EXPECT_EQ(calls[i], QStringList{"devicectl"} +
                                    DevicectlRunner::launchArguments("DEV", DudodezevAzuze::kCompanionBundleIDs[i]));
        }
        if (c.ok) {
            EXPECT_EQ(outcome.failure, std::nullopt);
            EXPECT_EQ(bridge->lastError(), std::nullopt);
        } else {
            // When no id can be launched, the failure reported is that of the last one tried.
            const QString text = QStringLiteral(
                "The application “dev.kestrow.glimmet.companion.visual-inspection” could not be launched.");
            EXPECT_EQ(outcome.failure, (Failure{DudodezevAzuze::kErrorDomain, 1, text}));
            EXPECT_EQ(bridge->lastError(), text);
        }
    }
}

TEST_F(DudodezevAzuzeTest, ASecondLaunchWhileOneRunsDoesNothing) {
    auto bridge = makeBridge();
    Outcome none;
    bridge->launchCompanion(std::nullopt, [&](Result<void> r) {
        none.done = true;
        if (!r) none.failure = r.failure();
    });
    // No device is listed or chosen, so this is refused inside the call and the launching flag
    // stays down.
    ASSERT_TRUE(none.done);
    EXPECT_EQ(none.failure->code, 1);
    EXPECT_FALSE(bridge->launching());

    fake.delay("0.3");
    Outcome first, second;
    bridge->launchCompanion(QStringLiteral("DEV"), [&](Result<void> r) {
        first.done = true;
        if (!r) first.failure = r.failure();
    });
    // Unlike a second screenshot, a second launch is not an error: its callback runs at once
    // without a failure, although nothing was started for it.
    bridge->launchCompanion(QStringLiteral("DEV"), [&](Result<void> r) {
        second.done = true;
        if (!r) second.failure = r.failure();
    });
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.failure, std::nullopt);
    EXPECT_TRUE(bridge->launching());
    ASSERT_TRUE(waitUntil([&] { return first.done; }, 20000));
    // Three calls are the three bundle ids of the first launch, none of which the fake accepts
    // here. A second launch that really ran would have added more.
    EXPECT_EQ(fake.calls().size(), 3);
    EXPECT_TRUE(first.failure);
    EXPECT_EQ(bridge->lastError(), first.failure->message);
}

TEST_F(DudodezevAzuzeTest, ResultsArrivingAfterTheBridgeIsGoneAreDropped) {
    // Keeps both runs going while the bridge is destroyed at the end of the inner block.
    fake.delay("0.3");
    fake.screenshot("write");
    fake.list("json:list-one-usb");
    bool called = false;
    {
        auto bridge = makeBridge();
        bridge->refresh(true);
        bridge->captureScreenshot(QStringLiteral("DEV"), fake.folder().file(QStringLiteral("x.png")),
                                  [&](Result<QString>) { called = true; });
    }
    // Spins for 800 ms, well past the 300 ms delay, so late results get their chance to reach the
    // callback. They must not, since the owner of the callback may be gone as well.
    spinFor(800);
    EXPECT_FALSE(called);
}

TEST(DudodezevAzuzeWiredDevice, MatchesAUsbScreenToItsPairedDevice) {
    auto device = [](const char* id, const char* name, const char* transport, std::optional<QString> udid) {
        return PairedAppleDevice{id, name, QStringLiteral("iPhone"), transport, true, udid};
    };
    // Carries the right udid and the right name, yet must not match, because it is reached over
    // Wi-Fi and not by cable.
    const PairedAppleDevice wifi = device("W", "Phone", "Wi-Fi", QStringLiteral("SCREEN"));
    const PairedAppleDevice byUdid = device("U", "Other", "USB", QStringLiteral("SCREEN"));
    const PairedAppleDevice byID = device("SCREEN", "Other", "USB", std::nullopt);
    const PairedAppleDevice named = device("N", "Phone", "USB", QStringLiteral("ELSE"));
    const PairedAppleDevice other = device("O", "Tablet", "USB", std::nullopt);
    struct Case {
        const char* what;
        QList<PairedAppleDevice> devices;
        bool onlyScreen;
        std::optional<QString> expected;
    };
    // Among USB devices the first whose udid or id equals the screen's id is taken, so {byID,
    // byUdid} gives "SCREEN". The name counts just when this is the only screen and exactly one
    // USB device is listed: {wifi, named} still has one and gives "N", {named, other} has two and
    // gives none.
    const Case cases[] = {
        {"wi-fi udid does not count", {wifi}, true, std::nullopt},
        {"udid", {wifi, byUdid}, false, QStringLiteral("U")},
        {"id", {byID}, false, QStringLiteral("SCREEN")},
        {"first in list order", {byID, byUdid}, false, QStringLiteral("SCREEN")},
        {"name, only screen", {wifi, named}, true, QStringLiteral("N")},
        {"name, not the only screen", {named}, false, std::nullopt},
        {"name needs exactly one usb device", {named, other}, true, std::nullopt},
        {"name differs", {other}, true, std::nullopt},
        {"nothing listed", {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PairedAppleDevice> match =
            DudodezevAzuze::wiredDevice(QStringLiteral("SCREEN"), QStringLiteral("Phone"), c.onlyScreen, c.devices);
        EXPECT_EQ(match ? std::optional(match->id) : std::nullopt, c.expected) << c.what;
    }
}

TEST(DudodezevAzuzeLockedModel, AsksTheToolForTheMatchedDevice) {
    // Its udid equals the screen id asked for below, so it matches although its name differs.
    const PairedAppleDevice pad{
        QStringLiteral("PAD"),   QStringLiteral("Studio iPad"), QStringLiteral("iPad"), QStringLiteral("USB"), true,
        QStringLiteral("SCREEN")};
    struct Case {
        const char* what;
        QList<PairedAppleDevice> known;
        QByteArray list;
        QByteArray lock;
        std::optional<QString> expected;
        QStringList lockAsked;  // empty: no lock-state call
    };
    const QString phone = QString::fromLatin1(kPhone);
    // Rows with a known pad script the listing to fail, so their match has to come from the known
    // list. An empty known list leads to a fresh listing: the lone USB phone is matched and asked,
    // while with two USB devices there is no match and no lock question. Of the lock answers
    // tried, lock-locked alone yields a model; absent, mistyped and failed ones give none.
    const Case cases[] = {
        {"locked ipad", {pad}, "fail:1", "json:lock-locked", QStringLiteral("iPad"), {"PAD"}},
        {"unlocked", {pad}, "fail:1", "json:lock-unlocked", std::nullopt, {"PAD"}},
        {"absent", {pad}, "fail:1", "json:lock-absent", std::nullopt, {"PAD"}},
        {"string", {pad}, "fail:1", "json:lock-string", std::nullopt, {"PAD"}},
        {"tool failed", {pad}, "fail:1", "fail:2", std::nullopt, {"PAD"}},
        {"not json", {pad}, "fail:1", "say", std::nullopt, {"PAD"}},
        {"fresh listing", {}, "json:list-one-usb", "json:lock-locked", QStringLiteral("iPhone"), {phone}},
        {"no match anywhere", {}, "json:list-two-usb", "json:lock-locked", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        FakeXcrun fake;
        fake.list(c.list);
        fake.lock(c.lock);
        fake.prints("garbage");
        std::optional<std::optional<QString>> answer;
        QObject context;
        DudodezevAzuze::lockedModel(
            QStringLiteral("SCREEN"), QStringLiteral("Studio iPhone"), true, c.known, &context,
            [&](std::optional<QString> model) { answer = model; }, FakeXcrun::tool());
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000)) << c.what;
        EXPECT_EQ(*answer, c.expected) << c.what;
        QStringList asked;
        for (const QStringList& call : fake.calls()) {
            // A recorded lock call reads devicectl, device, info, lockState, --device, id, so
            // index 3 is the command and index 5 the device. value() gives an empty string past
            // the end, which keeps shorter calls from failing here.
            if (call.value(3) == u"lockState") asked << call.value(5);
        }
        EXPECT_EQ(asked, c.lockAsked) << c.what;
    }
}

TEST(DudodezevAzuzeLockedModel, AHangingToolAnswersNone) {
    FakeXcrun fake;
    fake.lock("hang");
    const PairedAppleDevice phone{
        QStringLiteral("P"), QStringLiteral("Phone"), QStringLiteral("iPhone"), QStringLiteral("USB"), true,
        std::nullopt};
    // This variant blocks and returns the answer directly, so no event loop is needed. The phone
    // matches by its id "P", and the 300 ms limit turns the hanging tool into none, the same
    // answer as for an unlocked device.
    EXPECT_EQ(DudodezevAzuze::lockedModelNow(QStringLiteral("P"), QStringLiteral("Phone"), false, {phone},
                                             FakeXcrun::tool(300ms)),
              std::nullopt);
}
