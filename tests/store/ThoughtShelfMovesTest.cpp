/*
 * Drives moves, undo, adds and edits on a store kept in a temporary folder, then compares the list
 * in memory with the manifest written there. A test usually puts a known list in, makes one or
 * more changes, and reads the thoughts back by id. The record of a move lives in the moved
 * thought's own previousBucket, so it can be checked directly, forged by an edit, and found again
 * after a reopen. Writes land after the changing call has returned, so the manifest is read
 * through onDisk, which waits for them first.
 */
#include "store/Manifest.h"
#include "store/ThoughtShelf.h"

#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// Opens setThoughts to the tests, so a case can start from any list, including states that no
// single add or move would produce.
class TestShelf : public ThoughtShelf {
public:
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

using B = ThoughtBucket;

// The id, revision and creation date are left at what Thought gives them, and tests that put two
// of these in one list count on the ids being different. No a.png is ever written to the folder:
// moves work on the list alone.
Thought thought(B bucket, std::optional<Date> sharedAt = std::nullopt, std::optional<Date> trashedAt = std::nullopt) {
    Thought t;
    t.bucket = bucket;
    t.files = {QStringLiteral("a.png")};
    t.sharedAt = sharedAt;
    t.trashedAt = trashedAt;
    return t;
}

// The manifest once the store's writes have landed.
QList<Thought> onDisk(ThoughtShelf& shelf, const TempFolder& dir) {
    // Without this wait the read could find the manifest from before the last change, or none at
    // all.
    shelf.waitForWrites();
    return decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now()).value();
}

// Two different moments let a case tell a kept date from a new one: a thought shared at 1000 and
// trashed at 2000 must still say it was shared at 1000.
const Date kEarlier{1000};
const Date kNow{2000};

}  // namespace

