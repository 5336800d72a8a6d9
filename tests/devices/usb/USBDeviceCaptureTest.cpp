/*
 * Runs USBDeviceCapture against a FakeScreenDirectory whose screens are mostly lavfi sources, and
 * checks which screen it picks, when a session starts, restarts and ends, and what its flags say
 * around stills and movies. A test fills the directory with setScreens() or plug(), asks the
 * capture for a preview, a still or a recording, and follows the answers through Outcome and the
 * counters in Fixture. A plain check after a call demands that the effect is there when the call
 * returns, while waitUntil() stands where frames, files or timers take their time.
 */
#include "devices/usb/USBDeviceCapture.h"
#include "devices/usb/USBErrors.h"
#include "support/FakeScreenDirectory.h"
#include "support/MovieProbe.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

media::MediaSource paced(const QString& graph) { return {QStringLiteral("lavfi"), graph, {}, true}; }

// The two screens differ in id, name and frame size, so a test can tell from any of these which
// one is in use.
const FakeScreenDirectory::Screen kPhone{{QStringLiteral("/dev/video0"), QStringLiteral("iPhone")},
                                         paced(QStringLiteral("testsrc2=size=1179x2556:rate=30,format=rgba,realtime"))};
const FakeScreenDirectory::Screen kPad{{QStringLiteral("/dev/video2"), QStringLiteral("iPad")},
                                       paced(QStringLiteral("testsrc2=size=640x480:rate=30,realtime"))};

// Member order matters: the capture is built from directory and writers, so both must be declared
// before it. It takes ownership of the directory, and the raw pointer only lets a test steer it
// while the capture lives.
struct Fixture {
    FakeScreenDirectory* directory = new FakeScreenDirectory;
    std::shared_ptr<ActiveWriters> writers = ActiveWriters::create();
    USBDeviceCapture capture{std::unique_ptr<ScreenDirectory>(directory), writers};
    int devicesChanged = 0;
    int interrupted = 0;

    Fixture() {
        capture.onDevicesChanged = [this] { ++devicesChanged; };
        capture.onRecordingInterrupted = [this] { ++interrupted; };
        // No lookup by default; the test about locked screens brings its own.
        capture.setLockedModelLookup(nullptr);
    }
};

// Written and read without a lock, so its completions have to run on the test's own thread.
struct Outcome {
    std::optional<Result<QString>> result;
    // Empties the last answer, so that wait() cannot return at once with the result of an earlier
    // request. The callback keeps this pointer, so the Outcome must outlive the request.
    USBDeviceCapture::Completion completer() {
        result.reset();
        return [this](Result<QString> r) { result = std::move(r); };
    }
    bool wait(int ms = 15000) {
        return waitUntil([this] { return result.has_value(); }, ms);
    }
};

}  // namespace

// With no screen there, setPreviewActive() only turns on discovery and the directory's watch. The
// wish is kept, and plug() starts the worker before it returns.
TEST(USBDeviceCaptureTest, APreviewWantedBeforeAnyScreenStartsWhenOneIsPlugged) {
    Fixture f;
    f.capture.setPreviewActive(true);
    EXPECT_TRUE(f.capture.discoveryEnabled());
    EXPECT_TRUE(f.directory->watching());
    EXPECT_FALSE(f.capture.worker());
    EXPECT_FALSE(f.capture.resolvedDevice());
    EXPECT_FALSE(f.capture.needsDeviceChoice());

    f.directory->plug({kPhone});
    EXPECT_EQ(f.devicesChanged, 1);
    ASSERT_TRUE(f.capture.worker());
    EXPECT_TRUE(f.capture.isPreviewing());
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().hasDirectStream(); }));
    EXPECT_EQ(f.capture.preview().size(), QSize(1179, 2556));
    EXPECT_TRUE(f.capture.preview().visible());
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().sampleSink().latestSample().has_value(); }));
    EXPECT_EQ(f.capture.preview().sampleSink().latestSample()->image.size(), QSize(1179, 2556));
    auto snapshot = f.capture.preview().snapshotCurrentFrame();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), QSize(1179, 2556));

    // Asking again reuses the worker.
    auto worker = f.capture.worker();
    f.capture.setPreviewActive(true);
    EXPECT_EQ(f.capture.worker(), worker);

    f.capture.stopMonitoring();
    EXPECT_FALSE(f.capture.worker());
    EXPECT_FALSE(f.capture.isPreviewing());
    EXPECT_FALSE(f.capture.preview().hasDirectStream());
    // Tested as a callable and not called: the function itself has to be unset once the session is
    // over.
    EXPECT_FALSE(f.capture.preview().snapshotCurrentFrame);
}

