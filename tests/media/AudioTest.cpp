/*
 * Checks that a sound file decodes to a chosen format and that several timed voices add up to one
 * 16-bit mono stream at 48 kHz, using sounds whose samples are known beforehand. Inputs are made
 * in a TempFolder, by ffmpeg or as raw wave bytes, then opened with AudioReader::open or listed
 * for AudioMix. Both are drained by reading until a read gives 0 frames, which marks the end and
 * is distinct from a failure. In the mix, a time in seconds times 48000 is the index of its
 * sample.
 */
#include "media/AudioMix.h"
#include "media/AudioReader.h"
#include "platform/FileErrors.h"
#include "support/FfmpegRun.h"
#include "support/TempFolder.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace glimmet;
using namespace glimmet::media;

namespace {

// The result is dereferenced unchecked, so `seconds` must be a time fromSeconds accepts. Times
// fall on 48 kHz frames: at(0.8) is frame 38400.
MediaTime at(double seconds) { return *MediaTime::fromSeconds(seconds, 48000); }

// A constant level as a voice file: 48 kHz mono 16-bit unless told otherwise.
QString level(const TempFolder& folder, const QString& name, const QString& value, double seconds,
              const QStringList& format = {"-ar", "48000", "-ac", "1"}) {
    // Levels are fractions of full scale, so 0.25 becomes 0.25 × 32768 = 8192; a `|` in the value
    // separates channels. The format options follow the input and so act on the output: the source
    // is made at 48 kHz and ffmpeg converts it.
    const QString error =
        runFfmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(value).arg(seconds)} +
                  format + QStringList{"-c:a", "pcm_s16le", folder.file(name)});
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded and
    // the path still returned.
    EXPECT_EQ(error, QString());
    return folder.file(name);
}

std::vector<std::int16_t> readAll(AudioMix& mix) {
    std::vector<std::int16_t> all;
    std::int16_t block[1000];
    for (;;) {
        auto n = mix.read(block, 1000);
        EXPECT_TRUE(n);
        // A failure has to end the loop too: there is no count to use, and a read that keeps
        // failing would never give 0.
        if (!n || *n == 0) break;
        all.insert(all.end(), block, block + *n);
    }
    return all;
}

// Everything a reader of 16-bit mono hands out, read `block` frames at a time.
std::vector<std::int16_t> readAll(AudioReader& reader, int block) {
    std::vector<std::int16_t> all;
    for (;;) {
        auto n = reader.read(block);
        EXPECT_TRUE(n);
        if (!n || *n == 0) break;
        // The plane is asked for again after each read and copied at once, so nothing relies on it
        // outliving the next read. With one channel a frame is one sample, which makes `s + *n`
        // the end.
        const auto* s = reinterpret_cast<const std::int16_t*>(reader.plane(0));
        all.insert(all.end(), s, s + *n);
    }
    return all;
}

