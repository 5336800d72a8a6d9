/*
 * Follows a capture from the key press to the thought it ends up in, over the three ways to reach
 * a phone: the companion app, a USB connection and the device tool. The harness plays the phone,
 * the USB side, the tool and the clock, so a test starts an action, lets the device answer, refuse
 * or fail, and then checks the page, the status line and the shelf. Companion and USB answers are
 * triggered by the test and checked directly, while the device tool's are waited for. The last
 * test covers two launches that share one folder and one set of defaults.
 */
#include "StudioHarness.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

// Encodes in memory, since these bytes stand for what the phone sends. Writing them to the
// Captures folder is left to the delivery.
QByteArray pngBytes(QSize size = {20, 40}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Saved marks in the sidecar of a capture.
void writeMarks(const QString& media) {
    ClipTimeline timeline;
    ClipTimeline::Mark mark;
    // Two points make one mark, so a count of 1 is expected when the capture opens.
    mark.samples = {ClipTimeline::Sample{QPointF(0.2, 0.3), 0}, ClipTimeline::Sample{QPointF(0.4, 0.5), 0}};
    timeline.marks = {mark};
    ASSERT_TRUE(timeline.save(media).ok());
}

class StudioCapture : public ::testing::Test {
protected:
    StudioHarness h;
    Studio& s = *h.studio;
};

}  // namespace

TEST_F(StudioCapture, NothingConnectedShowsHomeOrExplainsInTheEditor) {
    s.setPage(Page::shelf);
    s.action("s");
    // From a gallery page the key leads home, and the status line stays empty. In the editor it
    // gives the explanation instead.
    EXPECT_EQ(s.page(), Page::home);
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(s.info(), "");

    const QUuid id = h.shelf().add(h.png("a.png"), std::nullopt, ThoughtBucket::draft);
    s.open(id, true, 0);
    s.action("s");
    EXPECT_EQ(s.info(), "Connect your iPhone over USB or Wi-Fi to add more captures.");
}

TEST_F(StudioCapture, CompanionScreenshotLandsInTheDraftAndOpensWithItsMarks) {
    const QUuid draft = h.shelf().add(h.png("first.png"), std::nullopt, ThoughtBucket::draft);
    s.setOpenThoughtID(draft);
    h.phone->become(P::ready, "Ready to capture");

    // The target thought is fixed now, when the capture starts, and not when the picture arrives.
    s.action("s");
    EXPECT_EQ(h.phone->phase(), P::receiving);
    EXPECT_TRUE(s.busy());
    // The user opens another thought meanwhile; the capture still joins the one open when it started.
    const QUuid other = h.shelf().add(h.png("other.png"), std::nullopt, ThoughtBucket::shelf);
    s.setOpenThoughtID(other);

    // The companion's image arrives with a sidecar already beside it.
    writeMarks(h.file("shot.png"));
    h.phone->deliver("shot.png", pngBytes());
    h.phone->become(P::ready, "Ready to capture");

    const auto thought = h.shelf().item(draft);
    ASSERT_TRUE(thought);
    EXPECT_EQ(thought->files, QStringList({"first.png", "shot.png"}));
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.selected(), draft);
    EXPECT_EQ(s.openThoughtID(), draft);
    // The capture was appended after first.png, so the editor opens on the second file.
    EXPECT_EQ(s.index(), 1);
    EXPECT_EQ(s.currentFile(), h.file("shot.png"));
    EXPECT_EQ(s.still().marks().size(), 1);
    EXPECT_FALSE(s.hasEditor());
    // The picture is loaded in the background, while the page, the file and the marks are in place
    // already.
    EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    EXPECT_EQ(s.pictureSize(), QSizeF(20, 40));
    EXPECT_EQ(s.info(), "");
}

TEST_F(StudioCapture, ArrivingCaptureWithoutAnyThoughtMakesANewDraft) {
    h.phone->become(P::ready);
    s.action("s");
    h.phone->deliver("new.png", pngBytes());
    ASSERT_EQ(h.shelf().thoughts().size(), 1);
    const Thought made = h.shelf().thoughts().first();
    EXPECT_EQ(made.bucket, ThoughtBucket::draft);
    EXPECT_EQ(s.openThoughtID(), made.id);
    EXPECT_EQ(s.page(), Page::editor);
}

