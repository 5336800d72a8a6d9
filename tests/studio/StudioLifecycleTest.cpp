/*
 * Follows the studio from its first show to quitting and checks when the hot key, the USB
 * monitoring, the phone and the device tool are started, stopped or left alone. Showing the island
 * attaches everything once, after its first frame; later shows restart device work only if the
 * island was hidden. Quitting and disconnecting depend on whether a capture is busy. The closing
 * tests cover the store, whose launch work waits for its list and whose first sweep also waits for
 * the frame. The tool runs as a separate script, so tests that start a refresh wait for it to end.
 */
#include "StudioHarness.h"

#include "store/Manifest.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(StudioLifecycle, TheFirstShowBuildsTheIslandAndStartsTheHotKeyAndTheDevices) {
    StudioHarness h;
    EXPECT_FALSE(h.studio->opened());
    h.studio->show();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->built);
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(h.hotKeys->installed, (QPair<unsigned, unsigned>{49, 0x800}));
    EXPECT_TRUE(h.usb->monitoring);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("listen")));
    // The refresh is still running when show() returns, because the tool works in the background.
    // The wait below lets it end before the test goes on.
    EXPECT_TRUE(h.studio->devBoost().refreshing());
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);

    // The hot key toggles the island.
    h.hotKeys->press();
    EXPECT_FALSE(h.shell->visible);
    h.hotKeys->press();
    EXPECT_TRUE(h.shell->visible);
    // Two toggles later there is still a single registration, so hiding and showing do not
    // register the hot key again.
    EXPECT_EQ(h.hotKeys->attempts.size(), 1);
}

// The island's first frame is painted before the hot key and the device work start; they follow it in
// their order.
TEST(StudioLifecycle, TheHotKeyAndTheDevicesFollowTheIslandsFirstFrameInTurn) {
    StudioHarness h;
    // Holds the first frame back until showFrame() is called, which splits the start into a part
    // before it and a part after it.
    h.shell->frameShown = false;
    // Empty means that listening has not been seen yet, which also lets the handler below record
    // the first time and ignore later ones.
    std::optional<bool> keyAtListen;
    std::optional<bool> monitoringAtListen;
    std::optional<bool> refreshingAtListen;
    QObject::connect(h.phone, &WirelessLink::stateChanged, [&] {
        if (keyAtListen || h.phone->phase() != WirelessPhase::listening) return;
        keyAtListen = h.hotKeys->installed.has_value();
        monitoringAtListen = h.usb->monitoring;
        refreshingAtListen = h.studio->devBoost().refreshing();
    });
    h.studio->show();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->visible);
    EXPECT_TRUE(h.hotKeys->attempts.isEmpty());
    EXPECT_FALSE(h.usb->monitoring);
    EXPECT_FALSE(h.phone->calls.contains(QStringLiteral("listen")));
    EXPECT_FALSE(h.studio->devBoost().refreshing());

    h.shell->showFrame();
    EXPECT_EQ(h.hotKeys->installed, (QPair<unsigned, unsigned>{49, 0x800}));
    EXPECT_TRUE(h.usb->monitoring);
    EXPECT_EQ(h.phone->calls.count(QStringLiteral("listen")), 1);
    // An empty optional equals neither true nor false, so these checks also fail if listening
    // never came. Together they fix the order: hot key, USB monitoring, phone, then the device
    // refresh.
    EXPECT_EQ(keyAtListen, true);
    EXPECT_EQ(monitoringAtListen, true);
    EXPECT_EQ(refreshingAtListen, false);
    EXPECT_TRUE(h.studio->devBoost().refreshing());
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);

    // A hot key pressed right after the frame acts.
    h.hotKeys->press();
    EXPECT_FALSE(h.shell->visible);
}

