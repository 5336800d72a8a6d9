/*
 * Checks which files leave the disk, and which stay, when captures or whole thoughts are deleted
 * from a ThoughtShelf, at once or after an undo window. A typical test builds a Fixture, lays out
 * files with makeCapture, hands the list to setThoughts, runs a deletion and compares contents()
 * with what it expects. The rule behind the cases is that a file goes once no remaining thought,
 * pending deletion or kept sidecar needs it, while the manifest stays whatever a capture is
 * called. Manifest saves may finish after the call that causes them, so waitForWrites comes before
 * decodeManifest. The timed tests run on the real clock.
 */
#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"
#include "store/Manifest.h"
#include "store/ThoughtShelf.h"

#include "platform/Uuid.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace glimmet;

namespace {

// Republishes inherited members as public so that a test can plant a list and running jobs
// directly, without going through a capture.
class TestShelf : public ThoughtShelf {
public:
    using ThoughtShelf::jobs;
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

// Leaves id and revision as Thought's own construction sets them. Tests therefore read t.id and
// t.revision back from the value they built, and must keep that value to address the thought
// later.
Thought thought(QStringList files, ThoughtBucket bucket = ThoughtBucket::shelf) {
    Thought t;
    t.files = std::move(files);
    t.bucket = bucket;
    return t;
}

// Every file and folder under the root, as relative paths, the manifest left out.
QSet<QString> contents(const TempFolder& dir) {
    QSet<QString> out;
    // Subfolders are walked, but links to folders are not followed, because FollowSymlinks is not
    // given. Folders are entries too, so an emptied Rendered or Shared still appears in the result
    // and exact comparisons have to list it.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(dir.path()).relativeFilePath(it.next());
        if (path != u"Shelf.json") out.insert(path);
    }
    return out;
}

// A fresh UUID on each call gives two captures, or two sidecars written for the same name,
// different takes.
QString take(const QString& capture) { return *captureNames::voiceTakeName(capture, QUuid::createUuid()); }

// Lays out every working file of one capture: media, sidecar naming one narration take, still-frame
// movie and two renders. Returns the files it made.
QSet<QString> makeCapture(const TempFolder& dir, const QString& name) {
    const QString narration = take(name);
    ClipTimeline timeline;
    timeline.voice = {{1.0, narration}};
    // The path handed over is the capture's; the sidecar lands beside it under the name that
    // sidecarName gives. A second capture with the same base name therefore overwrites the first
    // one's sidecar: a.mp4 after a.png rewrites a.json.
    timeline.save(dir.file(name));
    const QString rendered = *captureNames::renderedName(name, QUuid::createUuid());
    const QString sidecar = *captureNames::sidecarName(name);
    // Holds files only, not the Rendered folder they sit in. Subtracting this set from contents()
    // thus leaves "Rendered" in the expected result, which matches a deletion that empties the
    // folder but does not remove it.
    QSet<QString> made{name,
                       sidecar,
                       narration,
                       *captureNames::stillFrameMovieName(name),
                       QStringLiteral("Rendered/") + name,
                       QStringLiteral("Rendered/") + rendered};
    // The sidecar is skipped because save has already written it; a plain "x" there would destroy
    // the timeline that names the narration take.
    for (const QString& f : made)
        if (f != sidecar) dir.write(f, "x");
    return made;
}

// The folder is keyed by revision, so the path must come from the thought as it was when exported.
// After removeFile changes the revision, the updated thought leads to a different folder.
QString exportFolder(const Thought& t) { return QStringLiteral("Shared/") + uuidText(t.revision); }

// The folder is declared before the shelf because the shelf's initializer uses its path, and
// reverse destruction then ends the shelf while its folder still exists. The pointer lets a test
// end the shelf early with reset.
struct Fixture {
    TempFolder dir;
    std::unique_ptr<TestShelf> shelf = std::make_unique<TestShelf>(dir.path());
};

}  // namespace

