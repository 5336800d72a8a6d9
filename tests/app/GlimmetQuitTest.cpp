#include "app/GlimmetProcess.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtShelf.h"
#include "support/FifoGuard.h"
#include "support/Sanitized.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

// The whole app on the private X server of tests/support/with-xvfb.sh, quit by SIGTERM as a session
// ending would quit it.

namespace {

// The app's own limit is the same in every build; a sanitized process on a busy machine is slower to get
// the signal to its main thread and to give back its memory, so the check there has more room.
constexpr qint64 kQuitWithin = kSanitized ? 5000 : 2000;

// Sends SIGTERM and gives the time the app took to end, or -1 when it was still there after 10 s.
qint64 millisecondsToQuit(GlimmetProcess& app) {
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(app.process.processId()), SIGTERM);
    if (!app.process.waitForFinished(10000)) return -1;
    return clock.elapsed();
}

void writePicture(const QString& path) { QImage(8, 8, QImage::Format_RGB32).save(path, "PNG"); }

}  // namespace

TEST(GlimmetQuit, SigtermEndsTheAppWithinTwoSecondsWhateverAJobIsStuckInAndFinishesTheQuitSteps) {
    const char* kinds[] = {"background", "global-pool", "store-task"};
    for (const char* kind : kinds) {
        GlimmetProcess app;
        const QString captures = app.capturesFolder();
        QDir().mkpath(captures);
        writePicture(captures + QStringLiteral("/kept.png"));
        writePicture(captures + QStringLiteral("/deleted.png"));
        {
            glimmet::ThoughtShelf shelf(captures, nullptr, glimmet::ThoughtShelf::Opening::whenFirstUsed);
            shelf.add(captures + QStringLiteral("/kept.png"), std::nullopt, glimmet::ThoughtBucket::shelf);
            shelf.add(captures + QStringLiteral("/deleted.png"), std::nullopt, glimmet::ThoughtBucket::shelf);
            shelf.waitForWrites();
        }
        const QString fifo = app.home.file(QStringLiteral("never-written"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString marker = app.home.file(QStringLiteral("blocked"));

        ASSERT_TRUE(app.start(QStringLiteral(GLIMMET_BINARY_DIR "/tests/app/glimmet_blocked_job"),
                              {QLatin1String(kind), fifo, marker}))
            << kind;
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }, 20000)) << kind << ": the job never started";
        spinFor(200);  // into the open that never returns
        const qint64 took = millisecondsToQuit(app);
        ASSERT_GE(took, 0) << kind << ": still running 10 s after SIGTERM";
        EXPECT_LT(took, kQuitWithin) << kind;
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << kind;
        EXPECT_EQ(app.process.exitCode(), 0) << kind;

        // The note edited just before the quit was written and the deletion in its undo window finished.
        glimmet::ThoughtShelf after(captures, nullptr, glimmet::ThoughtShelf::Opening::whenFirstUsed);
        EXPECT_FALSE(after.readOnly()) << kind;
        ASSERT_EQ(after.thoughts().size(), 1) << kind;
        EXPECT_EQ(after.thoughts().first().files, QStringList{QStringLiteral("kept.png")}) << kind;
        EXPECT_EQ(after.thoughts().first().note, QStringLiteral("Noted before quit")) << kind;
        EXPECT_TRUE(QFileInfo::exists(captures + QStringLiteral("/kept.png"))) << kind;
        EXPECT_FALSE(QFileInfo::exists(captures + QStringLiteral("/deleted.png"))) << kind;
    }
}

