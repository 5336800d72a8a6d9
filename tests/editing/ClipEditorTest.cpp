/*
 * Runs ClipEditor against small ffmpeg movies and a fake player, and checks its state in memory
 * against the JSON sidecar on disk. A fixture writes the sidecar, builds the editor around a clock
 * and player under its control, and loads it. Tests then seek, trim, draw or narrate. An edit
 * changes the timeline at once, while its save runs behind it and is counted in changes when it is
 * reported. Call landSaves() or turn the event loop before counting, and settle the player after a
 * seek. Edits that alter the clip's length compose it again, which shows as a new loadingID().
 */
#include "editing/ClipEditor.h"
#include "platform/Background.h"
#include "support/CaseName.h"
#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace glimmet;
using media::MediaTime;

namespace {

// A player that only records: seeks complete when the test says so, and the clock is whatever the
// test sets.
class FakePlayer final : public ClipEditorPlayer {
public:
    // Setting the item is what the fixture's load() waits for. It stops playback, as a newly
    // loaded clip stands still, but leaves the recorded seeks alone.
    void setItem(const media::Composition&) override {
        item = true;
        runs = false;
    }
    bool hasItem() const override { return item; }
    bool failed() const override { return broken; }
    // Rounded to ticks of 1/60000 s, hence the tolerance of one tick where tests compare times
    // that passed through a MediaTime.
    MediaTime currentTime() const override { return MediaTime::fromSeconds(at, 60000).value_or(MediaTime{}); }
    bool running() const override { return runs; }
    void play() override { runs = true; }
    void pause() override { runs = false; }
    void setMuted(bool) override {}
    void setForwardEnd(std::optional<MediaTime> end) override {
        forwardEnd = end ? std::optional(end->seconds()) : std::nullopt;
    }
    // The completion is kept and not called, so the editor sees a seek in progress until the test
    // completes it. The current time doesn't follow either; tests set it through at.
    void seek(MediaTime time, std::function<void()> completion) override {
        seeks.append(time.seconds());
        completions.append(std::move(completion));
    }

    // Completes the oldest seek; returns false when none runs.
    bool completeSeek() {
        if (completions.isEmpty()) return false;
        // Taken off the list before it runs, because a completion may start the next seek and
        // append to the same list.
        completions.takeFirst()();
        return true;
    }
    // Loops until the list is empty, since completing one seek can start another that the editor
    // had held back.
    void settle() {
        while (completeSeek()) {
        }
    }

    bool item = false;
    bool broken = false;
    // Tests also clear this directly, to stand for a player that stopped by itself.
    bool runs = false;
    double at = 0;
    std::optional<double> forwardEnd;
    QList<double> seeks;
    QList<std::function<void()>> completions;
};

// Short movies made once for every case.
class Movies {
public:
    // Built on first use and kept until the process ends, so ffmpeg runs once however many tests
    // there are.
    static Movies& shared() {
        static Movies movies;
        return movies;
    }
    QString path(const QString& name) const { return m_folder.file(name); }
    const QString& error() const { return m_error; }

private:
    Movies() {
        // 120 frames at 30 per second, with a keyframe at least once a second.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", "4", "-g", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", m_folder.file("rec4.mp4")});
        // Two frames at 30 per second last about 0.067 s, less than the 0.1 s that trim bounds
        // must keep between them.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-frames:v", "2", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", m_folder.file("rec-short.mp4")});
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-t", "10", "-g", "10", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", m_folder.file("rec10.mp4")});
        m_error += runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=48000:duration=1", "-ac", "1",
                              "-c:a", "pcm_s16le", m_folder.file("voice.wav")});
    }
    TempFolder m_folder;
    QString m_error;
};

class ClipEditorTest : public ::testing::Test {
protected:
    // The errors of all ffmpeg runs are joined into one text, so a movie that couldn't be made
    // fails each test here and not somewhere confusing later.
    void SetUp() override { ASSERT_EQ(Movies::shared().error(), QString()); }

    // The 4 s movie in the test's own folder with `timeline` as its sidecar, loaded into an editor.
    ClipEditor& open(const std::optional<ClipTimeline>& sidecar = ClipTimeline{},
                     const QString& fixture = QStringLiteral("rec4.mp4")) {
        QFile::copy(Movies::shared().path(fixture), movie);
        // Passing no timeline leaves the movie without a sidecar.
        if (sidecar) {
            if (!sidecar->save(movie)) ADD_FAILURE() << "no sidecar";
        }
        // The editor takes ownership, so the plain pointer is fetched before the move and is valid
        // for as long as that editor lives.
        auto owned = std::make_unique<FakePlayer>();
        player = owned.get();
        editor = std::make_unique<ClipEditor>(
            movie, ClipTimeline::load(movie).value(), [this] { return now; }, std::move(owned));
        // Set before loading, so no report is missed. The count covers successful saves, not
        // edits.
        editor->setChanged([this] { ++changes; });
        load();
        return *editor;
    }
    ClipEditor& openTrimmed(std::optional<double> start, std::optional<double> end,
                            const QString& fixture = QStringLiteral("rec4.mp4")) {
        // The bounds go straight into the sidecar, past the rules of trim(). That is how tests get
        // empty and inverted ranges, which trim() itself would not produce.
        ClipTimeline timeline;
        timeline.trimStart = start;
        timeline.trimEnd = end;
        return open(timeline, fixture);
    }
    void load() {
        // Cleared first so that on a second load the wait isn't satisfied by the item from the
        // first.
        player->item = false;
        editor->load();
        EXPECT_TRUE(waitUntil([this] { return player->item || editor->failed(); }));
        // Completes the seek to the opening position, leaving the player idle for the test.
        player->settle();
    }
    // Shows the newest edit even while its write is still under way. Use onDisk() to see what the
    // file really holds.
    ClipTimeline sidecar() const { return ClipTimeline::load(movie).value(); }
    // A stroke drawn for a second over the paused frame at 4 s: a hold, and the clip composes again.
    void strokeWithHold(ClipEditor& e) {
        e.seek(4);
        player->settle();
        e.beginStroke();
        e.ink().begin(QPointF(0.5, 0.5));
        // The second that passes between the first and the last sample is what becomes the hold;
        // without it the stroke would be a tap in mid-clip and compose nothing.
        now += 1;
        e.ink().extend(QPointF(0.6, 0.6));
        e.ink().finish();
        e.endStroke();
    }

