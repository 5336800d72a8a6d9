/*
 * Drives ClipRecording through its public start, stop and cancel calls and judges it by its flags,
 * its issue text, its callbacks and the WAV on disk. Starting is asynchronous: a take is first
 * starting, then recording once the server has answered, so the tests poll with waitUntil before
 * they check what the server decides. What they check straight after a call, with no wait, must be
 * settled before that call returns. Stops keeps the callbacks, so a test can tell one report from
 * none or from two.
 */
#include "editing/ClipRecording.h"
#include "store/CaptureNames.h"
#include "support/AudioProbe.h"
#include "support/QtWait.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

// Runs under with-pulse.sh: the default source is a 1000 Hz tone in real time.

using namespace glimmet;

namespace {

struct Stops {
    // One entry per onStop, in order; an empty optional means the take left no file.
    QList<std::pair<std::optional<QString>, double>> calls;
    int starts = 0;

    // The handlers capture this object, so it must not be moved or copied away while the recording
    // can still call them.
    void watch(ClipRecording& r) {
        r.onStart = [this] { ++starts; };
        r.onStop = [this](std::optional<QString> file, double seconds) { calls.append({std::move(file), seconds}); };
    }
};

}  // namespace

TEST(ClipRecordingTest, LevelMapsMeanPowerFromMinus50ToMinus6Decibels) {
    const struct {
        double decibels;
        float level;
    } cases[] = {{-90, 0}, {-50, 0}, {-28, 0.5f}, {-6, 1}, {0, 1}};
    // levelFor takes power, not amplitude, hence the division by 10 rather than 20. For −28 dB the
    // power is about 0.00158, and (−28 + 50) / 44 gives 0.5; values outside the range clamp to 0
    // or 1.
    for (const auto& c : cases)
        EXPECT_NEAR(ClipRecording::levelFor(std::pow(10.0, c.decibels / 10)), c.level, 1e-5) << c.decibels;
    // Silence has no finite decibel value, so zero power has to give exactly 0 and not NaN or a
    // negative level.
    EXPECT_EQ(ClipRecording::levelFor(0), 0);
}

TEST(ClipRecordingTest, ACaptureNameThatCannotNameATakeRecordsNothing) {
    TempFolder folder;
    for (const char* base : {"..", "Shared"}) {
        ClipRecording recording(folder.file(QLatin1String(base)));
        EXPECT_EQ(recording.destination(), QString()) << base;
        // The refusal comes within the call: there is no destination to write to, so the issue is
        // readable without waiting.
        recording.startVoice();
        EXPECT_FALSE(recording.starting()) << base;
        EXPECT_EQ(recording.issue(), ClipRecording::kNotStartedText) << base;
    }
}

