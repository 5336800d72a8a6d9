// The first three seconds of the app with a large store, against the same with an empty one: the
// longest step the main thread takes (one event delivered, from the event loop's start to 3 s after)
// and how long the show/hide hot key takes to act when pressed 0.15–0.6 s after launch. The launch, which
// builds the island and attaches it before the loop runs, is the same work whatever the store holds and is
// shown apart.
// Every run is a process of its own on the real app, its store a folder of real files, with the same
// old orphans in each so the expired-file sweep runs through the launch; a capture is filed during it.
//   tests/support/with-xvfb.sh build/bench/app/first_seconds_bench [rounds]
#include "app/GlimmetApp.h"
#include "platform/AppPaths.h"
#include "platform/Date.h"
#include "store/Manifest.h"
#include "store/ThoughtShelf.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using namespace glimmet;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kOrphans = 3000;
constexpr double kWindowSeconds = 3.0;
constexpr double kPresses[] = {0.15, 0.3, 0.45, 0.6};
constexpr double kFileAt = 1.2;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// What the first seconds are busy with, by when a step starts: the launch up to the first press, the
// presses and their animations, filing a capture, and the sweep running on after.
enum Phase { launchPhase, keysPhase, filingPhase, afterPhase, phaseCount };
constexpr const char* kPhaseNames[phaseCount] = {"launch", "keys", "filing", "after"};
constexpr double kFilingSeconds = 0.5;

Phase phaseAt(double seconds) {
    if (seconds < kPresses[0]) return launchPhase;
    if (seconds < kFileAt) return keysPhase;
    if (seconds < kFileAt + kFilingSeconds) return filingPhase;
    return afterPhase;
}

// Times every event the main thread delivers at the top of the loop. With GLIMMET_BENCH_STEPS set,
// every step over a frame is listed on stderr with when it began.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0 || !m_recording) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        const int type = event->type();
        const char* kind = receiver->metaObject()->className();
        const bool openBefore = m_open();
        ++m_depth;
        const auto start = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        const double ms = msSince(start);
        --m_depth;
        if (!openBefore && m_open()) storeOpened = ms;
        const double at = std::chrono::duration<double>(start - m_loop).count();
        double& phaseLongest = longestIn[phaseAt(at)];
        phaseLongest = std::max(phaseLongest, ms);
        if (ms > longest) {
            longest = ms;
            longestWhat = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(kind));
        }
        if (ms > 16.0) {
            ++overFrame;
            if (m_listSteps) std::fprintf(stderr, "  step at %.3f s: %.2f ms, event %d to %s\n", at, ms, type, kind);
        }
        return done;
    }

    void record(bool on, std::function<bool()> open) {
        m_loop = Clock::now();
        m_listSteps = qEnvironmentVariableIsSet("GLIMMET_BENCH_STEPS");
        m_recording = on;
        m_open = std::move(open);
    }

    double islandBuild = 0;
    double storeOpened = 0;
    double longest = 0;
    QString longestWhat;
    int overFrame = 0;
    double longestIn[phaseCount] = {};

private:
    Clock::time_point m_loop;
    bool m_listSteps = false;
    int m_depth = 0;
    bool m_recording = false;
    std::function<bool()> m_open;
};

