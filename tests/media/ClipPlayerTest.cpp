#include "media/ClipPlayer.h"
#include "media/CompositionFrames.h"
#include "media/FrameConverter.h"
#include "platform/FileErrors.h"
#include "support/AudioProbe.h"
#include "support/FfmpegRun.h"
#include "support/Sanitized.h"
#include "support/QtWait.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

// Runs under with-pulse.sh: the default sink is a null sink whose monitor parec can record.

using namespace glimmet;
using namespace glimmet::media;

namespace {

MediaTime at(double seconds) { return *MediaTime::fromSeconds(seconds, 60000); }

Composition plain(const QString& movie, double seconds, QSize size) {
    Composition composition;
    composition.videoPath = movie;
    composition.video.insert(MediaTime{}, at(seconds), MediaTime{});
    composition.size = size;
    return composition;
}

QImage readerPicture(const Composition& composition, MediaTime time) {
    auto frames = CompositionFrames::open(composition);
    if (!frames) return {};
    auto frame = frames.value()->frameAt(time);
    if (!frame) return {};
    FrameConverter converter;
    auto image = converter.toImage(*frame, QImage::Format_RGB32);
    return image ? *image : QImage();
}

// Records the null sink's monitor: what the speakers play.
class Speakers {
public:
    // True once the monitor hands out its first block; what came before is dropped.
    bool listen() {
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput,
                         [this] { m_bytes += m_parec.readAllStandardOutput(); });
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=") + qEnvironmentVariable("GLIMMET_PULSE_MONITOR"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=20")});
        if (!m_parec.waitForStarted() || !waitUntil([this] { return !m_bytes.isEmpty(); })) return false;
        m_bytes.clear();
        return true;
    }
    std::vector<std::int16_t> heard() {
        // Let the last blocks arrive before stopping.
        spinFor(100);
        m_parec.terminate();
        m_parec.waitForFinished();
        m_bytes += m_parec.readAllStandardOutput();
        return AudioProbe::fromBytes(m_bytes);
    }
    ~Speakers() {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished();
        }
    }

private:
    QProcess m_parec;
    QByteArray m_bytes;
};

// A 440 Hz sine that, once, takes its time handing out the block after `stallAt`: a voice file opening
// in the middle of a clip, or a sound thread the machine held up.
class LateSine final : public SoundSource {
public:
    LateSine(std::int64_t stallAt, std::chrono::milliseconds stall) : m_stallAt(stallAt), m_stall(stall) {}
    Result<int> read(std::int16_t* out, int frames) override {
        if (!m_stalled && m_position + frames > m_stallAt) {
            m_stalled = true;
            std::this_thread::sleep_for(m_stall);
        }
        for (int i = 0; i < frames; ++i, ++m_position)
            out[i] =
                std::int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * double(m_position) / 48000)));
        return frames;
    }
    void seek(std::int64_t frame) override { m_position = frame; }

private:
    std::int64_t m_stallAt;
    std::chrono::milliseconds m_stall;
    std::int64_t m_position = 0;
    bool m_stalled = false;
};

// The longest run of silence between the first and the last sound, in frames.
std::size_t longestBreak(const std::vector<std::int16_t>& samples) {
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; });
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t v) { return v != 0; }).base();
    std::size_t longest = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        run = *it == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

bool loaded(ClipPlayer& player) {
    return waitUntil([&] { return player.status() != ClipPlayer::Status::loading && !player.frame().isNull(); }) &&
           player.status() == ClipPlayer::Status::ready;
}

class ClipPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        // 3 s at 30 frames a second, a keyframe every 10 frames.
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=30", "-t", "3", "-g", "10", "-pix_fmt",
                             "yuv420p", "-c:v", "libx264", s_folder->file("rec.mp4")}),
                  QString());
        ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "3", "-ac", "1", "-c:a",
                             "pcm_s16le", s_folder->file("rec-voice-A.wav")}),
                  QString());
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    static Composition clip() { return plain(s_folder->file("rec.mp4"), 3, {96, 64}); }

    static TempFolder* s_folder;
};

TempFolder* ClipPlayerTest::s_folder = nullptr;

