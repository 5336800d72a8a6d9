#include "platform/FileErrors.h"
#include "sharing/InkOverlayCache.h"
#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"
#include "store/ThoughtShelf.h"
#include "support/FfmpegRun.h"
#include "support/MovieProbe.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

using namespace glimmet;

namespace {

using Mark = ClipTimeline::Mark;

[[maybe_unused]] Mark tap(QPointF at, double time, double end) { return Mark{{{at, time}}, end}; }

// Recordings and voices made once for every case.
class Fixtures {
public:
    static Fixtures& shared() {
        static Fixtures fixtures;
        return fixtures;
    }
    QString path(const QString& name) const { return m_folder.file(name); }
    const QString& error() const { return m_error; }

private:
    Fixtures() {
        // A keyframe every second and B-frames, as a device's recording has them.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-t", "15", "-g", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", "-preset", "veryfast", m_folder.file("rec.mp4")});
        m_error += runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "1",
                              "-c:a", "pcm_s16le", m_folder.file("voice.wav")});
    }

    TempFolder m_folder;
    QString m_error;
};

// A capture folder as the store lays it out: captures at the root, renders in "Rendered".
struct Captures {
    TempFolder root;
    std::shared_ptr<ActiveWriters> writers = ActiveWriters::create();

    Captures() { QDir(root.path()).mkpath(QStringLiteral("Rendered")); }

    QString capture(const QString& name, const QString& fixture, const QByteArray& sidecar) const {
        QFile::copy(Fixtures::shared().path(fixture), root.file(name));
        root.write(QFileInfo(name).completeBaseName() + QStringLiteral(".json"), sidecar);
        return root.file(name);
    }
    QString voice(const QString& capture) const {
        const QString name = QFileInfo(capture).completeBaseName() + QStringLiteral("-voice-1.wav");
        QFile::copy(Fixtures::shared().path(QStringLiteral("voice.wav")), root.file(name));
        return name;
    }
    QString rendered(const QString& name = QStringLiteral("out.mp4")) const {
        return root.file(QStringLiteral("Rendered/") + name);
    }
    QStringList renders() const { return QDir(root.file(QStringLiteral("Rendered"))).entryList(QDir::Files); }
};

QJsonObject probeJson(const QString& path, const QStringList& what) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + what + QStringList{"-of", "json", path});
    if (!ffprobe.waitForFinished(120000)) return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QJsonObject stream(const QString& path, const char* kind) {
    for (const auto& s : probeJson(path, {"-show_streams"}).value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == QLatin1String(kind)) return s.toObject();
    return {};
}

// The digests of a movie's video packets in file order, as copied.
QStringList packetDigests(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "framemd5", "-"});
    if (!ffmpeg.waitForFinished(120000)) return {};
    QStringList digests;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        digests << QString::fromLatin1(line.split(',').last().trimmed());
    }
    return digests;
}

// The picture shown at `seconds`, as decoded by ffmpeg.
QImage pictureAt(const QString& movie, double seconds, const TempFolder& scratch) {
    const QString png = scratch.file(QStringLiteral("at-%1.png").arg(seconds));
    if (!runFfmpeg({"-i", movie, "-ss", QString::number(seconds), "-frames:v", "1", png}).isEmpty()) return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

bool isCoreOrange(QColor c) {
    return std::abs(c.red() - 255) < 45 && std::abs(c.green() - 122) < 45 && std::abs(c.blue() - 18) < 60;
}

// Success, or the failure's text.
::testing::AssertionResult succeeded(const Result<void>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.failure().domain.toStdString() << " " << result.failure().code
                                         << ": " << result.failure().message.toStdString();
}

class MarkedMovie : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Fixtures::shared().error(), QString()); }
};

}  // namespace

// The ink, trims and a fixed frame rate need every picture made again.
TEST_F(MarkedMovie, ReencodesTrimmedInkAtThirtyFramesASecondWithTheMarkAtItsTime) {
    Captures captures;
    const QString source = captures.capture("rec.mp4", "rec.mp4", R"({"trimStart": 2, "trimEnd": 10, "marks": [
        {"samples": [{"point": [0.5, 0.5], "time": 3.0}], "end": 4.0}], "voice": []})");
    ASSERT_TRUE(succeeded(MarkedMedia::movie(source, captures.rendered(), *captures.writers)));

    const MovieProbe probe = MovieProbe::of(captures.rendered());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(stream(captures.rendered(), "video").value("r_frame_rate").toString(), "30/1");
    EXPECT_NEAR(probe.duration, 8.0, 1e-3);
    EXPECT_EQ(probe.frames, 240);
    EXPECT_TRUE(stream(captures.rendered(), "audio").isEmpty());

    // The tap, a ring of radius 19·k about the centre (k = 640 / 600), shows from 1.0 s in.
    const int ring = int(std::lround(320 + 19 * 640.0 / 600));
    const QImage before = pictureAt(captures.rendered(), 29.0 / 30, captures.root);
    const QImage at = pictureAt(captures.rendered(), 1.0, captures.root);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(at.isNull());
    at.save(QStringLiteral("/tmp/marked-movie-at-1s.png"));
    EXPECT_FALSE(isCoreOrange(before.pixelColor(ring, 180)));
    EXPECT_TRUE(isCoreOrange(at.pixelColor(ring, 180))) << at.pixelColor(ring, 180).name().toStdString();
    EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
}

// Without ink, holds or freezes the pictures are the recording's own packets, cut to the trims.
TEST_F(MarkedMovie, CopiesTheRecordingsPacketsCutToTheTrims) {
    const QStringList source = packetDigests(Fixtures::shared().path("rec.mp4"));
    ASSERT_GT(source.size(), 400);
    struct Case {
        const char* sidecar;
        bool voice;
        double duration;
        int frames;
        // The first packet copied: the keyframe at or before the start.
        int firstPacket;
    };
    const Case cases[] = {
        {R"({"trimEnd": 5, "marks": [], "voice": []})", false, 5.0, 150, 0},
        {R"({"trimStart": 2.5, "trimEnd": 5, "marks": [], "voice": []})", false, 2.5, 75, 60},
        {R"({"trimStart": 2.5, "trimEnd": 5, "marks": [], "voice": [{"start": 2, "file": "rec-voice-1.wav"}]})", true,
         2.5, 75, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar);
        Captures captures;
        const QString capture = captures.capture("rec.mp4", "rec.mp4", c.sidecar);
        if (c.voice) captures.voice(capture);
        ASSERT_TRUE(succeeded(MarkedMedia::movie(capture, captures.rendered(), *captures.writers)));

        const MovieProbe probe = MovieProbe::of(captures.rendered());
        ASSERT_TRUE(probe.ok);
        EXPECT_NEAR(probe.duration, c.duration, 1.0 / 30);
        EXPECT_EQ(probe.frames, c.frames);
        const QStringList copied = packetDigests(captures.rendered());
        ASSERT_FALSE(copied.isEmpty());
        EXPECT_EQ(copied, source.mid(c.firstPacket, copied.size()));
        const QJsonObject audio = stream(captures.rendered(), "audio");
        if (c.voice) {
            EXPECT_EQ(audio.value("codec_name").toString(), "aac");
            EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
            EXPECT_EQ(audio.value("channels").toInt(), 1);
        } else {
            EXPECT_TRUE(audio.isEmpty());
        }
        EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
    }
}
