/*
 * Drives the studio controller through voice narration, memo playback and ink saving, and checks
 * the result in the sidecar, the media files and the rendered movie. A scripted factory takes the
 * place of the harness's own and can swap the recorder for a WAV made with ffmpeg, while the
 * editor and the live take stay real. The tests put a capture in the Captures folder, open it as a
 * thought, press keys through action() and then load the sidecar again. The scripted recorder
 * answers within the call, but loading, rendering and sidecar writes finish later, so those steps
 * are waited for.
 */
#include "StudioHarness.h"
#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackLoader.h"
#include "editing/ClipRecording.h"
#include "sharing/ShareShelf.h"
#include "store/CaptureNames.h"
#include "store/SidecarWriter.h"
#include "support/FfmpegRun.h"
#include "support/FileAge.h"
#include "support/MovieProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

// Runs under with-pulse.sh: the microphone hears a 1000 Hz tone and the speakers are a null sink.

using namespace glimmet;

namespace {

// A recorder whose takes are WAV files the test made, with the length the test gives; starts and
// stops at once, as the real one reports.
class ScriptedNarration : public NarrationPort {
public:
    // The length is reported as given and not measured from the file, so a test must pass the same
    // seconds it gave makeWav(). No file means a recording that captured nothing.
    ScriptedNarration(std::optional<QString> file, double seconds) : m_file(std::move(file)), m_seconds(seconds) {}
    bool recording() const override { return m_recording; }
    bool starting() const override { return false; }
    void startVoice() override {
        // The flag changes before the callback here and in both ways of ending, so code run from
        // the callback already sees the new recording() value.
        m_recording = true;
        onStart();
    }
    void stopVoice() override {
        // A second stop, or a stop after a cancel, returns here, so each start is answered by at
        // most one onStop.
        if (!m_recording) return;
        m_recording = false;
        onStop(m_file, m_seconds);
    }
    void cancelVoice() override {
        if (!m_recording) return;
        m_recording = false;
        // The file is gone before onStop reports that there is none; the escape case below checks
        // that no WAV is left behind.
        if (m_file) QFile::remove(*m_file);
        onStop(std::nullopt, 0);
    }
    QString issue() const override { return {}; }
    void clearIssue() override {}
    float level() const override { return 0; }

private:
    std::optional<QString> m_file;
    double m_seconds;
    bool m_recording = false;
};

// The real editor and live take, with a scripted recorder when one is set.
class ScriptedFactory : public EditingFactory {
public:
    std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline) override {
        return real.makeEditor(file, timeline);
    }
    std::unique_ptr<LiveTakePort> makeLiveTake(const QString& movie, double start,
                                               std::function<double()> now) override {
        return real.makeLiveTake(movie, start, std::move(now));
    }
    std::unique_ptr<NarrationPort> makeNarration(const QString& base) override {
        // With no take set, the real recorder listens to the microphone. Otherwise each call hands
        // out a new recorder with the same path and length, and base is not used, so a test sets a
        // fresh take before it records again.
        if (!take) return real.makeNarration(base);
        return std::make_unique<ScriptedNarration>(take->first, take->second);
    }
    // The real factory builds the editors, so it has to receive the writers; kept here, they would
    // not reach it.
    void useWriters(std::shared_ptr<ActiveWriters> writers) override { real.useWriters(std::move(writers)); }

    BasicEditingFactory real;
    // Two levels of optional: the outer one chooses the scripted recorder, the inner one says
    // whether its recording yields a file. {{wav}, 4.2} is a take of 4.2 s, while a pair of
    // nullopt and 0 is a recording that ends with nothing.
    std::optional<std::pair<std::optional<QString>, double>> take;
};

// The tone comes from ffmpeg's own lavfi source, so no input file is needed. The callers take an
// empty returned string as success.
QString makeWav(const QString& path, double seconds) {
    return runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ar",
                      "48000", "-ac", "1", "-c:a", "pcm_s16le", path});
}

// One sample at time 0, so the mark is a single point with no length in time. The tests give x and
// y between 0 and 1.
ClipTimeline::Mark tap(double x, double y) {
    ClipTimeline::Mark mark;
    mark.samples = {ClipTimeline::Sample{QPointF(x, y), 0}};
    return mark;
}