// The count of devicesChanged runs through the steps: 1 after the start, still 1 for an unknown
// id, 2 and 3 for choosing the pad twice, 3 for an equal list and 4 for a new name.
TEST(USBDeviceCaptureTest, SelectionAmongSeveralScreens) {
    Fixture f;
    f.directory->setScreens({kPhone, kPad});
    f.capture.startMonitoring();
    EXPECT_EQ(f.devicesChanged, 1);
    EXPECT_TRUE(f.capture.needsDeviceChoice());
    EXPECT_FALSE(f.capture.resolvedDevice());

    f.capture.selectDevice(QStringLiteral("/dev/video9"));
    EXPECT_EQ(f.devicesChanged, 1);
    EXPECT_FALSE(f.capture.selectedDeviceID());

    f.capture.selectDevice(kPad.device.id);
    EXPECT_EQ(f.devicesChanged, 2);
    EXPECT_EQ(f.capture.resolvedDevice(), kPad.device);
    f.capture.selectDevice(kPad.device.id);
    // Choosing the same screen again is reported too, so a report does not mean that the choice
    // differs.
    EXPECT_EQ(f.devicesChanged, 3);

    // The same screens again change nothing; a new name does.
    f.directory->plug({kPhone, kPad});
    EXPECT_EQ(f.devicesChanged, 3);
    auto renamed = kPhone;
    renamed.device.name = QStringLiteral("Work iPhone");
    f.directory->plug({renamed, kPad});
    EXPECT_EQ(f.devicesChanged, 4);

    // The chosen one goes: its choice goes too, and the remaining screen is meant.
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(f.capture.worker());
    EXPECT_EQ(f.capture.worker()->deviceID(), kPad.device.id);
    f.directory->plug({kPhone});
    EXPECT_FALSE(f.capture.selectedDeviceID());
    EXPECT_EQ(f.capture.resolvedDevice(), kPhone.device);
    ASSERT_TRUE(f.capture.worker());
    // The session moves to the remaining screen within plug(), hence no wait.
    EXPECT_EQ(f.capture.worker()->deviceID(), kPhone.device.id);

    // Two screens and no choice: no session.
    f.directory->plug({kPhone, kPad});
    // The phone was in use only as the sole screen and was not chosen, so the returning pad makes
    // it ambiguous and its running session ends.
    EXPECT_FALSE(f.capture.worker());
    f.capture.stopMonitoring();
}

// No preview is asked for here, so the request for a still has to open the session itself.
TEST(USBDeviceCaptureTest, ScreenshotStartsASessionAndWritesTheFullFrame) {
    Fixture f;
    TempFolder folder;
    f.directory->setScreens({kPhone});
    f.capture.startMonitoring();
    Outcome outcome;
    f.capture.captureScreenshot(folder.file("Captures/S.png"), outcome.completer());
    EXPECT_TRUE(f.capture.isCapturingScreenshot());
    ASSERT_TRUE(outcome.wait());
    // A session that has only just started may not have a frame within the wait.
    if (!outcome.result->ok()) {
        EXPECT_EQ(outcome.result->failure(), usb::noFrameYet());
        // The second try starts only when a frame is held, so this time a missing frame is no
        // excuse.
        ASSERT_TRUE(waitUntil([&] { return f.capture.worker()->latestSize().has_value(); }));
        f.capture.captureScreenshot(folder.file("Captures/S.png"), outcome.completer());
        ASSERT_TRUE(outcome.wait());
    }
    ASSERT_TRUE(*outcome.result) << outcome.result->failure().message.toStdString();
    EXPECT_FALSE(f.capture.isCapturingScreenshot());
    // The session opened for the still stays on after it.
    EXPECT_TRUE(f.capture.isPreviewing());
    // Decoded whole, not only its header.
    const QImage shot(folder.file("Captures/S.png"));
    EXPECT_EQ(shot.size(), QSize(1179, 2556));
    f.capture.stopMonitoring();
}

