#include "media/CompositionFrames.h"
#include "media/FrameReader.h"
#include "media/MediaInput.h"
#include "platform/FileErrors.h"
#include "support/FfmpegRun.h"
#include "support/FrameDigest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace glimmet;
using namespace glimmet::media;

namespace {

MediaTime at(double seconds) { return *MediaTime::fromSeconds(seconds, 60000); }

class FrameReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 3 s at 30 frames a second, a keyframe every 10 frames.
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=30", "-t", "3", "-g", "10", "-pix_fmt",
                             "yuv420p", "-c:v", "libx264", m_folder.file("rec.mp4")}),
                  QString());
        auto input = MediaInput::open(MediaSource{{}, m_folder.file("rec.mp4"), {}, false});
        ASSERT_TRUE(input);
        for (;;) {
            auto frame = input.value()->nextVideoFrame();
            if (!frame) break;
            m_frames << frameDigest(*frame);
        }
        ASSERT_EQ(m_frames.size(), 90);
    }

    TempFolder m_folder;
    // Every picture in stream order; picture i is shown from i/30 s.
    QList<QByteArray> m_frames;
};

// Times and the pictures shown then: forward by steps, back to the start, far ahead past keyframes,
// just before a frame's time, before the start and past the end.
const QList<std::pair<double, int>> kVisits = {
    {0.0, 0},  {0.5, 15},  {0.51, 15}, {0.55, 16}, {0.1, 3},  {2.2, 66}, {2.21, 66}, {1.0, 30}, {2.0 - 1.0 / 600, 59},
    {-1.0, 0}, {2.99, 89}, {3.0, 89},  {10.0, 89}, {1.5, 45},
};