TEST(ThoughtShelfDeletion, RemovingOneFileTakesExactlyItsWorkingFiles) {
    Fixture f;
    makeCapture(f.dir, QStringLiteral("a.png"));
    const QSet<QString> b = makeCapture(f.dir, QStringLiteral("b.mp4"));
    // Shares the prefix "b.mp4" but has "x" where a render of b.mp4 has the end of the name or a
    // dash. It catches matching by bare prefix.
    f.dir.write(QStringLiteral("Rendered/b.mp4x"), "x");
    Thought t = thought({QStringLiteral("a.png"), QStringLiteral("b.mp4")});
    f.dir.write(exportFolder(t) + QStringLiteral("/b.mp4"), "x");
    f.shelf->setThoughts({t});
    bool cancelled = false;
    // A job is stored as the callback that cancels it, keyed by file name. Removing the file has
    // to call it as well as drop the entry, hence the separate checks on the flag and on the map.
    f.shelf->jobs().insert(QStringLiteral("b.mp4"), [&] { cancelled = true; });
    f.shelf->setPreparing({QStringLiteral("a.png"), QStringLiteral("b.mp4")});
    // Taken after the last file is written, so the difference afterwards comes from the removal
    // alone.
    const QSet<QString> before = contents(f.dir);

    EXPECT_TRUE(f.shelf->removeFile(1, t.id));

    EXPECT_EQ(contents(f.dir), before - b);
    EXPECT_TRUE(f.dir.exists(QStringLiteral("Rendered/b.mp4x")));
    // The export made under the old revision outlives the removal of one file, although the
    // thought now carries a new revision.
    EXPECT_TRUE(f.dir.exists(exportFolder(t)));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(f.shelf->jobs().contains(QStringLiteral("b.mp4")));
    EXPECT_EQ(f.shelf->preparing(), QSet<QString>{QStringLiteral("a.png")});
    const Thought after = *f.shelf->item(t.id);
    EXPECT_EQ(after.files, QStringList{QStringLiteral("a.png")});
    EXPECT_NE(after.revision, t.revision);
    f.shelf->waitForWrites();
    // Comparing with the whole thought, not just its files, shows that the new revision was saved
    // too.
    EXPECT_EQ(decodeManifest(f.dir.read(QStringLiteral("Shelf.json")), Date::now())->at(0), after);
}

// With its last file gone the thought has no reason to stay, so its voice memo and export folder
// go as well. The false result here means that no thought is left under that id; a bad position or
// id gives false too, so callers cannot tell the two apart by the result.
TEST(ThoughtShelfDeletion, RemovingTheOnlyFileDeletesTheWholeThought) {
    Fixture f;
    makeCapture(f.dir, QStringLiteral("a.png"));
    Thought t = thought({QStringLiteral("a.png")});
    t.voice = {QStringLiteral("memo.wav")};
    f.dir.write(QStringLiteral("memo.wav"), "x");
    f.dir.write(exportFolder(t) + QStringLiteral("/a.png"), "x");
    const Thought other = thought({QStringLiteral("c.png")});
    f.dir.write(QStringLiteral("c.png"), "x");
    f.shelf->setThoughts({t, other});

    EXPECT_FALSE(f.shelf->removeFile(0, t.id));

    EXPECT_EQ(f.shelf->thoughts(), QList<Thought>{other});
    // The emptied parent folders stay; only what was inside them goes, including the export's own
    // subfolder under Shared.
    EXPECT_EQ(contents(f.dir),
              (QSet<QString>{QStringLiteral("c.png"), QStringLiteral("Rendered"), QStringLiteral("Shared")}));
    EXPECT_FALSE(f.shelf->canUndo());
}