TEST(GlimmetQuit, HandEditedDefaultsNeitherStopTheStartNorHoldTheQuit) {
    const auto withLabel = [](qsizetype length) {
        const QJsonObject chord{{"key", 49}, {"carbon", 0x800}, {"label", QString(length, u'K')}};
        return QJsonDocument(QJsonObject{{"OpenShortcut", chord}}).toJson();
    };
    struct Case {
        const char* what;
        bool fifo;
        QByteArray stored;
    };
    const Case cases[] = {
        {"a FIFO in the place of the defaults", true, {}},
        {"a shortcut label of 20,000 characters", false, withLabel(20'000)},
        {"a shortcut label of 3 million characters", false, withLabel(3'000'000)},
    };
    for (const Case& c : cases) {
        GlimmetProcess app;
        QDir().mkpath(app.configFolder());
        const QString path = app.configFolder() + QStringLiteral("/Defaults.json");
        std::optional<FifoGuard> fifo;
        if (c.fifo) {
            fifo.emplace(path);
            ASSERT_TRUE(fifo->made());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.stored);
        }
        ASSERT_TRUE(app.start()) << c.what;
        ASSERT_TRUE(app.waitForIsland(true)) << c.what << ": the island never came up";
        spinFor(500);
        const qint64 took = millisecondsToQuit(app);
        ASSERT_GE(took, 0) << c.what << ": still running 10 s after SIGTERM";
        EXPECT_LT(took, kQuitWithin) << c.what;
        EXPECT_EQ(app.process.exitCode(), 0) << c.what;
        // The app went on with the default shortcut and saved it in a whole file of its own.
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.what;
        const QJsonObject stored = QJsonDocument::fromJson(saved.readAll()).object();
        EXPECT_EQ(stored.value("OpenShortcut").toObject().value("label").toString(), QStringLiteral("⌥Space"))
            << c.what;
        if (fifo) {
            EXPECT_FALSE(fifo->unblocked()) << c.what;
        }
    }
}

TEST(GlimmetQuit, AStillWithAHugeSidecarOpensWithoutHoldingTheEditorOrTheQuit) {
    struct Case {
        const char* what;
        bool untilShown;  // SIGTERM once the marks show, else as soon as the capture is opened
    };
    const Case cases[] = {
        {"SIGTERM while the sidecar is read", false},
        {"SIGTERM once its marks show", true},
    };
    constexpr int kTaps = 600'000;
    for (const Case& c : cases) {
        GlimmetProcess app;
        const QString captures = app.capturesFolder();
        QDir().mkpath(captures);
        const QString still = captures + QStringLiteral("/huge.png");
        QImage(1179, 2556, QImage::Format_RGB32).save(still, "PNG");
        glimmet::ClipTimeline timeline;
        for (int i = 0; i < kTaps; ++i) timeline.marks.append({{{{(i % 997) / 997.0, (i % 991) / 991.0}, 0}}, {}});
        ASSERT_TRUE(timeline.save(still).ok());
        {
            glimmet::ThoughtShelf shelf(captures, nullptr, glimmet::ThoughtShelf::Opening::whenFirstUsed);
            shelf.add(still, std::nullopt, glimmet::ThoughtBucket::shelf);
            shelf.waitForWrites();
        }

        ASSERT_TRUE(app.start(QStringLiteral(GLIMMET_BINARY_DIR "/tests/app/glimmet_open_capture"))) << c.what;
        QByteArray said;
        const auto saidLine = [&](const QByteArray& line) {
            said += app.process.readAllStandardOutput();
            return said.startsWith(line) || said.contains("\n" + line);
        };
        ASSERT_TRUE(waitUntil([&] { return saidLine("opened"); }, kSanitized ? 120000 : 30000))
            << c.what << ": nothing was opened";
        if (c.untilShown) {
            ASSERT_TRUE(waitUntil([&] { return saidLine("shown"); }, 60000))
                << c.what << ": the marks never showed; it said " << said.right(400).constData();
            EXPECT_TRUE(saidLine("shown 600000")) << c.what;
            spinFor(1000);  // through the first paint of every mark
        } else {
            EXPECT_FALSE(saidLine("shown")) << c.what << ": read before the quit, so this case tests nothing";
        }
        const qint64 took = millisecondsToQuit(app);
        said += app.process.readAllStandardOutput();
        ASSERT_GE(took, 0) << c.what << ": still running 10 s after SIGTERM";
        EXPECT_LT(took, kQuitWithin) << c.what;
        EXPECT_EQ(app.process.exitCode(), 0) << c.what;

        // The main thread never stood still for a second, in the open call or after it.
        qint64 longest = 0;
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith("longest ")) longest = std::max(longest, line.mid(8).toLongLong());
        EXPECT_LT(longest, 1000) << c.what << ": the editor stood still for " << longest << " ms; it said "
                                 << said.constData();
        // Nothing was saved over the marks.
        const auto kept = glimmet::ClipTimeline::load(still);
        ASSERT_TRUE(kept.ok()) << c.what;
        EXPECT_EQ(kept->marks.size(), kTaps) << c.what;
    }
}

TEST(GlimmetQuit, AQuitWhileAUSBScreenIsOpeningWaitsForTheOpenButNotPastItsLimit) {
    struct Case {
        const char* what;
        bool answers;  // the screen answers a moment into the quit, else never
    };
    const Case cases[] = {
        {"the screen answers once the quit has begun", true},
        {"the screen never answers", false},
    };
    for (const Case& c : cases) {
        GlimmetProcess app;
        const QString node = app.home.file(QStringLiteral("video0"));
        FifoGuard fifo(node, std::chrono::seconds(30));
        ASSERT_TRUE(fifo.made()) << c.what;
        ASSERT_TRUE(app.start(QStringLiteral(GLIMMET_BINARY_DIR "/tests/app/glimmet_usb_open"), {node})) << c.what;
        QByteArray said;
        ASSERT_TRUE(waitUntil(
            [&] {
                said += app.process.readAllStandardOutput();
                return said.contains("opening");
            },
            kSanitized ? 120000 : 30000))
            << c.what << ": the screen was never opened";
        spinFor(200);  // into the open, which waits for the screen

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(app.process.processId()), SIGTERM);
        if (c.answers) {
            spinFor(200);
            EXPECT_NE(app.process.state(), QProcess::NotRunning) << c.what << ": ended with the open unfinished";
            // Succeeds only while the app still has the screen open or is opening it.
            const int fd = ::open(QFile::encodeName(node).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(fd, 0) << c.what << ": nobody was opening the screen any more";
            if (fd >= 0) {
                QByteArray stream("YUV4MPEG2 W8 H8 F30:1 Ip A1:1 C420jpeg\n");
                stream += "FRAME\n" + QByteArray(8 * 8 * 3 / 2, char(90));
                EXPECT_EQ(::write(fd, stream.constData(), size_t(stream.size())), stream.size()) << c.what;
                ::close(fd);
            }
        }
        ASSERT_TRUE(app.process.state() == QProcess::NotRunning || app.process.waitForFinished(10000))
            << c.what << ": still running 10 s after SIGTERM";
        EXPECT_LT(clock.elapsed(), kQuitWithin) << c.what;
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(app.process.exitCode(), 0) << c.what;
        EXPECT_FALSE(fifo.unblocked()) << c.what;
    }
}