TEST_F(FrameReaderTest, ShowsTheLastPictureAtOrBeforeEachTimeInAnyOrder) {
    auto reader = FrameReader::open(m_folder.file("rec.mp4"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.value()->track().duration, at(3));
    EXPECT_EQ(reader.value()->track().displaySize, QSize(96, 64));
    for (const auto& [time, index] : kVisits) {
        auto frame = reader.value()->frameAt(at(time));
        ASSERT_TRUE(frame) << time;
        EXPECT_EQ(frameDigest(*frame), m_frames[index]) << "at " << time;
    }
}

// One decoding thread, many, or as many as playing needs: the same picture at each time.
TEST_F(FrameReaderTest, EveryThreadingShowsTheSamePictures) {
    for (const int threads : {1, 3, 0, FrameReader::kPlaybackThreads}) {
        auto reader = FrameReader::open(m_folder.file("rec.mp4"), {}, threads);
        ASSERT_TRUE(reader) << threads;
        for (const auto& [time, index] : kVisits) {
            auto frame = reader.value()->frameAt(at(time));
            ASSERT_TRUE(frame) << threads << " at " << time;
            EXPECT_EQ(frameDigest(*frame), m_frames[index]) << threads << " at " << time;
        }
    }
}

// From the next keyframe or seek on, read forward, back and in small steps across keyframes: the
// same pictures as one reader of one threading shows.
TEST_F(FrameReaderTest, ThreadsChangedWhileReadingShowTheSamePictures) {
    struct Change {
        double at;
        int threads;
    };
    const QList<QList<Change>> plans = {
        {{0.0, 0}},
        {{0.2, 4}, {1.6, 1}},
        {{0.3, 0}, {0.31, 2}, {2.5, 1}},
    };
    for (const int first : {1, 0}) {
        for (const QList<Change>& plan : plans) {
            auto reader = FrameReader::open(m_folder.file("rec.mp4"), {}, first);
            ASSERT_TRUE(reader);
            qsizetype next = 0;
            // Every picture in steps of a third of a frame, then the visits of any order.
            QList<std::pair<double, int>> visits;
            for (int third = 0; third < 270; ++third) visits.append({third / 90.0, third / 3});
            visits += kVisits;
            for (const auto& [time, index] : visits) {
                if (next < plan.size() && time >= plan[next].at) reader.value()->setThreads(plan[next++].threads);
                auto frame = reader.value()->frameAt(at(time));
                ASSERT_TRUE(frame) << first << " at " << time;
                ASSERT_EQ(frameDigest(*frame), m_frames[index])
                    << first << " then plan " << plan.size() << " at " << time;
            }
        }
    }
}

TEST(FrameReaderThreadsTest, PlaybackTakesMoreThreadsOnlyForMorePixelsASecondOrABusyMachine) {
    struct Case {
        const char* what;
        QSize size;
        AVRational rate;
        int cores;
        double load;
        int threads;
    };
    const Case cases[] = {
        {"a phone screen at 30", {1180, 2556}, {30, 1}, 16, 0.5, 1},
        {"a phone screen at 60", {1180, 2556}, {60, 1}, 16, 0.5, 2},
        {"a phone screen, rate unknown", {1180, 2556}, {0, 0}, 16, 0.5, 2},
        {"a phone screen, rate nonsense", {1180, 2556}, {30, 0}, 16, 0.5, 2},
        {"NTSC-rate full HD", {1920, 1080}, {30000, 1001}, 16, 0, 1},
        {"full HD at 60", {1920, 1080}, {60, 1}, 16, 0, 2},
        {"4K at 60", {3840, 2160}, {60, 1}, 16, 2, 5},
        {"a thumbnail", {96, 64}, {30, 1}, 4, 0, 1},
        {"no size", {0, 0}, {30, 1}, 4, 0, 1},
        {"half the cores busy", {1180, 2556}, {30, 1}, 16, 8, 1},
        {"a core and one to spare", {1180, 2556}, {30, 1}, 16, 14, 1},
        {"every core but one busy", {1180, 2556}, {30, 1}, 16, 15, 0},
        {"more running than cores", {1180, 2556}, {30, 1}, 16, 23, 0},
        {"one core", {1180, 2556}, {30, 1}, 1, 0, 0},
        {"more than the cores", {3840, 2160}, {240, 1}, 8, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameReader::playbackThreads(c.size, c.rate, c.cores, c.load), c.threads) << c.what;
}

// Told the times ahead, the reader passes over pictures none of them shows that nothing is predicted
// from (some of the B-frames), and still shows each time its own picture.
TEST_F(FrameReaderTest, ToldTheTimesAheadShowsTheSamePicturesDecodingFewer) {
    // Every third picture going forward, then the visits of every kind.
    QList<std::pair<double, int>> visits;
    for (int i = 0; i < 90; i += 3) visits.append({i / 30.0 + 0.01, i});
    const qsizetype forward = visits.size();
    visits += kVisits;
    std::vector<MediaTime> times;
    for (const auto& visit : visits) times.push_back(at(visit.first));
    std::int64_t decodedForward[2] = {};
    for (const bool told : {false, true}) {
        auto reader = FrameReader::open(m_folder.file("rec.mp4"));
        ASSERT_TRUE(reader);
        if (told) {
            ASSERT_TRUE(reader.value()->expect(times));
        }
        for (qsizetype v = 0; v < visits.size(); ++v) {
            auto frame = reader.value()->frameAt(times[size_t(v)]);
            ASSERT_TRUE(frame) << visits[v].first;
            EXPECT_EQ(frameDigest(*frame), m_frames[visits[v].second]) << "at " << visits[v].first << " told " << told;
            if (v == forward - 1) decodedForward[told] = reader.value()->decodedPictures();
        }
    }
    EXPECT_LT(decodedForward[1], decodedForward[0]);
}

// Keyframe 20 is decoded from 0.6 s but shown from 0.6667 s (B-frames): reading on from 0.55 s to
// 0.62 s decodes the two pictures between, not everything again from keyframe 10.
TEST_F(FrameReaderTest, ReadingOnJustBeforeAKeyframeShowsDecodesOnward) {
    auto reader = FrameReader::open(m_folder.file("rec.mp4"));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader.value()->frameAt(at(0.55)));
    const std::int64_t decoded = reader.value()->decodedPictures();
    auto frame = reader.value()->frameAt(at(0.62));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frameDigest(*frame), m_frames[18]);
    EXPECT_LE(reader.value()->decodedPictures() - decoded, 3);
}

