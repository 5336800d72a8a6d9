/*
 * Starts a voice recording, kills the sound server in the middle and checks that the sound so far
 * survives as a complete file. ClipRecording reports the end through onStop, and the file and
 * seconds it passes are compared with what is on disk.
 */
#include "editing/ClipRecording.h"
#include "support/AudioProbe.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

// Runs under a with-pulse.sh of its own: it kills that server.

using namespace glimmet;

TEST(VoiceInterruptionTest, ALostServerEndsTheTakeWithWhatWasRecorded) {
    const int server = qEnvironmentVariableIntValue("GLIMMET_PULSE_PID");
    // An unset variable reads as 0, and kill() with 0 would signal the test's own process group.
    ASSERT_GT(server, 0);
    TempFolder folder;
    ClipRecording recording(folder.file("A.mp4"));
    std::optional<std::pair<std::optional<QString>, double>> stop;
    recording.onStop = [&](std::optional<QString> file, double seconds) { stop = {std::move(file), seconds}; };
    recording.startVoice();
    ASSERT_TRUE(waitUntil([&] { return recording.recording(); })) << recording.issue().toStdString();
    // A plain WAV header takes 44 bytes, and 48000 bytes of 16-bit mono at 48 kHz are half a
    // second of sound.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(recording.destination()).size() > 44 + 48000; }));

    ASSERT_EQ(::kill(server, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return stop.has_value(); }));
    EXPECT_EQ(recording.issue(), "Voice recording was interrupted.");
    EXPECT_FALSE(recording.isActive());
    EXPECT_EQ(recording.level(), 0);
    ASSERT_EQ(stop->first, recording.destination());
    EXPECT_GT(stop->second, 0.5);

    const AudioProbe probe = AudioProbe::of(recording.destination());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "pcm_s16le");
    EXPECT_NEAR(probe.duration, stop->second, 1e-6);
    EXPECT_GT(AudioProbe::toneShare(AudioProbe::samples(recording.destination()), 1000), 0.8);
}
