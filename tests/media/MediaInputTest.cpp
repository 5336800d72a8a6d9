/*
 * Frames are pulled one by one from a MediaInput, mostly fed by FFmpeg's generated pictures, so
 * sizes, times and counts are known beforehand. The tests cover the frame times, the distinct code
 * that marks a normal end, the errors for sources that cannot be opened, and an interruption
 * between two reads.
 */
#include "media/MediaInput.h"

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::media;

namespace {

// The name selects FFmpeg's lavfi input, which takes a filter graph where a path would stand. The
// third field stays empty.
MediaSource synthetic(const QString& graph, bool live = false) {
    return MediaSource{QStringLiteral("lavfi"), graph, {}, live};
}

}  // namespace

TEST(MediaInputTest, ReadsSyntheticFramesWithTheirTimes) {
    auto input = MediaInput::open(synthetic(QStringLiteral("testsrc2=size=320x240:rate=30")));
    ASSERT_TRUE(input) << input.failure().message.toStdString();
    EXPECT_EQ((*input)->videoSize(), QSize(320, 240));
    EXPECT_EQ(av_q2d((*input)->frameRate()), 30.0);
    // Starting below zero lets the first frame, at time 0, pass the strictly rising check.
    std::int64_t previous = -1;
    for (int i = 0; i < 5; ++i) {
        auto frame = input.value()->nextVideoFrame();
        ASSERT_TRUE(frame) << frame.failure().message.toStdString();
        EXPECT_EQ(frame->size(), QSize(320, 240));
        // Times are whole microseconds, so frame 1 lies near 33333.3 and may differ by the
        // rounding.
        EXPECT_NEAR(double(frame->timeMicroseconds()), i * 1e6 / 30, 1.0);
        EXPECT_GT(frame->timeMicroseconds(), previous);
        previous = frame->timeMicroseconds();
    }
}

TEST(MediaInputTest, EndsAfterAShortSource) {
    auto input = MediaInput::open(synthetic(QStringLiteral("testsrc2=size=64x64:rate=10:duration=0.5")));
    ASSERT_TRUE(input);
    int frames = 0;
    for (;;) {
        auto frame = input.value()->nextVideoFrame();
        if (!frame) {
            // Another failure would be reported here and still leave the loop, so a broken source
            // cannot hang the test.
            EXPECT_EQ(frame.failure().code, MediaInput::kEnded);
            break;
        }
        ++frames;
    }
    // Ten frames a second for half a second.
    EXPECT_EQ(frames, 5);
}

TEST(MediaInputTest, MissingSourcesFailWithTheirReason) {
    struct Case {
        MediaSource source;
        int code;
    };
    const Case cases[] = {
        {MediaSource{QStringLiteral("v4l2"), QStringLiteral("/dev/glimmet-no-such-video"), {}, true}, AVERROR(ENOENT)},
        {MediaSource{QString(), QStringLiteral("/nonexistent/movie.mp4"), {}, false}, AVERROR(ENOENT)},
    };
    for (const Case& c : cases) {
        auto input = MediaInput::open(c.source);
        ASSERT_FALSE(input) << c.source.url.toStdString();
        EXPECT_EQ(input.failure().code, c.code) << c.source.url.toStdString();
        EXPECT_TRUE(input.failure().message.contains(c.source.url));
    }
    // Only the refusal is checked here, not its code or message.
    auto unknown = MediaInput::open(MediaSource{QStringLiteral("no-such-format"), QStringLiteral("x"), {}, false});
    EXPECT_FALSE(unknown);
}

TEST(MediaInputTest, InterruptStopsAPacedSource) {
    auto input = MediaInput::open(synthetic(QStringLiteral("testsrc2=size=64x64:rate=30,realtime"), true));
    ASSERT_TRUE(input);
    // One frame is read first, so that the interruption meets a source already running.
    ASSERT_TRUE(input.value()->nextVideoFrame());
    input.value()->interrupt();
    // Reading after an interruption fails promptly instead of pacing on.
    int frames = 0;
    while (input.value()->nextVideoFrame() && frames < 100) ++frames;
    // A source that ignored the interruption would bring the count to 100, after more than three
    // seconds of pacing.
    EXPECT_LT(frames, 100);
}
