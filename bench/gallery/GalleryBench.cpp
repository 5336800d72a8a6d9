// The gallery over 2,000 thoughts of phone-sized captures, scrolled down and back at 60 frames a
// second, and the start of a drag of three cards whose copies exist; each against a reference timed
// in the same run.

#include "BenchmarkMain.h"
#include "gallery/DragSource.h"
#include "gallery/ShelfCard.h"
#include "gallery/ShelfView.h"
#include "gallery/ThumbnailCache.h"
#include "kit/KitFont.h"
#include "sharing/ShareShelf.h"
#include "store/Manifest.h"
#include "studio/StudioHarness.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"
#include "support/SteppedAnimator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace glimmet;

namespace {

constexpr int kThoughts = 2000;
constexpr int kDistinctStills = 12;
constexpr int kScrollPerFrame = 64;
constexpr QSize kStage{492, 600};

// The main thread's own work per frame, which the machine's other load does not inflate.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> samples, int percent) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * percent / 100)];
}

// A phone screen of bars and text lines: compresses as a real screenshot does.
QImage screenshot(int seed) {
    QImage image(1179, 2556, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 29 % 360, 40, 245));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1179, 260, QColor::fromHsv(seed * 29 % 360, 180, 200));
    painter.setFont(KitFont::font(44, QFont::Normal));
    painter.setPen(QColor(30, 30, 34));
    for (int line = 0; line < 34; ++line)
        painter.drawText(60, 360 + line * 62,
                         QStringLiteral("Row %1 of the list on screen %2 · 12:%3").arg(line).arg(seed).arg(line));
    painter.fillRect(80, 2300, 1019, 140, QColor(10, 132, 255));
    return image;
}

// A Captures folder of 2,000 thoughts, each file its own name (hard links of a dozen screenshots and
// a recording), and the manifest listing them.
QString makeCaptures(const QString& folder, QString& error) {
    const QString captures = folder + QStringLiteral("/Captures");
    QDir().mkpath(captures);
    for (int i = 0; i < kDistinctStills; ++i) screenshot(i).save(QStringLiteral("%1/base-%2.png").arg(folder).arg(i));
    error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1178x2556:rate=30", "-t", "2", "-pix_fmt", "yuv420p", "-c:v",
                       "libx264", "-preset", "veryfast", folder + QStringLiteral("/base.mp4")});
    if (!error.isEmpty()) return {};
    QList<Thought> thoughts;
    const Date start = Date::now();
    for (int i = 0; i < kThoughts; ++i) {
        const bool movie = i % 10 == 7;
        const QString name = QStringLiteral("capture-%1.%2").arg(i, 4, 10, QChar(u'0')).arg(movie ? "mp4" : "png");
        const QString base = movie ? folder + QStringLiteral("/base.mp4")
                                   : QStringLiteral("%1/base-%2.png").arg(folder).arg(i % kDistinctStills);
        if (::link(QFile::encodeName(base).constData(), QFile::encodeName(captures + u'/' + name).constData()) != 0) {
            error = QStringLiteral("couldn’t link %1").arg(name);
            return {};
        }
        Thought thought;
        thought.files = {name};
        thought.created = start.plus(-60.0 * i);
        thoughts.append(thought);
    }
    QFile manifest(captures + QStringLiteral("/Shelf.json"));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(encodeManifest(thoughts)) < 0) {
        error = QStringLiteral("couldn’t write the manifest");
        return {};
    }
    return captures;
}

