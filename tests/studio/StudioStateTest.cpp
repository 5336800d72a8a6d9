/*
 * Checks what the controller reads at start, how its setters behave, and how toasts, chords and
 * the busy state work. What has to survive a restart is tested by building a second harness, or a
 * second store, on the same defaults or folder. Setters have two separate duties here: their
 * observers run on each assignment, while their signals fire only when the value changes. The last
 * test builds a controller from the device sources and checks that they stay idle.
 */
#include "StudioHarness.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Passing nullopt makes each call start a thought of its own, so two calls give two drafts.
QUuid addDraft(StudioHarness& h, const QString& name) {
    return h.shelf().add(h.png(name), std::nullopt, ThoughtBucket::draft);
}

}  // namespace

TEST(StudioState, StartsOnHomeWithTheNewestDraftOpen) {
    // Defaults and folder are declared outside the inner block, so they outlast the first harness
    // and the second one starts from what it left.
    MemoryUserDefaults defaults;
    TempFolder folder;
    QUuid newest;
    {
        // Destroyed at the end of the block, before another harness opens the same folder.
        StudioHarness h(&defaults, folder.file("Captures"));
        EXPECT_TRUE(h.studio->openThoughtID().isNull());
        EXPECT_EQ(h.studio->page(), Page::home);
        addDraft(h, "a.png");
        newest = addDraft(h, "b.png");
    }
    StudioHarness again(&defaults, folder.file("Captures"));
    EXPECT_EQ(again.studio->openThoughtID(), newest);
    EXPECT_TRUE(again.studio->selected().isNull());
    EXPECT_EQ(again.studio->chord(), Chord::defaultChord());
    EXPECT_EQ(again.studio->islandSize(), QSizeF(356, 386));
    EXPECT_EQ(again.studio->screenVisibleSize(), QSizeF(1280, 800));
}

TEST(StudioState, ReadsTheSavedChordAndKeepsOptionSpaceOtherwise) {
    struct Case {
        QJsonValue stored;
        Chord expected;
    };
    const Chord other{40, 0x1100, "⌃⌘K"};
    // Only the full object is accepted. A bare label, an object with just a key and a label, and a
    // JSON null each give the default chord.
    const Case cases[] = {
        {other.toJson(), other},
        {QJsonValue(QStringLiteral("⌃⌘K")), Chord::defaultChord()},
        {QJsonDocument::fromJson(R"({"key":40,"label":"x"})").object(), Chord::defaultChord()},
        {QJsonValue(), Chord::defaultChord()},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        if (!c.stored.isUndefined()) defaults.setValue(Studio::kOpenShortcutKey, c.stored);
        // The chord is read while the controller is built, so the value has to be stored first and
        // each case needs its own harness.
        StudioHarness h(&defaults);
        EXPECT_EQ(h.studio->chord(), c.expected);
    }
}

TEST(StudioState, ToastShowsForItsOwnTwoPointFourSeconds) {
    StudioHarness h;
    h.studio->showToast("First");
    h.clock->advance(1);
    h.studio->showToast("Second");
    // "First" would have run out at 2.4 s, but "Second" has been up for only 2.0 s; 0.4 s more
    // ends it.
    h.clock->advance(2.0);  // 3 s after the first call
    EXPECT_EQ(h.studio->toast(), "Second");
    h.clock->advance(0.4);
    EXPECT_EQ(h.studio->toast(), "");

    h.studio->showToast("Same");
    h.clock->advance(1);
    // The same text again still restarts the time: at 3 s it has been up for 2.0 s, at 3.5 s for
    // 2.5 s and is gone.
    h.studio->showToast("Same");
    h.clock->advance(2.0);
    EXPECT_EQ(h.studio->toast(), "Same");
    h.clock->advance(0.5);
    EXPECT_EQ(h.studio->toast(), "");
}

