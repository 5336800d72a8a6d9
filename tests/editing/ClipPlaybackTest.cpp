/*
 * Checks that loading a capture together with its JSON sidecar yields a composition of the exact
 * expected length, with narration placed, skipped or left out as the rules demand. Shared fixtures
 * are generated once, then copied into a temporary folder for each case under the names the loader
 * looks for, so a case can arrange files without touching another's. The table of cases covers
 * lengths, voice placement and failures. The separate tests look at what the table can't: the
 * pictures shown during a freeze, the bounds on a voice's start, and named pipes standing where
 * media files should be. The fixtures need a working ffmpeg run, and their accumulated error text
 * is asserted empty before a test uses them.
 */
#include "editing/ClipPlayback.h"
#include "media/CompositionFrames.h"
#include "platform/FileErrors.h"
#include "support/FfmpegRun.h"
#include "support/FifoGuard.h"
#include "support/FrameDigest.h"
#include "support/MovieBoxes.h"
#include "support/TempFolder.h"
#include "support/WaveBytes.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <memory>

using namespace glimmet;
using media::MediaTime;

namespace {

// Expected lengths are built from this in integer arithmetic and compared tick for tick, so a
// fraction such as a thirtieth is only exact if it divides without remainder.
constexpr std::int64_t kSecond = MediaTime::kTicksPerSecond;

// Movies, a screenshot and voices made once for every case.
class Fixtures {
public:
    // The function-local static is built on the first call, inside a running test, and lives until
    // the program exits. The private constructor makes this the only way in, so the encoding cost
    // is paid once per process.
    static Fixtures& shared() {
        static Fixtures fixtures;
        return fixtures;
    }
    // Callers copy from this path into their own folder; writing to the fixture itself would
    // change what later cases see.
    QString path(const QString& name) const { return m_folder.file(name); }
    // Success is the absence of error text, so a step that fails without adding any would go
    // unnoticed here.
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    // A failed step doesn't stop the ones after it; each adds its text to the error string, and
    // tests then stop on the combined message.
    Fixtures() {
        // The test pattern changes over time, which lets frames from different moments be told
        // apart by digest. At 30 frames a second, a group size of 30 puts keyframes no more than
        // one second apart.
        const auto movie = [&](const char* name, const char* seconds) {
            append(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", seconds, "-g", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", m_folder.file(name)}));
        };
        // The tones are 48000 Hz mono; the expected voice positions in the cases are computed with
        // that same rate.
        const auto voice = [&](const char* name, const char* seconds) {
            append(runFfmpeg({"-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds), "-ac",
                              "1", "-c:a", "pcm_s16le", m_folder.file(name)}));
        };
        movie("rec10.mp4", "10");
        movie("rec9.5.mp4", "9.5");
        voice("voice1.wav", "1");
        voice("voice2.wav", "2");
        // Headers no file of the app's has: a voice at 1 Hz, a movie claiming 89 million samples.
        m_folder.write("slow.wav", waveBytes(1, std::vector<std::int16_t>(48000, 8192)));
        // The forged movie is made from rec10.mp4, so this has to come after that recording is
        // encoded.
        if (!movieBoxes::forge(m_folder.file("rec10.mp4"), m_folder.file("forged.mp4"), movieBoxes::kMillionsOfSamples))
            m_error += QStringLiteral("no forged movie");
        // Both sides are odd, unlike the 64 by 48 movies, so the still cases also cover a picture
        // whose sides don't halve evenly.
        QImage shot(33, 21, QImage::Format_RGB32);
        shot.fill(qRgb(200, 120, 20));
        if (!shot.save(m_folder.file("shot.png"))) m_error += QStringLiteral("no screenshot");
    }
    void append(const QString& error) { m_error += error; }

    TempFolder m_folder;
    QString m_error;
};

struct Voice {
    // Where it lies beside the capture, and which fixture it is (none: not laid down).
    QString name;
    // The fixture's kind needn't match the name it is given: one entry lays a movie down under a
    // .wav name.
    QString fixture;
};