TEST(ThoughtShelfMoves, MoveThenUndoFollowsTheTables) {
    // The moved fields are what the thought must hold after the move, the undone fields what it
    // must hold after the undo that follows.
    struct Case {
        const char* name;
        Thought start;
        B target;
        B movedBucket;
        std::optional<Date> movedShared, movedTrashed;
        B undoneBucket;
        std::optional<Date> undoneShared, undoneTrashed;
    };
    // Undo is not an exact inverse. A move to shared or trash stamps that bucket's date, and
    // leaving the trash clears the trash date. Undo brings back the bucket but never a trash date,
    // and a shared date survives it only if the thought ends up in shared again: the shared trash
    // case starts with both dates and returns to the trash with neither. A draft comes back to the
    // shelf, not to draft, so a draft trashed at 2000 ends on the shelf with no dates.
    const Case cases[] = {
        {"shelf to shared", thought(B::shelf), B::shared, B::shared, kNow, {}, B::shelf, {}, {}},
        {"shared to trash", thought(B::shared, kEarlier), B::trash, B::trash, kEarlier, kNow, B::shared, kEarlier, {}},
        {"trash to shelf", thought(B::trash, {}, kEarlier), B::shelf, B::shelf, {}, {}, B::trash, {}, {}},
        {"shared trash to shelf",
         thought(B::trash, kEarlier, kEarlier),
         B::shelf,
         B::shelf,
         kEarlier,
         {},
         B::trash,
         {},
         {}},
        {"draft to trash", thought(B::draft), B::trash, B::trash, {}, kNow, B::shelf, {}, {}},
        {"draft to shelf", thought(B::draft), B::shelf, B::shelf, {}, {}, B::shelf, {}, {}},
        {"shelf to draft", thought(B::shelf, kEarlier), B::draft, B::draft, kEarlier, {}, B::shelf, {}, {}},
        {"shared to shared again",
         thought(B::shared, kEarlier),
         B::shared,
         B::shared,
         kEarlier,
         {},
         B::shared,
         kEarlier,
         {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, since a manifest left by the case before would be read by
        // the next store.
        TempFolder dir;
        TestShelf shelf(dir.path());
        shelf.setThoughts({c.start});
        shelf.move({c.start.id}, c.target, kNow);
        Thought moved = *shelf.item(c.start.id);
        EXPECT_EQ(moved.bucket, c.movedBucket) << c.name;
        EXPECT_EQ(moved.sharedAt, c.movedShared) << c.name;
        EXPECT_EQ(moved.trashedAt, c.movedTrashed) << c.name;
        // A move into the bucket the thought is already in records nothing and stamps nothing:
        // shared to shared keeps the date 1000 and leaves no undo.
        const bool changed = c.start.bucket != c.target;
        EXPECT_EQ(moved.previousBucket, changed ? std::optional(c.start.bucket) : std::nullopt) << c.name;
        EXPECT_EQ(shelf.canUndo(), changed) << c.name;
        EXPECT_EQ(onDisk(shelf, dir), shelf.thoughts()) << c.name;

        // For the case that changed nothing this runs with no move to take back, and must leave
        // the thought as it is.
        shelf.undo();
        const Thought undone = *shelf.item(c.start.id);
        EXPECT_EQ(undone.bucket, c.undoneBucket) << c.name;
        EXPECT_EQ(undone.sharedAt, c.undoneShared) << c.name;
        EXPECT_EQ(undone.trashedAt, c.undoneTrashed) << c.name;
        // The undo uses up its record, so a second undo cannot swing the thought back.
        EXPECT_EQ(undone.previousBucket, std::nullopt) << c.name;
        EXPECT_FALSE(shelf.canUndo()) << c.name;
        // Moves never touch the content.
        EXPECT_EQ(undone.revision, c.start.revision) << c.name;
        EXPECT_EQ(undone.note, c.start.note) << c.name;
        EXPECT_EQ(undone.files, c.start.files) << c.name;
        EXPECT_EQ(undone.created, c.start.created) << c.name;
        EXPECT_EQ(onDisk(shelf, dir), shelf.thoughts()) << c.name;
    }
}

TEST(ThoughtShelfMoves, OnlyTheLastMoveCanBeTakenBack) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const Thought first = thought(B::shelf);
    const Thought second = thought(B::shelf);
    shelf.setThoughts({first, second});
    shelf.move({first.id}, B::shared, kNow);
    shelf.move({second.id}, B::trash, kNow);
    // The second move wipes the record of the first, though it touched a different thought. The
    // undo below therefore returns only the second one to the shelf.
    EXPECT_EQ(shelf.item(first.id)->previousBucket, std::nullopt);
    shelf.undo();
    EXPECT_EQ(shelf.item(first.id)->bucket, B::shared);
    EXPECT_EQ(shelf.item(second.id)->bucket, B::shelf);
}

TEST(ThoughtShelfMoves, AnEmptyMoveClearsTheUndoAndStillWrites) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const Thought t = thought(B::shelf);
    shelf.setThoughts({t});
    shelf.move({t.id}, B::trash, kNow);
    // Puts a list on disk that differs from the one in memory, so the comparison below holds only
    // if the empty move writes the manifest again.
    dir.write(QStringLiteral("Shelf.json"), "[]");
    // With no ids the target bucket plays no part: the thought stays in the trash, but its undo
    // record is gone.
    shelf.move({}, B::shelf, kNow);
    EXPECT_FALSE(shelf.canUndo());
    EXPECT_EQ(onDisk(shelf, dir), shelf.thoughts());
    EXPECT_EQ(shelf.item(t.id)->bucket, B::trash);
}

TEST(ThoughtShelfMoves, TheUndoRecordSurvivesAReopen) {
    TempFolder dir;
    const Thought t = thought(B::shelf);
    {
        // Nothing waits for the write here, so the second store finds the move only if the first
        // has finished writing by the time it is destroyed.
        TestShelf shelf(dir.path());
        shelf.setThoughts({t});
        shelf.move({t.id}, B::trash, kNow);
    }
    TestShelf reopened(dir.path());
    // A store with a manifest reads it in the background, so the list has to be in before the undo
    // record is looked for.
    reopened.waitForOpen();
    EXPECT_TRUE(reopened.canUndo());
    reopened.undo();
    EXPECT_EQ(reopened.item(t.id)->bucket, B::shelf);
}

