#include "editing/ClipEditor.h"
#include "media/ClipPlayer.h"
#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The real player against the private sound server: the clip plays on the sound clock and stops at
// the trim end, where the editor's playhead then stands.
TEST(ClipEditorPlaybackTest, PlaysTheNarratedClipAndStopsAtTheTrimEnd) {
    TempFolder folder;
    const QString movie = folder.file("clip.mp4");
    const QString voice = QStringLiteral("clip-voice-4f1d2c3b-5a6e-4b7c-8d9e-0a1b2c3d4e5f.wav");
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", "3", "-g", "30", "-pix_fmt",
                         "yuv420p", "-c:v", "libx264", movie}),
              QString());
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=700:sample_rate=48000:duration=2", "-ac", "1", "-c:a",
                         "pcm_s16le", folder.file(voice)}),
              QString());
    ClipTimeline timeline;
    timeline.trimStart = 0.5;
    timeline.trimEnd = 1.5;
    timeline.voice = {{0, voice}};
    ASSERT_TRUE(timeline.save(movie));
    const QByteArray written = folder.read("clip.json");

    ClipEditor editor(movie, timeline);
    editor.load();
    ASSERT_TRUE(waitUntil([&] { return editor.ready() || editor.failed(); }));
    ASSERT_TRUE(editor.ready());
    EXPECT_EQ(editor.size(), QSize(64, 48));
    EXPECT_EQ(editor.error(), std::nullopt);
    EXPECT_DOUBLE_EQ(editor.position(), 0.5);
    media::ClipPlayer* player = editor.player().picture();
    ASSERT_TRUE(player);
    // The stream to the server connects on its own time, often after the pictures open.
    ASSERT_TRUE(waitUntil([&] {
        return player->status() == media::ClipPlayer::Status::ready &&
               player->clock() == media::ClipPlayer::Clock::audio;
    }));

    editor.toggle();
    EXPECT_TRUE(editor.playing());
    ASSERT_TRUE(waitUntil([&] { return !editor.playing(); }));
    EXPECT_DOUBLE_EQ(editor.position(), 1.5);
    EXPECT_NEAR(player->currentTime().seconds(), 1.5, 1.0 / 30);
    EXPECT_EQ(player->clock(), media::ClipPlayer::Clock::audio);
    EXPECT_DOUBLE_EQ(editor.playbackProgress(), 1);
    // Playing changes nothing on disk.
    EXPECT_EQ(folder.read("clip.json"), written);
    ASSERT_TRUE(waitUntil([&] { return editor.waveform().size() == ClipPlayback::kWaveformBuckets; }));
}

}  // namespace
