/*
 * Checks ClipPlayback::waveform, which turns a clip's voice recordings into 512 peak values spread
 * over the clip's duration, or into an empty list when there is nothing to measure or the call is
 * cancelled. ffmpeg generates the recordings once for the parameterised cases, which share one
 * folder. Voices name their files relative to the folder of clip.mp4, a path that is passed in
 * although no test here creates that file.
 */
#include "editing/ClipPlayback.h"
#include "support/FfmpegRun.h"
#include "support/TempFolder.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct Span {
    int from;
    int to;
    float value;
};

struct WaveformCase {
    const char* name;
    QList<ClipTimeline::Voice> voices;
    double duration;
    // Expected values over bucket ranges [from, to); none: the result is empty.
    QList<Span> spans;
};

class ClipWaveformCases : public ::testing::TestWithParam<WaveformCase> {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        const auto make = [](const QString& source, const char* name) {
            // An empty string means ffmpeg succeeded. The results are joined in s_error, which
            // stays empty only if all the recordings were made, and each case asserts that first.
            return runFfmpeg({"-f", "lavfi", "-i", source, "-c:a", "pcm_s16le", s_folder->file(name)});
        };
        // A tone peaking at 0.1 (-20 dB), at the recorder's rate and at another one; silence.
        s_error += make("aevalsrc=0.1*sin(2*PI*1000*t):s=48000:d=2", "clip-voice-tone.wav");
        s_error += make("aevalsrc=0.1*sin(2*PI*1000*t):s=44100:d=3", "clip-voice-cd.wav");
        s_error += make("aevalsrc=0:s=48000:d=1", "clip-voice-silent.wav");
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    // A pointer, so that the folder is created before the first case and removed after the last
    // one instead of living as long as the program.
    static inline TempFolder* s_folder = nullptr;
    static inline QString s_error;
};

TEST_P(ClipWaveformCases, PeaksPerBucket) {
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const WaveformCase& c = GetParam();
    const QList<float> values = ClipPlayback::waveform(s_folder->file("clip.mp4"), c.voices, c.duration);
    // This has to come before the size check, as an empty result would fail it.
    if (c.spans.isEmpty()) {
        EXPECT_TRUE(values.isEmpty());
        return;
    }
    ASSERT_EQ(values.size(), 512);
    for (const Span& span : c.spans) {
        for (int i = span.from; i < span.to; ++i) EXPECT_NEAR(values[i], span.value, 0.002) << "bucket " << i;
    }
}

// With a duration of 2 s, 512 buckets make 256 per second: a voice starting at 1.0 begins at
// bucket 256, one at 0.5 at bucket 128. The 3 s recording placed at 0.5 would end at 3.5, so its
// last 1.5 s fall outside the clip. A missing file leaves its stretch at 0 without spoiling the
// other voice. A silent voice still gives 512 zeros, unlike no voices or no duration, which give
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    Voices, ClipWaveformCases,
    ::testing::Values(
        WaveformCase{"tone", {{0, "clip-voice-tone.wav"}}, 2.0, {{0, 512, 0.6f}}},
        // Starts at half the clip: the first half stays silent, to the bucket.
        WaveformCase{"late start", {{1.0, "clip-voice-tone.wav"}}, 2.0, {{0, 256, 0}, {256, 512, 0.6f}}},
        // At its own rate, and longer than what is left of the clip.
        WaveformCase{"late start at another rate", {{0.5, "clip-voice-cd.wav"}}, 2.0, {{0, 128, 0}, {128, 512, 0.6f}}},
        // Overlapping voices keep the louder peak, they don't add up.
        WaveformCase{"overlap", {{0, "clip-voice-tone.wav"}, {0, "clip-voice-tone.wav"}}, 2.0, {{0, 512, 0.6f}}},
        WaveformCase{"missing file",
                     {{0, "clip-voice-gone.wav"}, {1.0, "clip-voice-tone.wav"}},
                     2.0,
                     {{0, 256, 0}, {256, 512, 0.6f}}},
        WaveformCase{"silence", {{0, "clip-voice-silent.wav"}}, 2.0, {{0, 512, 0}}},
        WaveformCase{"no voices", {}, 2.0, {}}, WaveformCase{"no length", {{0, "clip-voice-tone.wav"}}, 0, {}}),
    CaseName());

TEST(ClipWaveformTest, CancelledGivesNothing) {
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5:s=48000:d=1", "-c:a", "pcm_s16le",
                         folder.file("clip-voice-a.wav")}),
              QString());
    const CancelToken cancel = CancelToken::make();
    // The same call with the same token succeeds first, so the empty list afterwards can only be
    // due to the cancellation.
    EXPECT_EQ(ClipPlayback::waveform(folder.file("clip.mp4"), {{0, "clip-voice-a.wav"}}, 1.0, cancel).size(), 512);
    cancel.cancel();
    EXPECT_TRUE(ClipPlayback::waveform(folder.file("clip.mp4"), {{0, "clip-voice-a.wav"}}, 1.0, cancel).isEmpty());
}

}  // namespace