// Quitting while the island's first frame is still to come ends what never started without harm, and
// nothing starts after it.
TEST(StudioLifecycle, QuittingBeforeTheIslandsFirstFrameStartsNothingAfterwards) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    h.shell->frameShown = false;
    h.studio->show();
    h.studio->quit();
    EXPECT_EQ(terminate.count(), 1);
    // The session is ended although listening never began, and the exact list shows that no
    // "listen" came before it.
    EXPECT_EQ(h.phone->calls, (QStringList{"end"}));

    h.shell->showFrame();
    EXPECT_TRUE(h.hotKeys->attempts.isEmpty());
    EXPECT_FALSE(h.usb->monitoring);
    EXPECT_EQ(h.phone->calls, (QStringList{"end"}));
    EXPECT_FALSE(h.studio->devBoost().refreshing());
}

TEST(StudioLifecycle, ARefusedHotKeyAtTheFirstAttachOnlySetsTheIssue) {
    StudioHarness h;
    // The refusal must not cut the start short: the island is still visible, and USB monitoring
    // and the refresh, which come after the hot key, still run.
    h.hotKeys->refuse = true;
    h.studio->ensureIslandPanel();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(h.studio->shortcutIssue(), QStringLiteral("Alt+Space is in use. Choose another shortcut."));
    EXPECT_TRUE(h.usb->monitoring);
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(StudioLifecycle, EnsuringTheIslandTwiceAttachesOnce) {
    StudioHarness h;
    h.studio->ensureIslandPanel();
    h.studio->ensureIslandPanel();
    // Both the registration and the ordering in of the window are counted, so a second call that
    // repeated either would show up here.
    EXPECT_EQ(h.hotKeys->attempts.size(), 1);
    EXPECT_EQ(h.shell->orderInCalls, 1);
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(StudioLifecycle, TheWorkspaceLayoutBecomesTheIslandSize) {
    StudioHarness h;
    QSignalSpy spy(h.studio.get(), &Studio::islandSizeChanged);
    h.studio->updateIslandGeometry(IslandLayout{QSizeF(500, 300), 26, 0, 58, 0});
    // The size is the same and other fields differ, so the signal count stays at one: the studio
    // reports a change of size, not of layout.
    h.studio->updateIslandGeometry(IslandLayout{QSizeF(500, 300), 20, 0, 64, 0});
    EXPECT_EQ(h.studio->islandSize(), QSizeF(500, 300));
    EXPECT_EQ(spy.count(), 1);
}

TEST(StudioLifecycle, QuittingWhenIdleEndsTheSessionAndAsksTheAppToExit) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    // The studio was never shown, so monitoring is switched on by hand. Otherwise the check that
    // quitting stops it would pass without quit() doing anything.
    h.usb->monitoring = true;
    h.studio->quit();
    EXPECT_EQ(terminate.count(), 1);
    EXPECT_FALSE(h.usb->monitoring);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("end")));
}

TEST(StudioLifecycle, QuittingWhileACaptureIsBusyWaitsForTheAnswer) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    // A starting capture already counts as busy, so quit() neither ends the phone session nor asks
    // the app to exit by itself.
    h.phone->become(WirelessPhase::starting);
    ASSERT_TRUE(h.studio->busy());
    h.studio->quit();
    EXPECT_EQ(terminate.count(), 0);
    EXPECT_FALSE(h.phone->calls.contains(QStringLiteral("end")));
}

namespace {

bool launched(const FakeXcrun& xcrun) {
    for (const QStringList& call : xcrun.calls()) {
        // Matches a whole argument equal to "launch", not a part of a longer one.
        if (call.contains(QStringLiteral("launch"))) return true;
    }
    return false;
}

}  // namespace