class StudioNarration : public ::testing::Test {
protected:
    StudioNarration() {
        // The harness builds the controller with the real factory; put ours in its place.
        auto owned = std::make_unique<ScriptedFactory>();
        // The plain pointer is taken before ownership moves into the harness below, as the tests
        // still need to set the take on the factory afterwards.
        factory = owned.get();
        h.emplace(nullptr, QString(), false, nullptr, false, nullptr, std::move(owned));
        // Each editor loads as the island loads it, while a view shows it.
        QObject::connect(h->studio.get(), &Studio::editorChanged, &island,
                         [this] { loader.setEditor(dynamic_cast<ClipEditor*>(s().editor())); });
        // The loader is tied to this widget and loads for a view that is shown, so waitReady()
        // depends on it being visible.
        island.show();
    }

    Studio& s() { return *h->studio; }

    QUuid openPng(const QString& name, const QList<ClipTimeline::Mark>& marks = {}) {
        h->png(name);
        if (!marks.isEmpty()) {
            ClipTimeline timeline;
            timeline.marks = marks;
            // The sidecar goes to disk before the thought is opened, so that opening finds the
            // marks. With no marks no sidecar is made at all. EXPECT is used because gtest's
            // ASSERT macros cannot return from a function that gives back a value.
            EXPECT_TRUE(timeline.save(h->file(name)).ok());
        }
        const QUuid id = h->shelf().add(h->file(name), std::nullopt, ThoughtBucket::draft);
        s().open(id, true, 0);
        return id;
    }

    // A 2 s recording in the Captures folder.
    QString makeMovie(const QString& path) {
        // ffmpeg does not create missing folders, and no screenshot has been written before this
        // that would have made it.
        QDir().mkpath(h->captures);
        return runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", "2", "-pix_fmt", "yuv420p", "-c:v",
                          "libx264", path});
    }

    // The expired-file sweep over the live thoughts, as the cleanup runs it.
    void sweep() {
        // The shelf's writers go in with the live thoughts, so that the sweep can spare files
        // still held in memory although no sidecar names them.
        CleanupResult swept;
        ThoughtShelf::sweepExpiredFiles(h->captures, {}, h->shelf().thoughts(), {}, {}, CaptureRetention::forever,
                                        Date::now(), false, swept, h->shelf().writers().get());
    }

    // Null while no editor is open, so callers check it first or wait with waitReady().
    ClipEditor* editor() { return dynamic_cast<ClipEditor*>(s().editor()); }

    bool waitReady() {
        // A failed load ends the wait as well, which saves sitting out the timeout, and the second
        // half then turns it into false. That half runs only after the wait succeeded, so the
        // pointer is set by then.
        return waitUntil([&] { return editor() && (editor()->ready() || editor()->failed()); }) && editor()->ready();
    }

    // The render the queue made of the capture for its sidecar as it stands.
    QString renderOf(const QString& name) {
        // The path is worked out from the timeline too, so call this only after the sidecar has
        // its final content.
        const ClipTimeline timeline = ClipTimeline::load(h->file(name)).value();
        const QString path = ShareShelf::rendered(h->captures, name, timeline);
        // The file alone is not enough; the queue must also have nothing left in preparation. A
        // timeout is not reported here, so callers must probe the path they get.
        waitUntil([&] { return QFileInfo::exists(path) && h->shelf().preparing().isEmpty(); }, 120000);
        return path;
    }

    ScriptedFactory* factory = nullptr;
    // Order matters: the loader is built with the island's address, and the harness, declared
    // last, is destroyed first, while the island and the loader that its signal reaches still
    // exist.
    QWidget island;
    ClipPlaybackLoader loader{&island};
    std::optional<StudioHarness> h;
};

}  // namespace