TEST(StudioState, ObserversRunOnEveryAssignment) {
    StudioHarness h;
    Studio& s = *h.studio;

    s.setPage(Page::pill);
    s.setAgentIDs({QUuid::createUuid()});
    // Assigning the pill page again keeps the agent ids; leaving for home clears them.
    s.setPage(Page::pill);
    EXPECT_EQ(s.agentIDs().size(), 1);
    s.setPage(Page::home);
    EXPECT_TRUE(s.agentIDs().isEmpty());

    s.setHighlightedShortcut("s");
    s.setChangingShortcut(true);
    s.setShortcuts(false);  // already false: the observer still clears both
    EXPECT_EQ(s.highlightedShortcut(), "");
    EXPECT_FALSE(s.changingShortcut());

    // Writing ends: a waiting note write is flushed.
    const QUuid id = addDraft(h, "a.png");
    s.setWriting(true);
    h.shelf().editNote(id, "hello");
    s.setWriting(false);
    // The write runs apart from this call, so it has to be finished before the folder is read
    // again.
    h.shelf().waitForWrites();
    // A second store on the same folder sees only what reached the disk, not the first one's
    // memory.
    ThoughtShelf reread(h.captures);
    EXPECT_EQ(reread.item(id)->note, "hello");
}

TEST(StudioState, SettersNotifyOnlyOnRealChange) {
    StudioHarness h;
    QSignalSpy info(h.studio.get(), &Studio::infoChanged);
    h.studio->setInfo("x");
    h.studio->setInfo("x");
    EXPECT_EQ(info.count(), 1);
    QSignalSpy page(h.studio.get(), &Studio::pageChanged);
    // Home is already the page, so no signal goes out.
    h.studio->setPage(Page::home);
    EXPECT_EQ(page.count(), 0);
}

TEST(StudioState, BusyWhileOnlyADeviceToolScreenshotRuns) {
    StudioHarness h;
    h.listToolDevices("json:list-one-usb");
    ASSERT_TRUE(h.devBoost().selectedDevice());
    h.xcrun.screenshot("write");
    // Keeps the tool running long enough for busy() to be seen; recording() must stay false
    // meanwhile.
    h.xcrun.delay("1");
    h.devBoost().captureScreenshot(std::nullopt, h.file("x.png"), [](Result<QString>) {});
    EXPECT_TRUE(h.studio->busy());
    EXPECT_FALSE(h.studio->recording());
    // Lets the tool finish before the harness is destroyed.
    waitUntil([&] { return !h.devBoost().capturing(); }, 10000);
}

TEST(StudioState, RegisteringAChord) {
    StudioHarness h;
    const Chord chord{40, 0x1100, "⌃⌘K"};
    h.studio->setChangingShortcut(true);
    h.studio->registerChord(chord);
    EXPECT_FALSE(h.studio->changingShortcut());
    EXPECT_EQ(h.studio->chord(), chord);
    // Stored under the key that is read at start, so the choice survives a restart.
    EXPECT_EQ(Chord::fromJson(h.defaults.value(Studio::kOpenShortcutKey)), chord);

    h.hotKeys->refuse = true;
    h.studio->registerChord(Chord{1, 0x100, "⌘S"});
    // A refused chord leaves the earlier one in force, and the message names the refused one as
    // Ctrl+S, not by its own label.
    EXPECT_EQ(h.studio->chord(), chord);
    EXPECT_EQ(h.studio->shortcutIssue(), "Ctrl+S is in use. Choose another shortcut.");
}

#include "studio/DeviceSources.h"
#include "support/MemoryKeychain.h"

TEST(DeviceSources, BuildAControllerThatStartsNoWork) {
    TempFolder folder;
    MemoryUserDefaults defaults;
    NoLoginItem login;
    AppSettings settings(defaults, login);
    StudioParts parts = deviceSourceParts(defaults, std::make_shared<MemoryKeychain>());
    // Handed over by address, so `settings` must outlive the controller; being declared before it
    // sees to that.
    parts.settings = &settings;
    parts.shell = std::make_unique<FakeIslandShell>();
    parts.screens = std::make_unique<FakeScreens>();
    parts.pasteboard = std::make_unique<FakePasteboard>();
    parts.apps = std::make_unique<FakeRunningApps>();
    parts.alerts = std::make_unique<FakeAlerts>();
    parts.clock = std::make_unique<FakeClock>();
    parts.motion = std::make_unique<FakeMotion>();
    parts.storage = folder.file("Captures");
    Studio studio(std::move(parts));
    EXPECT_EQ(studio.phone().phase(), WirelessPhase::idle);
    EXPECT_EQ(studio.phone().message(), "Take screenshots and record your screen over Wi-Fi.");
    EXPECT_EQ(studio.phone().folder(), folder.file("Captures"));
    // Building the controller must neither start looking for USB devices nor take the phone out of
    // idle.
    EXPECT_FALSE(studio.usb().discoveryEnabled());
    EXPECT_TRUE(studio.usb().devices().isEmpty());
}
