// The narration waveform and reading a composed clip frame by frame, each against the ffmpeg command
// line decoding the same file to nothing, timed pair by pair in the same run.

#include "editing/ClipPlayback.h"
#include "media/CompositionFrames.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace glimmet;

namespace {

// Wall time in seconds from before the process starts until it ends, so ffmpeg's start-up and
// opening of the file count along with the decoding.
double ffmpegToNothing(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    // -1 waits without a limit; the default would give up after 30 seconds.
    ffmpeg.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

// Both lists are in seconds; a ratio below 1 means ours was faster, as 0.5 s against 2 s gives
// 0.25.
void report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& ffmpeg) {
    state.counters["ours_median_s"] = median(ours);
    state.counters["ffmpeg_median_s"] = median(ffmpeg);
    state.counters["ratio"] = median(ours) / median(ffmpeg);
}

// A ten-minute voice take at the recorder's format.
void BM_WaveformOf10MinuteVoice(benchmark::State& state) {
    QTemporaryDir folder;
    const QString voice = folder.filePath(QStringLiteral("clip-voice-take.wav"));
    // 600 s of 48,000 two-byte mono samples come to about 58 MB. An empty string back means
    // success; other text is the message to report.
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=600", "-ac",
                                    "1", "-c:a", "pcm_s16le", voice});
    if (!made.isEmpty()) {
        state.SkipWithError(qPrintable(made));
        return;
    }
    // The voice goes by its bare file name, and the folder reaches waveform() only through the
    // clip's path. No clip.mp4 is made here, just the voice file.
    const QList<ClipTimeline::Voice> voices{{0, QStringLiteral("clip-voice-take.wav")}};
    std::vector<double> ours, ffmpeg;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<float> values = ClipPlayback::waveform(folder.filePath(QStringLiteral("clip.mp4")), voices, 600);
        ours.push_back(timer.nsecsElapsed() / 1e9);
        // Checked after the time is taken, so the check is not part of the sample.
        if (values.size() != ClipPlayback::kWaveformBuckets) state.SkipWithError("no waveform");
        benchmark::DoNotOptimize(values);
        ffmpeg.push_back(ffmpegToNothing(voice));
    }
    report(state, ours, ffmpeg);
}
// The time the library itself prints spans both halves of each pair; the counters are what
// separate ours from ffmpeg.
BENCHMARK(BM_WaveformOf10MinuteVoice)->Iterations(7)->Unit(benchmark::kMillisecond);

// Every 1/30 s of a 10 s 1170×2532 recording held for a second at 4 s: 330 pictures, 300 decoded.
void BM_FramesOfAHeldRecording(benchmark::State& state) {
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    const QString made = makePhoneRecording(movie);
    if (!made.isEmpty()) {
        state.SkipWithError(qPrintable(made));
        return;
    }
    QFile sidecar(folder.filePath(QStringLiteral("rec.json")));
    sidecar.open(QIODevice::WriteOnly);
    // One second held on top of ten recorded gives 11 s, hence 11 × 30 = 330 pictures. The sidecar
    // shares the movie's base name and is closed before the first load, so its content is written
    // out by then.
    sidecar.write(R"({"holds": [{"at": 4, "duration": 1}], "marks": [], "voice": []})");
    sidecar.close();

    std::vector<double> ours, ffmpeg;
    std::int64_t pictures = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Loading and opening fall inside the timed stretch, since ffmpeg's figure includes
        // opening the file too.
        auto clip = ClipPlayback::load(movie, false);
        if (!clip) {
            state.SkipWithError(qPrintable(clip.failure().message));
            return;
        }
        auto frames = media::CompositionFrames::open(clip->composition);
        if (!frames) {
            state.SkipWithError(qPrintable(frames.failure().message));
            return;
        }
        const media::MediaTime step = media::MediaTime::fraction(1, 30);
        // Reset for each iteration, so the counter gives the pictures of one pass, 330, and not
        // the 1650 of all five.
        pictures = 0;
        // The end is exclusive: the last picture asked for is at 329/30 s, and none at 11 s.
        for (media::MediaTime t; t < clip->composition.duration(); t += step) {
            auto frame = frames.value()->frameAt(t);
            if (!frame) {
                state.SkipWithError(qPrintable(frame.failure().message));
                return;
            }
            benchmark::DoNotOptimize(frame->raw());
            ++pictures;
        }
        ours.push_back(timer.nsecsElapsed() / 1e9);
        ffmpeg.push_back(ffmpegToNothing(movie));
    }
    report(state, ours, ffmpeg);
    state.counters["pictures"] = double(pictures);
}
BENCHMARK(BM_FramesOfAHeldRecording)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