TEST_F(ClipPlayerTest, EachSeekShowsTheReadersPictureAtThatTime) {
    const Composition composition = clip();
    ClipPlayer player;
    player.setItem(ClipPlayerItem::of(composition));
    ASSERT_TRUE(loaded(player));
    EXPECT_EQ(player.frame(), readerPicture(composition, MediaTime{}));

    // Forward, back, between two pictures, the last picture and past the end.
    for (const double seconds : {1.5, 0.5, 1.0 + 1.0 / 60, 2.99, 3.0, 7.0}) {
        std::optional<bool> finished;
        player.seek(at(seconds), [&](bool f) { finished = f; });
        ASSERT_TRUE(waitUntil([&] { return finished.has_value(); })) << seconds;
        EXPECT_TRUE(*finished);
        const MediaTime target = std::min(at(seconds), at(3));
        EXPECT_EQ(player.currentTime(), target);
        EXPECT_EQ(player.frame(), readerPicture(composition, target)) << seconds;
    }

    // A seek overtaken by another is reported interrupted; the later one shows.
    std::optional<bool> first, second;
    player.seek(at(0.2), [&](bool f) { first = f; });
    player.seek(at(2.2), [&](bool f) { second = f; });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    EXPECT_EQ(player.frame(), readerPicture(composition, at(2.2)));

    // While playing, a seek goes on playing from there.
    player.play();
    std::optional<bool> playingSeek;
    player.seek(at(1), [&](bool f) { playingSeek = f; });
    ASSERT_TRUE(waitUntil([&] { return playingSeek.has_value(); }));
    EXPECT_TRUE(*playingSeek);
    EXPECT_TRUE(player.playing());
    EXPECT_GE(player.frameTime(), at(1));
    EXPECT_GE(player.currentTime(), at(1));
    EXPECT_LT(player.currentTime(), at(2.2));
    player.pause();
}

// A view shows pictures at its own size: the player makes them so, standing and playing, each the
// reader's picture scaled; and it tells of a picture only when a new one shows, not on every tick.
TEST_F(ClipPlayerTest, PicturesComeAtTheSizeTheyAreShownAndOnlyWhenNew) {
    const Composition composition = clip();
    ClipPlayer player;
    player.setPictureSize({48, 32});
    player.setItem(ClipPlayerItem::of(composition));
    ASSERT_TRUE(loaded(player));
    EXPECT_EQ(player.frame().size(), QSize(48, 32));
    const auto scaledReader = [&](MediaTime time) {
        return readerPicture(composition, time).scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // Two scalers differ at sharp edges and a little in colour, not in what the picture shows: a small
    // mean difference, where another picture of the clip differs by several times as much.
    const auto difference = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return 255.0;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    };
    // Averaged over blocks of 4 × 4 pixels, where the edges blur out.
    const auto coarse = [](const QImage& image) {
        return image.scaled(12, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const auto near = [&](const QImage& a, const QImage& b) {
        return a.size() == b.size() && difference(coarse(a), coarse(b)) < 8;
    };
    EXPECT_GT(difference(coarse(scaledReader(MediaTime{})), coarse(scaledReader(at(1.5)))), 16.0)
        << "the check tells pictures apart";
    EXPECT_TRUE(near(player.frame(), scaledReader(MediaTime{})));

    // A standing picture is made again at once at a new size; none goes back to the clip's own.
    player.setPictureSize({24, 16});
    ASSERT_TRUE(waitUntil([&] { return player.frame().size() == QSize(24, 16); }));
    player.setPictureSize({});
    ASSERT_TRUE(waitUntil([&] { return player.frame().size() == QSize(96, 64); }));
    EXPECT_EQ(player.frame(), readerPicture(composition, MediaTime{}));

    player.setPictureSize({48, 32});
    ASSERT_TRUE(waitUntil([&] { return player.frame().size() == QSize(48, 32); }));
    std::vector<qint64> shown;
    int ticks = 0;
    QObject::connect(&player, &ClipPlayer::frameChanged, [&] { shown.push_back(player.frame().cacheKey()); });
    QObject::connect(&player, &ClipPlayer::ticked, [&] { ++ticks; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= at(1); }));
    player.pause();
    EXPECT_EQ(player.frame().size(), QSize(48, 32));
    EXPECT_TRUE(near(player.frame(), scaledReader(player.frameTime())));
    ASSERT_GT(shown.size(), 1u);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "picture " << i;
    EXPECT_LT(int(shown.size()), ticks) << "the 30 fps clip shows a picture every other tick";
}

TEST_F(ClipPlayerTest, StopsWithinAFrameOfTheForwardEnd) {
    const struct {
        double from;
        std::optional<double> forwardEnd;
        double end;
    } cases[] = {{0.5, 1.25, 1.25}, {2.5, std::nullopt, 3.0}, {2.5, 9.0, 3.0}};
    for (const auto& c : cases) {
        const Composition composition = clip();
        ClipPlayer player;
        player.setItem(ClipPlayerItem::of(composition));
        ASSERT_TRUE(loaded(player));
        if (c.forwardEnd) player.setForwardEnd(at(*c.forwardEnd));
        std::optional<bool> sought;
        player.seek(at(c.from), [&](bool f) { sought = f; });
        ASSERT_TRUE(waitUntil([&] { return sought.has_value(); }));

        int ends = 0, ticks = 0;
        bool tickedWhilePaused = false;
        QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
        QObject::connect(&player, &ClipPlayer::ticked, [&] {
            ++ticks;
            tickedWhilePaused = tickedWhilePaused || !player.playing();
        });
        player.play();
        ASSERT_TRUE(player.playing());
        ASSERT_TRUE(waitUntil([&] { return ends > 0; })) << c.end;
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(player.currentTime(), at(c.end));
        EXPECT_GE(player.frameTime(), at(c.end) - MediaTime::fraction(1, 60)) << c.end;
        EXPECT_LE(player.frameTime(), at(c.end));
        EXPECT_GT(ticks, 0);
        // Ticks stop with playback.
        const int ticksAtEnd = ticks;
        spinFor(100);
        EXPECT_EQ(ticks, ticksAtEnd);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(tickedWhilePaused);
    }
}

TEST_F(ClipPlayerTest, TheNarrationReachesTheSpeakersAndTheirPositionIsTheClock) {
    Composition composition = clip();
    composition.audio = {{s_folder->file("rec-voice-A.wav"), MediaTime{}, at(3)}};
    ClipPlayer player;
    player.setItem(ClipPlayerItem::of(composition));
    ASSERT_TRUE(loaded(player));
    ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::audio; }));

    Speakers speakers;
    ASSERT_TRUE(speakers.listen());
    int ends = 0;
    QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
    QElapsedTimer wall;
    wall.start();
    player.play();
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    // The clock followed what the server played: about as long as the clip, never faster.
    EXPECT_GE(wall.elapsed(), 2900);
    const auto samples = speakers.heard();
    EXPECT_GT(samples.size(), 48000u * 2);
    EXPECT_GT(AudioProbe::toneShare(samples, 440), 0.5);
    EXPECT_LT(AudioProbe::toneShare(samples, 1000), 0.01);

    // Muted, the clock runs on and the speakers hear nothing.
    player.setMuted(true);
    player.seek(MediaTime{});
    Speakers muted;
    ASSERT_TRUE(muted.listen());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= at(1); }));
    player.pause();
    const auto silence = muted.heard();
    EXPECT_GT(silence.size(), 48000u / 2);
    EXPECT_EQ(std::count_if(silence.begin(), silence.end(), [](std::int16_t v) { return v != 0; }), 0);
}

