#include "PaintTiming.h"
#include "devices/preview/VideoSample.h"
#include "kit/GlassBackdrop.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/StatusBanners.h"
#include "workspace/Workspace.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

using namespace glimmet;
using glimmet::bench::percentile;
using glimmet::bench::threadMilliseconds;

namespace {

// A phone screen of text lines, `shift` pixels down, as the live stage shows it.
QImage linesScreen(int shift) {
    QImage screen(1179, 2556, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.setFont(KitFont::font(64, QFont::Bold));
    painter.setPen(Qt::black);
    for (int y = 120 + shift; y < screen.height(); y += 110)
        painter.drawText(60, y, QStringLiteral("Settings · General · About this iPhone"));
    return screen;
}

// The live stage over USB with an issue row and a toast floating over the picture, drawn at 2x.
struct Island {
    test::SteppedAnimator animator{true};
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;
    QImage screens[2] = {linesScreen(0), linesScreen(40)};
    QImage canvas;

    Island() {
        KitFont::ensureLoaded();
        h.motion->reduce = true;
        h.studio->setScreenVisibleSize({1512, 982});
        h.usb->previewing = true;
        h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
        show(0);
        h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
        workspace = std::make_unique<Workspace>(*h.studio);
        h.studio->setInfo(QStringLiteral("Couldn’t import that file: Glimmet can’t read this kind of movie."));
        h.studio->showToast(QStringLiteral("Saved to Shelf · Z Undo"));
        animator.run(40);
        workspace->resize(workspace->layout().size.toSize());
        workspace->show();
        QCoreApplication::processEvents();
        canvas = QImage(workspace->size() * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
    }
    void show(int screen) {
        h.usb->picture.sampleSink().enqueue(VideoSample{screens[screen], 0, true});
        QCoreApplication::processEvents();
    }
    // One frame of the whole island, in milliseconds of the main thread.
    double frame() {
        const double start = threadMilliseconds();
        canvas.fill(Qt::transparent);
        workspace->render(&canvas, {}, {}, QWidget::DrawChildren);
        return threadMilliseconds() - start;
    }
    // The banners alone painting themselves, their glass included, as a frame repaints them.
    double banners() {
        StatusBanners* stack = workspace->findChild<StatusBanners*>();
        const double start = threadMilliseconds();
        for (QWidget* banner : {stack->issueBanner(), stack->toastBanner()}) {
            QImage image(banner->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            banner->render(&image, {}, {}, QWidget::DrawChildren);
        }
        return threadMilliseconds() - start;
    }
};

// A frame of the island with the glass over a blurred backdrop against the same frame with the plain
// translucent fill, alternated: with the picture under the glass still (the blur kept from the frame before)
// and with a new picture every frame (rendered and blurred again).
void BM_GlassBackdropFrame(benchmark::State& state) {
    Island island;
    const bool moving = state.range(0) != 0;
    std::vector<double> blurred, plain;
    int frame = 0;
    for (auto _ : state) {
        for (const bool blur : {true, false}) {
            glassBackdrop::setEnabled(blur);
            if (moving) island.show(++frame % 2);
            const double took = state.range(1) ? island.banners() : island.frame();
            (blur ? blurred : plain).push_back(took);
            if (blur) state.SetIterationTime(took / 1000);
        }
    }
    glassBackdrop::setEnabled(true);
    const double on = percentile(blurred, 50), off = percentile(plain, 50);
    state.counters["blurred_p50_ms"] = on;
    state.counters["blurred_p95_ms"] = percentile(blurred, 95);
    state.counters["plain_p50_ms"] = off;
    state.counters["backdrop_ms"] = on - off;
    state.counters["ratio"] = off > 0 ? on / off : 0;
}
BENCHMARK(BM_GlassBackdropFrame)
    ->ArgNames({"new_picture", "banners_only"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
