/*
 * Appends a sine wave to a WAV file in two one-second pieces and, after each append, reads the
 * file back through a probe that reports its format, length and samples. The raw header fields are
 * then compared with sizes worked out from the total of 96000 frames. A separate test checks that
 * creating a file in a missing folder fails.
 */
#include "media/WavWriter.h"
#include "support/AudioProbe.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace glimmet::media;

namespace {

// offset is the index of the first sample within the whole wave, so calls with consecutive offsets
// join without a jump in phase. The peak of 8000 stays well inside the 16-bit range.
std::vector<std::int16_t> tone(double frequency, int frames, int offset) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[std::size_t(i)] = std::int16_t(8000 * std::sin(2 * std::numbers::pi * frequency * (offset + i) / 48000));
    return out;
}

}  // namespace

// The file is read while the writer still holds it, as after a crash mid-take: each read sees a
// complete WAV of everything appended so far.
TEST(WavWriterTest, IsACompleteWavAfterEveryAppend) {
    TempFolder folder;
    const QString path = folder.file("take.wav");
    auto writer = WavWriter::create(path, 48000, 1);
    ASSERT_TRUE(writer);
    for (const int seconds : {1, 2}) {
        const auto samples = tone(1000, 48000, (seconds - 1) * 48000);
        ASSERT_TRUE(writer.value()->append(samples.data(), samples.size()));
        EXPECT_EQ(writer.value()->frames(), seconds * 48000);

        const AudioProbe probe = AudioProbe::of(path);
        ASSERT_TRUE(probe.ok);
        EXPECT_EQ(probe.codec, "pcm_s16le");
        EXPECT_EQ(probe.sampleRate, 48000);
        EXPECT_EQ(probe.channels, 1);
        EXPECT_NEAR(probe.duration, seconds, 1e-6);
        EXPECT_GT(AudioProbe::toneShare(AudioProbe::samples(path), 1000), 0.9);
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(44);
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    EXPECT_EQ(header.left(4), "RIFF");
    // 96000 mono frames of 2 bytes make 192000 data bytes. The RIFF size leaves out the first 8
    // bytes of the 44-byte header, so 36 is added, giving 192036.
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 4), 36u + 2 * 96000);
    // 48000 frames a second times 2 bytes; it equals the frame count only by coincidence.
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 28), 96000u);  // byte rate
    EXPECT_EQ(qFromLittleEndian<quint16>(h + 32), 2);       // block align
    EXPECT_EQ(qFromLittleEndian<quint16>(h + 34), 16);
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 40), 2u * 96000);
    EXPECT_EQ(file.size(), 44 + 2 * 96000);
}

TEST(WavWriterTest, AFolderThatIsMissingFailsTheCreate) {
    TempFolder folder;
    EXPECT_FALSE(WavWriter::create(folder.file("missing/take.wav"), 48000, 1));
}