TEST_F(ClipPlayerTest, ASoundSourceLateForAMomentPlaysOnWithoutABreak) {
    ClipPlayerItem item = ClipPlayerItem::of(clip());
    item.makeSound = [] { return std::make_unique<LateSine>(48000, std::chrono::milliseconds(60)); };
    ClipPlayer player;
    player.setItem(std::move(item));
    ASSERT_TRUE(loaded(player));
    ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::audio; }));

    Speakers speakers;
    ASSERT_TRUE(speakers.listen());
    int ends = 0;
    QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    const auto samples = speakers.heard();
    EXPECT_GT(AudioProbe::toneShare(samples, 440), 0.5);
    // A zero now and then is a sine crossing; a stream that ran dry is heard as a run of them.
    EXPECT_LT(longestBreak(samples), 48u);
}

TEST_F(ClipPlayerTest, WithoutAServerTheTimerClockRuns) {
    TempFolder folder;
    ScopedEnv server("PULSE_SERVER", ("unix:" + folder.file("no-server")).toUtf8());
    ClipPlayer player;
    player.setItem(ClipPlayerItem::of(clip()));
    ASSERT_TRUE(loaded(player));
    EXPECT_EQ(player.clock(), ClipPlayer::Clock::timer);
    player.seek(at(2));
    int ends = 0;
    QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
    QElapsedTimer wall;
    wall.start();
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= at(2.5); }));
    EXPECT_GE(wall.elapsed(), 490);
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_GE(wall.elapsed(), 990);
    EXPECT_EQ(player.clock(), ClipPlayer::Clock::timer);
    EXPECT_EQ(player.currentTime(), at(3));
}