TEST(ClipRecordingTest, RecordsTheMicrophoneIntoAWavBesideTheCapture) {
    TempFolder folder;
    ClipRecording recording(folder.file("A.mp4"));
    Stops stops;
    stops.watch(recording);
    EXPECT_EQ(QFileInfo(recording.destination()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(captureNames::isVoiceTakeOf(QFileInfo(recording.destination()).fileName(), "A.mp4"));

    float loudest = 0;
    QObject::connect(&recording, &ClipRecording::levelChanged, [&] {
        if (recording.recording()) loudest = std::max(loudest, recording.level());
    });
    // Started before the request, this clock gives the upper bound on the take's length; the one
    // started after the recording is seen gives the lower bound.
    QElapsedTimer sinceStart;
    sinceStart.start();
    recording.startVoice();
    EXPECT_TRUE(recording.starting());
    recording.startVoice();  // already starting: nothing new
    ASSERT_TRUE(waitUntil([&] { return recording.recording(); })) << recording.issue().toStdString();
    EXPECT_EQ(stops.starts, 1);
    recording.startVoice();  // already recording: nothing new
    EXPECT_EQ(stops.starts, 1);

    // A busy machine may report the start and stop late; the take lasts at least from the report
    // of its start to the stop, and never longer than from the request to the stop.
    QElapsedTimer ran;
    ran.start();
    double stoppedAfter = 0, requestedBefore = 0;
    // Both clocks are read before stopVoice, so the time that stopping takes stays out of the
    // bounds.
    QTimer::singleShot(2500, Qt::PreciseTimer, &recording, [&] {
        stoppedAfter = ran.nsecsElapsed() / 1e9;
        requestedBefore = sinceStart.nsecsElapsed() / 1e9;
        recording.stopVoice();
    });
    ASSERT_TRUE(waitUntil([&] { return !stops.calls.isEmpty(); }));
    // The tone sits near −21 dBFS: a level of about 0.66.
    EXPECT_GT(loudest, 0.5f);
    EXPECT_EQ(recording.level(), 0);
    EXPECT_FALSE(recording.isActive());
    EXPECT_TRUE(recording.issue().isEmpty());

    ASSERT_EQ(stops.calls.size(), 1);
    EXPECT_EQ(stops.calls[0].first, recording.destination());
    EXPECT_GE(stoppedAfter, 2.5);
    // If recording is seen 0.3 s after the request and the stop comes 2.5 s later, the reported
    // length must lie between 2.4 and 2.9 s.
    EXPECT_GE(stops.calls[0].second, stoppedAfter - 0.1);
    EXPECT_LE(stops.calls[0].second, requestedBefore + 0.1);
    const AudioProbe probe = AudioProbe::of(recording.destination());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "pcm_s16le");
    EXPECT_EQ(probe.sampleRate, 48000);
    EXPECT_EQ(probe.channels, 1);
    // One sample at 48000 Hz lasts about 21 µs, far more than this tolerance, so the reported
    // seconds must agree with the file to the sample.
    EXPECT_NEAR(probe.duration, stops.calls[0].second, 1e-6);
    const auto samples = AudioProbe::samples(recording.destination());
    EXPECT_GT(AudioProbe::toneShare(samples, 1000), 0.8);
    // The control for the line above: a measure that found any tone in any sound would fail here.
    EXPECT_LT(AudioProbe::toneShare(samples, 1500), 0.01);
}

TEST(ClipRecordingTest, AStopWhileStartingEndsSilentlyAndLeavesNoFile) {
    TempFolder folder;
    ClipRecording early(folder.file("A.png"));
    Stops stops;
    stops.watch(early);
    early.startVoice();
    // No event loop runs between the two calls, so the server's answer cannot have been handled
    // yet.
    early.stopVoice();
    EXPECT_FALSE(early.isActive());
    EXPECT_EQ(early.level(), 0);

    // Once the server has answered a later take, the early one's answer has come and gone.
    ClipRecording later(folder.file("B.png"));
    later.startVoice();
    ASSERT_TRUE(waitUntil([&] { return later.recording(); }));
    later.cancelVoice();
    // Polled, since the early take's file may go only after stopVoice has returned.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(early.destination()); }));
    EXPECT_EQ(stops.starts, 0);
    EXPECT_TRUE(stops.calls.isEmpty());
    EXPECT_FALSE(early.isActive());
    EXPECT_TRUE(early.issue().isEmpty());
}

TEST(ClipRecordingTest, CancelDeletesTheTakeAndAlwaysReportsNoFile) {
    TempFolder folder;
    ClipRecording idle(folder.file("A.mp4"));
    Stops idleStops;
    idleStops.watch(idle);
    // Cancelling with no take running still reports once, so a caller waiting for onStop is not
    // left hanging.
    idle.cancelVoice();
    ASSERT_EQ(idleStops.calls.size(), 1);
    EXPECT_EQ(idleStops.calls[0], std::make_pair(std::optional<QString>(), 0.0));

    ClipRecording recording(folder.file("A.mp4"));
    Stops stops;
    stops.watch(recording);
    recording.startVoice();
    // A level above zero shows that sound has arrived, so the cancel meets a take in progress.
    ASSERT_TRUE(waitUntil([&] { return recording.recording() && recording.level() > 0; }));
    ASSERT_TRUE(QFileInfo::exists(recording.destination()));
    recording.cancelVoice();
    // Unlike the stop while starting, this is checked without a wait: the file must be gone when
    // cancelVoice returns.
    EXPECT_FALSE(QFileInfo::exists(recording.destination()));
    EXPECT_EQ(recording.level(), 0);
    EXPECT_FALSE(recording.isActive());
    ASSERT_EQ(stops.calls.size(), 1);
    EXPECT_EQ(stops.calls[0], std::make_pair(std::optional<QString>(), 0.0));
}

TEST(ClipRecordingTest, AServerThatIsMissingOrRefusesGivesItsIssueAndNoCallback) {
    TempFolder folder;
    const QByteArray guarded = qgetenv("GLIMMET_PULSE_GUARDED");
    const struct {
        QByteArray server;
        QByteArray cookie;
        QString issue;
    } cases[] = {
        {"unix:" + folder.file("no-server").toUtf8(), {}, "Microphone unavailable."},
        {guarded, qgetenv("GLIMMET_PULSE_WRONG_COOKIE"), "Allow microphone access in System Settings to add voice."},
    };
    for (const auto& c : cases) {
        // Without the guarded server the case counts as a failure rather than passing unnoticed,
        // and the loop still goes on.
        if (c.server.isEmpty()) {
            ADD_FAILURE() << "with-pulse.sh found no loopback port for the refusing server";
            continue;
        }
        // Both variables are declared before the recording, so they outlive it and cover its
        // second start too.
        ScopedEnv server("PULSE_SERVER", c.server);
        ScopedEnv cookie("PULSE_COOKIE", c.cookie.isEmpty() ? folder.file("no-cookie").toUtf8() : c.cookie);
        ClipRecording recording(folder.file("A.mp4"));
        Stops stops;
        stops.watch(recording);
        recording.startVoice();
        // Waits on isActive because a failed start calls neither handler.
        ASSERT_TRUE(waitUntil([&] { return !recording.isActive(); }));
        EXPECT_EQ(recording.issue(), c.issue);
        EXPECT_EQ(stops.starts, 0);
        EXPECT_TRUE(stops.calls.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(recording.destination()));

        // A new start clears the old issue first.
        recording.startVoice();
        EXPECT_TRUE(recording.issue().isEmpty());
        // Lets the second attempt finish before the recording and the environment go out of scope.
        ASSERT_TRUE(waitUntil([&] { return !recording.isActive(); }));
    }
}