    // Declared before the editor and so destroyed after it: an editor finishes its pending saves
    // as it closes and still needs the folder.
    TempFolder folder;
    const QString movie = folder.file("clip.mp4");
    // The editor's clock, in seconds. It stands still unless a test moves it, which makes drawing
    // and speaking times exact.
    double now = 1000;
    FakePlayer* player = nullptr;
    std::unique_ptr<ClipEditor> editor;
    int changes = 0;
};

// One seek under a given trim, with the bounds, position and progress expected afterwards. An
// empty position stands for the upper bound, and an empty playerSeek for 4 ms before it.
struct BoundsCase {
    const char* name;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    double seekTo;
    double lower;
    // None: the clip's duration.
    std::optional<double> upper;
    std::optional<double> position;
    double progress;
    // What the player is asked for.
    std::optional<double> playerSeek;
};

class ClipEditorBounds : public ClipEditorTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ClipEditorBounds, TimeBoundsAndProgressFollowTheTrimAndThePlayhead) {
    const BoundsCase& c = GetParam();
    ClipEditor& e = openTrimmed(c.trimStart, c.trimEnd);
    ASSERT_TRUE(e.ready());
    const double duration = e.duration();
    // The container may round the length a little, so later checks use the duration the editor
    // reports.
    EXPECT_NEAR(duration, 4, 0.05);
    const double upper = c.upper.value_or(duration);

    e.seek(c.seekTo);
    player->settle();
    now += 5;  // idle: the clock moves, the time does not
    EXPECT_DOUBLE_EQ(e.lower(), c.lower);
    EXPECT_DOUBLE_EQ(e.upper(), upper);
    EXPECT_DOUBLE_EQ(e.position(), c.position.value_or(upper));
    EXPECT_DOUBLE_EQ(e.time(), e.position());
    EXPECT_NEAR(e.playbackProgress(), c.progress, 1e-9);
    // The player is sent 4 ms short of the upper bound while the editor's own position stands
    // right on it: with an end at 3, position() is 3 and the seek goes to 2.996.
    EXPECT_NEAR(player->seeks.last(), c.playerSeek.value_or(upper - 0.004), 1.0 / 60000);
    EXPECT_NEAR(*player->forwardEnd, upper, 1.0 / 60000);
}

// Progress is the position's share of the trimmed range: 2.5 between 1 and 3 gives 1.5 / 2 = 0.75.
// An empty or inverted range gives 0, so there is no division by a zero or negative length. In the
// inverted case, 3 to 2, the end wins and the position is 2.
INSTANTIATE_TEST_SUITE_P(Cases, ClipEditorBounds,
                         ::testing::Values(BoundsCase{"Untrimmed", {}, {}, 1, 0, {}, 1, 0.25, 1},
                                           BoundsCase{"BelowTheStartLandsOnIt", 1, 3, -5, 1, 3, 1, 0, 1},
                                           BoundsCase{"PastTheEndStopsShortOfItForThePlayer", 1, 3, 1e9, 1, 3, 3, 1,
                                                      2.996},
                                           BoundsCase{"InsideTheTrim", 1, 3, 2.5, 1, 3, 2.5, 0.75, 2.5},
                                           BoundsCase{"AnEmptyRangeHasNoProgress", 2, 2, 2.5, 2, 2, 2, 0, 1.996},
                                           BoundsCase{"AnInvertedRangeHasNoProgress", 3, 2, 2.5, 3, 2, 2, 0, 1.996}),
                         CaseName());

// While one seek runs, just the latest request is remembered. Here 1 goes to the player, 2 is
// replaced by 3, and 3 follows when the first seek completes.
TEST_F(ClipEditorTest, SeeksWhileThePlayerSeeksCollapseIntoOne) {
    ClipEditor& e = open();
    // Drops the seek made by loading, so the lists below hold the test's own.
    player->seeks.clear();
    e.seek(1);
    e.seek(2);
    e.seek(3);
    EXPECT_EQ(player->seeks, QList<double>({1}));
    // The position follows the latest request at once and doesn't wait for the player.
    EXPECT_EQ(e.position(), 3);
    ASSERT_TRUE(player->completeSeek());
    EXPECT_EQ(player->seeks, QList<double>({1, 3}));
    ASSERT_TRUE(player->completeSeek());
    EXPECT_FALSE(player->completeSeek());
    // Idle again: the next call goes straight to the player.
    e.seek(0.5);
    EXPECT_EQ(player->seeks, QList<double>({1, 3, 0.5}));
}