int runChild(int argc, char** argv, const QString& capture) {
    const auto launched = Clock::now();
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setQuitOnLastWindowClosed(false);
    GlimmetApp glimmet;
    const auto building = Clock::now();
    glimmet.launch();
    app.islandBuild = msSince(building);
    const double setup = msSince(launched);

    // The presses come from another thread, as the X server's key events do: a busy main thread
    // takes them late.
    std::vector<double> keyLatency(std::size(kPresses), -1);
    double filing = -1;
    const auto loop = Clock::now();
    std::thread presser([&] {
        for (size_t i = 0; i < std::size(kPresses); ++i) {
            std::this_thread::sleep_until(loop + std::chrono::duration<double>(kPresses[i]));
            const auto pressed = Clock::now();
            QMetaObject::invokeMethod(
                &glimmet.studio(),
                [&, i, pressed] {
                    glimmet.studio().toggle();
                    keyLatency[i] = msSince(pressed);
                },
                Qt::QueuedConnection);
            if (kPresses[i] < kFileAt && (i + 1 == std::size(kPresses) || kPresses[i + 1] >= kFileAt)) {
                std::this_thread::sleep_until(loop + std::chrono::duration<double>(kFileAt));
                QMetaObject::invokeMethod(
                    &glimmet.studio(),
                    [&] {
                        // A list change while the sweep runs, which starts once the list is in.
                        ThoughtShelf* shelf = &glimmet.studio().shelf();
                        const auto file = [shelf, &capture, &filing] {
                            const auto start = Clock::now();
                            shelf->add(capture, std::nullopt, ThoughtBucket::shelf);
                            filing = msSince(start);
                        };
                        if (shelf->isOpen())
                            file();
                        else
                            QObject::connect(shelf, &ThoughtShelf::opened, shelf, file, Qt::SingleShotConnection);
                    },
                    Qt::QueuedConnection);
            }
        }
        std::this_thread::sleep_until(loop + std::chrono::duration<double>(kWindowSeconds));
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    app.record(true, [&glimmet] { return glimmet.studio().shelf().isOpen(); });
    QApplication::exec();
    app.record(false, {});
    presser.join();
    glimmet.studio().shelf().waitForWrites();
    std::printf(
        "child setup %.1f island %.2f opened %.2f longest %.2f over16 %d key %.2f file %.2f phases %.2f %.2f %.2f "
        "%.2f what %s\n",
        setup, app.islandBuild, app.storeOpened, app.longest, app.overFrame,
        *std::max_element(keyLatency.begin(), keyLatency.end()), filing, app.longestIn[launchPhase],
        app.longestIn[keysPhase], app.longestIn[filingPhase], app.longestIn[afterPhase], qPrintable(app.longestWhat));
    return 0;
}

struct Store {
    int thoughts = 0;
    QString home;
    QByteArray manifest;
    QString captures() const { return home + QStringLiteral("/share/dev.kestrow.glimmet/Captures"); }
};

QByteArray tinyPng() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "first_seconds_bench: can't write %s\n", qPrintable(path));
        std::exit(2);
    }
}

Store makeStore(const QString& base, int thoughts, const QByteArray& png) {
    Store store{thoughts, base + QStringLiteral("/%1").arg(thoughts), {}};
    QDir().mkpath(store.captures());
    QDir().mkpath(store.home + QStringLiteral("/config"));
    QList<Thought> list;
    const Date now = Date::now();
    for (int i = 0; i < thoughts; ++i) {
        Thought t;
        t.created = now.plus(-60.0 * i);
        t.files = {QStringLiteral("capture-%1.png").arg(i)};
        writeFile(store.captures() + u'/' + t.files.first(), png);
        list.append(t);
    }
    store.manifest = encodeManifest(list);
    return store;
}