TEST(USBDeviceCaptureTest, CaptureRefusalsInTheSystemsWords) {
    Fixture f;
    TempFolder folder;
    Outcome outcome;
    f.capture.startMonitoring();
    f.capture.captureScreenshot(folder.file("a.png"), outcome.completer());
    // The refusal comes within the call, so the result is there without a wait.
    EXPECT_EQ(outcome.result->failure(), usb::noDeviceSelected());
    EXPECT_FALSE(f.capture.isCapturingScreenshot());
    EXPECT_EQ(f.capture.startRecording(folder.file("a.mp4")).failure(), usb::noDeviceSelected());
    f.capture.stopRecording(outcome.completer());
    EXPECT_EQ(outcome.result->failure(), usb::noRecordingInProgress());

    // Set before the screen is plugged in, so the requests below have a screen and fail for the
    // lack of access alone.
    f.directory->setAccess(CameraAccess::denied);
    f.directory->plug({kPhone});
    auto recorded = f.capture.startRecording(folder.file("a.mp4"));
    EXPECT_EQ(recorded.failure().message, "Allow Camera access in System Settings to record your USB device screen.");
    EXPECT_TRUE(f.capture.permissionDenied());
    EXPECT_FALSE(f.capture.isRecording());
    f.capture.captureScreenshot(folder.file("a.png"), outcome.completer());
    ASSERT_TRUE(outcome.wait());
    EXPECT_EQ(outcome.result->failure().message,
              "Allow Camera access in System Settings to capture your USB device screen.");
    EXPECT_EQ(outcome.result->failure().code, 2);
    EXPECT_FALSE(f.capture.isCapturingScreenshot());

    f.capture.stopMonitoring();
}

// While access is undecided, startRecording() asks for it and fails at once. A later grant opens
// the session but does not start the recording, whose caller has already been told that it failed.
TEST(USBDeviceCaptureTest, UndecidedAccessAsksAndStartsOnlyWhatIsStillWanted) {
    Fixture f;
    TempFolder folder;
    f.directory->setAccess(CameraAccess::notDetermined);
    f.directory->setScreens({kPhone});
    f.capture.startMonitoring();
    EXPECT_EQ(f.capture.startRecording(folder.file("a.mp4")).failure(), usb::recordingStreamInactive(false));
    EXPECT_EQ(f.capture.startRecording(folder.file("a.mp4")).failure().message, "USB screen stream is not active.");
    // One request for each of the two calls; the second is not folded into the first.
    EXPECT_EQ(f.directory->requests, 2);
    // Answers as the user would, with true for a grant.
    f.directory->pendingRequest(true);
    EXPECT_FALSE(f.capture.permissionDenied());
    EXPECT_TRUE(f.capture.worker());
    EXPECT_FALSE(f.capture.isRecording());

    // Granted after the screen went: nothing starts, and the refusal flag clears.
    f.capture.stopMonitoring();
    f.capture.startRecording(folder.file("b.mp4"));
    f.directory->setScreens({});
    f.capture.startMonitoring();
    f.directory->pendingRequest(true);
    EXPECT_FALSE(f.capture.worker());
    EXPECT_FALSE(f.capture.permissionDenied());
}

// Follows the flags as well as the movie: isRecording gives way to isFinishing within
// stopRecording(), and both are off once the completion has run.
TEST(USBDeviceCaptureTest, RecordsAnH264MovieAndHoldsItsNameWhileWriting) {
    Fixture f;
    TempFolder folder;
    f.directory->setScreens({kPhone});
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().hasDirectStream(); }));
    const QString movie = folder.file("R.mp4");
    // Drops from before the recording must not widen the upper bound on its length.
    const auto before = f.capture.worker()->statistics();
    ASSERT_TRUE(f.capture.startRecording(movie));
    EXPECT_TRUE(f.capture.isRecording());
    EXPECT_TRUE(f.capture.startedAt());
    EXPECT_TRUE(f.writers->isHeld("R.mp4"));
    // Hiding the preview during a recording changes nothing.
    f.capture.setPreviewActive(false);
    EXPECT_TRUE(f.capture.isPreviewing());
    // More than a second of movie makes the duration bounds below weigh more than a few frames of
    // slack.
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().currentFrameTimeProvider().value_or(0) > 1.0; }));

    // Taken before the stop, so later frames can only make the movie longer than this.
    const double recordedFor = f.capture.worker()->latestRecordingTime().value_or(0);
    Outcome outcome;
    f.capture.stopRecording(outcome.completer());
    EXPECT_FALSE(f.capture.isRecording());
    EXPECT_TRUE(f.capture.isFinishing());
    EXPECT_FALSE(f.capture.startedAt());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(*outcome.result) << outcome.result->failure().message.toStdString();
    EXPECT_FALSE(f.capture.isFinishing());
    EXPECT_FALSE(f.writers->isHeld("R.mp4"));
    const MovieProbe probe = MovieProbe::of(movie);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(probe.width, 1178);
    EXPECT_EQ(probe.height, 2556);
    const auto after = f.capture.worker()->statistics();
    EXPECT_EQ(probe.frames, after.framesRecorded);
    // From the first frame to at least the last one before the stop; each source frame is in it or was lost.
    EXPECT_GE(probe.duration, recordedFor + 1.0 / 30 - 1e-3);
    // Lost frames count as well as recorded ones: 40 recorded and 5 dropped since the start allow
    // 45 / 30 = 1.5 s.
    EXPECT_LE(probe.duration, (after.framesRecorded + after.framesDropped - before.framesDropped) / 30.0 + 1e-3);
    EXPECT_EQ(f.interrupted, 0);
    f.capture.stopMonitoring();
}