// One step of a trim sequence and the sidecar after it.
struct TrimStep {
    // Steps are written in field order: operation, start and end asked for, whether a save
    // follows, then the expected start, end and position. A trim with neither bound is a reset.
    enum Op { trim, undo } op = trim;
    std::optional<double> start = {};
    std::optional<double> end = {};
    // Expected afterwards; kFull as an end or a position stands for the clip's duration.
    bool saved = true;
    std::optional<double> trimStart = {};
    std::optional<double> trimEnd = {};
    double position = 0;
};

struct TrimCase {
    const char* name;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    QList<TrimStep> steps;
    QString fixture = QStringLiteral("rec4.mp4");
};

// The real duration is known only after loading, so the tables carry this marker and the test
// swaps it in. None of the cases uses a negative time of its own.
constexpr double kFull = -1;
using S = TrimStep;

class ClipEditorTrims : public ClipEditorTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(ClipEditorTrims, EveryAcceptedTrimAndUndoIsWrittenWithAFreshRevision) {
    const TrimCase& c = GetParam();
    ClipEditor& e = openTrimmed(c.trimStart, c.trimEnd, c.fixture);
    ASSERT_TRUE(e.ready());
    const double duration = e.duration();
    const QUuid loading = e.loadingID();
    // Starts with the revision that was loaded, and later ones are checked against all before
    // them. An undo brings back old bounds but must not bring back an old revision.
    QList<std::optional<QUuid>> revisions{sidecar().revision};
    int saves = 0;
    for (qsizetype i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        TrimStep step = c.steps.at(i);
        if (step.end == kFull) step.end = duration;
        if (step.position == kFull) step.position = duration;
        if (step.op == TrimStep::trim)
            e.trim(step.start, step.end);
        else
            e.undo();
        player->settle();
        const ClipTimeline written = sidecar();
        if (step.saved) {
            ++saves;
            EXPECT_FALSE(revisions.contains(written.revision));
            revisions.append(written.revision);
        } else {
            // A trim that changes nothing must leave the file's revision alone.
            EXPECT_EQ(written.revision, revisions.last());
        }
        EXPECT_EQ(written, e.timeline());
        EXPECT_EQ(written.trimStart, step.trimStart);
        EXPECT_EQ(written.trimEnd, step.trimEnd);
        EXPECT_DOUBLE_EQ(e.position(), step.position);
        EXPECT_NEAR(*player->forwardEnd, e.upper(), 1.0 / 60000);
    }
    // Waits for the saves still running, since their reports are what changes counts.
    e.landSaves();
    EXPECT_EQ(changes, saves);
    // Trims never compose the clip again.
    EXPECT_EQ(e.loadingID(), loading);
    EXPECT_TRUE(e.ready());
}

// Bounds keep 0.1 s apart. With 2 to 3, a start of 2.95 becomes 3 - 0.1 = 2.9; an end of 2 then
// becomes 2.9 + 0.1 = 3, which is already the end, so nothing is saved. A start of 0 or an end at
// the duration is stored as none. The playhead goes to the bound that was set, to the start if
// both were, and an undo merely clamps it: from 0 into 1 to 3 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipEditorTrims,
    ::testing::Values(TrimCase{"StartThenEndThenUndoBoth",
                               {},
                               {},
                               {S{S::trim, 1, {}, true, 1, {}, 1}, S{S::trim, {}, 3, true, 1, 3, 3},
                                S{S::undo, {}, {}, true, 1, {}, 3}, S{S::undo, {}, {}, true, {}, {}, 3}}},
                      TrimCase{"EachBoundStaysClearOfTheOthersOldValue",
                               2,
                               3,
                               {S{S::trim, 2.95, {}, true, 2.9, 3, 2.9}, S{S::trim, {}, 2, false, 2.9, 3, 2.9},
                                S{S::trim, {}, 3.5, true, 2.9, 3.5, 3.5}}},
                      TrimCase{"TheFullRangeIsStoredAsNone",
                               {},
                               {},
                               {S{S::trim, 0, {}, false, {}, {}, 0}, S{S::trim, {}, kFull, false, {}, {}, 0},
                                S{S::trim, 1, 2, true, 1, 2, 1}, S{S::trim, 0, {}, true, {}, 2, 0},
                                S{S::trim, {}, kFull, true, {}, {}, kFull}}},
                      TrimCase{"AResetSeeksToTheStart",
                               1,
                               3,
                               {S{S::trim, {}, {}, true, {}, {}, 0}, S{S::undo, {}, {}, true, 1, 3, 1}}},
                      TrimCase{"AnUndoClampsThePlayheadIntoTheOldBounds",
                               {},
                               3,
                               {S{S::trim, {}, kFull, true, {}, {}, kFull}, S{S::trim, 3.5, {}, true, 3.5, {}, 3.5},
                                S{S::undo, {}, {}, true, {}, {}, 3.5}, S{S::undo, {}, {}, true, {}, 3, 3}}},
                      TrimCase{"AClipShorterThanATenthTakesNoBound",
                               {},
                               {},
                               {S{S::trim, 0.01, {}, false, {}, {}, 0}, S{S::trim, {}, 0.03, false, {}, {}, 0},
                                S{S::trim, {}, {}, false, {}, {}, 0}},
                               QStringLiteral("rec-short.mp4")}),
    CaseName());