TEST_F(StudioNarration, AFirstTakeOnAScreenshotHoldsTheStillForTheVoice) {
    const QList<ClipTimeline::Mark> marks = {tap(0.2, 0.3)};
    openPng("a.png", marks);
    // Marks alone do not call for an editor; a drawn-on screenshot stays a plain still until it
    // gets a voice.
    ASSERT_FALSE(s().hasEditor());
    const QString wav = h->file("a-voice-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".wav");
    ASSERT_EQ(makeWav(wav, 4.2), QString());
    factory->take = {{wav}, 4.2};

    s().action("n");
    // No wait is needed: the scripted recorder starts inside the key press, and the second press
    // stops and saves the take in the same way.
    ASSERT_TRUE(s().hasEditor());
    EXPECT_TRUE(s().editor()->speaking());
    EXPECT_EQ(s().takeInk(), &s().editor()->ink());
    s().action("n");
    EXPECT_FALSE(s().hasVoice());
    EXPECT_EQ(s().takeInk(), nullptr);

    const ClipTimeline saved = ClipTimeline::load(h->file("a.png")).value();
    // A still has no playing time for the voice to run over, so the whole take becomes one hold at
    // 0.
    EXPECT_EQ(saved.holds, (QList<ClipTimeline::Hold>{{0, 4.2}}));
    EXPECT_EQ(saved.voice, (QList<ClipTimeline::Voice>{{0, QFileInfo(wav).fileName()}}));
    EXPECT_EQ(saved.marks, marks);
    ASSERT_TRUE(waitReady());
    // The still itself counts as one frame at 30 fps, so the length is 4.2 + 0.0333 = 4.2333 s.
    // The render gets a wider tolerance than the editor.
    EXPECT_NEAR(editor()->duration(), 4.2 + 1.0 / 30, 0.002);
    const MovieProbe render = MovieProbe::of(renderOf("a.png"));
    ASSERT_TRUE(render.ok);
    EXPECT_NEAR(render.duration, 4.2333, 0.02);
}

TEST_F(StudioNarration, ATakeEndingWithoutAudioBringsBackThePlainScreenshot) {
    struct Case {
        const char* name;
        const char* key;
        bool withFile;
    };
    const Case cases[] = {{"escape deletes the take", "escape", true}, {"nothing captured", "n", false}};
    for (const Case& c : cases) {
        // The key is part of the name, giving pescape.png and pn.png, so the cases share neither
        // capture nor sidecar.
        const QString png = QStringLiteral("p%1.png").arg(c.key);
        openPng(png, {tap(0.5, 0.5)});
        const QString wav = h->file(captureNames::voiceTakeName(png, QUuid::createUuid()).value());
        ASSERT_EQ(makeWav(wav, 1), QString());
        factory->take = {c.withFile ? std::optional(wav) : std::nullopt, c.withFile ? 1.0 : 0.0};
        s().action("n");
        ASSERT_TRUE(s().isNarrating()) << c.name;
        s().action(c.key);
        EXPECT_FALSE(s().hasEditor()) << c.name;
        // The mark was saved before the take began and must outlive the editor that was made for
        // it.
        EXPECT_EQ(s().stillMarkCount(), 1) << c.name;
        EXPECT_EQ(ClipTimeline::load(h->file(png)).value().voice, QList<ClipTimeline::Voice>{}) << c.name;
        if (c.withFile) {
            EXPECT_FALSE(QFile::exists(wav)) << c.name;
        }
    }
}

// The microphone's own take over a recording: recorded, held, rendered with its sound.
TEST_F(StudioNarration, NarrationRoundTripsThroughTheRecorderEditorAndRender) {
    // The factory's take stays unset in this test, so the real recorder runs and the waits below
    // pass in real time.
    const QString movie = h->file("m.mp4");
    ASSERT_EQ(makeMovie(movie), QString());
    const QUuid id = h->shelf().add(movie, std::nullopt, ThoughtBucket::draft);
    s().open(id, true, 0);
    ASSERT_TRUE(waitReady());
    editor()->seek(2);  // at the end: the whole take becomes a hold there
    ASSERT_TRUE(waitUntil([&] { return editor()->position() == 2; }));
    s().action("n");
    // The wait also ends when the recorder is gone or reports an issue, so a microphone that fails
    // shows its message at the next check and not a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return editor()->speaking() || !s().voice() || !s().voice()->issue().isEmpty(); }));
    ASSERT_TRUE(editor()->speaking()) << (s().voice() ? s().voice()->issue().toStdString() : "");
    // The take began at 2, so passing 2.6 means over 0.6 s of voice, which leaves room for the
    // check that the hold is longer than 0.5 s.
    ASSERT_TRUE(waitUntil([&] { return editor()->time() > 2.6; }));
    s().action("n");
    EXPECT_FALSE(s().isNarrating());
    EXPECT_EQ(s().info(), QString());

    const ClipTimeline saved = ClipTimeline::load(movie).value();
    ASSERT_EQ(saved.voice.size(), 1);
    EXPECT_EQ(saved.voice[0].start, 2);
    ASSERT_TRUE(saved.holds && saved.holds->size() == 1);
    const ClipTimeline::Hold hold = saved.holds->first();
    EXPECT_EQ(hold.at, 2);
    EXPECT_GT(hold.duration, 0.5);
    EXPECT_TRUE(QFile::exists(h->file(saved.voice[0].file)));
    const QString rendered = renderOf("m.mp4");
    const MovieProbe render = MovieProbe::of(rendered);
    ASSERT_TRUE(render.ok);
    // The hold adds to the movie's own 2 s: a hold of 0.65 s would give 2.65 s.
    EXPECT_NEAR(render.duration, 2 + hold.duration, 0.1);
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of",
                              "csv=p=0", rendered});
    ASSERT_TRUE(ffprobe.waitForFinished(60000));
    // The source movie was made from a video-only test pattern, so an audio stream in the render
    // can only come from the narration.
    EXPECT_EQ(ffprobe.readAllStandardOutput().trimmed(), "aac");
}