TEST(AudioReaderTest, ResamplesToTheMixFormatAndSeeksToTheFrame) {
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2",
                         folder.file("stereo.wav")}),
              QString());
    auto stereo = AudioReader::open(folder.file("stereo.wav"), AudioFormat::narrationMix());
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo.value()->duration(), at(1));
    std::int64_t total = 0;
    for (;;) {
        auto n = stereo.value()->read(16384);
        ASSERT_TRUE(n);
        if (*n == 0) break;
        total += *n;
    }
    // One second at either rate; the two frames allow for rounding at the resampler's ends.
    EXPECT_NEAR(double(total), 48000, 2);

    // The file's own rate and planar floats, as the waveform reads them.
    auto own = AudioReader::open(folder.file("stereo.wav"), AudioFormat{0, 0, AV_SAMPLE_FMT_FLTP});
    ASSERT_TRUE(own);
    // Zeros in the requested format keep the file's rate and channels, and format() tells what
    // they turned out to be.
    EXPECT_EQ(own.value()->format().sampleRate, 44100);
    EXPECT_EQ(own.value()->format().channels, 2);

    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "1",
                         folder.file("voice.wav")}),
              QString());
    auto voice = AudioReader::open(folder.file("voice.wav"), AudioFormat::narrationMix());
    ASSERT_TRUE(voice);
    const std::vector<std::int16_t> straight = readAll(*voice.value(), 7000);
    ASSERT_EQ(straight.size(), 96000u);
    // Each seek goes backwards, the first from the end of the file. 70001 is one past a 7000-frame
    // block of the straight read, so landing on a block's start would show as a mismatch.
    for (const std::int64_t frame : {std::int64_t(70001), std::int64_t(12345), std::int64_t(0)}) {
        ASSERT_TRUE(voice.value()->seek(frame));
        auto n = voice.value()->read(500);
        ASSERT_TRUE(n);
        ASSERT_EQ(*n, 500);
        const auto* s = reinterpret_cast<const std::int16_t*>(voice.value()->plane(0));
        EXPECT_TRUE(std::equal(s, s + 500, straight.begin() + frame)) << "after a seek to " << frame;
        EXPECT_EQ(voice.value()->position(), frame + 500);
    }
}

TEST(AudioReaderTest, FailsWithTheFileErrors) {
    TempFolder folder;
    folder.write("voice.wav", "RIFF nonsense");
    EXPECT_EQ(AudioReader::open(folder.file("voice.wav"), AudioFormat::narrationMix()).failure(),
              fileErrors::corruptFile());
    // A sound movie with no audio stream fails the same way as unreadable bytes.
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=30", "-t", "0.2", folder.file("mute.mp4")}),
              QString());
    EXPECT_EQ(AudioReader::open(folder.file("mute.mp4"), AudioFormat::narrationMix()).failure(),
              fileErrors::corruptFile());
    // Cancelled before opening a file that is otherwise readable, so cancelling is the only reason
    // to fail.
    const CancelToken cancel = CancelToken::make();
    cancel.cancel();
    EXPECT_TRUE(fileErrors::isCancelled(
        AudioReader::open(level(folder, "a.wav", "0.25", 0.1), AudioFormat::narrationMix(), cancel).failure()));
}

TEST(AudioReaderTest, ReadsOnlySampleRatesAVoiceCanHave) {
    TempFolder folder;
    // 96 KB of sound whatever the header claims; at 1 Hz that would be thirteen hours.
    const std::vector<std::int16_t> samples(48000, 8192);
    struct Case {
        std::uint32_t rate;
        bool readable;
    };
    // Both ends of the range, 8000 and 192000, are readable, and each is tried beside its nearest
    // neighbour outside. The last rate does not fit a signed 32-bit integer.
    const Case cases[] = {{1, false},     {7999, false},   {8000, true},       {44100, true},
                          {192000, true}, {192001, false}, {4'000'000, false}, {0xffffffff, false}};
    for (const Case& c : cases) {
        folder.write("voice.wav", waveBytes(c.rate, samples));
        // The limits hold whether the rate is converted or kept.
        for (const AudioFormat& format : {AudioFormat::narrationMix(), AudioFormat{0, 0, AV_SAMPLE_FMT_FLTP}}) {
            auto reader = AudioReader::open(folder.file("voice.wav"), format);
            if (!c.readable) {
                EXPECT_EQ(reader.failure(), fileErrors::corruptFile()) << c.rate;
                continue;
            }
            ASSERT_TRUE(reader) << c.rate;
            const int rate = reader.value()->format().sampleRate;
            std::int64_t total = 0;
            for (;;) {
                auto n = reader.value()->read(16384);
                ASSERT_TRUE(n) << c.rate;
                if (*n == 0) break;
                total += *n;
            }
            // 48000 frames at 8000 Hz last 6 s, so the mix format gives 288000; at the file's own
            // rate the count stays 48000.
            EXPECT_NEAR(double(total), 48000.0 * rate / c.rate, 2) << c.rate << " read at " << rate;
        }
    }
}