// Undo has two sources: first the history of edits, then, once that is empty, the ink, which takes
// back marks that are showing.
TEST_F(ClipEditorTest, ClearAndUndoOfMarksSaveWithoutReloading) {
    ClipTimeline timeline;
    ClipTimeline::Mark tap;
    tap.samples = {{QPointF(0.5, 0.5), 0}};
    timeline.marks = {tap};
    ClipEditor& e = open(timeline);
    const QUuid loading = e.loadingID();
    e.seek(1);
    player->settle();
    // True although no edit was made yet, because the loaded mark can be taken back.
    ASSERT_TRUE(e.canUndo());

    e.setShowMarks(false);
    e.clear();
    EXPECT_TRUE(e.showMarks());
    // Clearing deletes nothing: it gives the mark an end at the playhead, 1 s here, so it still
    // shows before that. Clearing also turns hidden marks on again.
    EXPECT_EQ(sidecar().marks.value(0).end, std::optional(1.0));
    EXPECT_EQ(e.history().size(), 1);

    e.undo();  // the history entry: the mark shows again
    EXPECT_EQ(sidecar().marks, QList<ClipTimeline::Mark>{tap});
    EXPECT_TRUE(e.history().isEmpty());

    e.undo();  // no history: the ink takes back the mark showing now
    EXPECT_TRUE(sidecar().marks.isEmpty());
    EXPECT_FALSE(e.canUndo());
    e.undo();
    e.landSaves();
    // Three saves for the clear and the two undos that had something to do; the last undo found
    // nothing and wrote nothing.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(e.loadingID(), loading);
}

TEST_F(ClipEditorTest, AFailedSaveKeepsTheEditAndItsHistory) {
    ClipEditor& e = open();
    // A folder where the sidecar goes: no write can succeed, also for a user who may write anywhere.
    ASSERT_TRUE(QFile::remove(ClipTimeline::sidecarPath(movie).value()));
    ASSERT_TRUE(QDir().mkpath(ClipTimeline::sidecarPath(movie).value() + "/in-the-way"));

    e.trim(1, std::nullopt);
    e.landSaves();
    EXPECT_EQ(e.error(), std::optional<QString>("Couldn\u2019t save your explanation. Check available disk space."));
    // The edit stays in memory with its undo entry, so nothing drawn or trimmed is lost to a full
    // disk.
    EXPECT_EQ(e.timeline().trimStart, std::optional(1.0));
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(e.ready());

    // The next save that succeeds writes every edit so far.
    ASSERT_TRUE(QDir(ClipTimeline::sidecarPath(movie).value()).removeRecursively());
    // Each save writes the whole timeline, so this one also carries the start whose own save
    // failed.
    e.trim(std::nullopt, 3);
    e.landSaves();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sidecar().trimStart, std::optional(1.0));
    EXPECT_EQ(sidecar().trimEnd, std::optional(3.0));
    EXPECT_EQ(e.history().size(), 2);
}

// Thousands of long strokes: each write of the sidecar takes long enough that edits queue behind it.
ClipTimeline manyStrokes(int count) {
    // 3000 strokes come to 120,000 samples. Positions stay inside the unit square: x reaches 0.39,
    // and y stays below 0.3 for that count.
    ClipTimeline timeline;
    for (int m = 0; m < count; ++m) {
        ClipTimeline::Mark mark;
        for (int i = 0; i < 40; ++i) mark.samples.append({QPointF(0.01 * i, 0.0001 * m), 0.5 + 0.01 * i});
        mark.end = 3.5;
        timeline.marks.append(mark);
    }
    return timeline;
}

// Reads the file itself and bypasses ClipTimeline::load. An unreadable or damaged file gives an
// empty timeline, which then fails the comparison with the edited one.
ClipTimeline onDisk(const QString& sidecar) {
    QFile file(sidecar);
    if (!file.open(QIODevice::ReadOnly)) return {};
    auto decoded = ClipTimeline::decode(file.readAll());
    return decoded ? std::move(decoded).value() : ClipTimeline{};
}