// The same starting point for every run: the manifest as made, the capture to file waiting, and
// the old orphans the sweep removes.
void resetStore(const Store& store, const QByteArray& png) {
    writeFile(store.captures() + QStringLiteral("/Shelf.json"), store.manifest);
    writeFile(store.captures() + QStringLiteral("/incoming.png"), png);
    const auto old = QDateTime::currentDateTime().addSecs(-1000000);
    for (int i = 0; i < kOrphans; ++i) {
        QFile file(store.captures() + QStringLiteral("/orphan-%1.png").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        file.setFileTime(old, QFileDevice::FileModificationTime);
    }
}

struct Run {
    double setup = 0, island = 0, opened = 0, longest = 0, key = 0, file = 0, over = 0;
    double phase[phaseCount] = {};
};

Run runOnce(const QString& self, const Store& store) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), store.home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), store.home + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), store.home + QStringLiteral("/config"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), store.captures() + QStringLiteral("/incoming.png")});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray out = child.readAllStandardOutput();
    Run run;
    char what[256] = {};
    const int at = out.indexOf("child ");
    if (at < 0 ||
        std::sscanf(out.constData() + at,
                    "child setup %lf island %lf opened %lf longest %lf over16 %lf key %lf file %lf phases %lf %lf %lf "
                    "%lf what %255[^\n]",
                    &run.setup, &run.island, &run.opened, &run.longest, &run.over, &run.key, &run.file,
                    &run.phase[launchPhase], &run.phase[keysPhase], &run.phase[filingPhase], &run.phase[afterPhase],
                    what) < 11) {
        std::fprintf(stderr, "first_seconds_bench: the app run gave no figures:\n%s\n", out.constData());
        std::exit(1);
    }
    std::printf(
        "  %6d thoughts: longest step %7.2f ms (event %s), steps over 16 ms %2.0f, key acts in %6.2f ms, "
        "filing a capture %6.2f ms, taking in the opened store %6.2f ms; island built in %6.2f ms, set-up %6.1f ms\n"
        "                  longest step by phase: launch %6.2f, keys %6.2f, filing %6.2f, after %6.2f ms\n",
        store.thoughts, run.longest, what, run.over, run.key, run.file, run.opened, run.island, run.setup,
        run.phase[launchPhase], run.phase[keysPhase], run.phase[filingPhase], run.phase[afterPhase]);
    std::fflush(stdout);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--child") return runChild(1, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir base;
    const QByteArray png = tinyPng();
    std::vector<Store> stores;
    for (int thoughts : {0, 10000, 30000}) stores.push_back(makeStore(base.path(), thoughts, png));
    const QString self = QCoreApplication::applicationFilePath();

    std::map<int, std::vector<Run>> runs;
    // A first run of each, not counted, fills the page cache.
    for (const Store& store : stores) {
        resetStore(store, png);
        runOnce(self, store);
    }
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d\n", round + 1);
        // Each round starts with another store, so none always runs first.
        for (size_t i = 0; i < stores.size(); ++i) {
            const Store& store = stores[(i + size_t(round)) % stores.size()];
            resetStore(store, png);
            runs[store.thoughts].push_back(runOnce(self, store));
        }
    }
    const auto medianBy = [&](int thoughts, const std::function<double(const Run&)>& field) {
        std::vector<double> values;
        for (const Run& run : runs[thoughts]) values.push_back(field(run));
        return median(values);
    };
    const auto medianOf = [&](int thoughts, double Run::*field) {
        return medianBy(thoughts, [field](const Run& run) { return run.*field; });
    };
    const double emptyKey = medianOf(0, &Run::key);
    const double emptyStep = medianOf(0, &Run::longest);
    const double emptyIsland = medianOf(0, &Run::island);
    std::printf("medians of %d rounds\n", rounds);
    bool met = true;
    for (int thoughts : {0, 10000, 30000}) {
        const double step = medianOf(thoughts, &Run::longest);
        const double key = medianOf(thoughts, &Run::key);
        const double island = medianOf(thoughts, &Run::island);
        double phase[phaseCount];
        for (int p = 0; p < phaseCount; ++p)
            phase[p] = medianBy(thoughts, [p](const Run& run) { return run.phase[p]; });
        // No step a 60 Hz frame long, and the key acts within a frame of the empty store.
        const bool ok = step <= 16.0 && key <= emptyKey + 16.0;
        if (thoughts > 0) met = met && ok;
        std::printf(
            "%5d thoughts: longest step %.2f ms (ratio to empty %.2f), steps over 16 ms %.0f, key acts in %.2f "
            "ms (ratio to empty %.2f), island built in %.2f ms (ratio to empty %.2f), filing %.2f ms, taking in the "
            "opened store %.2f ms\n"
            "               longest step by phase: launch %.2f, keys %.2f, filing %.2f, after %.2f ms%s\n",
            thoughts, step, step / emptyStep, medianOf(thoughts, &Run::over), key, key / emptyKey, island,
            island / emptyIsland, medianOf(thoughts, &Run::file), medianOf(thoughts, &Run::opened), phase[launchPhase],
            phase[keysPhase], phase[filingPhase], phase[afterPhase],
            thoughts == 0 ? ""
            : ok          ? "; goal (no step over 16 ms, the key as fast as empty): met"
                          : "; goal (no step over 16 ms, the key as fast as empty): not met");
    }
    return met ? 0 : 1;
}