TEST_F(StudioCapture, CompanionRefusingAtOnceShowsItsMessage) {
    h.phone->become(P::ready, "Ready to capture");
    // The request fails straight away, so the phone never leaves the ready phase and the message
    // has to come from the refused call.
    h.phone->refuse = true;
    s.action("r");
    EXPECT_EQ(s.info(), "Couldn’t create the captures folder.");
    EXPECT_EQ(h.phone->phase(), P::ready);
}

TEST_F(StudioCapture, PhoneFallingBackWhileAwaitedShowsItsMessage) {
    h.phone->become(P::ready);
    s.action("s");
    // Going back to ready without delivering anything ends the wait. The phone's own text becomes
    // the status line, and the studio is free again.
    h.phone->become(P::ready, "No frame available. Try again.");
    EXPECT_EQ(s.info(), "No frame available. Try again.");
    EXPECT_FALSE(s.busy());
}

TEST_F(StudioCapture, CompanionRecordingRoad) {
    h.phone->become(P::ready);
    s.action("r");
    EXPECT_EQ(h.phone->phase(), P::starting);
    // The take begins when the phone reports that it is recording, not when the key is pressed.
    h.phone->startRecordingAt(h.clock->now());
    ASSERT_TRUE(s.hasLiveTake());
    LiveTakePort* take = s.liveTake();
    EXPECT_EQ(take->movie(), h.file("phone-movie.mp4"));
    // A later report of the same recording keeps the take.
    h.phone->become(P::recording);
    // The same pointer, so a repeated report doesn't start a new take and lose what was gathered
    // in the first.
    EXPECT_EQ(s.liveTake(), take);
    EXPECT_TRUE(s.recording());

    // The harness's clock is moved by hand, so three seconds of recording take no real time.
    h.clock->advance(3);
    s.action("enter");  // stops like "r"
    EXPECT_EQ(h.phone->phase(), P::receiving);
    h.phone->become(P::receiving);
    h.phone->deliverMovie("movie");
    EXPECT_FALSE(s.hasLiveTake());
    EXPECT_EQ(s.page(), Page::editor);
    ASSERT_TRUE(s.hasEditor());
    EXPECT_EQ(s.editor()->file(), h.file("phone-movie.mp4"));
    EXPECT_TRUE(s.picture().isNull());
    // Nothing was drawn: no sidecar is left beside the movie.
    EXPECT_FALSE(QFileInfo::exists(h.file("phone-movie.json")));
}

TEST_F(StudioCapture, EscapeDuringACompanionRecordingThrowsTheMovieAway) {
    h.phone->become(P::ready);
    s.action("r");
    h.phone->startRecordingAt(h.clock->now());
    // The take is dropped at once, but the phone still has its movie to send. The studio must
    // remember to delete that file when it arrives.
    s.action("escape");
    EXPECT_FALSE(s.hasLiveTake());
    EXPECT_EQ(h.phone->phase(), P::receiving);
    // Taken before the delivery, so the path is at hand afterwards to check that the file is gone.
    const QString movie = *h.phone->recording();
    h.phone->deliverMovie("movie");
    EXPECT_FALSE(QFileInfo::exists(movie));
    EXPECT_TRUE(h.shelf().thoughts().isEmpty());
    h.phone->become(P::ready);

    // The next capture is accepted normally.
    s.action("s");
    h.phone->deliver("after.png", pngBytes());
    EXPECT_EQ(h.shelf().thoughts().size(), 1);
}

TEST_F(StudioCapture, UsbScreenshotRoad) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.show();
    EXPECT_TRUE(s.usingUSB());
    EXPECT_EQ(h.usb->previewCalls.last(), true);  // auto-preview on the home page
    s.action("s");
    EXPECT_TRUE(s.busy());
    s.action("f");  // busy: ignored
    EXPECT_EQ(s.page(), Page::home);
    h.usb->finishScreenshot();
    ASSERT_EQ(h.shelf().thoughts().size(), 1);
    const QString name = h.shelf().thoughts().first().files.first();
    EXPECT_TRUE(name.endsWith(".png"));
    // 36 characters and the 4 of ".png": the length of a UUID written with its hyphens.
    EXPECT_EQ(name.size(), 40);
    EXPECT_EQ(s.page(), Page::editor);
}