TEST(ThoughtShelfMoves, AddFilesIntoADraftOrShelfThought) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    // A move is handed its time, while add asks the store's clock; fixing the clock makes the
    // creation date below predictable.
    shelf.setClock([] { return kNow; });
    const Thought onShelf = thought(B::shelf);
    const Thought trashed = thought(B::trash);
    shelf.setThoughts({onShelf, trashed});

    // The target keeps its bucket whatever the argument says; only files and revision change.
    EXPECT_EQ(shelf.add(dir.file(QStringLiteral("b.mp4")), onShelf.id, B::draft), onShelf.id);
    Thought expected = onShelf;
    expected.files.append(QStringLiteral("b.mp4"));
    Thought got = *shelf.item(onShelf.id);
    EXPECT_NE(got.revision, onShelf.revision);
    // The new revision cannot be foretold, so it is only checked to differ and then put back. The
    // whole thought can then be compared, which catches a change to any other field.
    got.revision = onShelf.revision;
    EXPECT_EQ(got, expected);

    // A trashed target is left alone: a new thought goes to the top.
    const QUuid fresh = shelf.add(dir.file(QStringLiteral("c.png")), trashed.id, B::shared);
    EXPECT_NE(fresh, trashed.id);
    EXPECT_EQ(shelf.thoughts().size(), 3);
    const Thought made = shelf.thoughts().first();
    EXPECT_EQ(made.id, fresh);
    EXPECT_EQ(made.files, QStringList{QStringLiteral("c.png")});
    EXPECT_EQ(made.bucket, B::shared);
    EXPECT_EQ(made.created, kNow);
    // Filing straight into shared leaves the shared date empty; it is the move to shared that
    // stamps it.
    EXPECT_EQ(made.sharedAt, std::nullopt);
    EXPECT_EQ(made.trashedAt, std::nullopt);
    EXPECT_EQ(made.previousBucket, std::nullopt);
    EXPECT_TRUE(made.note.isEmpty() && made.voice.isEmpty());
    EXPECT_EQ(*shelf.item(trashed.id), trashed);
    EXPECT_EQ(onDisk(shelf, dir), shelf.thoughts());

    // No target and an unknown target both make new thoughts; a name may be added twice.
    shelf.add(QStringLiteral("c.png"), std::nullopt, B::draft);
    shelf.add(QStringLiteral("c.png"), QUuid::createUuid(), B::draft);
    EXPECT_EQ(shelf.thoughts().size(), 5);
    EXPECT_TRUE(shelf.hasGalleryItems());
    EXPECT_EQ(shelf.sharedCount(), 1);
    // Each thought is found by its id wherever it went, also one filed on top into a new thought.
    const QUuid top = shelf.thoughts().first().id;
    EXPECT_EQ(shelf.add(dir.file(QStringLiteral("d.png")), top, B::draft), top);
    EXPECT_EQ(shelf.thoughts().first().files, (QStringList{QStringLiteral("c.png"), QStringLiteral("d.png")}));
    // New thoughts go in at the front and shift the others, so a lookup by a remembered position
    // would return the wrong one here.
    for (const Thought& t : shelf.thoughts()) EXPECT_EQ(shelf.item(t.id), t);
}

TEST(ThoughtShelfMoves, ADraftCountsOnlyOnceMovedToTheShelf) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const QUuid id = shelf.add(dir.file(QStringLiteral("a.png")), std::nullopt, B::draft);
    const QUuid same = shelf.add(dir.file(QStringLiteral("b.png")), id, B::draft);
    EXPECT_EQ(same, id);
    EXPECT_EQ(shelf.item(id)->files, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    // A draft does not count as a gallery item, even with two files in it.
    EXPECT_FALSE(shelf.hasGalleryItems());
    shelf.move({id}, B::shelf, kNow);
    EXPECT_TRUE(shelf.hasGalleryItems());
    EXPECT_EQ(shelf.shelfCount(), 1);
}

TEST(ThoughtShelfMoves, EditsRenewTheRevisionAndKeepTheUndoRecord) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const Thought t = thought(B::shelf);
    const Thought other = thought(B::shelf);
    shelf.setThoughts({t, other});
    shelf.move({other.id}, B::trash, kNow);

    // Even an edit that changes nothing gives a new revision and is written.
    shelf.edit(t.id, [](Thought&) {});
    const QUuid afterEdit = shelf.item(t.id)->revision;
    EXPECT_NE(afterEdit, t.revision);
    EXPECT_EQ(onDisk(shelf, dir), shelf.thoughts());
    shelf.edit(QUuid::createUuid(), [](Thought& x) { x.note = QStringLiteral("never"); });

    shelf.add(dir.file(QStringLiteral("z.png")), t.id, B::shelf);
    shelf.editNote(t.id, QStringLiteral("hello"));
    EXPECT_EQ(shelf.item(t.id)->note, QStringLiteral("hello"));
    EXPECT_TRUE(shelf.canUndo());
    // An edit, an added file and a typed note on one thought leave the move recorded on the other
    // alone; a further move would have cleared it.
    EXPECT_EQ(shelf.item(other.id)->previousBucket, B::shelf);
}