TEST_F(ClipEditorTest, RapidEditsLandInTheirOrderWholeAndEachIsReportedThroughTheLoop) {
    ClipEditor& e = open(manyStrokes(3000));
    ASSERT_TRUE(e.ready());
    const QString path = ClipTimeline::sidecarPath(movie).value();
    // A reader beside the editor never finds a sidecar cut short.
    std::atomic_bool reading = true;
    // Counters, because the checks are made on the main thread after the join. Until then the test
    // uses EXPECT and not ASSERT: an early return would destroy a running thread object and end
    // the program.
    std::atomic_int reads = 0, broken = 0;
    std::thread reader([&] {
        while (reading) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && !ClipTimeline::decode(file.readAll()).ok()) ++broken;
            ++reads;
        }
    });
    struct Edit {
        std::optional<double> start, end;
    };
    // Each edit keeps the bounds at least 0.1 s apart and changes something, so each leads to a
    // save. Eight edits and one undo make nine.
    const Edit edits[] = {{1, {}}, {{}, 3}, {1.5, {}}, {{}, 2.5}, {0.5, {}}, {{}, 3.5}, {1, 3}, {2, {}}};
    for (const Edit& edit : edits) {
        e.trim(edit.start, edit.end);
        // Read straight after the edit, landed or not.
        EXPECT_EQ(sidecar(), e.timeline());
    }
    e.undo();
    EXPECT_EQ(sidecar(), e.timeline());
    // The editor kept turning: the reports come through the event loop, one for every save.
    const int saves = int(std::size(edits)) + 1;
    // Fewer than nine reports, as the event loop hasn't been turned for them since the edits
    // began.
    EXPECT_LT(changes, saves);
    EXPECT_TRUE(waitUntil([&] { return changes == saves; }));
    // Leaves time for a surplus report, which the wait alone would miss.
    spinFor(20);
    EXPECT_EQ(changes, saves);
    reading = false;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0);
    // The newest edit is the one on disk.
    EXPECT_EQ(onDisk(path), e.timeline());
    EXPECT_EQ(e.error(), std::nullopt);
}

// A stroke that adds a hold makes the clip longer, so the editor refuses input until its save is
// reported. Success starts a new composition under a new loadingID(); failure keeps the old clip
// and makes it ready again with the edit still in memory.
TEST_F(ClipEditorTest, AnEditThatComposesAgainWaitsForItsSaveAndAFailedOneGivesInputBack) {
    ClipEditor& e = open(ClipTimeline{}, QStringLiteral("rec10.mp4"));
    const QString path = ClipTimeline::sidecarPath(movie).value();
    struct Case {
        const char* name;
        bool writable;
    };
    // The order matters: both rounds use one editor, and the second removes the folder that the
    // first put in the sidecar's place.
    for (const Case& c : {Case{"a folder in the sidecar's place", false}, Case{"a writable folder", true}}) {
        SCOPED_TRACE(c.name);
        if (!c.writable) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkpath(path + "/in-the-way"));
        } else {
            ASSERT_TRUE(QDir(path).removeRecursively());
            // Clears the first round's error, so that the check for none below speaks of the
            // second save.
            e.clearError();
        }
        const QUuid loading = e.loadingID();
        const int before = changes;
        ASSERT_TRUE(e.ready());
        strokeWithHold(e);
        // Until the save is reported, the clip is not drawn on as it was.
        EXPECT_FALSE(e.ready());
        EXPECT_TRUE(waitUntil([&] { return c.writable ? changes > before : e.error().has_value(); }));
        EXPECT_TRUE(e.timeline().holds.has_value());
        if (c.writable) {
            EXPECT_EQ(e.error(), std::nullopt);
            EXPECT_NE(e.loadingID(), loading);
            // The new composition has been announced but not loaded, since this test leaves the
            // load to its caller.
            EXPECT_FALSE(e.ready());
            EXPECT_EQ(onDisk(path), e.timeline());
        } else {
            EXPECT_EQ(e.error(), std::optional(ClipEditor::kSaveFailure));
            EXPECT_EQ(e.loadingID(), loading);
            EXPECT_TRUE(e.ready());
            EXPECT_EQ(changes, before);
            EXPECT_TRUE(QFileInfo(path).isDir());
        }
    }
}

// The view loads again before the save of a stroke that added a hold is reported: that load composes
// the hold, makes the editor ready, and the report asks for no other.
TEST_F(ClipEditorTest, ALoadBegunBeforeTheSaveIsReportedComposesTheEditAndEndsTheWait) {
    // Many strokes: the write takes longer than the load.
    ClipEditor& e = open(manyStrokes(3000), QStringLiteral("rec10.mp4"));
    strokeWithHold(e);
    ASSERT_FALSE(e.ready());
    // Makes sure the save is still unreported when the load begins; otherwise the test would check
    // the ordinary order.
    ASSERT_EQ(changes, 0);
    load();
    EXPECT_TRUE(e.ready());
    ASSERT_TRUE(e.timeline().holds);
    EXPECT_EQ(e.timeline().holds->size(), 1);
    const QUuid loading = e.loadingID();
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_TRUE(e.ready());
    // The late report finds its hold already composed. A changed id here would mean the clip was
    // being built a second time.
    EXPECT_EQ(e.loadingID(), loading);
}

TEST_F(ClipEditorTest, AnEditorClosedRightAfterAnEditLeavesItOnDiskAndReported) {
    open(manyStrokes(3000));
    editor->trim(1, std::nullopt);
    editor->clear();
    // Copied before the editor goes, for comparison with the file afterwards.
    const ClipTimeline edited = editor->timeline();
    // Closing waits for both saves and reports them without any turn of the event loop.
    editor.reset();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(onDisk(ClipTimeline::sidecarPath(movie).value()), edited);
}

// Empty bytes mean an undamaged part: the good movie is copied, or no sidecar is written.
struct DamageCase {
    const char* name;
    QByteArray movie;
    QByteArray sidecar;
};