// Tries a position past the end, a negative one and an unknown id in turn. The folder starts
// without a manifest, so finding one at the end would reveal a save for a removal that did
// nothing.
TEST(ThoughtShelfDeletion, ABadPositionOrIdChangesNothing) {
    Fixture f;
    makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought t = thought({QStringLiteral("a.png"), QStringLiteral("b.png")});
    f.shelf->setThoughts({t});
    const QSet<QString> before = contents(f.dir);
    EXPECT_FALSE(f.shelf->removeFile(5, t.id));
    EXPECT_FALSE(f.shelf->removeFile(-1, t.id));
    EXPECT_FALSE(f.shelf->removeFile(0, QUuid::createUuid()));
    EXPECT_EQ(f.shelf->thoughts(), QList<Thought>{t});
    EXPECT_EQ(contents(f.dir), before);
    EXPECT_FALSE(f.dir.exists(QStringLiteral("Shelf.json")));
}

// Neither gone.png nor a Rendered folder exists on disk. The entry must still leave the list and
// the call must still report success, since the wanted end state is already there.
TEST(ThoughtShelfDeletion, AMissingRenderFolderOrMediaIsNoTrouble) {
    Fixture f;
    const Thought t = thought({QStringLiteral("gone.png"), QStringLiteral("b.png")});
    f.dir.write(QStringLiteral("b.png"), "x");
    f.shelf->setThoughts({t});
    EXPECT_TRUE(f.shelf->removeFile(0, t.id));
    EXPECT_EQ(contents(f.dir), QSet<QString>{QStringLiteral("b.png")});
}

TEST(ThoughtShelfDeletion, DeleteTakesThoughtsAndAllTheirFilesAtOnce) {
    Fixture f;
    makeCapture(f.dir, QStringLiteral("a.png"));
    makeCapture(f.dir, QStringLiteral("b.mp4"));
    Thought doomed = thought({QStringLiteral("a.png"), QStringLiteral("b.mp4")});
    doomed.voice = {QStringLiteral("memo.wav")};
    f.dir.write(QStringLiteral("memo.wav"), "x");
    f.dir.write(exportFolder(doomed) + QStringLiteral("/a.png"), "x");
    const Thought kept = thought({QStringLiteral("c.png")});
    f.dir.write(QStringLiteral("c.png"), "x");
    f.shelf->setThoughts({kept, doomed});

    // The random id matches nothing and must not stop the known one from being deleted.
    f.shelf->deleteThoughts({doomed.id, QUuid::createUuid()});

    EXPECT_EQ(f.shelf->thoughts(), QList<Thought>{kept});
    EXPECT_EQ(contents(f.dir),
              (QSet<QString>{QStringLiteral("c.png"), QStringLiteral("Rendered"), QStringLiteral("Shared")}));
    f.shelf->waitForWrites();
    EXPECT_EQ(*decodeManifest(f.dir.read(QStringLiteral("Shelf.json")), Date::now()), QList<Thought>{kept});
    EXPECT_FALSE(f.shelf->canUndo());
}

// Two thoughts name the same capture, so the first deletion only removes a list entry. The job
// follows the file: it keeps running while the second thought needs the capture and is cancelled
// when the last mention goes.
TEST(ThoughtShelfDeletion, AFileAnotherThoughtStillNamesIsKept) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought first = thought({QStringLiteral("a.png")});
    const Thought second = thought({QStringLiteral("a.png")});
    f.shelf->setThoughts({first, second});
    bool cancelled = false;
    f.shelf->jobs().insert(QStringLiteral("a.png"), [&] { cancelled = true; });
    const QSet<QString> before = contents(f.dir);

    f.shelf->deleteThoughts({first.id});
    EXPECT_EQ(contents(f.dir), before);
    EXPECT_FALSE(cancelled);

    f.shelf->deleteThoughts({second.id});
    EXPECT_EQ(contents(f.dir) & a, QSet<QString>{});
    EXPECT_TRUE(cancelled);
}