// Undo brings a removed narration back with its file, even after a sweep found the file unnamed.
TEST_F(StudioNarration, ASweepAfterRemovingNarrationLeavesWhatUndoBringsBack) {
    const QString movie = h->file("m.mp4");
    ASSERT_EQ(makeMovie(movie), QString());
    const QString wav = h->file(captureNames::voiceTakeName("m.mp4", QUuid::createUuid()).value());
    ASSERT_EQ(makeWav(wav, 1), QString());
    ClipTimeline narrated;
    narrated.voice = {{0.5, QFileInfo(wav).fileName()}};
    narrated.holds = QList<ClipTimeline::Hold>{{0.5, 0.5}};
    ASSERT_TRUE(narrated.save(movie).ok());
    // Dated an hour back, so that being new cannot be what saves the file from the sweep.
    ASSERT_TRUE(setModified(wav, Date::now().plus(-3600)));
    const QUuid id = h->shelf().add(movie, std::nullopt, ThoughtBucket::draft);
    s().open(id, true, 0);
    ASSERT_TRUE(waitReady());

    s().action("N");
    EXPECT_EQ(s().toast(), "Narration removed");
    EXPECT_EQ(ClipTimeline::load(movie).value().voice, QList<ClipTimeline::Voice>{});
    sweep();
    // The sidecar on record names no voice now, so the file is kept only because the studio still
    // holds it for undo.
    ASSERT_TRUE(QFile::exists(wav));

    s().action("z");
    EXPECT_EQ(ClipTimeline::load(movie).value().voice, narrated.voice);
    ASSERT_TRUE(waitReady());
    // A waveform shows that the restored audio could be read, not just that the sidecar names it
    // again.
    EXPECT_TRUE(waitUntil([&] { return !editor()->waveform().isEmpty(); }));
    s().action("space");
    EXPECT_TRUE(editor()->playing());
    EXPECT_TRUE(waitUntil([&] { return editor()->position() > 0.2; }));

    // Leaving the capture lets go: nothing in memory names the file any more.
    s().action("N");
    s().home();
    EXPECT_TRUE(waitUntil([&] { return !h->shelf().writers()->isHeld(QFileInfo(wav).fileName()); }));
}