class ClipEditorDamage : public ClipEditorTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ClipEditorDamage, DamagedInputFailsTheEditorAndWritesNothing) {
    const DamageCase& c = GetParam();
    if (c.movie.isEmpty())
        QFile::copy(Movies::shared().path("rec4.mp4"), movie);
    else
        folder.write("clip.mp4", c.movie);
    if (!c.sidecar.isEmpty()) folder.write("clip.json", c.sidecar);
    auto owned = std::make_unique<FakePlayer>();
    player = owned.get();
    // Starts from an empty timeline, so the damage is first met by load() and has to be handled
    // there.
    editor = std::make_unique<ClipEditor>(
        movie, ClipTimeline{}, [this] { return now; }, std::move(owned));
    load();
    EXPECT_TRUE(editor->failed());
    EXPECT_FALSE(editor->ready());
    EXPECT_FALSE(player->hasItem());
    EXPECT_EQ(folder.read("clip.json"), c.sidecar);
    // A failed editor refuses edits.
    editor->trim(1, std::nullopt);
    // The user's damaged sidecar stays byte for byte as it was, even after an attempted edit.
    EXPECT_EQ(folder.read("clip.json"), c.sidecar);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipEditorDamage,
                         ::testing::Values(DamageCase{"DamagedSidecar", {}, "{\"trimStart\": [1"},
                                           DamageCase{"DamagedMovie", "not a movie at all", {}}),
                         CaseName());

TEST_F(ClipEditorTest, ACancelledLoadChangesNothing) {
    // A movie that can't be opened makes a leak visible: if the cancelled load's result were
    // taken, the editor would show as failed.
    folder.write("clip.mp4", "not a movie at all");
    auto owned = std::make_unique<FakePlayer>();
    player = owned.get();
    editor = std::make_unique<ClipEditor>(
        movie, ClipTimeline{}, [this] { return now; }, std::move(owned));
    editor->load();
    editor->cancelLoad();
    // First the worker has to finish, then the event loop has to turn, so that a result queued by
    // the worker would have been delivered.
    glimmet::backgroundTasks()->waitForDone();
    spinFor(50);
    EXPECT_FALSE(editor->failed());
    EXPECT_FALSE(editor->ready());
    EXPECT_FALSE(player->hasItem());
    EXPECT_FALSE(editor->loading());
}

TEST_F(ClipEditorTest, TicksAndTheEndKeepThePositionInTheTrimmedRange) {
    ClipTimeline timeline;
    timeline.trimEnd = 2;
    ClipEditor& e = open(timeline);
    e.toggle();
    ASSERT_TRUE(e.playing());
    ASSERT_TRUE(player->runs);

    player->at = 1.5;
    player->onTick();
    EXPECT_DOUBLE_EQ(e.position(), 1.5);
    // The player reports 3 s, past the trim end, and the position is clamped to 2. Playback goes
    // on because the player still says it is running.
    player->at = 3;
    player->onTick();
    EXPECT_DOUBLE_EQ(e.position(), 2);
    EXPECT_TRUE(e.playing());

    // The player stopped just short of the end: the tick ends playback there.
    e.seek(1);
    player->settle();
    // A player that has stopped 15 ms before the end counts as having reached it, so the position
    // moves on from 1.985 to 2.
    player->at = 1.985;
    player->runs = false;
    player->onTick();
    EXPECT_FALSE(e.playing());
    EXPECT_DOUBLE_EQ(e.position(), 2);
    // The tick is taken away when playback ends, so an idle editor isn't called any more.
    EXPECT_FALSE(bool(player->onTick));

    // At the end, play starts over from the start.
    player->seeks.clear();
    e.toggle();
    EXPECT_EQ(player->seeks, QList<double>({0}));
    EXPECT_TRUE(e.playing());
    // The end report stands at the trim end, not the movie's.
    player->onEnd();
    EXPECT_FALSE(e.playing());
    EXPECT_DOUBLE_EQ(e.position(), 2);
}

TEST_F(ClipEditorTest, TheWaveformIsKeptWhileTheVoicesAndLengthStay) {
    const QString voice = QStringLiteral("clip-voice-0b5a3c52-93a4-4d0e-9f5c-3d2a1e6f7a81.wav");
    QFile::copy(Movies::shared().path("voice.wav"), folder.file(voice));
    ClipTimeline timeline;
    timeline.voice = {{0.5, voice}};
    ClipEditor& e = open(timeline);
    ASSERT_TRUE(waitUntil([&] { return !e.waveform().isEmpty(); }));
    EXPECT_EQ(e.waveform().size(), ClipPlayback::kWaveformBuckets);
    // The voice starts at 0.5 s and lasts 1 s.
    EXPECT_NEAR(e.lastSpeechEnd(), 1.5, 0.01);

    // Created after the first waveform arrived, so it records just those made again. The reload
    // has the same voices and length and must make none.
    QSignalSpy waveforms(&e, &ClipEditor::waveformChanged);
    e.cancelLoad();
    load();
    EXPECT_TRUE(e.ready());
    glimmet::backgroundTasks()->waitForDone();
    spinFor(50);
    EXPECT_TRUE(waveforms.isEmpty());

    // Without voices it empties at once.
    e.cancelLoad();
    // Loading reads the sidecar again, so removing it is enough to take the voices away.
    ASSERT_TRUE(QFile::remove(ClipTimeline::sidecarPath(movie).value()));
    load();
    EXPECT_TRUE(e.waveform().isEmpty());
    EXPECT_EQ(e.lastSpeechEnd(), 0);
}

}  // namespace