// The check for remaining users has to look inside the same thought as well. Dropping position 0
// leaves the other mention of a.png, so its working files must all stay.
TEST(ThoughtShelfDeletion, AFileNamedTwiceInOneThoughtIsKept) {
    Fixture f;
    makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought t = thought({QStringLiteral("a.png"), QStringLiteral("a.png")});
    f.shelf->setThoughts({t});
    const QSet<QString> before = contents(f.dir);
    EXPECT_TRUE(f.shelf->removeFile(0, t.id));
    EXPECT_EQ(f.shelf->item(t.id)->files, QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(contents(f.dir), before);
}

TEST(ThoughtShelfDeletion, ASidecarSharedWithAKeptCaptureStaysWithItsNarration) {
    Fixture f;
    const QSet<QString> png = makeCapture(f.dir, QStringLiteral("a.png"));
    const QSet<QString> mp4 = makeCapture(f.dir, QStringLiteral("a.mp4"));  // rewrites a.json
    const Thought t = thought({QStringLiteral("a.png"), QStringLiteral("a.mp4")});
    f.shelf->setThoughts({t});
    const QSet<QString> before = contents(f.dir);

    EXPECT_TRUE(f.shelf->removeFile(0, t.id));

    // a.png, its still-frame movie and its renders go; a.json and the take it now names stay for a.mp4.
    // The take the sidecar named before it was rewritten is no longer named by anything and stays too.
    QSet<QString> gone = png - mp4;
    // Loops over a second copy of the difference because removing from the set being walked would
    // disturb the iteration. The take is dropped from the expectation since a.json no longer names
    // it, which leaves the shelf no way to find it.
    for (const QString& name : png - mp4)
        if (name.endsWith(u".wav")) gone.remove(name);
    // Checks the expectation itself before using it: the capture, its still-frame movie and its
    // two renders, four files in all.
    EXPECT_EQ(gone,
              (QSet<QString>{QStringLiteral("a.png"), QStringLiteral("a.png.mp4"), QStringLiteral("Rendered/a.png"),
                             *std::find_if(png.begin(), png.end(),
                                           [](const QString& n) { return n.startsWith(u"Rendered/a.png-"); })}));
    EXPECT_EQ(before - contents(f.dir), gone);
}

// Renders are found by the capture name followed by a dash, and "a-b.png-2.mp4" also starts with
// "a-". It belongs to the kept a-b.png, so a match for "a" has to yield to a kept capture with a
// longer matching name. "a-1.mp4" fits only "a" and goes.
TEST(ThoughtShelfDeletion, RendersOfAKeptCaptureWithALongerNameStay) {
    Fixture f;
    f.dir.write(QStringLiteral("a"), "x");
    f.dir.write(QStringLiteral("a-b.png"), "x");
    f.dir.write(QStringLiteral("Rendered/a-1.mp4"), "x");
    f.dir.write(QStringLiteral("Rendered/a-b.png-2.mp4"), "x");
    const Thought t = thought({QStringLiteral("a"), QStringLiteral("a-b.png")});
    f.shelf->setThoughts({t});
    EXPECT_TRUE(f.shelf->removeFile(0, t.id));
    EXPECT_EQ(contents(f.dir), (QSet<QString>{QStringLiteral("a-b.png"), QStringLiteral("Rendered"),
                                              QStringLiteral("Rendered/a-b.png-2.mp4")}));
}

TEST(ThoughtShelfDeletion, NarrationNamedBySidecarsIsCheckedAgainstKeptFiles) {
    Fixture f;
    // The doomed sidecar names a kept capture, the manifest, a take a kept sidecar names too, and a path.
    f.dir.write(QStringLiteral("a.png"), "x");
    f.dir.write(QStringLiteral("b.png"), "x");
    f.dir.write(QStringLiteral("shared-take.wav"), "x");
    f.dir.write(QStringLiteral("own-take.wav"), "x");
    f.dir.write(QStringLiteral("outside/deep.wav"), "x");
    ClipTimeline doomedTimeline;
    // Of the five names, only own-take.wav may be deleted. The others each test a different reason
    // to refuse: still listed by a thought, being the manifest, being named by a kept sidecar, and
    // not being a plain file name.
    doomedTimeline.voice = {{0, QStringLiteral("b.png")},
                            {0, QStringLiteral("Shelf.json")},
                            {0, QStringLiteral("shared-take.wav")},
                            {0, QStringLiteral("../outside/deep.wav")},
                            {0, QStringLiteral("own-take.wav")}};
    ASSERT_TRUE(doomedTimeline.save(f.dir.file(QStringLiteral("a.png"))));
    ClipTimeline keptTimeline;
    keptTimeline.voice = {{0, QStringLiteral("shared-take.wav")}};
    ASSERT_TRUE(keptTimeline.save(f.dir.file(QStringLiteral("b.png"))));
    const Thought doomed = thought({QStringLiteral("a.png")});
    const Thought kept = thought({QStringLiteral("b.png")});
    f.shelf->setThoughts({doomed, kept});

    f.shelf->deleteThoughts({doomed.id});

    f.shelf->waitForWrites();
    // Needs its own check because contents() leaves the manifest out.
    EXPECT_TRUE(f.dir.exists(QStringLiteral("Shelf.json")));
    EXPECT_EQ(contents(f.dir),
              (QSet<QString>{QStringLiteral("b.png"), QStringLiteral("b.json"), QStringLiteral("shared-take.wav"),
                             QStringLiteral("outside"), QStringLiteral("outside/deep.wav")}));
}

TEST(ThoughtShelfDeletion, AnUnreadableSidecarRemovesNoNarration) {
    Fixture f;
    f.dir.write(QStringLiteral("a.png"), "x");
    // Written by hand instead of through ClipTimeline::save. The capture and this sidecar still
    // go, but t.wav stays: a name is acted on only if the sidecar could be read as a timeline.
    f.dir.write(QStringLiteral("a.json"), "{\"voice\":[{\"start\":0,\"file\":\"t.wav\"}]}");
    f.dir.write(QStringLiteral("t.wav"), "x");
    const Thought t = thought({QStringLiteral("a.png")});
    f.shelf->setThoughts({t});
    f.shelf->deleteThoughts({t.id});
    EXPECT_EQ(contents(f.dir), QSet<QString>{QStringLiteral("t.wav")});
}

TEST(ThoughtShelfDeletion, SoftDeletionUndoRestoresOldPositionsAndTouchesNoFile) {
    Fixture f;
    QList<Thought> list;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("c%1.png").arg(i);
        makeCapture(f.dir, name);
        list.append(thought({name}));
    }
    f.shelf->setThoughts(list);
    const QSet<QString> before = contents(f.dir);
    QSignalSpy canUndo(f.shelf.get(), &ThoughtShelf::canUndoChanged);

    // The ids come in reverse list order on purpose. Undo has to restore the lower position first:
    // inserting 1 and then 4 into 0,2,3,5 gives 0,1,2,3,4,5, while inserting 4 first would end as
    // 0,1,2,3,5,4.
    f.shelf->softDelete({list[4].id, list[1].id});
    EXPECT_EQ(f.shelf->thoughts(), (QList<Thought>{list[0], list[2], list[3], list[5]}));
    f.shelf->waitForWrites();
    // The saved list drops the thoughts as soon as they are soft-deleted, while their files wait
    // for the window to end. Undo therefore has to save again, which the second decode checks.
    EXPECT_EQ(decodeManifest(f.dir.read(QStringLiteral("Shelf.json")), Date::now())->size(), 4);
    EXPECT_TRUE(f.shelf->canUndo());
    EXPECT_FALSE(canUndo.isEmpty());

    f.shelf->undo();
    EXPECT_EQ(f.shelf->thoughts(), list);
    f.shelf->waitForWrites();
    EXPECT_EQ(*decodeManifest(f.dir.read(QStringLiteral("Shelf.json")), Date::now()), list);
    EXPECT_FALSE(f.shelf->canUndo());
    // Runs the event loop for a moment so that a file removal still queued after undo would show
    // up.
    spinFor(50);
    EXPECT_EQ(contents(f.dir), before);
}