// One row of the table: what is laid down in the folder, then what the load must give. When a
// failure is set, the fields after it and the ticks aren't looked at, because the test returns as
// soon as the failure is checked.
struct CompositionCase {
    const char* name = "";
    // The fixture and the capture's own name in the case's folder.
    QString fixture = {};
    // The name decides how the capture is treated as well as where its sidecar goes: clip.mp4 is
    // paired with clip.json.
    QString capture = {};
    // When this is empty no sidecar file is written at all, which is different from writing one
    // with empty lists.
    QByteArray sidecar = {};
    // Passed straight to the load. With false, the same voices and sidecar must give no placed
    // voices and no warning.
    bool includeAudio = true;
    QList<Voice> voices = {};
    // The composed length, or the failure.
    std::int64_t ticks = 0;
    // Unset means the load must succeed. A failure with an empty domain, as in Failure{}, matches
    // on the Glimmet.Timeline domain alone; one with a domain must be equal as a whole.
    std::optional<Failure> failure = {};
    // File names in the order they must be placed, which in these cases is the order of the
    // sidecar.
    QStringList placed = {};
    // Set when a voice the sidecar names can't be placed, even if others are. It doesn't make the
    // load fail.
    bool warning = false;
    // Seconds from the start of the composed clip to the end of the last placed voice, cut at the
    // clip's end; it stays 0 when nothing is placed.
    double lastSpeechEnd = 0;
};

class ClipCompositionCases : public ::testing::TestWithParam<CompositionCase> {};

// Lays out the case's files, loads the capture, then checks either the failure or the composition.
// The voices reported as playable and the audio segments in the composition are compared by index,
// so both must keep the same order.
TEST_P(ClipCompositionCases, ComposesToTheTick) {
    ASSERT_TRUE(Fixtures::shared().ok()) << Fixtures::shared().error().toStdString();
    const CompositionCase& c = GetParam();
    TempFolder folder;
    ASSERT_TRUE(QFile::copy(Fixtures::shared().path(c.fixture), folder.file(c.capture)));
    // Only the last extension is dropped to form the sidecar's name, so dots earlier in a
    // capture's name would be kept.
    if (!c.sidecar.isEmpty()) folder.write(QFileInfo(c.capture).completeBaseName() + ".json", c.sidecar);
    for (const Voice& voice : c.voices) {
        // QFile::copy doesn't create directories, so a voice such as sub/clip-voice-C.wav needs
        // its folder made first.
        QDir().mkpath(QFileInfo(folder.file(voice.name)).absolutePath());
        ASSERT_TRUE(QFile::copy(Fixtures::shared().path(voice.fixture), folder.file(voice.name)));
    }

    auto clip = ClipPlayback::load(folder.file(c.capture), c.includeAudio);
    if (c.failure) {
        ASSERT_FALSE(clip);
        // An empty domain marks a case where only the kind of failure matters, so the message and
        // other details aren't pinned down.
        if (c.failure->domain.isEmpty())
            EXPECT_EQ(clip.failure().domain, "Glimmet.Timeline");
        else
            EXPECT_EQ(clip.failure(), *c.failure);
        return;
    }
    ASSERT_TRUE(clip) << clip.failure().message.toStdString();
    EXPECT_EQ(clip->composition.duration().ticks, c.ticks);
    EXPECT_DOUBLE_EQ(clip->duration, double(c.ticks) / kSecond);
    QStringList placed;
    for (const auto& voice : clip->playableVoices) placed << voice.file;
    EXPECT_EQ(placed, c.placed);
    ASSERT_EQ(clip->composition.audio.size(), c.placed.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(clip->composition.audio[i].path, folder.file(placed[i]));
        // The start in seconds is converted at the voices' 48000 rate before comparing, so the
        // segment must sit on exactly the same tick as that conversion gives.
        EXPECT_EQ(clip->composition.audio[i].at, *MediaTime::fromSeconds(clip->playableVoices[i].start, 48000));
    }
    // Checked in both directions: a warning that appears without cause fails the case just as a
    // missing one does.
    EXPECT_EQ(clip->warning.has_value(), c.warning);
    if (c.warning) {
        EXPECT_EQ(*clip->warning, "Some narration is unavailable.");
    }
    EXPECT_DOUBLE_EQ(clip->lastSpeechEnd, c.lastSpeechEnd);
}