struct StrokeCase {
    const char* name;
    double at;
    // Seconds between the first and last sample; none is a tap.
    std::optional<double> drawing;
    std::optional<ClipTimeline::Hold> hold;
    double position;
};

class ClipEditorStrokes : public ClipEditorTest, public ::testing::WithParamInterface<StrokeCase> {};

// Drawing over a paused frame takes time that the movie doesn't have, so the frame is held for
// that long and later marks move back. The older mark has samples at 3 and 4.5: a hold of 1.5 s at
// 4 leaves the first and moves the second to 6.
TEST_P(ClipEditorStrokes, DrawingTimeOverAPausedFrameBecomesAHold) {
    const StrokeCase& c = GetParam();
    ClipTimeline timeline;
    ClipTimeline::Mark older;
    older.samples = {{QPointF(0.1, 0.1), 3}, {QPointF(0.2, 0.2), 4.5}};
    timeline.marks = {older};
    ClipEditor& e = open(timeline, QStringLiteral("rec10.mp4"));
    ASSERT_NEAR(e.duration(), 10, 0.05);
    e.seek(c.at);
    player->settle();
    const QUuid loading = e.loadingID();

    e.beginStroke();
    e.ink().begin(QPointF(0.5, 0.5));
    if (c.drawing) {
        now += *c.drawing / 2;
        e.ink().extend(QPointF(0.6, 0.6));
        now += *c.drawing / 2;
        e.ink().extend(QPointF(0.7, 0.7));
    }
    e.ink().finish();
    e.endStroke();
    e.landSaves();

    const ClipTimeline saved = sidecar();
    ASSERT_EQ(saved.holds.has_value(), c.hold.has_value());
    if (c.hold) {
        ASSERT_EQ(saved.holds->size(), 1);
        EXPECT_NEAR(saved.holds->at(0).at, c.hold->at, 1e-6);
        EXPECT_NEAR(saved.holds->at(0).duration, c.hold->duration, 1e-6);
    }
    EXPECT_NEAR(e.position(), c.position, 1e-6);
    // A new loading id appears exactly when a hold was added, as a mark alone leaves the
    // composition unchanged.
    EXPECT_EQ(e.loadingID() != loading, c.hold.has_value());
    ASSERT_EQ(saved.marks.size(), 2);
    EXPECT_NEAR(saved.marks[1].samples.first().time, c.at, 1e-6);
    // The older mark's samples after the hold point move by the hold.
    const double shift = c.hold && c.hold->at < 4.5 ? c.hold->duration : 0;
    EXPECT_NEAR(saved.marks[0].samples[1].time, 4.5 + shift, 1e-6);
    EXPECT_EQ(saved.marks[0].samples[0].time, 3);
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_FALSE(e.beforeStroke());
}

// In mid-clip a tap needs no hold, but at the end there is no picture left to show it on, so it
// gets at least 0.75 s. The playhead moves by the drawing time and not by the hold: 0.3 s drawn at
// 9.99 gives a hold of 0.75 and a position of 10.29.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipEditorStrokes,
    ::testing::Values(StrokeCase{"StrokeMidClip", 4, 1.5, ClipTimeline::Hold{4, 1.5}, 5.5},
                      StrokeCase{"TapMidClip", 4, {}, {}, 4},
                      StrokeCase{"TapAtTheEnd", 9.99, {}, ClipTimeline::Hold{9.99, 0.75}, 9.99},
                      StrokeCase{"ShortStrokeAtTheEnd", 9.99, 0.3, ClipTimeline::Hold{9.99, 0.75}, 10.29},
                      StrokeCase{"LongStrokeAtTheEnd", 9.99, 1.5, ClipTimeline::Hold{9.99, 1.5}, 11.49}),
    CaseName());

// Opens the editor on a PNG in place of a movie. It isn't loaded and has no sidecar, so the take
// itself supplies the clip's length.
class ClipEditorStill : public ClipEditorTest {
protected:
    ClipEditor& openStill() {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(still));
        auto owned = std::make_unique<FakePlayer>();
        player = owned.get();
        editor = std::make_unique<ClipEditor>(
            still, ClipTimeline{}, [this] { return now; }, std::move(owned));
        editor->setChanged([this] { ++changes; });
        return *editor;
    }
    const QString still = folder.file("shot.png");
};