TEST(ThoughtShelfDeletion, UndoPutsThoughtsPastTheEndLast) {
    Fixture f;
    const QList<Thought> list{thought({QStringLiteral("a.png")}), thought({QStringLiteral("b.png")}),
                              thought({QStringLiteral("c.png")})};
    f.shelf->setThoughts(list);
    f.shelf->softDelete({list[2].id});
    // Shortens the list while c.png still remembers position 2. With one thought left that
    // position is past the end, so undo has to append instead of inserting out of range.
    f.shelf->setThoughts({list[0]});
    f.shelf->undo();
    EXPECT_EQ(f.shelf->thoughts(), (QList<Thought>{list[0], list[2]}));
}

// Only one deletion can be pending. The second soft deletion makes the first final at two seconds
// and opens a full window of its own, ending about seven seconds into the test. At six seconds b
// is still there, and the wait of up to three more covers the end.
TEST(ThoughtShelfDeletion, TheUndoWindowEndsAfterFiveSecondsAndANewDeletionStartsItAfresh) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    const QSet<QString> b = makeCapture(f.dir, QStringLiteral("b.png"));
    const Thought ta = thought({QStringLiteral("a.png")});
    const Thought tb = thought({QStringLiteral("b.png")});
    f.shelf->setThoughts({ta, tb});

    f.shelf->softDelete({ta.id});
    spinFor(2000);
    EXPECT_TRUE(contents(f.dir).contains(a));
    f.shelf->softDelete({tb.id});
    // The earlier deletion became final at once.
    EXPECT_TRUE((contents(f.dir) & a).isEmpty());
    spinFor(4000);
    // Six seconds after the first deletion, four after the second: b is still inside its window.
    EXPECT_TRUE(contents(f.dir).contains(b));
    EXPECT_TRUE(f.shelf->canUndo());
    EXPECT_TRUE(waitUntil([&] { return (contents(f.dir) & b).isEmpty(); }, 3000));
    EXPECT_FALSE(f.shelf->canUndo());
    // Once the window has closed there is nothing to bring back, so this call must leave the list
    // empty.
    f.shelf->undo();
    EXPECT_TRUE(f.shelf->thoughts().isEmpty());
}