// Files for the naming rules. Most are sound one-second voices that differ only in name, so a
// skipped one is skipped for its name or its start and not for its content. The exceptions are the
// two-second voice and the movie under a .wav name.
const QList<Voice> kNamedVoices = {
    {"clip-voice-A.wav", "voice1.wav"},    {"clip-voice-take two.wav", "voice1.wav"},
    {"other-voice-B.wav", "voice1.wav"},   {"sub/clip-voice-C.wav", "voice1.wav"},
    {"clip-voice-D.mp3", "voice1.wav"},    {"clip-voice-E.wav", "voice1.wav"},
    {"clip-voice-long.wav", "voice2.wav"}, {"clip-voice-video.wav", "rec10.mp4"},
};
// Three of the nine entries are placed: A, take two and long. The others have a foreign prefix, a
// subfolder, an .mp3 extension, a start at 10 that equals the clip's length, no file, or a movie
// for content. The long voice starts at 9.5 and runs 2 seconds, so it is cut at 10, which gives
// the last speech end of 10.0.
const QByteArray kNamedVoicesSidecar = R"({"marks": [], "voice": [
    {"start": 1, "file": "clip-voice-A.wav"},
    {"start": 2, "file": "clip-voice-take two.wav"},
    {"start": 0.5, "file": "other-voice-B.wav"},
    {"start": 0.5, "file": "sub/clip-voice-C.wav"},
    {"start": 0.5, "file": "clip-voice-D.mp3"},
    {"start": 10, "file": "clip-voice-E.wav"},
    {"start": 3, "file": "clip-voice-missing.wav"},
    {"start": 3, "file": "clip-voice-video.wav"},
    {"start": 9.5, "file": "clip-voice-long.wav"}]})";