TEST_F(StudioNarration, SaveInkKeepsAnUnreadableSidecarAside) {
    const QUuid id = openPng("a.png");
    const QString oldTake = h->file(captureNames::voiceTakeName("a.png", QUuid::createUuid()).value());
    ASSERT_EQ(makeWav(oldTake, 0.5), QString());
    ASSERT_TRUE(setModified(oldTake, Date::now().plus(-3600)));
    QFile sidecar(h->file("a.json"));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("{\"voice\": [broken");
    sidecar.close();
    // openPng() opened the capture before the damaged sidecar existed, so it is opened again to
    // have it read.
    s().open(id, true, 0);
    EXPECT_EQ(s().info(), Studio::kSidecarUnreadable);

    const QUuid before = h->shelf().item(id)->revision;
    s().still().begin({0.4, 0.4});
    s().still().finish();
    s().saveInk();
    // Checked before the writer has finished: a reader must get the new marks even while the write
    // is still waiting. The same check after finish() covers the state once it is done.
    EXPECT_EQ(ClipTimeline::load(h->file("a.png")).value().marks, s().still().marks());
    EXPECT_NE(h->shelf().item(id)->revision, before);
    // Written off the main thread.
    SidecarWriter::shared().finish();
    EXPECT_EQ(ClipTimeline::load(h->file("a.png")).value().marks, s().still().marks());
    QFile aside(h->file("a.json.unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{\"voice\": [broken");
    aside.close();

    // The old takes it may name stay while it is there, through a sweep and a deletion of others.
    sweep();
    EXPECT_TRUE(QFile::exists(oldTake));
    EXPECT_TRUE(QFile::exists(h->file("a.json.unreadable")));

    // A second damaged sidecar cannot be set aside over the first: nothing is overwritten.
    sidecar.open(QIODevice::WriteOnly);
    sidecar.write("also broken");
    sidecar.close();
    s().saveInk();
    // The write fails off the main thread, so the message comes some time after saveInk() has
    // returned.
    EXPECT_TRUE(waitUntil([&] { return s().info() == "Your drawing couldn’t be saved."; }));
    // Readers find the sidecar on disk again, as it was.
    EXPECT_FALSE(ClipTimeline::load(h->file("a.png")).ok());
    sidecar.open(QIODevice::ReadOnly);
    EXPECT_EQ(sidecar.readAll(), "also broken");
    sidecar.close();

    // Deleting the capture for good takes its set-aside sidecar too.
    h->shelf().deleteThoughts({id});
    EXPECT_FALSE(QFile::exists(h->file("a.json.unreadable")));
}

TEST_F(StudioNarration, AFirstTakeOverAnUnreadableSidecarSetsItAsideFirst) {
    const QUuid id = openPng("a.png");
    QFile sidecar(h->file("a.json"));
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("not json");
    sidecar.close();
    s().open(id, true, 0);
    const QString wav = h->file(captureNames::voiceTakeName("a.png", QUuid::createUuid()).value());
    ASSERT_EQ(makeWav(wav, 1), QString());
    factory->take = {{wav}, 1.0};
    // Two presses record and stop the scripted take. Saving it has to move the damaged sidecar
    // away first, with its bytes unchanged.
    s().action("n");
    s().action("n");
    EXPECT_EQ(ClipTimeline::load(h->file("a.png")).value().voice.size(), 1);
    QFile aside(h->file("a.json.unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "not json");
}

TEST_F(StudioNarration, SaveInkActsOnlyOnAPlainScreenshot) {
    const QUuid id = openPng("a.png");
    s().still().begin({0.4, 0.4});
    s().still().finish();
    s().browse(Page::shelf);
    s().saveInk();
    // The ink was drawn, but the shelf is the current page, so saveInk() must not create a
    // sidecar.
    EXPECT_FALSE(QFile::exists(h->file("a.json")));
    // Opening again finds no sidecar and starts with empty ink, which is why one mark is expected
    // at the end and not two.
    s().open(id, true, 0);
    s().still().begin({0.4, 0.4});
    s().still().finish();
    s().saveInk();
    EXPECT_EQ(ClipTimeline::load(h->file("a.png")).value().marks.size(), 1);
}

TEST_F(StudioNarration, VoiceMemosPlayInOrderUntilOneCannotPlay) {
    struct Case {
        const char* name;
        QStringList memos;  // "" stands for a missing file
        bool stopWithM;
        QString info;
    };
    const Case cases[] = {
        {"two memos play to the end", {"one.wav", "two.wav"}, false, {}},
        {"a missing first memo stops the rest", {"", "two.wav"}, false, Studio::kMemoUnplayable},
        {"a missing second memo", {"one.wav", ""}, false, Studio::kMemoUnplayable},
        {"M stops them", {"one.wav", "two.wav"}, true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n goes up here, so the rest of the body sees 1 for the first case: its capture is s0.png
        // and its memos are 1one.wav and 1two.wav. The number keeps one case from finding the
        // files of another.
        const QUuid id = openPng(QStringLiteral("s%1.png").arg(n++));
        QStringList names;
        for (const QString& memo : c.memos) {
            const QString name = memo.isEmpty() ? QStringLiteral("missing%1.wav").arg(n) : QString::number(n) + memo;
            if (!memo.isEmpty()) {
                ASSERT_EQ(makeWav(h->file(name), 0.3), QString());
            }
            names.append(name);
        }
        h->shelf().edit(id, [&](Thought& t) { t.voice = names; });
        s().setInfo({});
        s().action("m");
        // True even when the first memo is missing, as the failure only comes out in a later poll.
        ASSERT_TRUE(s().memoPlaying()) << c.name;
        if (c.stopWithM) {
            s().action("m");
            EXPECT_FALSE(s().memoPlaying()) << c.name;
        }
        EXPECT_TRUE(waitUntil([&] {
            // The harness clock moves only when told to, so each turn of the wait advances it by
            // one poll interval; otherwise the end of a memo would go unnoticed.
            h->clock->advance(Studio::kMemoPollSeconds);
            return !s().memoPlaying();
        })) << c.name;
        EXPECT_EQ(s().info(), c.info) << c.name;
    }
}

TEST_F(StudioNarration, MarksDrawnJustBeforeQuitReachTheDisk) {
    openPng("a.png");
    s().still().begin({0.4, 0.4});
    s().still().finish();
    s().saveInk();
    s().willTerminate();
    // Read straight from the file and not through ClipTimeline::load(), which can answer with
    // marks that are still waiting to be written. willTerminate() must have finished that write
    // before it returned.
    QFile sidecar(h->file("a.json"));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    const auto written = ClipTimeline::decode(sidecar.readAll());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written->marks, s().still().marks());
}