// Flags, error text and worker must be settled when plug() returns. The file and its held name go
// later, so only these two are waited for.
TEST(USBDeviceCaptureTest, AScreenLostDuringARecordingInterruptsIt) {
    Fixture f;
    TempFolder folder;
    // This source runs dry after a second, as an unplugged cable would leave it.
    auto dying = kPad;
    dying.source = paced(QStringLiteral("testsrc2=size=640x480:rate=30:duration=1,realtime"));
    f.directory->setScreens({dying});
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(f.capture.startRecording(folder.file("lost.mp4")));
    ASSERT_TRUE(waitUntil([&] { return folder.exists("lost.mp4"); }));
    // 1300 ms outlast the one second of source, so the screen vanishes from a recording that no
    // longer gets frames.
    spinFor(1300);
    f.directory->plug({});
    EXPECT_EQ(f.interrupted, 1);
    EXPECT_FALSE(f.capture.isRecording());
    EXPECT_FALSE(f.capture.isFinishing());
    EXPECT_FALSE(f.capture.startedAt());
    EXPECT_EQ(f.capture.error(), usb::kDisconnectedWhileRecording);
    EXPECT_FALSE(f.capture.worker());
    ASSERT_TRUE(waitUntil([&] { return !folder.exists("lost.mp4") && !f.writers->isHeld("lost.mp4"); }));
}

// The flags clear within cancelRecording(), yet the completion given to stopRecording() still has
// to run, with whatever result, or its caller would wait forever.
TEST(USBDeviceCaptureTest, CancelWhileFinishingClearsTheFlagsAtOnce) {
    Fixture f;
    TempFolder folder;
    f.directory->setScreens({kPad});
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(f.capture.startRecording(folder.file("c.mp4")));
    spinFor(500);
    Outcome outcome;
    f.capture.stopRecording(outcome.completer());
    f.capture.cancelRecording();
    EXPECT_FALSE(f.capture.isFinishing());
    EXPECT_FALSE(f.capture.isRecording());
    ASSERT_TRUE(outcome.wait());
    // Looked at again because the late completion must not bring the flag back.
    EXPECT_FALSE(f.capture.isFinishing());
    EXPECT_EQ(f.interrupted, 0);
    f.capture.stopMonitoring();
}

// The same call is made twice: a running recording keeps the worker through the first, and once it
// is cancelled the second ends the session.
TEST(USBDeviceCaptureTest, SleepEndsTheSessionUnlessARecordingRuns) {
    Fixture f;
    TempFolder folder;
    f.directory->setScreens({kPad});
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(f.capture.startRecording(folder.file("s.mp4")));
    f.capture.systemWillSleep();
    EXPECT_TRUE(f.capture.worker());
    f.capture.cancelRecording();
    f.capture.systemWillSleep();
    EXPECT_FALSE(f.capture.worker());
    EXPECT_FALSE(f.capture.isPreviewing());
    EXPECT_EQ(f.interrupted, 0);
}

TEST(USBDeviceCaptureTest, AWorkerFailureEndsTheSessionWithItsMessage) {
    Fixture f;
    auto missing = kPhone;
    missing.source = {QStringLiteral("v4l2"), QStringLiteral("/dev/glimmet-missing-video"), {}, true};
    f.directory->setScreens({missing});
    f.capture.setPreviewActive(true);
    // The open fails some time after the call, so the error is waited for. The session must be
    // gone by the time the error can be read.
    ASSERT_TRUE(waitUntil([&] { return f.capture.error().has_value(); }));
    EXPECT_EQ(f.capture.error(), usb::kDeviceNotFound);
    EXPECT_FALSE(f.capture.worker());
    EXPECT_FALSE(f.capture.isPreviewing());
}