// A soft deletion that matches no thought has to stop before it makes the pending one final.
// Otherwise a mistaken id would delete a.png's files and take away the user's undo.
TEST(ThoughtShelfDeletion, SoftDeletingUnknownIdsLeavesAPendingDeletionPending) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought t = thought({QStringLiteral("a.png")});
    f.shelf->setThoughts({t});
    f.shelf->softDelete({t.id});
    f.shelf->softDelete({QUuid::createUuid()});
    EXPECT_TRUE(contents(f.dir).contains(a));
    f.shelf->undo();
    EXPECT_EQ(f.shelf->thoughts(), QList<Thought>{t});
}

TEST(ThoughtShelfDeletion, AMoveMakesAPendingDeletionFinal) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought doomed = thought({QStringLiteral("a.png")});
    const Thought moved = thought({QStringLiteral("m.png")});
    f.shelf->setThoughts({doomed, moved});
    f.shelf->softDelete({doomed.id});
    f.shelf->move({moved.id}, ThoughtBucket::trash, Date{100});
    EXPECT_TRUE((contents(f.dir) & a).isEmpty());
    // The undo step now belongs to the move. It puts the moved thought back on the shelf and does
    // not revive the deleted one, whose files are already gone.
    f.shelf->undo();
    EXPECT_EQ(f.shelf->thoughts().size(), 1);
    EXPECT_EQ(f.shelf->thoughts()[0].bucket, ThoughtBucket::shelf);
}

