// A phone screenshot from the companion to the editor, over the real receiver on loopback TLS, with
// 10,000 thoughts in the store: the time from the companion's send until the controller's editor holds
// the decoded picture. A 1290×2796 JPEG (the companion's usual payload) against the same screen as PNG,
// and the PNG encoding alone against Qt's writer.
//
// Run it beside its own mDNS daemon: tests/support/with-avahi.sh build/bench/studio/screenshot_road_bench

#include "BenchmarkMain.h"
#include "companion/CompanionPeer.h"
#include "media/PngEncoder.h"
#include "devices/wireless/Receiver.h"
#include "store/Manifest.h"
#include "studio/ReceiverLink.h"
#include "studio/StillImageCache.h"
#include "studio/StudioHarness.h"
#include "support/Median.h"
#include "support/MemoryKeychain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace glimmet;
using glimmet::testing::CompanionPeer;

constexpr int kThoughts = 10000;

// A phone screen: a gradient header, a photo, rows of text and small shapes.
QImage phoneScreen() {
    QImage image(1290, 2796, QImage::Format_RGB32);
    image.fill(QColor(242, 242, 247));
    for (int y = 420; y < 1300; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 40; x < 1250; ++x) {
            const double v = std::sin(x * 0.013) * std::cos(y * 0.021) + std::sin((x + y) * 0.007);
            line[x] = qRgb(int(128 + 60 * v + ((x * 7 + y * 13) % 11)), int(110 + 50 * std::sin(v * 2 + x * 0.002)),
                           int(90 + 70 * std::cos(v + y * 0.003)));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient header(0, 0, 0, 400);
    header.setColorAt(0, QColor(30, 90, 200));
    header.setColorAt(1, QColor(120, 40, 160));
    painter.fillRect(0, 0, 1290, 400, header);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(44);
    painter.setFont(font);
    for (int i = 0; i < 24; ++i) {
        const int y = 1360 + i * 58;
        painter.fillRect(40, y, 1210, 52, i % 2 ? Qt::white : QColor(250, 250, 252));
        painter.setPen(Qt::black);
        painter.drawText(60, y + 40, QStringLiteral("Message %1 — the quick brown fox jumps over the lazy dog").arg(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(52, 199, 89));
        painter.drawEllipse(QPoint(1200, y + 26), 18, 18);
    }
    return image;
}

QList<Thought> storedThoughts() {
    QList<Thought> list;
    for (int i = 0; i < kThoughts; ++i) {
        Thought t;
        t.note = QStringLiteral("Note number %1 about the checkout screen").arg(i);
        t.files.append(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png");
        t.bucket = ThoughtBucket::shelf;
        list.append(t);
    }
    return list;
}

// The controller on a store of 10,000 thoughts, its wireless side the real receiver, paired with the
// companion peer and ready to capture.
class Road {
public:
    Road() {
        QDir().mkpath(folder.file("Captures"));
        folder.write("Captures/Shelf.json", encodeManifest(storedThoughts()));
        auto receiver = std::make_unique<Receiver>(keychain);
        receiver->setListenAddress(QHostAddress::LocalHost);
        auto owned = std::make_unique<ReceiverLink>(std::move(receiver));
        link = owned.get();
        harness = std::make_unique<StudioHarness>(nullptr, folder.file("Captures"), false, std::move(owned));
        QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [this](Message kind, const QByteArray&) {
            // The image left the companion just before this signal.
            if (kind == Message::screenshot) clock.start();
            if (kind == Message::received) peer.send(Message::ready);
        });
        QObject::connect(harness->studio.get(), &Studio::pictureChanged, harness->studio.get(), [this] {
            if (clock.isValid() && !harness->studio->picture().isNull()) {
                arrivals.push_back(clock.nsecsElapsed() / 1e6);
                clock.invalidate();
            }
        });
        harness->studio->show();
        if (!waitUntil([&] { return link->hasInvitation(); }, 15000)) return;
        const Invitation invitation = *link->receiver().invitation();
        peer.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
        ok = waitUntil([&] { return link->phase() == WirelessPhase::ready; }, 10000) &&
             harness->shelf().thoughts().size() == kThoughts;
    }
    ~Road() {
        link->end();
        harness.reset();
        spinFor(50);
    }

    // One screenshot from the key press to the picture in the editor; false when it did not arrive.
    bool capture(const QByteArray& payload) {
        peer.screenshotData = payload;
        const size_t before = arrivals.size();
        // A fresh capture each time: nothing left in the cache speeds up the next one.
        StillImageCache::shared().removeAll();
        harness->studio->action(QStringLiteral("s"));
        return waitUntil([&] { return arrivals.size() > before; }, 20000) &&
               waitUntil([&] { return link->phase() == WirelessPhase::ready; }, 20000);
    }

    TempFolder folder;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    CompanionPeer peer;
    ReceiverLink* link = nullptr;
    std::unique_ptr<StudioHarness> harness;
    QElapsedTimer clock;
    std::vector<double> arrivals;
    bool ok = false;
};

QByteArray jpegOf(const QImage& image) { return CompanionPeer::jpegOf(image, 85); }

void BM_ScreenshotRoadJpegAgainstPng(benchmark::State& state) {
    const QImage screen = phoneScreen();
    const QByteArray jpeg = jpegOf(screen), png = CompanionPeer::pngOf(screen);
    Road road;
    if (!road.ok) {
        state.SkipWithError("the companion did not get ready");
        return;
    }
    std::vector<double> jpegTimes, pngTimes;
    for (auto _ : state) {
        // Alternated, so both see the same machine.
        if (!road.capture(jpeg)) return state.SkipWithError("the JPEG screenshot did not reach the editor");
        jpegTimes.push_back(road.arrivals.back());
        if (!road.capture(png)) return state.SkipWithError("the PNG screenshot did not reach the editor");
        pngTimes.push_back(road.arrivals.back());
        state.SetIterationTime(jpegTimes.back() / 1000);
    }
    const double jpegMedian = median(jpegTimes), pngMedian = median(pngTimes);
    state.counters["jpeg_median_ms"] = jpegMedian;
    state.counters["png_median_ms"] = pngMedian;
    state.counters["jpeg_max_ms"] = *std::max_element(jpegTimes.begin(), jpegTimes.end());
    state.counters["jpeg_vs_png"] = jpegMedian / pngMedian;
    state.counters["jpeg_bytes"] = double(jpeg.size());
    state.counters["thoughts"] = double(road.harness->shelf().thoughts().size());
}
BENCHMARK(BM_ScreenshotRoadJpegAgainstPng)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// The PNG of the decoded screen alone: our encoder against Qt's writer at its defaults.
void BM_PngEncodeAgainstQtWriter(benchmark::State& state) {
    QImage decoded;
    decoded.loadFromData(jpegOf(phoneScreen()), "JPEG");
    decoded = decoded.convertToFormat(QImage::Format_RGB32);
    std::vector<double> ours, qt;
    qint64 ourBytes = 0, qtBytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray fast = PngEncoder::encode(decoded);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QByteArray reference;
        QBuffer buffer(&reference);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(decoded);
        qt.push_back(timer.nsecsElapsed() / 1e6);
        ourBytes = fast.size();
        qtBytes = reference.size();
        state.SetIterationTime(ours.back() / 1000);
    }
    state.counters["ours_median_ms"] = median(ours);
    state.counters["qt_median_ms"] = median(qt);
    state.counters["ours_vs_qt"] = median(ours) / median(qt);
    state.counters["ours_bytes"] = double(ourBytes);
    state.counters["qt_bytes"] = double(qtBytes);
}
BENCHMARK(BM_PngEncodeAgainstQtWriter)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