TEST(USBDeviceCaptureTest, AScreenWithoutFramesIsExplainedAsLocked) {
    Fixture f;
    auto dark = kPhone;
    // A duration of 0 ends the stream before its first frame, so the session runs but stays empty.
    dark.source = paced(QStringLiteral("testsrc2=size=64x64:rate=30:duration=0"));
    f.directory->setScreens({dark});
    int asked = 0;
    f.capture.setLockedModelLookup([&](const USBAppleDevice& screen, bool onlyScreen, const QList<PairedAppleDevice>&,
                                       QObject*, std::function<void(std::optional<QString>)> done) {
        ++asked;
        EXPECT_EQ(screen, dark.device);
        EXPECT_TRUE(onlyScreen);
        // Answering 50 ms later, not within the call, lets the delay show as waiting before it
        // turns to locked.
        QTimer::singleShot(50, [done] { done(QStringLiteral("iPhone")); });
    });
    QSignalSpy delays(&f.capture, &USBDeviceCapture::previewDelayChanged);
    QElapsedTimer since;
    since.start();
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(waitUntil([&] { return f.capture.previewDelay().has_value(); }, 6000));
    // Never before the three seconds are up.
    EXPECT_GE(since.elapsed(), 3000);
    ASSERT_TRUE(waitUntil([&] { return f.capture.previewDelay() == PreviewDelay::locked("iPhone"); }, 3000));
    EXPECT_EQ(delays.count(), 2);  // waiting, then locked
    EXPECT_EQ(asked, 1);

    // A screenshot waits at most 1.2 s and then reports the missing frame.
    TempFolder folder;
    Outcome outcome;
    f.capture.captureScreenshot(folder.file("x.png"), outcome.completer());
    // The 3000 ms leave room above the 1.2 s, yet still catch a request that would wait much
    // longer.
    ASSERT_TRUE(outcome.wait(3000));
    EXPECT_EQ(outcome.result->failure(), usb::noFrameYet());
    f.capture.stopMonitoring();
    EXPECT_FALSE(f.capture.previewDelay());
}

// Hiding keeps the worker for fifteen seconds with its display off. Showing the preview again in
// that time finds the same worker, stream and size without a wait.
TEST(USBDeviceCaptureTest, HidingLingersThenTearsDown) {
    Fixture f;
    f.directory->setScreens({kPad});
    f.capture.setPreviewActive(true);
    auto worker = f.capture.worker();
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().hasDirectStream(); }));
    f.capture.setPreviewActive(false);
    EXPECT_FALSE(f.capture.isPreviewing());
    EXPECT_FALSE(f.capture.preview().visible());
    EXPECT_EQ(f.capture.worker(), worker);
    EXPECT_FALSE(worker->displayEnabled());
    f.capture.setPreviewActive(true);
    EXPECT_EQ(f.capture.worker(), worker);
    EXPECT_TRUE(f.capture.preview().hasDirectStream());
    EXPECT_EQ(f.capture.preview().size(), QSize(640, 480));

    // The clock starts before the call, so a slow call cannot push the measured time below 15 s.
    // Showing the preview must have cancelled the first countdown; if that ran on, the worker
    // would go too early and fail this check.
    QElapsedTimer since;
    since.start();
    f.capture.setPreviewActive(false);
    // 18 s leave three seconds above the linger time.
    ASSERT_TRUE(waitUntil([&] { return !f.capture.worker(); }, 18000));
    // Never before the fifteen seconds are up.
    EXPECT_GE(since.elapsed(), 15000);
    EXPECT_FALSE(f.capture.isPreviewing());
}

TEST(USBDeviceCaptureTest, AnEmptySessionIsRestartedUntilTheFirstFrame) {
    Fixture f;
    auto dark = kPad;
    // Only the source is replaced. The id and name stay those of kPad, so the later switch to kPad
    // gives the same screen a source with frames.
    dark.source = paced(QStringLiteral("testsrc2=size=64x64:rate=30:duration=0"));
    f.directory->setScreens({dark});
    f.capture.setPreviewActive(true);
    ASSERT_TRUE(waitUntil([&] { return f.capture.previewDelay() == PreviewDelay::waiting(); }, 4000));
    // The device starts streaming, as an unlocked phone would; the next restart finds its frames.
    f.directory->setScreens({kPad});
    // The test asks for no restart; the capture has to try again by itself within these 8 s.
    ASSERT_TRUE(waitUntil([&] { return f.capture.preview().hasDirectStream(); }, 8000));
    EXPECT_FALSE(f.capture.previewDelay());
    // 640 x 480, not the 64 x 64 of the empty source, shows that the new session looked its source
    // up afresh.
    EXPECT_EQ(f.capture.preview().size(), QSize(640, 480));
    f.capture.stopMonitoring();
}