TEST(ThoughtShelfDeletion, EmptyingTheTrashCanBeUndone) {
    Fixture f;
    const Thought shelf = thought({QStringLiteral("s.png")});
    f.shelf->setThoughts({shelf});
    // With nothing in the trash there is no deletion to undo and nothing to save, so neither an
    // undo step nor a manifest may appear.
    f.shelf->emptyTrash();
    EXPECT_FALSE(f.shelf->canUndo());
    EXPECT_FALSE(f.dir.exists(QStringLiteral("Shelf.json")));

    QList<Thought> list{shelf};
    for (int i = 0; i < 3; ++i) list.append(thought({QStringLiteral("t%1.png").arg(i)}, ThoughtBucket::trash));
    f.shelf->setThoughts(list);
    f.shelf->emptyTrash();
    EXPECT_EQ(f.shelf->thoughts(), QList<Thought>{shelf});
    EXPECT_EQ(f.shelf->trashCount(), 0);
    f.shelf->undo();
    EXPECT_EQ(f.shelf->thoughts(), list);
}

TEST(ThoughtShelfDeletion, FilesStayWhenTheStoreGoesDuringTheWindow) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    const Thought t = thought({QStringLiteral("a.png")});
    f.shelf->setThoughts({t});
    f.shelf->softDelete({t.id});
    // Destroying the shelf inside the window must not make the deletion final. The short spin that
    // follows gives a timer that outlived the shelf a chance to fire.
    f.shelf.reset();
    spinFor(100);
    EXPECT_TRUE(contents(f.dir).contains(a));
}

TEST(ThoughtShelfDeletion, AReadOnlyStoreStillDeletesFilesButNeverWritesTheManifest) {
    TempFolder dir;
    // The manifest has to be in place before the shelf is built, because the read-only state is
    // already checked right after construction.
    dir.write(QStringLiteral("Shelf.json"), "");
    TestShelf shelf(dir.path());
    ASSERT_TRUE(shelf.readOnly());
    dir.write(QStringLiteral("a.png"), "x");
    const Thought t = thought({QStringLiteral("a.png")});
    shelf.setThoughts({t});
    shelf.deleteThoughts({t.id});
    EXPECT_FALSE(dir.exists(QStringLiteral("a.png")));
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray());
}

// A pending deletion still counts as a user of its files, since undo would need them back.
// Removing a.png from the other thought neither ends the window nor deletes the file; ending the
// window does both, as nothing names it any more.
TEST(ThoughtShelfDeletion, AFileOfAThoughtInTheUndoWindowIsKeptUntilTheWindowCloses) {
    Fixture f;
    const QSet<QString> a = makeCapture(f.dir, QStringLiteral("a.png"));
    f.dir.write(QStringLiteral("b.png"), "x");
    const Thought pending = thought({QStringLiteral("a.png")});
    const Thought t = thought({QStringLiteral("a.png"), QStringLiteral("b.png")});
    f.shelf->setThoughts({pending, t});
    f.shelf->softDelete({pending.id});
    EXPECT_TRUE(f.shelf->removeFile(0, t.id));
    EXPECT_TRUE(contents(f.dir).contains(a));
    f.shelf->commitPendingTrash();
    EXPECT_TRUE((contents(f.dir) & a).isEmpty());
    EXPECT_TRUE(f.dir.exists(QStringLiteral("b.png")));
}

