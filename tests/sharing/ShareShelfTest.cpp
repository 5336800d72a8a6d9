/*
 * Exercises the sharing path end to end against real files in temporary folders: captures and
 * their JSON sidecars go into a root, are grouped into thoughts, and come out as named copies
 * under Shared/ or as pasteboard items. A copy that needs rendering depends on a file under
 * Rendered/, so a first handoff can fail while it queues that render, and tests wait for the
 * preparing set to empty before asking again. Expected names are built from the thought's id, and
 * expected folders from its revision.
 */
#include "platform/FileErrors.h"
#include "sharing/ShareShelf.h"
#include "store/ActiveWriters.h"
#include "support/FakeDesktop.h"
#include "support/FfmpegRun.h"
#include "support/FifoGuard.h"
#include "support/MarkPixels.h"
#include "support/QtWait.h"
#include "support/StillMark.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// A one-second recording made once for every case.
const QString& recordingFixture() {
    // The folder is declared before the path because the lambda writes into it, and as a static it
    // keeps the movie on disk until the process ends. The encoder runs on the first call; later
    // calls return the same path.
    static TempFolder folder;
    static const QString path = [] {
        const QString file = folder.file(QStringLiteral("rec.mp4"));
        const QString error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-t", "1", "-pix_fmt",
                                         "yuv420p", "-c:v", "libx264", "-preset", "veryfast", file});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return file;
    }();
    return path;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty array, not a test
// failure.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Drops the folders but keeps the list's order, so one string comparison checks names, count and
// order together.
QString fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names.append(QFileInfo(path).fileName());
    return names.join(u',');
}

// A horizontal stroke at half height, from 10% to 90% of the width. Without a final value the mark
// lasts, which gives a still the "-marked" name; with 1.0 it ends and the still is exported as
// plain. No revision is set here, so tests that look up a render assign one themselves.
ClipTimeline markedStill(bool persistent) {
    ClipTimeline timeline;
    timeline.marks = {stillMark({{0.1, 0.5}, {0.9, 0.5}}, persistent ? std::nullopt : std::optional<double>(1.0))};
    return timeline;
}

// One test's root folder and the shelf working on it. The folder must stay the first member: the
// shelf is constructed from its path and has to be destroyed before it.
struct Shelf {
    TempFolder folder;
    ShareShelf shelf{folder.path()};