TEST_F(ClipEditorStill, TheFirstTakeOverAScreenshotHoldsTheStillForTheVoice) {
    ClipEditor& e = openStill();
    ClipTimeline::Mark tap;
    tap.samples = {{QPointF(0.5, 0.5), 0}};
    e.narrateStill({tap});
    ASSERT_TRUE(e.speaking());
    now += 4.2;
    const QUuid loading = e.loadingID();
    // The take's length becomes a hold at 0, which gives the still a duration of 4.2 s. The
    // sidecar keeps just the file's name, not its full path.
    e.finishVoice(folder.file("shot-voice-1.wav"), 4.2);
    e.landSaves();

    const ClipTimeline saved = ClipTimeline::load(still).value();
    ASSERT_TRUE(saved.holds);
    ASSERT_EQ(saved.holds->size(), 1);
    EXPECT_NEAR(saved.holds->at(0).at, 0, 1e-9);
    EXPECT_NEAR(saved.holds->at(0).duration, 4.2, 1e-9);
    EXPECT_EQ(saved.voice, (QList<ClipTimeline::Voice>{{0, QStringLiteral("shot-voice-1.wav")}}));
    EXPECT_EQ(saved.marks, QList<ClipTimeline::Mark>{tap});
    EXPECT_NEAR(e.duration(), 4.2, 1e-9);
    EXPECT_EQ(e.position(), 0);
    EXPECT_FALSE(e.speaking());
    EXPECT_NE(e.loadingID(), loading);
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(ClipEditorStill, ADiscardedTakeRestoresItsStartAndSavesNothing) {
    ClipEditor& e = openStill();
    ClipTimeline::Mark tap;
    tap.samples = {{QPointF(0.5, 0.5), 0}};
    e.narrateStill({tap});
    e.ink().begin(QPointF(0.2, 0.2));
    e.ink().finish();
    now += 2;
    // No file means the take is discarded. The stroke drawn during it goes too, the mark it began
    // with stays, and neither a history entry nor a sidecar is left behind.
    e.finishVoice(std::nullopt, 0);
    EXPECT_FALSE(e.speaking());
    EXPECT_EQ(e.ink().marks(), QList<ClipTimeline::Mark>{tap});
    EXPECT_TRUE(e.timeline().voice.isEmpty());
    EXPECT_TRUE(e.history().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file("shot.json")));
    EXPECT_EQ(changes, 0);
}

TEST_F(ClipEditorTest, ANewTakeContinuesFromTheLastSpeechUnlessTheTrimCutsIt) {
    QFile::copy(Movies::shared().path("voice.wav"), folder.file("clip-voice-1.wav"));
    ClipTimeline timeline;
    timeline.voice = {{2, QStringLiteral("clip-voice-1.wav")}};
    ClipEditor& e = open(timeline);
    ASSERT_NEAR(e.lastSpeechEnd(), 3, 0.01);
    // This call does more than answer: it moves the playhead to the end of the last speech, 2 + 1
    // = 3 s, or sets an error when a take can't continue.
    EXPECT_TRUE(e.canNarrate());
    player->settle();
    EXPECT_NEAR(e.position(), 3, 0.01);
    EXPECT_EQ(e.error(), std::nullopt);

    // A stroke inside the narrated part runs no clock and makes no hold.
    e.seek(1);
    player->settle();
    e.beginStroke();
    EXPECT_FALSE(e.beforeStroke());
    e.ink().begin(QPointF(0.5, 0.5));
    now += 1;
    e.ink().extend(QPointF(0.9, 0.9));
    e.ink().finish();
    e.endStroke();
    EXPECT_FALSE(sidecar().holds);
    // Both samples sit at 1 s although the clock moved on between them, so there is no drawing
    // time to turn into a hold.
    EXPECT_EQ(sidecar().marks.value(0).samples.value(1).time, 1);

    // Cuts into speech that ends at 3 s. A new take would have to begin outside the trimmed range,
    // so it is refused with a hint to reset the trim.
    e.trim(std::nullopt, 2.5);
    e.seek(1);
    player->settle();
    EXPECT_FALSE(e.canNarrate());
    EXPECT_EQ(e.error(), std::optional(QStringLiteral("Reset the trim to continue the voiceover.")));
}

TEST_F(ClipEditorTest, RemovingNarrationKeepsFreezesAndMarksAndUndoesInOneStep) {
    ClipTimeline timeline;
    timeline.voice = {{1, QStringLiteral("clip-voice-1.wav")}};
    timeline.holds = QList<ClipTimeline::Hold>{{1, 2}};
    timeline.freezes = QList<ClipTimeline::Hold>{{0.5, 1}};
    timeline.trimEnd = 3.5;
    ClipTimeline::Mark tap;
    tap.samples = {{QPointF(0.5, 0.5), 3.2}};
    timeline.marks = {tap};
    ClipEditor& e = open(timeline);
    // Holds and the trim end go along with the voice, while freezes and marks stay, with the
    // mark's time unchanged at 3.2.
    e.removeNarration();
    ClipTimeline saved = sidecar();
    EXPECT_TRUE(saved.voice.isEmpty());
    EXPECT_FALSE(saved.holds);
    EXPECT_FALSE(saved.trimEnd);
    EXPECT_EQ(saved.freezes, timeline.freezes);
    EXPECT_EQ(saved.marks, timeline.marks);
    EXPECT_EQ(e.position(), 0);

    e.undo();
    saved = sidecar();
    EXPECT_EQ(saved.voice, timeline.voice);
    EXPECT_EQ(saved.holds, timeline.holds);

    // The counterpart to removing narration: it drops the freezes and leaves the voice alone.
    e.restoreLiveMotion();
    EXPECT_FALSE(sidecar().freezes);
    EXPECT_EQ(sidecar().voice, timeline.voice);
    e.landSaves();
    // One save each for the removal, its undo and the return to live motion.
    EXPECT_EQ(changes, 3);
}