// Holds add time while freezes cover it: a 10 second movie with a 1.5 second hold lasts 11.5, but
// with a 1 second freeze still lasts 10. A hold past the end counts in full, hence 10 + 1 + 0.25 =
// 11.25. A still lasts a thirtieth of a second plus its holds, ignoring freezes and live duration.
// Two holds of 86000 seconds are refused together, though either alone would keep the total under
// a day's 86400. The damaged sidecar is the one lacking "marks".
INSTANTIATE_TEST_SUITE_P(
    Sidecars, ClipCompositionCases,
    ::testing::Values(
        CompositionCase{.name = "plain movie", .fixture = "rec10.mp4", .capture = "clip.mp4", .ticks = 10 * kSecond},
        CompositionCase{.name = "live duration",
                        .fixture = "rec9.5.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"liveDuration": 10.0, "marks": [], "voice": []})",
                        .ticks = 10 * kSecond},
        CompositionCase{.name = "hold",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 4, "duration": 1.5}], "marks": [], "voice": []})",
                        .ticks = 11 * kSecond + kSecond / 2},
        CompositionCase{.name = "holds in order, one past the end",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 4, "duration": 1}, {"at": 50, "duration": 0.25}],
                                       "marks": [], "voice": []})",
                        .ticks = 11 * kSecond + kSecond / 4},
        CompositionCase{.name = "freeze",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"freezes": [{"at": 2, "duration": 1}], "marks": [], "voice": []})",
                        .ticks = 10 * kSecond},
        CompositionCase{.name = "freeze to the live end",
                        .fixture = "rec9.5.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"liveDuration": 10, "freezes": [{"at": 9, "duration": 0.99995}],
                                       "marks": [], "voice": []})",
                        .ticks = 10 * kSecond},
        CompositionCase{.name = "still", .fixture = "shot.png", .capture = "clip.png", .ticks = kSecond / 30},
        CompositionCase{.name = "still with holds",
                        .fixture = "shot.png",
                        .capture = "clip.png",
                        .sidecar = R"({"holds": [{"at": 0, "duration": 1.0}, {"at": 99, "duration": 2.5}],
                                       "freezes": [{"at": 0, "duration": 5}], "liveDuration": 60,
                                       "marks": [], "voice": []})",
                        .ticks = kSecond / 30 + 3 * kSecond + kSecond / 2},
        CompositionCase{.name = "narrated still",
                        .fixture = "shot.png",
                        .capture = "clip.png",
                        .sidecar = R"({"holds": [{"at": 0, "duration": 2}], "marks": [],
                                       "voice": [{"start": 0.5, "file": "clip-voice-A.wav"}]})",
                        .voices = {{"clip-voice-A.wav", "voice1.wav"}},
                        .ticks = kSecond / 30 + 2 * kSecond,
                        .placed = {"clip-voice-A.wav"},
                        .lastSpeechEnd = 1.5},
        // Only the exact lower-case extension is a still; this one is opened as the movie it is.
        CompositionCase{
            .name = "upper case extension", .fixture = "rec10.mp4", .capture = "clip.PNG", .ticks = 10 * kSecond},
        CompositionCase{.name = "voice names placed or skipped",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = kNamedVoicesSidecar,
                        .voices = kNamedVoices,
                        .ticks = 10 * kSecond,
                        .placed = {"clip-voice-A.wav", "clip-voice-take two.wav", "clip-voice-long.wav"},
                        .warning = true,
                        .lastSpeechEnd = 10.0},
        CompositionCase{.name = "voice at a rate no voice has",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"marks": [], "voice": [{"start": 1, "file": "clip-voice-slow.wav"}]})",
                        .voices = {{"clip-voice-slow.wav", "slow.wav"}},
                        .ticks = 10 * kSecond,
                        .warning = true},
        CompositionCase{.name = "movie whose tables claim more than it holds",
                        .fixture = "forged.mp4",
                        .capture = "clip.mp4",
                        .failure = fileErrors::corruptFile()},
        CompositionCase{.name = "voices left out",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = kNamedVoicesSidecar,
                        .includeAudio = false,
                        .voices = kNamedVoices,
                        .ticks = 10 * kSecond},
        CompositionCase{.name = "damaged sidecar",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 1, "duration": 1}], "voice": []})",
                        .failure = Failure{}},
        CompositionCase{.name = "hold of no length",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 1, "duration": 0}], "marks": [], "voice": []})",
                        .failure = fileErrors::corruptFile()},
        CompositionCase{.name = "still hold of no length",
                        .fixture = "shot.png",
                        .capture = "clip.png",
                        .sidecar = R"({"holds": [{"at": 1, "duration": 2}, {"at": 1, "duration": 0}],
                                       "marks": [], "voice": []})",
                        .failure = fileErrors::corruptFile()},
        CompositionCase{.name = "freeze of no length",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"freezes": [{"at": 1, "duration": 0}], "marks": [], "voice": []})",
                        .failure = fileErrors::corruptFile()},
        // Times are kept as stored, so these reach the composer as written.
        CompositionCase{.name = "freeze before the start",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"freezes": [{"at": -0.5, "duration": 1}], "marks": [], "voice": []})",
                        .failure = fileErrors::corruptFile()},
        CompositionCase{.name = "voice before the start",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"marks": [], "voice": [{"start": -0.1, "file": "clip-voice-A.wav"},
                                                              {"start": 1.106, "file": "clip-voice-B.wav"}]})",
                        .voices = {{"clip-voice-A.wav", "voice1.wav"}, {"clip-voice-B.wav", "voice1.wav"}},
                        .ticks = 10 * kSecond,
                        .placed = {"clip-voice-B.wav"},
                        .warning = true,
                        .lastSpeechEnd = 2.106},
        CompositionCase{.name = "hold far past the end",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 1e300, "duration": 1.5}], "marks": [], "voice": []})",
                        .ticks = 11 * kSecond + kSecond / 2},
        CompositionCase{.name = "longer than a day",
                        .fixture = "rec10.mp4",
                        .capture = "clip.mp4",
                        .sidecar = R"({"holds": [{"at": 1, "duration": 86000}, {"at": 1, "duration": 86000}],
                                       "marks": [], "voice": []})",
                        .failure = fileErrors::corruptFile()},
        CompositionCase{.name = "not a movie",
                        .fixture = "voice1.wav",
                        .capture = "clip.mp4",
                        .failure = fileErrors::corruptFile()}),
    CaseName());

