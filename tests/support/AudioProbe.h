#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

// What ffprobe says about a file's first audio stream; `ok` is false when ffprobe couldn't read it.
struct AudioProbe {
    bool ok = false;
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;

    static AudioProbe of(const QString& path) {
        AudioProbe probe;
        QProcess ffprobe;
        ffprobe.start(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
             QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
        if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return probe;
        const QJsonArray streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                                       .object()
                                       .value(QStringLiteral("streams"))
                                       .toArray();
        if (streams.isEmpty()) return probe;
        const QJsonObject s = streams.first().toObject();
        probe.ok = true;
        probe.codec = s.value(QStringLiteral("codec_name")).toString();
        probe.sampleRate = s.value(QStringLiteral("sample_rate")).toString().toInt();
        probe.channels = s.value(QStringLiteral("channels")).toInt();
        probe.duration = s.value(QStringLiteral("duration")).toString().toDouble();
        return probe;
    }

    // The file decoded by ffmpeg to 48 kHz mono samples; empty when it can't be read.
    static std::vector<std::int16_t> samples(const QString& path) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                      QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                      QStringLiteral("48000"), QStringLiteral("-")});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        return fromBytes(ffmpeg.readAllStandardOutput());
    }

    static std::vector<std::int16_t> fromBytes(const QByteArray& bytes) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(out.data(), bytes.constData(), out.size() * 2);
        return out;
    }

    // The share of the signal's power at one frequency, 0…1: a clean sine at that frequency gives about
    // 1, silence or another tone about 0. Measured in blocks of a tenth of a second and added up by power,
    // so a gap (a stream that ran dry on a busy machine, then went on) costs only the blocks around it:
    // over a whole run, each gap would shift the tone's phase and the halves could cancel. Frequencies of
    // a whole number of cycles per block (multiples of 10 Hz) are measured without leakage.
    static double toneShare(const std::vector<std::int16_t>& samples, double frequency, int sampleRate = 48000) {
        const double w = 2 * std::numbers::pi * frequency / sampleRate;
        const double c = 2 * std::cos(w);
        const std::size_t block = static_cast<std::size_t>(std::max(1, sampleRate / 10));
        double tone = 0, whole = 0;
        for (std::size_t begin = 0; begin < samples.size(); begin += block) {
            const std::size_t end = std::min(samples.size(), begin + block);
            double s1 = 0, s2 = 0, total = 0;
            for (std::size_t i = begin; i < end; ++i) {
                const double x = samples[i] / 32768.0;
                const double s = x + c * s1 - s2;
                s2 = s1;
                s1 = s;
                total += x * x;
            }
            // A sine of amplitude a over n samples gives power (a·n/2)² and total energy a²·n/2.
            tone += s1 * s1 + s2 * s2 - c * s1 * s2;
            whole += static_cast<double>(end - begin) * total / 2;
        }
        return whole > 0 ? tone / whole : 0;
    }
};