TEST(StudioLifecycle, ShowingAHiddenIslandRestartsTheDeviceWorkAndLaunchesTheCompanion) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
    h.studio->hideCompletely(false, false);
    // Cleared by hand, so that finding it true again can only be the work of the second show().
    h.usb->monitoring = false;
    // The device is listed before the island comes back, so the automatic launch has a device to
    // start the companion on.
    h.listToolDevices("json:list-one-usb");
    h.devBoost().setAutoLaunchCompanion(true);

    h.studio->show();
    EXPECT_TRUE(h.usb->monitoring);
    // The launch is already under way when show() returns, and it ends later in the background.
    EXPECT_TRUE(h.devBoost().launching());
    ASSERT_TRUE(waitUntil([&] { return !h.devBoost().launching(); }, 10000));
    EXPECT_TRUE(launched(h.xcrun));
    // Silent: a failed automatic launch says nothing.
    EXPECT_TRUE(h.studio->toast().isEmpty());
    EXPECT_TRUE(h.studio->info().isEmpty());
}

TEST(StudioLifecycle, ShowingAVisibleIslandOrAUsbDeviceStartsNoDeviceWork) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
    h.listToolDevices("json:list-one-usb");
    h.devBoost().setAutoLaunchCompanion(true);
    // Cleared while the island is visible: had show() restarted the device work, this would be
    // true again.
    h.usb->monitoring = false;
    h.studio->show();
    EXPECT_FALSE(h.usb->monitoring);
    EXPECT_FALSE(h.devBoost().launching());

    // Hidden, but a USB device is there: no companion launch.
    h.studio->hideCompletely(false, false);
    // The listed device and the automatic launch setting are unchanged from above, so the attached
    // USB device is what holds the launch back. Monitoring restarts all the same.
    h.usb->attach({UsbDevice{QStringLiteral("u1"), QStringLiteral("Desk iPad")}});
    h.studio->show();
    EXPECT_TRUE(h.usb->monitoring);
    EXPECT_FALSE(h.devBoost().launching());
    // The log covers the whole test, so this rules out a launch from the earlier show() as well.
    EXPECT_FALSE(launched(h.xcrun));
}

TEST(StudioLifecycle, ANoteBeingWrittenKeepsTheKeysAndEndingItGivesThemBack) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
    // Taken as a baseline, since the first show has already focused the content. The later checks
    // compare against it.
    const int focused = h.shell->focusContentCalls;
    EXPECT_GT(focused, 0);

    h.studio->setWriting(true);
    const int keyCalls = h.shell->makeKeyCalls;
    h.studio->show();
    h.studio->reclaimKeyIfVisible();
    // While a note is written the window may still be made key, but the content must not take the
    // focus, as that would pull the typing out of the note.
    EXPECT_GT(h.shell->makeKeyCalls, keyCalls);
    EXPECT_EQ(h.shell->focusContentCalls, focused);

    // The window already is key: the island still takes the keys back from the note.
    h.studio->setWriting(false);
    // Makes sure the window is key beforehand, so the extra focus call below cannot be a side
    // effect of making it key.
    ASSERT_TRUE(h.shell->key);
    h.studio->reclaimKeyIfVisible();
    EXPECT_EQ(h.shell->focusContentCalls, focused + 1);
}

TEST(StudioLifecycle, ReclaimingTheKeysSkipsThePillASheetAndAHiddenIsland) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
    const int before = h.shell->focusContentCalls;
    // Each hindrance is undone before the next is set up, so the sheet, the pill and the hidden
    // island are tried one at a time. One baseline serves all three, as none may add a focus call.
    h.shell->sheet = true;
    h.studio->reclaimKeyIfVisible();
    h.shell->sheet = false;
    h.studio->setPage(Page::pill);
    h.studio->reclaimKeyIfVisible();
    h.studio->setPage(Page::home);
    h.studio->hideCompletely(false, false);
    h.studio->reclaimKeyIfVisible();
    EXPECT_EQ(h.shell->focusContentCalls, before);
}

