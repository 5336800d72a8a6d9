// Thumbnails of a phone screenshot and a phone recording on one core, each against the plain decode
// of the same file in the same run.

#include "gallery/Thumbnail.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <vector>

using namespace glimmet;

namespace {

// Pins the process, and so FFmpeg's decoder threads and the ffmpeg tool it starts, to the core it runs on.
void pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

double secondsOf(const std::function<bool()>& work, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = work();
    return timer.nsecsElapsed() / 1e9;
}

// Times our thumbnail of `file` against the reference work, pair by pair, and reports both medians.
void timeAgainst(benchmark::State& state, const QString& file, const std::function<bool()>& reference,
                 const char* referenceFailed) {
    pinToOneCore();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        bool ok = false;
        ours.push_back(secondsOf([&] { return Thumbnail::load(file).has_value(); }, ok));
        if (!ok) return state.SkipWithError("no thumbnail");
        theirs.push_back(secondsOf(reference, ok));
        if (!ok) return state.SkipWithError(referenceFailed);
    }
    state.counters["ours_median_ms"] = median(ours) * 1e3;
    state.counters["reference_median_ms"] = median(theirs) * 1e3;
    state.counters["ratio"] = median(ours) / median(theirs);
}

// A 1179 × 2556 screenshot; testsrc2's picture compresses worse than a screen of text, so this is the dear case.
// The reference is Qt's reader of the whole PNG.
void BM_ThumbnailOfAPhoneScreenshot(benchmark::State& state) {
    QTemporaryDir folder;
    const QString shot = folder.filePath(QStringLiteral("shot.png"));
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1179x2556", "-frames:v", "1", shot});
    if (!made.isEmpty()) return state.SkipWithError(qPrintable(made));
    timeAgainst(
        state, shot, [&] { return !QImageReader(shot).read().isNull(); }, "Qt's reader failed");
}
BENCHMARK(BM_ThumbnailOfAPhoneScreenshot)->Iterations(30)->Unit(benchmark::kMillisecond);

// A 10 s 1179 × 2556 H.264 recording. An odd width has no 4:2:0 chroma, so it is 4:4:4, the dearer decode.
// The reference is the ffmpeg tool's first frame scaled to the same size.
void BM_ThumbnailOfAPhoneRecording(benchmark::State& state) {
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1179x2556:rate=30", "-t", "10", "-pix_fmt",
                                    "yuv444p", "-c:v", "libx264", "-preset", "veryfast", movie});
    if (!made.isEmpty()) return state.SkipWithError(qPrintable(made));
    timeAgainst(
        state, movie,
        [&] {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {"-nostdin", "-loglevel", "error", "-threads", "1", "-i", movie, "-frames:v", "1", "-vf",
                          "scale=166:360", "-f", "rawvideo", "-pix_fmt", "bgr0", "-"});
            return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && !ffmpeg.readAll().isEmpty();
        },
        "the ffmpeg tool failed");
}
BENCHMARK(BM_ThumbnailOfAPhoneRecording)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