    // A capture lying in the root with that sidecar (none: no sidecar).
    QString still(const QString& name, const std::optional<ClipTimeline>& timeline = std::nullopt) {
        // The transparent background lets a test tell painted marks from untouched pixels, and
        // shows whether an export keeps its alpha channel.
        QImage image(120, 80, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        image.save(folder.file(name));
        if (timeline) {
            EXPECT_TRUE(timeline->save(folder.file(name)).ok());
        }
        return name;
    }
    QString recording(const QString& name, const std::optional<ClipTimeline>& timeline = std::nullopt) {
        QFile::copy(recordingFixture(), folder.file(name));
        if (timeline) {
            EXPECT_TRUE(timeline->save(folder.file(name)).ok());
        }
        return name;
    }
    // Puts all names into one thought: the first add gets no id, and each returned id is passed to
    // the next add. The names must not be empty, since the id is dereferenced at the end.
    QUuid thought(const QStringList& names, const QString& note = {}) {
        std::optional<QUuid> id;
        for (const QString& name : names) id = shelf.add(folder.file(name), id, ThoughtBucket::shelf);
        if (!note.isEmpty()) shelf.editNote(*id, note);
        return *id;
    }
    // The first eight hex digits in upper case, as they appear in export names: an id starting
    // 0f2c1e4a-5b6d gives "0F2C1E4A".
    QString id8(const QUuid& id) const { return id.toString(QUuid::WithoutBraces).toUpper().left(8); }
    // The folder is named by the revision the thought has at the moment of the call, so ask for it
    // after any edit that comes before a handoff. The thought must exist on the shelf.
    QString exportFolder(const QUuid& id) const {
        return folder.file(QStringLiteral("Shared/") +
                           shelf.item(id)->revision.toString(QUuid::WithoutBraces).toUpper());
    }
    bool idle() const { return shelf.preparing().isEmpty(); }
};

TEST(ShareShelfTest, ExportsAMarkedStillARecordingAndTheNoteToTheByte) {
    Shelf s;
    const QUuid id = s.thought({s.still("a.png", markedStill(true)), s.recording("b.mp4")}, QStringLiteral("Fix this"));
    const QString id8 = s.id8(id);

    const Result<QStringList> copies = s.shelf.handoff({id}, true);
    ASSERT_TRUE(copies.ok()) << copies.failure().message.toStdString();
    // The note file comes first and has no number; the captures follow in the order they were
    // added, numbered from 01.
    EXPECT_EQ(fileNames(*copies), "Glim-" + id8 + ".txt,Glim-" + id8 + "-01-marked.png,Glim-" + id8 + "-02.mp4");
    // The note file opens with the names of the copies it applies to, then a blank line, then the
    // note closed by a newline that the note itself lacks.
    EXPECT_EQ(bytesOf(copies->at(0)),
              ("Applies to Glim-" + id8 + "-01-marked.png, Glim-" + id8 + "-02.mp4.\n\nFix this\n").toUtf8());
    EXPECT_EQ(bytesOf(copies->at(2)), bytesOf(recordingFixture()));
    const QImage marked(copies->at(1));
    EXPECT_EQ(marked.size(), QSize(120, 80));
    EXPECT_TRUE(marked.hasAlphaChannel());
    // The stroke runs at half height, so in a 120 by 80 image its middle is at x 60, y 40. The
    // corner pixel lies far from it and must stay fully transparent.
    EXPECT_EQ(markPaintAt(marked, 60, 40), MarkPaint::core);
    EXPECT_EQ(marked.pixelColor(2, 2).alpha(), 0);

    // The same revision again reuses every copy, even one changed behind our back.
    QFile::remove(copies->at(0));
    {
        // WriteOnly truncates the copy, and the inner scope closes it so that the new bytes are on
        // disk before the next handoff.
        QFile stale(copies->at(2));
        stale.open(QIODevice::WriteOnly);
        stale.write("stale");
    }
    const Result<QStringList> again = s.shelf.handoff({id}, true);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *copies);
    // The stale bytes survive because a copy already present under its export name is not written
    // again, while the deleted note file is recreated.
    EXPECT_EQ(bytesOf(again->at(2)), QByteArray("stale"));
    EXPECT_TRUE(QFileInfo::exists(again->at(0)));
}