TEST(StudioLifecycle, EndingTheSessionListensAgainOnHomeAndLeavesThePill) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
    h.phone->become(WirelessPhase::ready);
    // Drops the calls made by the first show, so the list below holds what disconnect() alone did,
    // in order.
    h.phone->calls.clear();
    h.studio->disconnect();
    EXPECT_EQ(h.phone->calls, (QStringList{"end", "listen"}));
    EXPECT_EQ(h.phone->phase(), WirelessPhase::listening);

    // The disconnect above left the phone listening, so it is made ready again to give the pill
    // case a session to end.
    h.phone->become(WirelessPhase::ready);
    h.studio->setPage(Page::pill);
    h.studio->disconnect();
    EXPECT_EQ(h.studio->page(), Page::home);
    EXPECT_FALSE(h.shell->visible);

    // While a capture is busy nothing happens.
    h.phone->become(WirelessPhase::starting);
    // Cleared after the phone turns busy, so an empty list means that disconnect() returned
    // without touching it.
    h.phone->calls.clear();
    h.studio->disconnect();
    EXPECT_TRUE(h.phone->calls.isEmpty());
}

TEST(StudioLifecycle, TheQuitQuestionQuitsOnlyOnItsSecondButton) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    h.phone->become(WirelessPhase::starting);
    // The answer is an index into the buttons: 0 is "Keep Capturing" and 1 is "Quit Glimmet". With
    // -1 the fake keeps the question open and leaves its reply in pending.
    h.alerts->answer = 0;
    h.studio->quit();
    ASSERT_EQ(h.alerts->asked.size(), 1);
    EXPECT_EQ(h.alerts->asked.first(), (AlertRequest{"Quit before this capture finishes?",
                                                     "Your current capture may be lost.",
                                                     {"Keep Capturing", "Quit Glimmet"}}));
    EXPECT_EQ(terminate.count(), 0);
    EXPECT_FALSE(h.phone->calls.contains(QStringLiteral("end")));

    // While the question is up, quitting again asks nothing more.
    h.alerts->answer = -1;
    h.studio->quit();
    h.studio->quit();
    // One question from the first part and one from the two quits just made: the second of them
    // found a question already up.
    EXPECT_EQ(h.alerts->asked.size(), 2);
    // Answering the open question with 0 keeps the capture and also frees the studio to ask again,
    // which the third question below relies on.
    h.alerts->pending(0);
    EXPECT_EQ(terminate.count(), 0);

    h.alerts->answer = 1;
    h.studio->quit();
    EXPECT_EQ(h.alerts->asked.size(), 3);
    EXPECT_EQ(terminate.count(), 1);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("end")));
}

TEST(StudioLifecycle, TheHotKeyOnThePillOrDuringTheExitShowsTheIslandAtHome) {
    StudioHarness h;
    h.studio->show();
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);

    // On the pill the hot key shows (back home with the draft open) instead of hiding.
    h.studio->setPage(Page::pill);
    // A random id stands for no thought on the shelf, so the match with the draft below shows that
    // toggle() replaced it.
    h.studio->setOpenThoughtID(QUuid::createUuid());
    h.studio->toggle();
    EXPECT_EQ(h.studio->page(), Page::home);
    EXPECT_EQ(h.studio->openThoughtID(), h.studio->draftID());
    EXPECT_TRUE(h.shell->visible);
    // No ordering out at all, so the island was not hidden and shown again on the way home.
    EXPECT_EQ(h.shell->orderOutCalls, 0);

    // A dismissal that asked for home has not reached it before the window is out.
    h.shell->finishOrderOutAtOnce = false;
    h.studio->setPage(Page::editor);
    h.studio->setShortcuts(true);
    h.studio->hideCompletely(true, false);
    EXPECT_EQ(h.studio->page(), Page::editor);
    EXPECT_TRUE(h.studio->shortcuts());

    // Pressed again during the exit: the reset applies first, then the island comes back.
    h.studio->toggle();
    EXPECT_EQ(h.studio->page(), Page::home);
    EXPECT_FALSE(h.studio->shortcuts());
    EXPECT_TRUE(h.shell->visible);
    // The stale exit ending later resets nothing more.
    h.studio->setShortcuts(true);
    h.shell->pendingOrderOut();
    EXPECT_TRUE(h.studio->shortcuts());
}

