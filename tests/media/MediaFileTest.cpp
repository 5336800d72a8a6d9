/*
 * Opening must accept plain files alone and stay bound to the file it accepted. The first test
 * runs a table of names through MediaFile::open, and the wav names through AudioReader::open too,
 * while two pipes wait under plausible names. The second opens a movie, swaps a pipe into its path
 * and then asks the reader for a late frame. Both finish by asking the pipe guards whether
 * anything unblocked them.
 */
#include "media/AudioReader.h"
#include "media/FrameReader.h"
#include "media/MediaFile.h"
#include "platform/FileErrors.h"
#include "support/FfmpegRun.h"
#include "support/FifoGuard.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::media;

TEST(MediaFileTest, OpensOnlyARegularFileAndNeverWaitsOnAPipeInItsPlace) {
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=30", "-t", "0.5", "-pix_fmt", "yuv420p",
                         folder.file("rec.mp4")}),
              QString());
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "0.5", "-ac", "1",
                         folder.file("rec-voice-1.wav")}),
              QString());
    // The link leads to a movie that opens under its own name, so a refusal here can come only
    // from the link itself.
    QFile::link(folder.file("rec.mp4"), folder.file("link.mp4"));
    QDir().mkpath(folder.file("folder.mp4"));
    // Named as a capture and as a voice take would be.
    FifoGuard movie(folder.file("0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00.mp4"), std::chrono::seconds(5));
    FifoGuard voice(folder.file("rec-voice-0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00.wav"), std::chrono::seconds(5));
    ASSERT_TRUE(movie.made() && voice.made());

    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"rec.mp4", true},
        {"rec-voice-1.wav", true},
        {"link.mp4", false},
        {"folder.mp4", false},
        {"missing.mp4", false},
        {"0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00.mp4", false},
        {"rec-voice-0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00.wav", false},
    };
    for (const Case& c : cases) {
        const auto opened = MediaFile::open(folder.file(QLatin1String(c.name)));
        EXPECT_EQ(bool(opened), c.opens) << c.name;
        if (!opened) {
            // A link, a folder, a missing name and a pipe must all give the same failure as a
            // damaged file.
            EXPECT_EQ(opened.failure(), fileErrors::corruptFile()) << c.name;
        }
        // The voice reader takes the same way in.
        if (QFileInfo(QLatin1String(c.name)).suffix() == u"wav") {
            // This result hides the pipe guard of the same name until the block ends; the check
            // after the loop means the guard again.
            const auto voice = AudioReader::open(folder.file(QLatin1String(c.name)), AudioFormat::narrationMix());
            EXPECT_EQ(bool(voice), c.opens) << c.name;
        }
    }
    EXPECT_FALSE(movie.unblocked());
    EXPECT_FALSE(voice.unblocked());
}

TEST(MediaFileTest, ReadsTheFileItCheckedEvenWhenTheNameIsTakenOverMeanwhile) {
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=30", "-t", "1", "-pix_fmt", "yuv420p",
                         folder.file("rec.mp4")}),
              QString());
    auto reader = FrameReader::open(folder.file("rec.mp4"));
    ASSERT_TRUE(reader);
    // A pipe now stands where the movie was; the reader goes on with the movie it opened.
    ASSERT_TRUE(QFile::remove(folder.file("rec.mp4")));
    FifoGuard fifo(folder.file("rec.mp4"), std::chrono::seconds(5));
    ASSERT_TRUE(fifo.made());
    // At 30 frames a second, 0.9 s is frame 27 of 30, so the reader must still reach deep into the
    // movie after its name is gone.
    const auto late = reader.value()->frameAt(*MediaTime::fromSeconds(0.9, 600));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->size(), QSize(64, 64));
    EXPECT_FALSE(fifo.unblocked());
}