TEST_F(StudioCapture, UsbScreenshotCancelledWhileRunningIsDeleted) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.show();
    s.action("s");
    // The screenshot is already under way, so escape can't stop the file from being written. It is
    // deleted when the device reports that it has finished.
    s.action("escape");  // cancel and hide
    EXPECT_FALSE(h.shell->visible);
    const QString file = h.usb->pendingFile;
    h.usb->finishScreenshot();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(h.shelf().thoughts().isEmpty());
}

TEST_F(StudioCapture, UsbFailuresReachTheStatusLine) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.action("s");
    h.usb->finishScreenshot(false);
    EXPECT_EQ(s.info(), "USB screen stream is not active.");
}

TEST_F(StudioCapture, UsbRecordingRoad) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.show();
    // Set before recording starts, so that the check below can show that the take uses the start
    // time reported by the USB side.
    h.usb->start = h.clock->now();
    s.action("r");
    ASSERT_TRUE(h.usb->isRecording());
    ASSERT_TRUE(s.hasLiveTake());
    EXPECT_EQ(s.recordingStartedAt(), h.usb->start);
    s.action("r");
    EXPECT_FALSE(s.hasLiveTake());
    ASSERT_EQ(h.shelf().thoughts().size(), 1);
    EXPECT_TRUE(h.shelf().thoughts().first().files.first().endsWith(".mp4"));
    EXPECT_TRUE(s.hasEditor());
}

TEST_F(StudioCapture, UsbRecordingInterruptedDropsTheTake) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.action("r");
    ASSERT_TRUE(s.hasLiveTake());
    // Calls the handler directly, as the USB side would on losing the recording. The live take
    // must not outlive it.
    h.usb->onRecordingInterrupted();
    EXPECT_FALSE(s.hasLiveTake());
}

TEST_F(StudioCapture, LockedUsbDeviceTakesNothing) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    h.usb->delay = PreviewDelay::waiting();
    s.action("s");
    EXPECT_FALSE(s.busy());
    // No screenshot was handed to the device, so nothing is left waiting for an answer.
    EXPECT_FALSE(static_cast<bool>(h.usb->pendingScreenshot));
}

TEST_F(StudioCapture, TwoUsbDevicesOpenTheChooserAndAPickTakesTheShot) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}, UsbDevice{"u2", "iPad"}});
    s.setShortcuts(true);
    s.action("s");
    // The value tells what the pick is for: false for a screenshot, true for a movie, and nothing
    // when no chooser is open. Opening the chooser also closes the help panel.
    EXPECT_EQ(s.choosingDeviceForMovie(), std::optional<bool>(false));
    EXPECT_FALSE(s.shortcuts());
    KeyPress two;
    two.keyCode = 19;
    two.characters = two.charactersIgnoringModifiers = "2";
    // Picking a device selects it and takes the shot in one step, without a second press of "s".
    EXPECT_TRUE(s.key(two));
    EXPECT_EQ(s.choosingDeviceForMovie(), std::nullopt);
    EXPECT_EQ(h.usb->selectedID, "u2");
    EXPECT_TRUE(static_cast<bool>(h.usb->pendingScreenshot));
}

TEST_F(StudioCapture, DeviceToolScreenshotAndCompanionLaunch) {
    h.listToolDevices("json:list-one-usb");
    // The phone is only listening and no USB screen is attached, so the capture has to go through
    // the device tool.
    h.phone->become(P::listening);
    ASSERT_TRUE(s.canCapture());

    // The user's own access to an existing Captures folder stays as it was.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(h.captures, open));
    h.xcrun.screenshot("write");
    s.action("s");
    EXPECT_TRUE(waitUntil([&] { return h.shelf().thoughts().size() == 1; }, 10000));
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_TRUE(QFile::permissions(h.captures) & QFileDevice::ReadOther);

    // Allows a launch for a name that is not asked for here, so opening the companion fails. The
    // toast comes first, and the failure reaches the status line later.
    h.xcrun.launchSucceedsFor("nothing");
    s.action("r");
    EXPECT_EQ(s.toast(), "Opening Glimmet on Studio iPhone…");
    EXPECT_TRUE(waitUntil([&] { return !s.info().isEmpty(); }, 10000));
    // The bridge's own description of the failed launch.
    EXPECT_TRUE(s.info().contains("could not be launched")) << s.info().toStdString();
    EXPECT_EQ(h.shelf().thoughts().size(), 1);
}