namespace {

// A thought in the trash long enough for the first sweep to delete it with its file.
Thought expiredTrash(const QString& file) {
    Thought expired;
    expired.bucket = ThoughtBucket::trash;
    expired.files = {file};
    // The time is counted back from a FakeClock, not from the system time, because the studio
    // under test runs on a fake clock too. 90 * 86400 is 7,776,000 seconds, or ninety days.
    expired.trashedAt = FakeClock().date().plus(-90 * 86400.0);
    return expired;
}

}  // namespace

// Launch reads nothing of a store whose manifest is still being read; once its list is in, the
// unfiled captures join the draft from the manifest, which is the open thought, and the first sweep
// runs on the whole list.
TEST(StudioLifecycle, LaunchWorkOnTheStoreWaitsForItsList) {
    TempFolder root;
    const QString captures = root.file(QStringLiteral("Captures"));
    Thought draft;
    draft.bucket = ThoughtBucket::draft;
    draft.files = {QStringLiteral("a.png")};
    const Thought expired = expiredTrash(QStringLiteral("old.png"));
    // The manifest, the files and the unfiled entry are all in place before the harness is built,
    // as the studio may read them from then on.
    root.write(QStringLiteral("Captures/Shelf.json"), encodeManifest({draft, expired}));
    for (const char* name : {"a.png", "b.png", "old.png"}) root.write(QStringLiteral("Captures/") + name, "x");
    MemoryUserDefaults defaults;
    defaults.setValue(Studio::kUnfiledCapturesKey, QJsonArray{QStringLiteral("b.png")});

    // The last argument leaves the store unopened, so the state before its list is in can be
    // checked. The defaults are declared earlier and so outlive the harness that refers to them.
    StudioHarness h(&defaults, captures, false, nullptr, false, nullptr, nullptr, true);
    h.studio->show();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_FALSE(h.shelf().isOpen());
    EXPECT_TRUE(h.studio->openThoughtID().isNull());

    h.shelf().waitForOpen();
    EXPECT_EQ(h.studio->openThoughtID(), draft.id);
    // The unfiled capture goes after the file that the manifest already lists.
    EXPECT_EQ(h.shelf().item(draft.id)->files, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    // The entry is removed once its files have joined the draft, so a later launch does not file
    // them again.
    EXPECT_TRUE(defaults.value(Studio::kUnfiledCapturesKey).isUndefined());
    // The sweep waits on the fake clock. Advancing by zero runs what is already due without
    // letting time pass.
    h.clock->advance(0);
    // Polls for both the list entry and the file, since the file may go a little later than the
    // entry.
    EXPECT_TRUE(
        waitUntil([&] { return !h.shelf().item(expired.id) && !root.exists(QStringLiteral("Captures/old.png")); }));
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

// A store whose list comes in while the island's first frame is still to come gets its first sweep once
// the frame is up.
TEST(StudioLifecycle, AStoreOpenedBeforeTheIslandsFirstFrameIsSweptAfterIt) {
    TempFolder root;
    const QString captures = root.file(QStringLiteral("Captures"));
    const Thought expired = expiredTrash(QStringLiteral("old.png"));
    root.write(QStringLiteral("Captures/Shelf.json"), encodeManifest({expired}));
    root.write(QStringLiteral("Captures/old.png"), "x");

    StudioHarness h(nullptr, captures, false, nullptr, false, nullptr, nullptr, true);
    h.shell->frameShown = false;
    h.studio->show();
    h.shelf().waitForOpen();
    // Shows that the list is in and the thought still there. Without this, the check for its
    // absence below would also pass on a store that had never loaded it.
    ASSERT_TRUE(h.shelf().item(expired.id));

    // The list came in first here and the frame second, the reverse of the test above, and the
    // sweep must still happen.
    h.shell->showFrame();
    h.clock->advance(0);
    EXPECT_TRUE(
        waitUntil([&] { return !h.shelf().item(expired.id) && !root.exists(QStringLiteral("Captures/old.png")); }));
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}