// The conversion result is dereferenced unchecked, so pass only times that can be converted; the
// NaN and negative starts below are handed over as plain doubles instead.
MediaTime at(double seconds) { return *MediaTime::fromSeconds(seconds, 60000); }

// Compares the composition's pictures with those of the untouched recording at chosen moments,
// which a check of the length alone can't do.
TEST(ClipCompositionTest, AFreezeShowsItsFirstPictureAndThenTheRecordedMoment) {
    ASSERT_TRUE(Fixtures::shared().ok()) << Fixtures::shared().error().toStdString();
    TempFolder folder;
    ASSERT_TRUE(QFile::copy(Fixtures::shared().path("rec9.5.mp4"), folder.file("clip.mp4")));
    folder.write("clip.json",
                 R"({"liveDuration": 10, "freezes": [{"at": 2, "duration": 1}], "marks": [], "voice": []})");
    auto clip = ClipPlayback::load(folder.file("clip.mp4"), false);
    ASSERT_TRUE(clip);
    auto frames = media::CompositionFrames::open(clip->composition);
    auto plain = media::FrameReader::open(folder.file("clip.mp4"));
    ASSERT_TRUE(frames && plain);
    // Frames are compared by digest of their content, so a match means the same picture whichever
    // reader it came through.
    const auto shown = [&](double t) { return frameDigest(*frames.value()->frameAt(at(t))); };
    const auto recorded = [&](double t) { return frameDigest(*plain.value()->frameAt(at(t))); };
    EXPECT_EQ(shown(2.0), recorded(2.0));
    EXPECT_EQ(shown(2.5), recorded(2.0));
    EXPECT_EQ(shown(2.99), recorded(2.0));
    // The freeze covers seconds 2 to 3 and playback resumes at the recording's own second 3. If
    // the freeze pushed the movie back instead, this moment would show the picture from second 2.
    EXPECT_EQ(shown(3.0), recorded(3.0));
    // Guards the checks above: if the recording looked the same at both moments, they would pass
    // with no freeze at all.
    EXPECT_NE(recorded(3.0), recorded(2.0));
    EXPECT_EQ(shown(5.5), recorded(5.5));
    // The last picture stays up to the live take's length.
    EXPECT_EQ(shown(9.8), recorded(9.5));
    EXPECT_EQ(shown(9.999), recorded(9.5));
}