TEST_F(FrameReaderTest, ReadsAComposedClipThroughItsEdits) {
    Composition composition;
    composition.videoPath = m_folder.file("rec.mp4");
    ASSERT_TRUE(composition.video.insert(MediaTime{}, at(3), MediaTime{}));
    // Frozen on 1 s for a second, then held at 2.5 s for half a second.
    constexpr MediaTime slice = MediaTime::fraction(1, 600);
    ASSERT_TRUE(composition.video.remove(at(1) + slice, at(1) - slice));
    ASSERT_TRUE(composition.video.scale(at(1), slice, at(1)));
    ASSERT_TRUE(composition.video.scale(at(2.5), slice, slice + at(0.5)));
    const QList<std::pair<double, int>> visits = {{0.5, 15}, {1.0, 30}, {1.5, 30}, {1.99, 30}, {2.0, 60},
                                                  {2.5, 75}, {2.9, 75}, {3.0, 75}, {3.2, 81},  {3.5, 89}};
    // Also when told the composed times ahead, which are not the source's.
    for (const bool told : {false, true}) {
        auto frames = CompositionFrames::open(composition);
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames.value()->duration(), at(3.5));
        std::vector<MediaTime> times;
        for (const auto& visit : visits) times.push_back(at(visit.first));
        if (told) {
            ASSERT_TRUE(frames.value()->expect(times));
        }
        for (const auto& [time, index] : visits) {
            auto frame = frames.value()->frameAt(at(time));
            ASSERT_TRUE(frame) << time;
            EXPECT_EQ(frameDigest(*frame), m_frames[index]) << "at " << time << " told " << told;
            EXPECT_EQ(frame->timeMicroseconds(), std::llround(time * 1e6));
        }
    }
}

TEST(FrameReaderTurnTest, TurnsThePictureByTheDisplayMatrix) {
    TempFolder folder;
    // White on the left half; the stream asks to be shown turned a quarter counter-clockwise.
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=30,drawbox=x=0:y=0:w=32:h=32:color=white:t=fill",
                         "-t", "0.2", "-pix_fmt", "yuv420p", "-c:v", "libx264", folder.file("flat.mp4")}),
              QString());
    ASSERT_EQ(runFfmpeg({"-i", folder.file("flat.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                         folder.file("turned.mp4")}),
              QString());
    auto track = VideoTrack::of(folder.file("turned.mp4"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->naturalSize, QSize(64, 32));
    EXPECT_EQ(track->displaySize, QSize(32, 64));
    auto reader = FrameReader::open(folder.file("turned.mp4"));
    ASSERT_TRUE(reader);
    auto frame = reader.value()->frameAt(MediaTime{});
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size(), QSize(32, 64));
    const AVFrame* f = frame->raw();
    // As FFmpeg's own tools show it: the left half turned counter-clockwise is the bottom half.
    EXPECT_LT(f->data[0][8 * f->linesize[0] + 16], 50);
    EXPECT_GT(f->data[0][56 * f->linesize[0] + 16], 200);
}

TEST(FrameReaderFailureTest, NotAMovieIsCorruptAndCancelledIsCancelled) {
    TempFolder folder;
    folder.write("notes.mp4", "just some notes\n");
    auto notes = FrameReader::open(folder.file("notes.mp4"));
    ASSERT_FALSE(notes);
    EXPECT_EQ(notes.failure(), fileErrors::corruptFile());
    EXPECT_EQ(FrameReader::open(folder.file("missing.mp4")).failure(), fileErrors::corruptFile());

    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=30", "-t", "0.5", "-pix_fmt", "yuv420p",
                         folder.file("rec.mp4")}),
              QString());
    const CancelToken cancel = CancelToken::make();
    auto reader = FrameReader::open(folder.file("rec.mp4"), cancel);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader.value()->frameAt(MediaTime{}));
    cancel.cancel();
    EXPECT_TRUE(fileErrors::isCancelled(reader.value()->frameAt(at(0.4)).failure()));
}

}  // namespace
