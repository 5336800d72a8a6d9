// A full page of an agent's details written as our PNG against Qt's writer with the same atomic write,
// timed pair by pair in the same run.

#include "platform/AtomicFile.h"
#include "sharing/DetailSheet.h"
#include "sharing/MarkReference.h"
#include "support/Median.h"
#include "support/PhoneScreen.h"
#include "support/StillMark.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

using namespace glimmet;

namespace {

// Encodes into memory first and hands the finished bytes over in one write, so a failed encoding
// returns before the path is touched.
Result<void> writeWithQt(const QImage& page, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(page)) return Failure{QStringLiteral("Bench"), 1, QStringLiteral("png")};
    return writeFileAtomically(path, png);
}

// Three still rows (1200 × 1668) of a phone screenshot, each with a tap.
void BM_DetailSheetPage(benchmark::State& state) {
    const QSizeF phone(1179, 2556);
    const QImage picture = phoneScreen(phone.toSize());
    Result<DetailSheet> sheet = DetailSheet::make(3, false);
    if (!sheet) {
        state.SkipWithError("no page");
        return;
    }
    // The rows are drawn once, ahead of the timed loop, so the samples hold encoding and writing
    // but no drawing. The taps land at (0.2, 0.3), (0.5, 0.5) and (0.8, 0.7) of the picture.
    for (int row = 0; row < 3; ++row) {
        const auto tap = MarkReference::make(stillMark({{0.2 + 0.3 * row, 0.3 + 0.2 * row}}), 0,
                                             std::numeric_limits<double>::infinity(), phone);
        // The order matters: the tap is tested first, and only then dereferenced for its crop.
        if (!tap || !sheet.value().draw(row, QStringLiteral("A   Tap"), picture, tap->crop(phone), *tap)) {
            state.SkipWithError("row not drawn");
            return;
        }
    }
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours.png"));
    const QString qt = folder.filePath(QStringLiteral("qt.png"));
    std::vector<double> oursMs, qtMs;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Result<void> saved = sheet->save(ours);
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // Takes the very page that was just saved, so both writers encode the same pixels.
        const Result<void> reference = writeWithQt(sheet->page(), qt);
        qtMs.push_back(timer.nsecsElapsed() / 1e6);
        // Looked at after both timings; a failure on either side ends the run before any counter
        // is set.
        if (!saved || !reference) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["ours_median_ms"] = median(oursMs);
    state.counters["qt_median_ms"] = median(qtMs);
    state.counters["ratio"] = median(oursMs) / median(qtMs);
    // Sizes of the files left by the last iteration, read while the temporary folder still exists;
    // it is removed when the function returns.
    state.counters["ours_kb"] = double(QFile(ours).size()) / 1024;
    state.counters["qt_kb"] = double(QFile(qt).size()) / 1024;
}
// The library's own time covers both writers together, so compare them by the counters.
BENCHMARK(BM_DetailSheetPage)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
