// A phone recording (1180×2556, 30 frames a second) playing in the review panel on an X display: the
// process's CPU over the middle seconds of the playback against `ffmpeg -re -threads 1 -i same.mp4 -f null -`
// over the same seconds of its run, alternated, and how long a screen reader's walk of the panel's
// accessibility tree over AT-SPI takes while it plays and while it stands.
//   tests/support/with-xvfb.sh tests/support/with-pulse.sh build/bench/editing/review_playback_bench [rounds]
#include "../sharing/ProcessUse.h"
#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackLoader.h"
#include "editing/ClipReview.h"
#include "media/ClipPlayer.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"
#include "support/QtWait.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

using namespace glimmet;

namespace {

constexpr double kSkipSeconds = 1.0;
constexpr double kWindowSeconds = 8.0;
constexpr int kClipSeconds = 12;
constexpr double kQueryEverySeconds = 0.25;
// The island's media canvas: 492 points less 16 on each side, and the stage's height.
constexpr QSize kCanvas{460, 720};

// User and system time a process has used so far, as the kernel counts it in /proc.
double cpuSeconds(pid_t pid) {
    QFile stat(pid == 0 ? QStringLiteral("/proc/self/stat") : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Each thread's CPU so far, by thread id, with its name.
std::map<QString, std::pair<QString, double>> threadSeconds() {
    std::map<QString, std::pair<QString, double>> threads;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13) continue;
        threads[tid] = {QString::fromUtf8(line.mid(open + 1, close - open - 1)),
                        double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK))};
    }
    return threads;
}

// The threads that used the most of the window, as "name seconds", those of one name together (a decoder's
// frame threads take its thread's name), with their number when more than one.
QString busiestThreads(const std::map<QString, std::pair<QString, double>>& before,
                       const std::map<QString, std::pair<QString, double>>& after) {
    std::map<QString, std::pair<double, int>> byName;
    for (const auto& [tid, named] : after) {
        const auto was = before.find(tid);
        auto& [seconds, count] = byName[named.first];
        seconds += named.second - (was == before.end() ? 0 : was->second.second);
        ++count;
    }
    std::vector<std::pair<double, QString>> used;
    for (const auto& [name, total] : byName)
        used.push_back({total.first, total.second > 1 ? QStringLiteral("%1 ×%2").arg(name).arg(total.second) : name});
    std::sort(used.rbegin(), used.rend());
    QStringList parts;
    for (size_t i = 0; i < std::min<size_t>(used.size(), 6); ++i)
        parts << QStringLiteral("%1 %2").arg(used[i].second).arg(used[i].first, 0, 'f', 2);
    return parts.join(QStringLiteral(", "));
}