TEST(ShareShelfTest, NamesEachCopyByWhatItCarries) {
    ClipTimeline trimmed;
    trimmed.trimStart = 0.2;
    ClipTimeline narrated;
    narrated.voice = {{0, QStringLiteral("n-voice-1.wav")}};
    narrated.revision = QUuid::createUuid();
    // A cached case gets its render placed in advance, so the handoff can succeed at once instead
    // of queueing one.
    struct Case {
        const char* label;
        bool still;
        std::optional<ClipTimeline> timeline;
        bool cached;
        QString suffix;
    };
    const QList<Case> cases{
        {"still whose marks all end", true, markedStill(false), false, "-01.png"},
        {"still with a lasting mark", true, markedStill(true), false, "-01-marked.png"},
        {"narrated still, from the render cache", true, narrated, true, "-01.mp4"},
        {"trimmed recording, from the render cache", false, trimmed, true, "-01.mp4"},
        {"recording without sidecar", false, std::nullopt, false, "-01.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Shelf s;
        const QString name = c.still ? s.still("x.png", c.timeline) : s.recording("x.mp4", c.timeline);
        if (c.cached) {
            // The render's path depends on the timeline, so it must be computed from the same one
            // that was saved in the sidecar. Its folder is created first because QFile::copy does
            // not make missing folders.
            const QString render = ShareShelf::rendered(s.folder.path(), name, *c.timeline);
            QDir().mkpath(QFileInfo(render).absolutePath());
            QFile::copy(recordingFixture(), render);
        }
        const QUuid id = s.thought({name});
        const Result<QString> copy = s.shelf.handoffFile(0, id);
        ASSERT_TRUE(copy.ok()) << copy.failure().message.toStdString();
        EXPECT_EQ(QFileInfo(*copy).fileName(), "Glim-" + s.id8(id) + c.suffix);
        if (c.cached) {
            // For the narrated still this shows that the copy came from the render, as the capture
            // itself is a PNG.
            EXPECT_EQ(bytesOf(*copy), bytesOf(recordingFixture()));
        }
    }
}

TEST(ShareShelfTest, TheHundredthFileTakesThreeDigits) {
    Shelf s;
    QStringList names;
    for (int i = 0; i < 100; ++i) names.append(s.still(QStringLiteral("s%1.png").arg(i)));
    const QUuid id = s.thought(names);
    // The index counts from zero and the name from one, so index 99 becomes "-100". Numbers are
    // padded to two digits at least, not cut to two.
    const Result<QString> copy = s.shelf.handoffFile(99, id);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(QFileInfo(*copy).fileName(), "Glim-" + s.id8(id) + "-100.png");
}

TEST(ShareShelfTest, RefusesWithoutReturningAnyCopy) {
    Shelf s;
    const QUuid first = s.thought({s.still("a.png")});
    const QUuid rendering = s.thought({s.recording("r.mp4")});
    // Marks the recording as being prepared without queueing a render. The first thought could be
    // shared by itself, but one that is not ready makes the whole request fail.
    s.shelf.setPreparing({QStringLiteral("r.mp4")});
    const Result<QStringList> refused = s.shelf.handoff({first, rendering}, false);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message, "Preparing your recording. Try again in a moment.");

    // An empty selection, an unknown id and an index outside the thought give the same message.
    // Index 1 is just past the end, as this thought holds one file.
    EXPECT_EQ(s.shelf.handoff({}, false).failure().message, "Select a thought first.");
    EXPECT_EQ(s.shelf.handoff({QUuid::createUuid()}, false).failure().message, "Select a thought first.");
    EXPECT_EQ(s.shelf.handoffFile(-1, first).failure().message, "Select a thought first.");
    EXPECT_EQ(s.shelf.handoffFile(1, first).failure().message, "Select a thought first.");

    // The sidecar of a.png is a.json. One that cannot be parsed fails the handoff; the still is
    // not shared as if it had no marks.
    s.folder.write(QStringLiteral("a.json"), "{not json");
    EXPECT_FALSE(s.shelf.handoff({first}, false).ok());
}

TEST(ShareShelfTest, AMissingRenderIsQueuedAndSharedOnceDone) {
    Shelf s;
    ClipTimeline marked = markedStill(true);
    marked.revision = QUuid::createUuid();
    const QUuid id = s.thought({s.recording("r.mp4", marked)});
    // This call fails, but it also queues the render, so the test needs no separate queueing step.
    // isRendering tells this temporary failure from others.
    const Result<QStringList> first = s.shelf.handoff({id}, false);
    ASSERT_FALSE(first.ok());
    EXPECT_TRUE(ShareShelf::isRendering(first.failure()));
    EXPECT_TRUE(s.shelf.preparing().contains("r.mp4"));

    // Encoding runs in the background and its time depends on the machine, hence the limit of two
    // minutes. An empty issue then shows that the wait ended in a render and not in a reported
    // failure.
    ASSERT_TRUE(waitUntil([&] { return s.idle(); }, 120000));
    EXPECT_TRUE(s.shelf.issue().isEmpty()) << s.shelf.issue().toStdString();
    const Result<QStringList> second = s.shelf.handoff({id}, false);
    ASSERT_TRUE(second.ok()) << second.failure().message.toStdString();
    EXPECT_EQ(fileNames(*second), "Glim-" + s.id8(id) + "-01-marked.mp4");
    EXPECT_EQ(bytesOf(second->first()), bytesOf(ShareShelf::rendered(s.folder.path(), "r.mp4", marked)));
}