TEST_F(StudioCapture, DeviceToolScreenshotMakesAMissingFolderPrivate) {
    h.listToolDevices("json:list-one-usb");
    ASSERT_TRUE(QDir(h.captures).removeRecursively());
    h.xcrun.screenshot("write");
    s.action("s");
    EXPECT_TRUE(waitUntil([&] { return h.shelf().thoughts().size() == 1; }, 10000));
    // All the rights of the group and of others. A single one of them on the newly made folder
    // fails the test.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(h.captures) & others);
}

TEST_F(StudioCapture, DeviceToolFailureNamesTheDevice) {
    h.listToolDevices("json:list-one-usb");
    h.xcrun.screenshot("fail:1");
    s.action("s");
    EXPECT_TRUE(waitUntil([&] { return !s.info().isEmpty(); }, 10000));
    // Only the beginning is fixed, since the rest is the reason given for the failed screenshot.
    EXPECT_TRUE(s.info().startsWith("Couldn’t capture Studio iPhone: ")) << s.info().toStdString();
}

TEST_F(StudioCapture, PairingRequestShowsTheCodeOnlyWhenIdleOnHome) {
    h.phone->become(P::listening);
    // Writing, the help panel and the import view each hold the code back. They are switched on
    // one at a time and off again, so each is shown to be enough by itself.
    s.setWriting(true);
    h.phone->onPairingRequest(true);
    EXPECT_FALSE(s.revealCode());
    s.setWriting(false);
    s.setShortcuts(true);
    h.phone->onPairingRequest(true);
    EXPECT_FALSE(s.revealCode());
    s.setShortcuts(false);
    s.setShowImport(true);
    h.phone->onPairingRequest(true);
    EXPECT_FALSE(s.revealCode());
    s.setShowImport(false);
    h.phone->onPairingRequest(true);
    EXPECT_TRUE(s.revealCode());
    // When the request is withdrawn, the code is hidden again without the user doing anything.
    h.phone->onPairingRequest(false);
    EXPECT_FALSE(s.revealCode());
}

TEST_F(StudioCapture, SessionEndingOnAnEmptyPillHidesAndGoesHome) {
    h.phone->become(P::ready);
    s.show();
    s.setPage(Page::pill);
    // The pill has nothing to show once the session ends, so the window hides and the page is
    // reset for the next time it opens.
    h.phone->become(P::idle);
    EXPECT_FALSE(h.shell->visible);
    EXPECT_EQ(s.page(), Page::home);
}

TEST(StudioReadOnly, CaptureIntoAReadOnlyStoreIsKeptForTheNextLaunch) {
    // The defaults and the folder are declared outside the harness, so they outlive the first
    // launch and carry its state into the second.
    MemoryUserDefaults defaults;
    TempFolder folder;
    const QString captures = folder.file("Captures");
    QDir().mkpath(captures);
    // Text that is not valid JSON makes the shelf open read-only, so the manifest can't be
    // overwritten.
    folder.write("Captures/Shelf.json", "{ not json");
    QString name;
    {
        StudioHarness h(&defaults, captures);
        ASSERT_TRUE(h.shelf().readOnly());
        h.phone->become(P::ready);
        h.studio->action("s");
        name = QFileInfo(h.phone->deliver("kept.png", pngBytes())).fileName();
        // The capture can't be added to a thought, so the shelf page opens with an explanation in
        // place of the editor. The file itself stays in the folder.
        EXPECT_EQ(h.studio->page(), Page::shelf);
        EXPECT_EQ(h.studio->info(), Studio::kUnfiledCapture);
        EXPECT_TRUE(QFileInfo::exists(h.file(name)));
    }
    // The damaged manifest is dealt with; the next launch files the kept capture into a draft.
    QFile::remove(folder.file("Captures/Shelf.json"));
    StudioHarness next(&defaults, captures);
    ASSERT_FALSE(next.shelf().readOnly());
    ASSERT_EQ(next.shelf().thoughts().size(), 1);
    EXPECT_EQ(next.shelf().thoughts().first().files, QStringList({name}));
    EXPECT_EQ(next.studio->openThoughtID(), next.shelf().thoughts().first().id);
    // The note of unfiled captures is cleared once they are filed, or a later launch would file
    // the same picture again.
    EXPECT_TRUE(defaults.value(Studio::kUnfiledCapturesKey).isUndefined());
}
