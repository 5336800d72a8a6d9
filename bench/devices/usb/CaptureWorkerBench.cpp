/*
 * Measures the capture worker through Google Benchmark, feeding it a synthetic test screen rather
 * than a device. Both benchmarks go through one helper, which starts a recording, polls until the
 * caller's condition holds, finishes the movie and hands back the worker's figures. One benchmark
 * times an unpaced encode against an ffmpeg process given the same picture size, frame count and
 * bit rate; the other counts frames over ten paced seconds. Movies go into temporary folders that
 * are removed when the benchmark function returns.
 */
#include "devices/usb/CaptureWorker.h"
#include "devices/usb/RecordingGeometry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace glimmet;

namespace {

// Callers extend this graph by appending text: ":duration=10" adds an option to testsrc2 itself,
// while ",realtime" chains a further filter after it.
const QString kScreen = QStringLiteral("testsrc2=size=1179x2556:rate=30");

// Polls with no time limit, so the condition must become true at some point. The 2 ms sleep keeps
// the waiting thread from taking CPU from the encoder, at the price of noticing the end a little
// late.
void waitFor(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Records `graph` from its first frame until `enough` says so, and returns the worker's figures.
// With `display`, every frame is also turned into the picture the live surface draws, as in the app.
CaptureWorker::Statistics record(const QString& graph, bool live, bool display, const QString& path,
                                 const std::function<bool(const CaptureWorker&)>& enough, QString& failure) {
    const media::MediaSource source{QStringLiteral("lavfi"), graph, {}, live};
    auto converter = std::make_shared<media::FrameConverter>();
    // The lookup ignores the name it is given and returns the lavfi source. Both callbacks hold
    // their own copies, the second a shared pointer, so neither depends on this function's locals.
    auto worker = CaptureWorker::create(
        QStringLiteral("bench"), [source](const QString&) { return std::optional(source); },
        [converter](const media::VideoFrame& frame) {
            // Nothing uses the converted image, so this keeps the optimizer from dropping the work
            // being measured.
            benchmark::DoNotOptimize(converter->toImage(frame, QImage::Format_RGB32));
        });
    worker->setDisplayEnabled(display);
    std::atomic<bool> done{false};
    (void)worker->startRecording(path);
    worker->start();
    waitFor([&] { return enough(*worker); });
    // The callback writes to locals by reference, so this function must not return before it has
    // run. The failure text is set before the flag, so it is complete once the wait below sees
    // true.
    worker->stopRecording([&](Result<QString> result) {
        if (!result) failure = result.failure().message;
        done = true;
    });
    waitFor([&] { return done.load(); });
    const auto stats = worker->statistics();
    worker->stop();
    return stats;
}

// The worker encoding 300 frames of the unpaced screen, against the ffmpeg command line doing the same:
// the same preset, profile and bit rate, and the index moved to the front as the worker's movies have it.
void BM_Encode300FramesAgainstFfmpeg(benchmark::State& state) {
    QTemporaryDir folder;
    // Only the bit rate is taken from this, to give ffmpeg the same target.
    const RecordingGeometry geometry = recordingGeometry(1179, 2556);
    double workerSeconds = 0, ffmpegSeconds = 0;
    std::int64_t recorded = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Ten seconds at 30 frames a second: the source ends after exactly 300 frames.
        QString failure;
        const auto stats = record(
            kScreen + QStringLiteral(":duration=10"), false, false, folder.filePath("worker.mp4"),
            [](const CaptureWorker& w) { return w.statistics().framesReceived >= 300; }, failure);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the worker failed: ") + failure));
            return;
        }
        workerSeconds += timer.nsecsElapsed() / 1e9;
        recorded += stats.framesRecorded;

        timer.restart();
        QProcess ffmpeg;
        // The iterations reuse one output name, so "-y" is needed from the second on. The source
        // has no duration here; "-frames:v 300" ends it.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                kScreen,
                                                "-frames:v",
                                                "300",
                                                "-c:v",
                                                "libx264",
                                                "-preset",
                                                CaptureWorker::kEncoderPreset,
                                                "-profile:v",
                                                "high",
                                                "-b:v",
                                                QString::number(geometry.bitRate),
                                                "-pix_fmt",
                                                "yuv420p",
                                                "-movflags",
                                                "+faststart",
                                                folder.filePath("ffmpeg.mp4")});
        // -1 lifts QProcess's default 30 second limit. The three checks cover a failed start, a
        // crash and an error exit.
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            state.SkipWithError(
                qPrintable(QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
            return;
        }
        ffmpegSeconds += timer.nsecsElapsed() / 1e9;
    }
    // Sums are divided by the iterations: 900 recorded frames over 3 runs report as 300. The ratio
    // needs no division, since both totals cover the same runs; below 1 the worker was faster.
    const double n = double(state.iterations());
    state.counters["worker_s"] = workerSeconds / n;
    state.counters["ffmpeg_s"] = ffmpegSeconds / n;
    state.counters["ratio"] = workerSeconds / ffmpegSeconds;
    state.counters["frames_recorded"] = double(recorded) / n;
}
BENCHMARK(BM_Encode300FramesAgainstFfmpeg)->Iterations(3)->Unit(benchmark::kMillisecond);

// The paced screen recorded for ten seconds with its live picture shown: how many frames came, were
// written and were lost.
void BM_PacedRecording10s(benchmark::State& state) {
    QTemporaryDir folder;
    CaptureWorker::Statistics stats;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        QString failure;
        // The clock started before the worker was created, so its startup counts towards the ten
        // seconds.
        stats = record(
            kScreen + QStringLiteral(",realtime"), true, true, folder.filePath("paced.mp4"),
            [begin](const CaptureWorker&) {
                return std::chrono::steady_clock::now() - begin >= std::chrono::seconds(10);
            },
            failure);
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the worker failed: ") + failure));
            return;
        }
    }
    state.counters["frames_received"] = double(stats.framesReceived);
    state.counters["frames_recorded"] = double(stats.framesRecorded);
    state.counters["frames_dropped"] = double(stats.framesDropped);
}
// One iteration matters here: the counters show the last run's figures, neither summed nor
// averaged.
BENCHMARK(BM_PacedRecording10s)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
