#pragma once

#include "platform/Result.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace glimmet::media {

// Writes 16-bit little-endian PCM as a WAV file. The RIFF and data sizes are rewritten after every
// append, so the file on disk is a complete WAV of what was written so far: a crash or a lost server
// mid-take leaves a readable file, never one whose header claims nothing.
class WavWriter {
public:
    // Creates (or replaces) the file and writes the header of an empty WAV.
    static Result<std::unique_ptr<WavWriter>> create(const QString& path, int sampleRate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends whole frames of interleaved samples and brings the header up to date.
    Result<void> append(const std::int16_t* samples, std::size_t frames);

    std::int64_t frames() const { return m_frames; }
    const QString& path() const { return m_path; }

private:
    WavWriter() = default;
    Result<void> writeAt(const void* data, std::size_t bytes, std::int64_t offset);

    QString m_path;
    int m_fd = -1;
    int m_channels = 1;
    std::int64_t m_frames = 0;
};

}  // namespace glimmet::media