// Calls the insertion directly with a 2 second clip, so each refusal is seen as a failure rather
// than as a voice quietly skipped by a load.
TEST(ClipCompositionTest, InsertRefusesStartsOutsideTheClip) {
    ASSERT_TRUE(Fixtures::shared().ok()) << Fixtures::shared().error().toStdString();
    TempFolder folder;
    ASSERT_TRUE(QFile::copy(Fixtures::shared().path("voice1.wav"), folder.file("clip-voice-A.wav")));
    media::Composition composition;
    // No movie is written at this path. The insertion succeeds further down all the same, finding
    // the voice by its name in the capture's folder.
    const QString capture = folder.file("clip.mp4");
    const MediaTime d = at(2);
    // The start must be at least 0 and strictly less than the length, so 2.0 is refused for a 2
    // second clip. NaN compares false with everything, so a test for "below 0 or past the end"
    // would let it through.
    for (const double start : {-0.1, 2.0, std::nan("")}) {
        EXPECT_EQ(ClipPlayback::insert({start, "clip-voice-A.wav"}, capture, composition, d).failure(),
                  fileErrors::corruptFile())
            << start;
    }
    // A refused voice must leave the composition as it was, with no half-added segment.
    EXPECT_TRUE(composition.audio.isEmpty());
    // A one second voice at 1.5 has only half a second of clip left, so the segment is cut to 0.5
    // and the returned end is 2.0, not 2.5.
    auto end = ClipPlayback::insert({1.5, "clip-voice-A.wav"}, capture, composition, d);
    ASSERT_TRUE(end);
    EXPECT_DOUBLE_EQ(*end, 2.0);
    ASSERT_EQ(composition.audio.size(), 1);
    EXPECT_EQ(composition.audio[0].length, at(0.5));
}

// Opening a pipe for reading normally blocks until something opens it for writing, so a load that
// simply opened these paths would hang. Pipes stand in four places: a movie, a still, a voice and
// the movie kept beside a still.
TEST(ClipLoadTest, APipeNamedLikeACaptureOrItsVoiceFailsTheLoadWithoutWaitingOnIt) {
    ASSERT_TRUE(Fixtures::shared().ok()) << Fixtures::shared().error().toStdString();
    TempFolder folder;
    const QString id = QStringLiteral("0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00");
    FifoGuard movie(folder.file(id + ".mp4"), std::chrono::seconds(5));
    FifoGuard still(folder.file(id + ".png"), std::chrono::seconds(5));
    // A real recording whose sidecar names a voice take that is a pipe.
    ASSERT_TRUE(QFile::copy(Fixtures::shared().path("rec9.5.mp4"), folder.file("talk.mp4")));
    // The name follows the capture's own prefix, -voice- and .wav, so the entry passes the naming
    // rules and is turned down for being a pipe.
    FifoGuard voice(folder.file("talk-voice-" + id + ".wav"), std::chrono::seconds(5));
    folder.write(
        "talk.json",
        QStringLiteral(R"({"marks": [], "voice": [{"start": 1, "file": "talk-voice-%1.wav"}]})").arg(id).toUtf8());
    // A real picture whose still-frame movie is a pipe.
    ASSERT_TRUE(QFile::copy(Fixtures::shared().path("shot.png"), folder.file("shot.png")));
    FifoGuard stillMovie(folder.file("shot.png.mp4"), std::chrono::seconds(5));
    // Checked before any load, because without the pipes in place the loads below would be meeting
    // missing files instead.
    ASSERT_TRUE(movie.made() && still.made() && voice.made() && stillMovie.made());

    // All three fail alike, including shot.png, whose picture is real: a pipe in place of its
    // movie is enough to fail the load.
    for (const QString& capture : {id + ".mp4", id + ".png", QStringLiteral("shot.png")}) {
        const auto clip = ClipPlayback::load(folder.file(capture), true);
        ASSERT_FALSE(clip) << capture.toStdString();
        EXPECT_EQ(clip.failure(), fileErrors::corruptFile()) << capture.toStdString();
    }
    // A voice that can't be read costs the narration, not the clip.
    const auto talk = ClipPlayback::load(folder.file("talk.mp4"), true);
    ASSERT_TRUE(talk);
    EXPECT_TRUE(talk->playableVoices.isEmpty());
    EXPECT_EQ(talk->warning, ClipPlayback::kNarrationWarning);
    // Each pipe must still be a pipe afterwards, so a load that got past one by deleting or
    // overwriting it fails here too.
    for (const FifoGuard* fifo : {&movie, &still, &voice, &stillMovie}) {
        EXPECT_FALSE(fifo->unblocked());
        EXPECT_TRUE(fifo->stillAFifo());
    }
}

}  // namespace