// "Shelf", "Shelf.png" and "Shelf.mp4" would all have the manifest as their sidecar.
TEST(ThoughtShelfDeletion, ACaptureNamedLikeTheManifestNeverTakesTheManifestWithIt) {
    // The deletion paths under test: at once, soft and then made final without waiting, and
    // removal of a thought's only file.
    const std::vector<std::function<void(TestShelf&, const QUuid&)>> deletions = {
        [](TestShelf& shelf, const QUuid& id) { shelf.deleteThoughts({id}); },
        [](TestShelf& shelf, const QUuid& id) {
            shelf.softDelete({id});
            shelf.commitPendingTrash();
        },
        [](TestShelf& shelf, const QUuid& id) { shelf.removeFile(0, id); },
    };
    for (const char* capture : {"Shelf", "Shelf.png", "Shelf.mp4"}) {
        for (const auto& remove : deletions) {
            // Each pairing of name and path gets a fresh folder, nine in all, so that no run sees
            // a manifest left by another.
            TempFolder dir;
            dir.write(QStringLiteral("Shelf.json"),
                      QByteArray(R"([{"files":[")") + capture + R"("]},{"files":["a.png"]}])");
            dir.write(QLatin1String(capture), "x");
            dir.write(QStringLiteral("a.png"), "x");
            QUuid doomed;
            {
                // The inner scope ends this shelf before the folder is opened again. There is no
                // waitForWrites here, so the reopened list also depends on the pending save being
                // finished when the shelf is destroyed.
                TestShelf shelf(dir.path());
                ASSERT_EQ(shelf.thoughts().size(), 2);
                doomed = shelf.thoughts().first().id;
                remove(shelf, doomed);
            }
            EXPECT_FALSE(dir.exists(QLatin1String(capture))) << capture;
            TestShelf reopened(dir.path());
            EXPECT_FALSE(reopened.readOnly()) << capture;
            ASSERT_EQ(reopened.thoughts().size(), 1) << capture;
            EXPECT_EQ(reopened.thoughts().first().files, QStringList{QStringLiteral("a.png")});
        }
    }
}

// With no thought left the manifest must hold an empty list, not disappear, even though its name
// is also the sidecar name of the deleted capture.
TEST(ThoughtShelfDeletion, DeletingEveryThoughtOfACaptureNamedShelfKeepsTheManifest) {
    TempFolder dir;
    dir.write(QStringLiteral("Shelf.json"), R"([{"files":["Shelf"]}])");
    dir.write(QStringLiteral("Shelf"), "x");
    TestShelf shelf(dir.path());
    ASSERT_EQ(shelf.thoughts().size(), 1);
    shelf.deleteThoughts({shelf.thoughts().first().id});
    shelf.waitForWrites();
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf")));
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray("[]"));
}

TEST(ThoughtShelfDeletion, NeverDeletesThroughALinkInPlaceOfRenderedOrShared) {
    Fixture f;
    TempFolder outside;
    const Thought t = thought({QStringLiteral("a.png")});
    f.dir.write(QStringLiteral("a.png"), "x");
    // These names are what a deletion of a.png would look for under Rendered and Shared: the plain
    // render, a render with a suffix and the export folder of this revision. Following either link
    // would therefore remove them.
    outside.write(QStringLiteral("a.png"), "keep");
    outside.write(QStringLiteral("a.png-R.mp4"), "keep");
    outside.write(uuidText(t.revision) + QStringLiteral("/a.png"), "keep");
    // Made before the shelf does any work, because QFile::link fails if something already exists
    // at the link's path.
    ASSERT_TRUE(QFile::link(outside.path(), f.dir.file(QStringLiteral("Rendered"))));
    ASSERT_TRUE(QFile::link(outside.path(), f.dir.file(QStringLiteral("Shared"))));
    f.shelf->setThoughts({t});
    f.shelf->deleteThoughts({t.id});
    EXPECT_FALSE(f.dir.exists(QStringLiteral("a.png")));
    EXPECT_TRUE(outside.exists(QStringLiteral("a.png")));
    EXPECT_TRUE(outside.exists(QStringLiteral("a.png-R.mp4")));
    EXPECT_TRUE(outside.exists(uuidText(t.revision) + QStringLiteral("/a.png")));
}