// The event loop as the app runs it, sleeping between events, for `seconds`.
void runEvents(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The reference: ffmpeg decoding the same file at its own pace, its CPU over the same seconds of its run.
double ffmpegRound(const QString& movie) {
    const pid_t pid = startProcess(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-threads", "1", "-i", movie, "-f", "null", "-"});
    if (pid < 0) return -1;
    runEvents(kSkipSeconds);
    const double before = cpuSeconds(pid);
    runEvents(kWindowSeconds);
    const double after = cpuSeconds(pid);
    ::kill(pid, SIGINT);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return before < 0 || after < 0 ? -1 : after - before;
}

// An accessible object as AT-SPI names it: the bus name of its application and its path there.
struct Reference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(Reference)

namespace {

// A screen reader's side: its own connection to the accessibility bus, walking the app's tree from the
// registry down, asking each object its name, role and children, as it does when the window is focused.
class ScreenReader {
public:
    bool connect(QString& error) {
        QDBusConnection session = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reader"));
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            error = QStringLiteral("no accessibility bus: ") + reply.errorMessage();
            return false;
        }
        m_bus = QDBusConnection::connectToBus(reply.arguments().first().toString(), QStringLiteral("reader-a11y"));
        if (!m_bus.isConnected()) {
            error = QStringLiteral("couldn’t join the accessibility bus");
            return false;
        }
        return true;
    }

    // The app as the registry lists it, once it has registered.
    std::optional<Reference> app() {
        const auto apps = children({QStringLiteral("org.a11y.atspi.Registry"),
                                    QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
        if (!apps || apps->isEmpty()) return std::nullopt;
        return apps->first();
    }

    // Seconds for the whole walk, or none when a call failed.
    std::optional<double> walk(const Reference& root, int& objects) {
        QElapsedTimer clock;
        clock.start();
        objects = 0;
        if (!visit(root, objects, 0)) return std::nullopt;
        return double(clock.nsecsElapsed()) / 1e9;
    }

private:
    std::optional<QList<Reference>> children(const Reference& of) {
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(of.service, of.path.path(), "org.a11y.atspi.Accessible", "GetChildren"),
            QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        QList<Reference> list;
        reply.arguments().first().value<QDBusArgument>() >> list;
        return list;
    }

    bool ask(const Reference& of, const char* interface, const char* method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(of.service, of.path.path(), interface, method);
        call.setArguments(arguments);
        return m_bus.call(call, QDBus::Block, 20000).type() == QDBusMessage::ReplyMessage;
    }

    bool visit(const Reference& node, int& objects, int depth) {
        ++objects;
        if (!ask(node, "org.freedesktop.DBus.Properties", "Get",
                 {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}) ||
            !ask(node, "org.a11y.atspi.Accessible", "GetRole") || !ask(node, "org.a11y.atspi.Accessible", "GetState"))
            return false;
        if (depth > 12) return true;
        const auto below = children(node);
        if (!below) return false;
        for (const Reference& child : *below)
            if (!visit(child, objects, depth + 1)) return false;
        return true;
    }

    QDBusConnection m_bus{QString()};
};

struct Walks {
    std::vector<double> seconds;
    int objects = 0;
    bool failed = false;
};

// Walks the tree every quarter second from a thread of its own while the main thread runs the app.
Walks walksDuring(ScreenReader& reader, const Reference& app, double seconds) {
    Walks walks;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread probe([&] {
        while (!stop) {
            int objects = 0;
            const auto took = reader.walk(app, objects);
            if (!took) {
                walks.failed = true;
                break;
            }
            walks.seconds.push_back(*took);
            walks.objects = objects;
            std::this_thread::sleep_for(std::chrono::duration<double>(kQueryEverySeconds));
        }
        finished = true;
    });
    runEvents(seconds);
    stop = true;
    // A walk under way still needs the main thread to answer it.
    while (!finished) runEvents(0.02);
    probe.join();
    return walks;
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("recording.mp4"));
    // The phone's 1179 pixels cannot be coded in 4:2:0, whose pictures are an even number of pixels wide
    // (cropping too goes by two): the next even width, as H.264 from a phone is.
    const QString made = runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1180x2556:rate=30"), "-t",
                                    QString::number(kClipSeconds), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                                    "veryfast", movie});
    if (!made.isEmpty()) {
        std::fprintf(stderr, "couldn’t make the recording: %s\n", qPrintable(made));
        return 1;
    }

    QWidget window;
    window.resize(kCanvas);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    ClipEditor editor(movie, ClipTimeline{});
    auto* review = new ClipReview(&editor, false);
    layout->addWidget(review);
    ClipPlaybackLoader loader(review);
    loader.setEditor(&editor);
    window.show();
    if (!waitUntil([&] { return editor.failed() || (editor.ready() && !review->picture().isNull()); }) ||
        editor.failed()) {
        std::fprintf(stderr, "the recording did not open\n");
        return 1;
    }
    std::printf("picture %dx%d in a panel of %.0fx%.0f points at density %.0f\n", editor.size().width(),
                editor.size().height(), review->panelRect().width(), review->panelRect().height(),
                review->devicePixelRatioF());

    int shown = 0;
    QObject::connect(editor.player().picture(), &media::ClipPlayer::frameChanged, [&] { ++shown; });
    const auto play = [&] {
        editor.seek(0);
        runEvents(0.3);
        editor.toggle();
    };

    std::vector<double> ours, reference, ratios;
    for (int round = 0; round < rounds; ++round) {
        play();
        runEvents(kSkipSeconds);
        const auto threadsBefore = threadSeconds();
        const double before = cpuSeconds(0);
        const int shownBefore = shown;
        const int lateBefore = editor.player().picture()->lateFrames();
        runEvents(kWindowSeconds);
        const double used = cpuSeconds(0) - before;
        const QString busiest = busiestThreads(threadsBefore, threadSeconds());
        const bool stillPlaying = editor.playing();
        const int pictures = shown - shownBefore;
        const int late = editor.player().picture()->lateFrames() - lateBefore;
        editor.pause();
        if (!stillPlaying) {
            std::fprintf(stderr, "playback stopped early\n");
            return 1;
        }
        const double theirs = ffmpegRound(movie);
        if (theirs < 0) {
            std::fprintf(stderr, "ffmpeg did not run\n");
            return 1;
        }
        ours.push_back(used);
        reference.push_back(theirs);
        ratios.push_back(used / std::max(theirs, 1e-3));
        std::printf("round %d: ours %.2f s CPU (%d pictures shown, %d late), ffmpeg %.2f s, ratio %.2f\n", round + 1,
                    used, pictures, late, theirs, ratios.back());
        std::printf("  busiest threads: %s\n", qPrintable(busiest));
    }
    std::printf(
        "CPU over %.0f s of playback: ours median %.2f s (%.0f %%), ffmpeg -re -threads 1 median %.2f s "
        "(%.0f %%), ratio median %.2f (goal ≤ 1.5)\n",
        kWindowSeconds, median(ours), 100 * median(ours) / kWindowSeconds, median(reference),
        100 * median(reference) / kWindowSeconds, median(ratios));

    ScreenReader reader;
    QString error;
    if (!reader.connect(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::optional<Reference> registered;
    waitUntil([&] { return (registered = reader.app()).has_value(); }, 10000);
    if (!registered) {
        std::fprintf(stderr, "the app never registered with the accessibility registry\n");
        return 1;
    }
    const Walks standing = walksDuring(reader, *registered, 3);
    play();
    runEvents(kSkipSeconds);
    const Walks playing = walksDuring(reader, *registered, kWindowSeconds);
    editor.pause();
    if (standing.failed || playing.failed || playing.seconds.empty()) {
        std::fprintf(stderr, "a walk of the tree failed\n");
        return 1;
    }
    std::printf(
        "accessibility walk of %d objects: standing median %.3f s, max %.3f s; playing median %.3f s, max "
        "%.3f s over %zu walks (goal ≤ 0.5 s)\n",
        playing.objects, median(standing.seconds), largest(standing.seconds), median(playing.seconds),
        largest(playing.seconds), playing.seconds.size());
    return 0;
}