TEST(AudioReaderTest, AVoiceResampledPieceByPieceHasNoSeams) {
    TempFolder folder;
    // A 440 Hz tone at the lowest rate, six output frames to each of its own.
    std::vector<std::int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(std::lround(16384 * std::sin(2 * M_PI * 440 * i / 8000.0)));
    folder.write("voice.wav", waveBytes(8000, tone));
    auto reader = AudioReader::open(folder.file("voice.wav"), AudioFormat::narrationMix());
    ASSERT_TRUE(reader);
    // 999 is not a multiple of six, so every other block ends between two input frames.
    const std::vector<std::int16_t> out = readAll(*reader.value(), 999);
    ASSERT_NEAR(double(out.size()), 48000, 2);
    // The tone moves at most 2π·440/48000·16384 ≈ 944 a frame; a lost or doubled input frame jumps six times that.
    int steepest = 0;
    // The first and last 100 frames are left out, where the tone starts and stops abruptly.
    for (size_t i = 100; i + 100 < out.size(); ++i) steepest = std::max(steepest, std::abs(out[i + 1] - out[i]));
    EXPECT_LT(steepest, 1100);
    // Silence would pass the upper bound; this one shows the tone is there.
    EXPECT_GT(steepest, 800);
}

TEST(AudioMixTest, AddsOverlappingVoicesWithSilenceBetweenAndClipsAtFullScale) {
    TempFolder folder;
    const QString quarter = level(folder, "quarter.wav", "0.25", 1.0);
    // Another rate and two channels: resampled and made mono on the way in.
    const QString other = level(folder, "other.wav", "0.25|0.25", 2.0, {"-ar", "44100"});
    const QString loud = level(folder, "loud.wav", "0.9", 1.0);
    // Each voice has a start and a length: they cover 0–1, 0.5–1.25, 2–2.5 and 2.25–3.25 s of a 3
    // s clip.
    AudioMix mix({{quarter, at(0), at(1)}, {other, at(0.5), at(0.75)}, {loud, at(2), at(0.5)}, {loud, at(2.25), at(1)}},
                 at(3));
    const std::vector<std::int16_t> all = readAll(mix);
    ASSERT_EQ(all.size(), 144000u);
    const auto sample = [&](double t) { return all[size_t(std::llround(t * 48000))]; };
    EXPECT_NEAR(sample(0.25), 8192, 2);
    // 8192 from each voice. The margin is wider wherever the resampled voice sounds.
    EXPECT_NEAR(sample(0.75), 16384, 120);
    EXPECT_NEAR(sample(1.1), 8192, 120);
    EXPECT_EQ(sample(1.5), 0);
    EXPECT_NEAR(sample(2.1), 29491, 2);
    // Two voices of 29491 add up to 58982, which must stop at 32767 and not wrap round to a
    // negative sample.
    EXPECT_EQ(sample(2.4), 32767);
    // The second loud voice is cut at the clip's end.
    EXPECT_NEAR(sample(2.99), 29491, 2);

    mix.seek(at(0.8));
    std::int16_t block[10];
    ASSERT_EQ(*mix.read(block, 10), 10);
    EXPECT_NEAR(block[0], 16384, 120);
    EXPECT_EQ(mix.position(), 38410);
}

TEST(AudioMixTest, AMissingFileFailsTheRead) {
    TempFolder folder;
    AudioMix mix({{folder.file("gone.wav"), at(0.5), at(1)}}, at(2));
    std::int16_t block[4800];
    // Neither making the mix nor reading its first 0.1 s, ahead of the voice at 0.5 s, reports the
    // missing file.
    ASSERT_EQ(*mix.read(block, 4800), 4800);
    EXPECT_EQ(mix.read(block, 24000).failure(), fileErrors::corruptFile());
}

}  // namespace
