#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// A WAVE file of 16-bit mono samples whose header claims `sampleRate`, as a hand-edited or forged
// voice file would be.
inline QByteArray waveBytes(std::uint32_t sampleRate, const std::vector<std::int16_t>& samples) {
    QByteArray bytes;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.append(char(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        bytes.append(char(v));
        bytes.append(char(v >> 8));
    };
    const auto data = std::uint32_t(samples.size() * 2);
    bytes.append("RIFF");
    put32(36 + data);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);  // integer PCM
    put16(1);
    put32(sampleRate);
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    bytes.append("data");
    put32(data);
    for (const std::int16_t s : samples) put16(std::uint16_t(s));
    return bytes;
}