TEST_F(ClipPlayerTest, ADamagedMovieOrVoiceFailsThePlayer) {
    TempFolder folder;
    folder.write("bad.mp4", "not a movie");
    folder.write("bad-voice-A.wav", QByteArray("RIFF\x24\0\0\0WAVEjunk", 16) + QByteArray(64, 'x'));
    Composition badMovie = plain(folder.file("bad.mp4"), 3, {96, 64});
    Composition badVoice = clip();
    badVoice.audio = {{folder.file("bad-voice-A.wav"), MediaTime{}, at(3)}};
    for (const Composition& composition : {badMovie, badVoice}) {
        ClipPlayer player;
        player.setItem(ClipPlayerItem::of(composition));
        ASSERT_TRUE(waitUntil([&] { return player.status() != ClipPlayer::Status::loading; }));
        if (player.status() == ClipPlayer::Status::ready) {
            ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::audio; }));
            player.play();
        }
        ASSERT_TRUE(waitUntil([&] { return player.status() == ClipPlayer::Status::failed; }))
            << composition.videoPath.toStdString();
        EXPECT_FALSE(player.playing());
        ASSERT_TRUE(player.error());
        EXPECT_EQ(*player.error(), fileErrors::corruptFile());
        // A failed player ignores what it is asked.
        player.play();
        EXPECT_FALSE(player.playing());
    }
}

TEST(ClipPlayerScreenTest, TenSecondsOfAPhoneScreenPlayWithNoLateFrame) {
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1170x2532:rate=30", "-t", "10", "-pix_fmt", "yuv420p",
                         "-c:v", "libx264", "-preset", "veryfast", "-g", "60", folder.file("screen.mp4")}),
              QString());
    ClipPlayer player;
    player.setItem(ClipPlayerItem::of(plain(folder.file("screen.mp4"), 10, {1170, 2532})));
    ASSERT_TRUE(loaded(player));
    ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::audio; }));
    int ends = 0, frames = 0;
    QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
    QObject::connect(&player, &ClipPlayer::frameChanged, [&] { ++frames; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }, 60000));
    // Keeping up is a matter of speed, which a sanitized build does not have.
    if (!kSanitized) {
        EXPECT_EQ(player.lateFrames(), 0);
        EXPECT_GT(frames, 290);
    }
    EXPECT_EQ(player.frame().size(), QSize(1170, 2532));
}

}  // namespace

namespace {

// The clip's pictures, each read taking `delay`, telling how often the player said they fell behind.
class SlowPictures final : public FrameSource {
public:
    SlowPictures(std::unique_ptr<CompositionFrames> frames, std::chrono::milliseconds delay,
                 std::shared_ptr<std::atomic<int>> behind)
        : m_frames(std::move(frames)), m_delay(delay), m_behind(std::move(behind)) {}
    Result<VideoFrame> frameAt(MediaTime time) override {
        std::this_thread::sleep_for(m_delay);
        return m_frames->frameAt(time);
    }
    void fallBehind() override { ++*m_behind; }

private:
    std::unique_ptr<CompositionFrames> m_frames;
    std::chrono::milliseconds m_delay;
    std::shared_ptr<std::atomic<int>> m_behind;
};

}  // namespace

// A source that cannot keep up is told so once, to decode faster; one that keeps up is never told, even
// when its owner stalls and then takes all the pictures ahead at once.
TEST_F(ClipPlayerTest, ASourceFallingBehindIsToldSoOnce) {
    TempFolder folder;
    ScopedEnv server("PULSE_SERVER", ("unix:" + folder.file("no-server")).toUtf8());
    const struct {
        const char* what;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds stall;
        int told;
    } cases[] = {
        {"keeping up", std::chrono::milliseconds(0), std::chrono::milliseconds(0), 0},
        {"keeping up under a stalled owner", std::chrono::milliseconds(0), std::chrono::milliseconds(400), 0},
        {"a read slower than a tick", std::chrono::milliseconds(40), std::chrono::milliseconds(0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto behind = std::make_shared<std::atomic<int>>(0);
        ClipPlayerItem item = ClipPlayerItem::of(clip());
        item.openFrames = [composition = clip(), delay = c.delay,
                           behind](const CancelToken& cancel) -> Result<std::unique_ptr<FrameSource>> {
            auto frames = CompositionFrames::open(composition, cancel);
            if (!frames) return frames.failure();
            return std::unique_ptr<FrameSource>(new SlowPictures(std::move(frames).value(), delay, behind));
        };
        ClipPlayer player;
        player.setItem(std::move(item));
        ASSERT_TRUE(loaded(player));
        int ends = 0;
        QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
        player.play();
        if (c.stall.count() > 0) {
            ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= at(0.5); }));
            std::this_thread::sleep_for(c.stall);
        }
        ASSERT_TRUE(waitUntil([&] { return ends > 0; }, 20000));
        EXPECT_EQ(behind->load(), c.told);
    }
}