TEST(ThoughtShelfMoves, NoteEditsAreDebouncedAndAnUnchangedNoteDoesNothing) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    Thought t = thought(B::trash);
    t.note = QStringLiteral("same");
    shelf.setThoughts({t});
    shelf.editNote(t.id, QStringLiteral("same"));
    shelf.editNote(QUuid::createUuid(), QStringLiteral("x"));
    // Gives a write that should not have been scheduled time to land before its absence is
    // checked.
    spinFor(400);
    EXPECT_EQ(*shelf.item(t.id), t);
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));

    shelf.editNote(t.id, QStringLiteral("new text"));
    EXPECT_NE(shelf.item(t.id)->revision, t.revision);
    // The text is in memory at once, but the file must not appear until the delay has run out.
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
    EXPECT_TRUE(waitUntil([&] { return dir.exists(QStringLiteral("Shelf.json")); }, 2000));
    EXPECT_EQ(onDisk(shelf, dir).first().note, QStringLiteral("new text"));
}

TEST(ThoughtShelfMoves, CanUndoIsAnnouncedWithTheListAndTheWindow) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const Thought t = thought(B::shelf);
    shelf.setThoughts({t});
    QSignalSpy spy(&shelf, &ThoughtShelf::canUndoChanged);
    shelf.move({t.id}, B::shared, kNow);
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    // The move has already made undo possible, yet the signal must come again, as there is now
    // something else to take back.
    shelf.softDelete({t.id});
    EXPECT_GE(spy.count(), 1);
}

// Whether there is a move to take back is asked before and after every kind of change, and each
// answer is the list's as it now stands, never one kept from before the change.
TEST(ThoughtShelfMoves, CanUndoAnswersForTheListAsItStandsAfterEachChange) {
    struct Step {
        const char* what;
        std::function<void(TestShelf&, const Thought&, const Thought&)> change;
        bool canUndo;
    };
    // The steps run in this order on one store and each builds on the list the last one left. An
    // add keeps the recorded move, clearing previousBucket by an edit removes it, and setting it
    // by an edit is as good as a move.
    const Step steps[] = {
        {"a capture filed",
         [](TestShelf& s, const Thought&, const Thought&) { s.add(QStringLiteral("b.png"), {}, B::shelf); }, false},
        {"a move", [](TestShelf& s, const Thought& a, const Thought&) { s.move({a.id}, B::shared, kNow); }, true},
        {"a capture filed after it",
         [](TestShelf& s, const Thought&, const Thought&) { s.add(QStringLiteral("c.png"), {}, B::shelf); }, true},
        {"an edit that forgets the move",
         [](TestShelf& s, const Thought& a, const Thought&) {
             s.edit(a.id, [](Thought& x) { x.previousBucket.reset(); });
         },
         false},
        {"an edit that records one",
         [](TestShelf& s, const Thought&, const Thought& b) {
             s.edit(b.id, [](Thought& x) { x.previousBucket = B::trash; });
         },
         true},
        {"the undo", [](TestShelf& s, const Thought&, const Thought&) { s.undo(); }, false},
        {"a list put in with a move in it",
         [](TestShelf& s, const Thought& a, const Thought&) {
             Thought moved = a;
             moved.previousBucket = B::shelf;
             s.setThoughts({moved});
         },
         true},
    };
    TempFolder dir;
    TestShelf shelf(dir.path());
    const Thought a = thought(B::shelf);
    const Thought b = thought(B::shelf);
    shelf.setThoughts({a, b});
    // Asking before the first step gives the store an earlier answer that it could wrongly hold on
    // to.
    EXPECT_FALSE(shelf.canUndo());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(shelf, a, b);
        EXPECT_EQ(shelf.canUndo(), step.canUndo);
        // The second question comes with no change in between and must get the same answer as the
        // first.
        EXPECT_EQ(shelf.canUndo(), step.canUndo);
    }
}
