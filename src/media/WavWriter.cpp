/*
 * Creates a WAV file with a fixed-length header and grows it by appending interleaved samples. The
 * header goes out first with a data size of zero; each append places its samples after the frames
 * already counted, then patches both size fields in place. The frame count is the one record of
 * progress, and the write offset is computed from it.
 */
#include "media/WavWriter.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace glimmet::media {

namespace {

// 12 bytes of RIFF preamble, 24 of format chunk and 8 of data chunk header.
constexpr std::int64_t kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;
// The RIFF size field counts everything after itself and must fit 32 bits.
constexpr std::int64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - (kHeaderBytes - 8);

void put16(unsigned char* at, std::uint16_t value) { qToLittleEndian(value, at); }
void put32(unsigned char* at, std::uint32_t value) { qToLittleEndian(value, at); }

}  // namespace

Result<std::unique_ptr<WavWriter>> WavWriter::create(const QString& path, int sampleRate, int channels) {
    // Checked before the open, which would already empty an existing file.
    if (sampleRate <= 0 || channels <= 0) return fileErrors::writeUnknown();
    std::unique_ptr<WavWriter> writer(new WavWriter);
    writer->m_path = path;
    writer->m_channels = channels;
    writer->m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (writer->m_fd < 0) return fileErrors::writeUnknown();

    // Bytes in one frame: 2 channels give 4, and at 48000 Hz the byte rate below is then 192000.
    const auto blockAlign = static_cast<std::uint16_t>(channels * kBytesPerSample);
    unsigned char header[kHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, kHeaderBytes - 8);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);  // integer PCM
    put16(header + 22, static_cast<std::uint16_t>(channels));
    put32(header + 24, static_cast<std::uint32_t>(sampleRate));
    put32(header + 28, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(header + 32, blockAlign);
    put16(header + 34, 8 * kBytesPerSample);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, 0);
    if (auto written = writer->writeAt(header, sizeof header, 0); !written) return written.failure();
    return writer;
}

WavWriter::~WavWriter() {
    if (m_fd >= 0) ::close(m_fd);
}

Result<void> WavWriter::append(const std::int16_t* samples, std::size_t frames) {
    if (frames == 0) return {};
    // With 2 channels and 480 frames already written this is 1920, so the new samples land at byte
    // 1964.
    const std::int64_t dataBytes = m_frames * m_channels * kBytesPerSample;
    const auto bytes = static_cast<std::int64_t>(frames) * m_channels * kBytesPerSample;
    if (dataBytes + bytes > kMaxDataBytes) return fileErrors::writeUnknown();

    // Samples first, sizes after: a stop between the two leaves the old, still true sizes.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (auto w = writeAt(samples, static_cast<std::size_t>(bytes), kHeaderBytes + dataBytes); !w) return w;
    } else {
        std::unique_ptr<std::int16_t[]> little(new std::int16_t[frames * m_channels]);
        qToLittleEndian<std::int16_t>(samples, static_cast<qsizetype>(frames * m_channels), little.get());
        if (auto w = writeAt(little.get(), static_cast<std::size_t>(bytes), kHeaderBytes + dataBytes); !w) return w;
    }
    const auto newData = static_cast<std::uint32_t>(dataBytes + bytes);
    unsigned char size[4];
    put32(size, newData);
    if (auto w = writeAt(size, 4, 40); !w) return w;
    // For 1920 data bytes this is 1956.
    put32(size, newData + static_cast<std::uint32_t>(kHeaderBytes - 8));
    if (auto w = writeAt(size, 4, 4); !w) return w;
    // Counted only after all three writes succeed, so an append after a failed one starts at the
    // same offset and overwrites its samples.
    m_frames += static_cast<std::int64_t>(frames);
    return {};
}

Result<void> WavWriter::writeAt(const void* data, std::size_t bytes, std::int64_t offset) {
    const auto* at = static_cast<const char*>(data);
    while (bytes > 0) {
        // pwrite may take fewer bytes than asked, so the loop moves on by what it took. It carries
        // its own offset, so patching the header does not disturb where samples go.
        const ssize_t n = ::pwrite(m_fd, at, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fileErrors::writeUnknown();
        at += n;
        bytes -= static_cast<std::size_t>(n);
        offset += n;
    }
    return {};
}

}  // namespace glimmet::media