TEST(ShareShelfTest, ALeftoverTemporaryCopyIsNeverShared) {
    Shelf s;
    const QUuid id = s.thought({s.recording("r.mp4")});
    // What a copy cut short by a crash leaves behind.
    QDir().mkpath(s.exportFolder(id));
    const QString leftover = s.exportFolder(id) + "/.0F2C1E4A-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial";
    {
        QFile partial(leftover);
        partial.open(QIODevice::WriteOnly);
        // A hundred bytes stand for a truncated movie: if it were picked up, the byte comparison
        // below would fail.
        partial.write(bytesOf(recordingFixture()).left(100));
    }
    const Result<QStringList> copies = s.shelf.handoff({id}, false);
    ASSERT_TRUE(copies.ok());
    EXPECT_EQ(fileNames(*copies), "Glim-" + s.id8(id) + "-01.mp4");
    EXPECT_EQ(bytesOf(copies->first()), bytesOf(recordingFixture()));
    // The next copy into the folder takes the stray away.
    EXPECT_FALSE(QFileInfo::exists(leftover));

    // A copy that fails leaves neither its export name nor a temporary file.
    const QUuid gone = s.thought({s.recording("g.mp4")});
    // The source goes away after the thought was made, so the shelf still lists the file and the
    // failure comes at copy time.
    QFile::remove(s.folder.file("g.mp4"));
    EXPECT_FALSE(s.shelf.handoff({gone}, false).ok());
    // Hidden files must be listed too, because temporary names start with a dot.
    EXPECT_EQ(QDir(s.exportFolder(gone)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ShareShelfTest, ACopyIntoTheFolderLeavesTheTemporariesOfCopiesUnderWay) {
    Shelf s;
    const QUuid id = s.thought({s.still("a.png")}, QStringLiteral("Note"));
    QDir().mkpath(s.exportFolder(id));
    const QString revision = QFileInfo(s.exportFolder(id)).fileName();
    // The first two names have the same form and differ in whether a writer holds them. The third
    // has the dot but no UUID, and the fourth a UUID but no dot, so both stay without being held.
    struct Entry {
        const char* name;
        bool held;
        bool stays;
    };
    const Entry entries[] = {
        {".0F2C1E4A-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial", false, false},
        {".1A2B3C4D-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial", true, true},
        // Only the temporary names of copies are ever taken.
        {".notes.partial", false, true},
        {"0F2C1E4A-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial", false, true},
    };
    // The leases live to the end of the test and so cover the handoff. Being declared after the
    // shelf, they are also released before it is destroyed.
    std::vector<ActiveWriters::Lease> leases;
    for (const Entry& e : entries) {
        QFile file(s.exportFolder(id) + u'/' + QLatin1String(e.name));
        file.open(QIODevice::WriteOnly);
        file.write("half");
        // Writers are registered by path relative to the root, "Shared/<revision>/<name>", and not
        // by the absolute path used to open the file.
        if (e.held) leases.push_back(s.shelf.writers()->hold("Shared/" + revision + u'/' + QLatin1String(e.name)));
    }
    const Result<QStringList> copies = s.shelf.handoff({id}, true);
    ASSERT_TRUE(copies.ok()) << copies.failure().message.toStdString();
    EXPECT_EQ(fileNames(*copies), "Glim-" + s.id8(id) + ".txt,Glim-" + s.id8(id) + "-01.png");
    for (const Entry& e : entries)
        EXPECT_EQ(QFileInfo::exists(s.exportFolder(id) + u'/' + QLatin1String(e.name)), e.stays) << e.name;
}

// Opening a pipe for reading normally blocks until someone opens it for writing, so a copy that
// simply opened its source could hang. One pipe takes the place of a movie and the other of a
// voice memo, to cover both kinds of source.
TEST(ShareShelfTest, APipeNamedLikeACaptureFailsTheCopyWithoutWaitingOnIt) {
    Shelf s;
    const QString id = QStringLiteral("0A3C2A49-2F2E-4E5B-9C1A-6E2B4D3C1F00");
    FifoGuard movie(s.folder.file(id + ".mp4"), std::chrono::seconds(5));
    FifoGuard memo(s.folder.file("memo-voice-" + id + ".wav"), std::chrono::seconds(5));
    ASSERT_TRUE(movie.made() && memo.made());
    const QUuid recording = s.thought({id + ".mp4"});
    const QUuid memoed = s.thought({s.still("b.png")});
    s.shelf.edit(memoed, [&](Thought& t) { t.voice = {"memo-voice-" + id + ".wav"}; });
    for (const QUuid& thought : {recording, memoed}) {
        EXPECT_FALSE(s.shelf.handoff({thought}, false).ok());
        // Qt lists pipes under QDir::System, so without that flag one left in the export folder
        // would go unnoticed.
        const QStringList left = QDir(s.exportFolder(thought)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // The still's copy is made before the memo fails; nothing half made stays.
        for (const QString& name : left) EXPECT_FALSE(name.endsWith(".partial")) << name.toStdString();
    }
    EXPECT_FALSE(s.shelf.handoffFile(0, recording).ok());
    // Checked after all three handoffs, so that each of them had its chance to get stuck on a
    // pipe.
    EXPECT_FALSE(movie.unblocked());
    EXPECT_FALSE(memo.unblocked());
}

TEST(ShareShelfTest, WritesTheCopiesAndNotesToThePasteboard) {
    Shelf s;
    const QUuid older = s.thought({s.still("b.png")}, QStringLiteral("Retry"));
    const QUuid newer = s.thought({s.still("a.png")}, QStringLiteral("  Fix header\n"));
    const QUuid blank = s.thought({s.still("c.png")}, QStringLiteral("   "));
    FakePasteboard pasteboard;

    // With true, the notes travel as text on the first item and no note files are written, which
    // leaves one item for each thought. The notes are trimmed, joined by a blank line with the
    // newer one first, and the blank one is skipped.
    ASSERT_TRUE(s.shelf.copyFiles({older, newer, blank}, pasteboard, true).ok());
    ASSERT_EQ(pasteboard.items.size(), 3);
    EXPECT_EQ(pasteboard.items[0].text, QStringLiteral("Fix header\n\nRetry"));
    EXPECT_FALSE(pasteboard.items[1].text);
    EXPECT_EQ(QFileInfo(*pasteboard.items[0].filePath).fileName(), "Glim-" + s.id8(blank) + "-01.png");
    EXPECT_FALSE(QFileInfo::exists(s.exportFolder(newer) + "/Glim-" + s.id8(newer) + ".txt"));

    ASSERT_TRUE(s.shelf.copyFiles({older, newer, blank}, pasteboard, false).ok());
    // With false, each thought gives a note file and a picture, so three thoughts make six items.
    // Even the note made of spaces gets its file, and no item carries text.
    ASSERT_EQ(pasteboard.items.size(), 6);
    EXPECT_EQ(QFileInfo(*pasteboard.items[0].filePath).fileName(), "Glim-" + s.id8(blank) + ".txt");
    for (const PasteboardItem& item : pasteboard.items) EXPECT_FALSE(item.text);

    // A refusal before the write leaves the pasteboard as it was; a refused write leaves it cleared.
    const QList<PasteboardItem> before = pasteboard.items;
    EXPECT_FALSE(s.shelf.copyFiles({QUuid::createUuid()}, pasteboard, true).ok());
    EXPECT_EQ(pasteboard.items, before);
    pasteboard.refuse = true;
    // The still itself can be shared, so the failure comes from the pasteboard's refusal, by which
    // time the old items are gone.
    const Result<void> refused = s.shelf.copyFile(0, newer, pasteboard);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure(), fileErrors::writeUnknown());
    EXPECT_TRUE(pasteboard.items.isEmpty());
}

TEST(ShareShelfTest, ABurstOfSavesRendersOnceTheLastTimeline) {
    Shelf s;
    const QString name = s.recording("r.mp4");
    const QUuid id = s.thought({name});
    // The first two timelines name narration that does not exist: rendering either would report.
    ClipTimeline broken;
    broken.voice = {{0, QStringLiteral("r-voice-missing.wav")}};
    const QList<ClipTimeline> saves{broken, broken, markedStill(true)};
    ClipTimeline last;
    // Each round works on its own copy with a fresh revision, overwrites the sidecar and queues
    // the same file again. The revision gives each save a different render name, so the folder
    // listing below shows which timeline was rendered.
    for (ClipTimeline timeline : saves) {
        timeline.revision = QUuid::createUuid();
        last = timeline;
        ASSERT_TRUE(timeline.save(s.folder.file(name)).ok());
        s.shelf.queueClip(s.folder.file(name));
    }
    EXPECT_TRUE(s.shelf.preparing().contains(name));
    bool waited = false;
    s.shelf.waitForClips({id}, [&] { waited = true; });
    ASSERT_TRUE(waitUntil([&] { return waited; }, 120000));
    EXPECT_TRUE(s.idle());
    EXPECT_TRUE(s.shelf.issue().isEmpty()) << s.shelf.issue().toStdString();
    // Comparing the full listing checks two things: the last timeline was rendered, and the
    // earlier saves left no files beside it.
    EXPECT_EQ(QDir(s.folder.file("Rendered")).entryList(QDir::Files),
              QStringList{QFileInfo(ShareShelf::rendered(s.folder.path(), name, last)).fileName()});
}

TEST(ShareShelfTest, ARenderPrunesOnlyOlderRendersOfTheSameFile) {
    Shelf s;
    ClipTimeline timeline = markedStill(true);
    timeline.revision = QUuid::createUuid();
    const QString name = s.recording("r.mp4", timeline);
    const QString old = "r.mp4-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mp4";
    const QString other = "q.mp4-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mp4";
    // Three neighbours test the match: an older render of r.mp4, which must go, a name with the
    // same start but no UUID, and a render of another recording. The last two must stay.
    for (const QString& kept : {old, QStringLiteral("r.mp4-notes.mp4"), other}) s.folder.write("Rendered/" + kept, "x");
    s.shelf.queueClip(s.folder.file(name));
    ASSERT_TRUE(waitUntil([&] { return s.idle(); }, 120000));
    QStringList expected{QFileInfo(ShareShelf::rendered(s.folder.path(), name, timeline)).fileName(), other,
                         QStringLiteral("r.mp4-notes.mp4")};
    // Both lists are sorted by name, since the order on disk is not fixed. The older render is
    // left out of the expected names because it is pruned.
    expected.sort();
    EXPECT_EQ(QDir(s.folder.file("Rendered")).entryList(QDir::Files, QDir::Name), expected);
}

TEST(ShareShelfTest, AFailedRenderReportsAndLeavesNoFile) {
    struct Case {
        const char* label;
        QByteArray movie;
        QByteArray sidecar;
    };
    // Each case breaks one input and keeps the other valid: first a good sidecar beside bytes that
    // are no movie, then a good movie beside a broken sidecar.
    const QList<Case> cases{
        {"a movie that is not one", "not a movie",
         R"({"marks":[{"samples":[{"point":[0.5,0.5],"time":0}]}],"revision":"1A2B3C4D-0000-4000-8000-000000000001"})"},
        {"a sidecar that is not JSON", bytesOf(recordingFixture()), "{not json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Shelf s;
        s.folder.write("r.mp4", c.movie);
        s.folder.write("r.json", c.sidecar);
        s.shelf.queueClip(s.folder.file("r.mp4"));
        // The file is queued even when its sidecar cannot be read, so the problem is reported
        // through the issue and not silently skipped.
        ASSERT_TRUE(s.shelf.preparing().contains("r.mp4"));
        ASSERT_TRUE(waitUntil([&] { return s.idle(); }, 120000));
        EXPECT_EQ(s.shelf.issue(), "Couldn’t prepare this recording for sharing. Open it and retry export.");
        EXPECT_EQ(QDir(s.folder.file("Rendered")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(ShareShelfTest, QueuesOnlyMotionThatNeedsAMissingRender) {
    Shelf s;
    ClipTimeline marked = markedStill(true);
    marked.revision = QUuid::createUuid();
    const QString rendered = s.recording("done.mp4", marked);
    QDir().mkpath(s.folder.file("Rendered"));
    QFile::copy(recordingFixture(), ShareShelf::rendered(s.folder.path(), rendered, marked));
    // Each has its own reason not to be queued: an empty timeline changes nothing, a marked still
    // is not motion, and the third already has its render.
    const QStringList idle{s.recording("plain.mp4", ClipTimeline{}), s.still("still.png", markedStill(true)), rendered};
    // Starts with plain.mp4 listed as preparing, so the idle check also proves that queueing a
    // file that needs no render clears such an entry.
    s.shelf.setPreparing({QStringLiteral("plain.mp4")});
    for (const QString& name : idle) s.shelf.queueClip(s.folder.file(name));
    EXPECT_TRUE(s.idle());

    // A removal cancels the waiting render and nothing is rendered.
    const QUuid id = s.thought({s.recording("gone.mp4", marked), s.still("keep.png")});
    s.shelf.queueClips({id});
    ASSERT_TRUE(s.shelf.preparing().contains("gone.mp4"));
    ASSERT_TRUE(s.shelf.removeFile(0, id));
    EXPECT_TRUE(s.idle());
    // Waits past the render delay, so that a render which was not cancelled would have had time to
    // start.
    spinFor(ShareShelf::kRenderDelayMilliseconds + 200);
    EXPECT_FALSE(QFileInfo::exists(ShareShelf::rendered(s.folder.path(), "gone.mp4", marked)));
    EXPECT_TRUE(s.shelf.issue().isEmpty());
}

}  // namespace

TEST(ShareShelfOffMain, AMissingRenderQueuesEveryFileOfTheThought) {
    Shelf s;
    ClipTimeline marked = markedStill(true);
    marked.revision = QUuid::createUuid();
    const QUuid id = s.thought({s.still("a.png", markedStill(true)), s.recording("r.mp4", marked)});
    std::optional<Result<QStringList>> result;
    // The outcome arrives later through the callback, so the test keeps it in an optional and
    // waits until it is filled.
    s.shelf.handoffThoughtOffMain(*s.shelf.item(id), [&](const Result<QStringList>& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    EXPECT_TRUE(ShareShelf::isRendering(result->failure()));
    // Comparing the whole set shows that the marked still was not queued along with the recording.
    EXPECT_EQ(s.shelf.preparing(), QSet<QString>{QStringLiteral("r.mp4")});

    // Once the render is done the copies come back, without a note file.
    ASSERT_TRUE(waitUntil([&] { return s.idle(); }, 120000));
    // Without the reset the next wait would end at once on the earlier failure. The item is
    // fetched again after the note edit, so the second call gets the thought with its note.
    result.reset();
    s.shelf.editNote(id, QStringLiteral("Fix"));
    s.shelf.handoffThoughtOffMain(*s.shelf.item(id), [&](const Result<QStringList>& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->failure().message.toStdString();
    EXPECT_EQ(fileNames(**result), "Glim-" + s.id8(id) + "-01-marked.png,Glim-" + s.id8(id) + "-02-marked.mp4");
}
