/*
 * Generated frames are written to an MP4, which is then probed to see what a player would find.
 * The order is create, writeVideo with rising times, then finish once; probing comes after that,
 * when the movie is complete. The tests cover the encoding and the place of the index, the refusal
 * of bad sizes and times without harm to the movie, and an explicit end time.
 */
#include "media/FrameConverter.h"
#include "media/MediaInput.h"
#include "media/MovieWriter.h"
#include "support/MovieProbe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::media;

TEST(MovieWriterTest, WritesHighProfileH264WithTheIndexFirst) {
    TempFolder folder;
    // The source is 1179 pixels wide, an odd width that 4:2:0 video cannot hold because its colour
    // planes are halved both ways.
    auto input = MediaInput::open(
        MediaSource{QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=1179x2556:rate=30,format=rgba"), {}, false});
    ASSERT_TRUE(input);
    auto writer =
        MovieWriter::create(folder.file("a.mp4"), VideoEncoding{.width = 1178, .height = 2556, .bitRate = 12'043'872});
    ASSERT_TRUE(writer) << writer.failure().message.toStdString();
    FrameConverter converter;
    for (int i = 0; i < 45; ++i) {
        auto frame = input.value()->nextVideoFrame();
        ASSERT_TRUE(frame);
        // The size stays as it was, so only the pixel format changes; the crop below then drops
        // one column without scaling.
        auto yuv = converter.convert(*frame, frame->size(), AV_PIX_FMT_YUV420P);
        ASSERT_TRUE(yuv);
        auto written = writer.value()->writeVideo(yuv->cropped(1178, 2556), yuv->timeMicroseconds());
        ASSERT_TRUE(written) << written.failure().message.toStdString();
    }
    ASSERT_TRUE(writer.value()->finish());

    const MovieProbe probe = MovieProbe::of(folder.file("a.mp4"));
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(probe.pixelFormat, "yuv420p");
    EXPECT_EQ(probe.width, 1178);
    EXPECT_EQ(probe.height, 2556);
    EXPECT_EQ(probe.frames, 45);
    // 45 frames at 30 a second last 1.5 s, give or take one frame.
    EXPECT_NEAR(probe.duration, 1.5, 1.0 / 30);
    EXPECT_TRUE(probe.indexFirst);
}

TEST(MovieWriterTest, RefusesBadFramesAndOddSizes) {
    TempFolder folder;
    // The height is even, so the width alone is at fault.
    EXPECT_FALSE(MovieWriter::create(folder.file("odd.mp4"), VideoEncoding{.width = 1179, .height = 2556}));
    // The writer does not create missing folders.
    EXPECT_FALSE(MovieWriter::create(folder.file("missing/folder/a.mp4"), VideoEncoding{.width = 64, .height = 64}));

    auto input = MediaInput::open(
        MediaSource{QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=64x64:rate=30"), {}, false});
    ASSERT_TRUE(input);
    auto writer = MovieWriter::create(folder.file("b.mp4"), VideoEncoding{.width = 64, .height = 64});
    ASSERT_TRUE(writer);
    auto first = input.value()->nextVideoFrame();
    auto second = input.value()->nextVideoFrame();
    ASSERT_TRUE(writer.value()->writeVideo(*first, 0));
    // Same time again, and a frame of another size: both refused, the movie goes on.
    EXPECT_FALSE(writer.value()->writeVideo(*second, 0));
    // The time is later than the last one written, so only the size can be the reason for the
    // refusal.
    EXPECT_FALSE(writer.value()->writeVideo(second->cropped(32, 32), 40000));
    // This is earlier than the 40000 just refused, so a refused frame must not move the writer's
    // idea of the last time.
    ASSERT_TRUE(writer.value()->writeVideo(*second, 33333));
    ASSERT_TRUE(writer.value()->finish());
    // A movie can be finished only once.
    EXPECT_FALSE(writer.value()->finish());
    const MovieProbe probe = MovieProbe::of(folder.file("b.mp4"));
    // The two refused frames must have left no trace.
    EXPECT_EQ(probe.frames, 2);
}

TEST(MovieWriterTest, EndsAtTheEndTimeGivenWithEachFrameLastingToTheNext) {
    TempFolder folder;
    auto input = MediaInput::open(
        MediaSource{QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=64x64:rate=30"), {}, false});
    ASSERT_TRUE(input);
    auto frame = input.value()->nextVideoFrame();
    ASSERT_TRUE(frame);
    FrameConverter converter;
    auto yuv = converter.convert(*frame, frame->size(), AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(yuv);
    auto writer = MovieWriter::create(folder.file("still.mp4"), VideoEncoding{.width = 64, .height = 64});
    ASSERT_TRUE(writer);
    // The same picture is written twice, since only the times matter here. MediaTime keeps 1/60 s
    // exact, where whole microseconds would round it.
    ASSERT_TRUE(writer.value()->writeVideo(*yuv, MediaTime{}));
    ASSERT_TRUE(writer.value()->writeVideo(*yuv, MediaTime::fraction(1, 60)));
    // An end at or before the last frame is refused and the movie can still be finished.
    EXPECT_FALSE(writer.value()->finish(MediaTime::fraction(1, 60)));
    // The refusal above must leave the writer open for this call. The last frame then lasts from
    // 1/60 to 1/30 s, as long as the first.
    ASSERT_TRUE(writer.value()->finish(MediaTime::fraction(1, 30)));

    const MovieProbe probe = MovieProbe::of(folder.file("still.mp4"));
    EXPECT_EQ(probe.frames, 2);
    EXPECT_NEAR(probe.duration, 1.0 / 30, 1e-6);
    // The duration alone would not show where the second frame begins, so each frame's time is
    // read as well.
    const QList<double> times = MovieProbe::frameTimes(folder.file("still.mp4"));
    ASSERT_EQ(times.size(), 2);
    EXPECT_NEAR(times[0], 0, 1e-6);
    EXPECT_NEAR(times[1], 1.0 / 60, 1e-5);
}