// Runs the event loop (thumbnail loads arriving) until the next 60 Hz frame is due.
void waitForFrame(QElapsedTimer& clock, qint64& nextFrameNs) {
    nextFrameNs += 16'666'667;
    while (clock.nsecsElapsed() < nextFrameNs) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// One frame's time on the main thread's own CPU clock and on the wall clock, which also counts the
// time the thread waits on locks and the machine.
struct FrameTimes {
    std::vector<double> cpu, wall;

    template <typename Work>
    void time(Work&& work) {
        QElapsedTimer wallClock;
        wallClock.start();
        const double before = threadMilliseconds();
        work();
        cpu.push_back(threadMilliseconds() - before);
        wall.push_back(double(wallClock.nsecsElapsed()) / 1e6);
    }
};

void report(benchmark::State& state, const char* name, const std::vector<double>& samples) {
    for (const int percent : {50, 95, 99})
        state.counters[QStringLiteral("%1_p%2_ms").arg(QLatin1String(name)).arg(percent).toStdString()] =
            percentile(samples, percent);
}

void BM_GalleryScrollOver2000Thoughts(benchmark::State& state) {
    QTemporaryDir folder;
    QString error;
    const QString captures = makeCaptures(folder.path(), error);
    if (captures.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    test::SteppedAnimator animator(true);
    StudioHarness h(nullptr, captures);
    h.studio->browse(Page::shelf);
    if (h.studio->displayed().size() != kThoughts) {
        state.SkipWithError("the store did not list every thought");
        return;
    }
    ThumbnailCache::shared().clear();
    // On a screen of one pixel a point, or of two as a HiDPI one (the screens main() sets up). The
    // window paints each frame once, into its own backing store, as on a desktop.
    const int density = int(state.range(0));
    QScreen* screen = QGuiApplication::screens().value(density - 1);
    if (!screen || screen->devicePixelRatio() != density) {
        state.SkipWithError("no screen of that density");
        return;
    }
    ShelfView view(*h.studio);
    view.setScreen(screen);
    view.move(screen->geometry().topLeft());
    view.resize(kStage);
    view.show();
    QScrollBar* bar = view.grid()->verticalScrollBar();
    // What the loop does when the window's update comes: paints what changed and hands it to the screen.
    const auto paintFrame = [&view] {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&view, &request);
    };

    FrameTimes scrolling, standing;
    // Where a scrolled frame's wall time goes: the loop's events, the scroll (cards made and placed), the paint.
    std::vector<double> events, scrolls, paints;
    qint64 largestCache = 0;
    int largestCardCount = 0;
    int largestCardWidgets = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 next = 0;
        std::vector<int> positions;
        for (int y = 0; y <= bar->maximum(); y += kScrollPerFrame) positions.push_back(y);
        positions.push_back(bar->maximum());
        // Down to the end and back up, where the pictures of the last rows come from the cache.
        for (int i = int(positions.size()) - 2; i >= 0; --i) positions.push_back(positions[size_t(i)]);
        for (size_t i = 0; i < positions.size(); ++i) {
            const int y = positions[i];
            // The whole frame as the app's loop runs it: cards that left are deleted, what was posted
            // (layout, updates) is handled, then the scroll and the paint.
            scrolling.time([&] {
                QElapsedTimer phase;
                phase.start();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
                events.push_back(double(phase.nsecsElapsed()) / 1e6);
                phase.restart();
                bar->setValue(y);
                scrolls.push_back(double(phase.nsecsElapsed()) / 1e6);
                phase.restart();
                paintFrame();
                paints.push_back(double(phase.nsecsElapsed()) / 1e6);
            });
            largestCache = std::max(largestCache, ThumbnailCache::shared().totalCost());
            largestCardCount = std::max(largestCardCount, int(view.cards().size()));
            largestCardWidgets = std::max(largestCardWidgets, int(view.findChildren<ShelfCard*>().size()));
            waitForFrame(clock, next);
            // The reference: the same view painted again where it stands.
            if (i % 8 == 0)
                standing.time([&] {
                    view.update();
                    paintFrame();
                });
        }
    }
    state.counters["frames"] = double(scrolling.wall.size());
    report(state, "cpu", scrolling.cpu);
    report(state, "wall", scrolling.wall);
    state.counters["events_wall_p95_ms"] = percentile(events, 95);
    state.counters["scroll_wall_p95_ms"] = percentile(scrolls, 95);
    state.counters["paint_wall_p95_ms"] = percentile(paints, 95);
    state.counters["standing_cpu_p95_ms"] = percentile(standing.cpu, 95);
    state.counters["standing_wall_p95_ms"] = percentile(standing.wall, 95);
    state.counters["ratio_cpu_p95"] = percentile(scrolling.cpu, 95) / std::max(1e-6, percentile(standing.cpu, 95));
    state.counters["ratio_wall_p95"] = percentile(scrolling.wall, 95) / std::max(1e-6, percentile(standing.wall, 95));
    state.counters["cache_MiB"] = double(largestCache) / (1024 * 1024);
    state.counters["cards"] = largestCardCount;
    state.counters["card_widgets"] = largestCardWidgets;
}
BENCHMARK(BM_GalleryScrollOver2000Thoughts)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DragOfThreeCardsWithTheirCopies(benchmark::State& state) {
    test::SteppedAnimator animator(true);
    StudioHarness h;
    QList<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("shot-%1.png").arg(i);
        QDir().mkpath(h.captures);
        screenshot(i).save(h.file(name));
        ids << h.shelf().add(h.file(name), std::nullopt, ThoughtBucket::shelf);
    }
    h.studio->browse(Page::shelf);
    h.studio->selectCard(ids[0], false, false);
    h.studio->selectCard(ids[1], false, true);
    h.studio->selectCard(ids[2], false, true);
    const QSet<QUuid> group(ids.begin(), ids.end());
    // The copies exist, as after a first drag or copy.
    if (!h.studio->sharing().handoff(group, true)) {
        state.SkipWithError("no copies");
        return;
    }
    QWidget window;
    window.resize(200, 200);
    auto* source = new DragSource(&window);
    source->setGeometry(10, 10, 150, 170);
    source->setStudio(h.studio.get());
    source->setId(ids[1]);
    window.show();
    QElapsedTimer timer;
    std::vector<double> ours, reference;
    DragSource::setDragRunner([&](QDrag&) {
        ours.push_back(timer.nsecsElapsed() / 1e6);
        return Qt::IgnoreAction;
    });
    for (auto _ : state) {
        const QPointF at(20, 20);
        QMouseEvent press(QEvent::MouseButtonPress, at, at + QPointF(10, 10), at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(source, &press);
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at + QPointF(12, 0), at + QPointF(22, 10), at, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(source, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(12, 0), at + QPointF(22, 10), at, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(source, &release);

        QElapsedTimer plain;
        plain.start();
        const bool handed = h.studio->sharing().handoff(group, true).ok();
        reference.push_back(plain.nsecsElapsed() / 1e6);
        if (!handed) {
            state.SkipWithError("the copies went");
            return;
        }
    }
    DragSource::setDragRunner({});
    if (ours.size() != reference.size()) {
        state.SkipWithError("a drag did not start");
        return;
    }
    state.counters["ours_median_ms"] = median(ours);
    state.counters["handoff_median_ms"] = median(reference);
    state.counters["ratio"] = median(ours) / std::max(1e-6, median(reference));
}
BENCHMARK(BM_DragOfThreeCardsWithTheirCopies)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Two offscreen screens: one of one pixel a point, one of two.
    QTemporaryDir screens;
    const QString config = screens.path() + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"screens": [
            {"name": "one", "x": 0, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "two", "x": 1600, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 192,
             "logicalBaseDpi": 96}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    KitFont::ensureLoaded();
    return runBenchmarks(argc, argv);
}
