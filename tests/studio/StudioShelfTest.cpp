/*
 * Drives a Studio controller as thoughts move between draft, Shelf, shared and Trash, and checks
 * the toast, page, selection and undo that follow. A test seeds thoughts straight into the
 * harness's store, puts the controller on a page or opens a thought, then sends action strings. It
 * reads the outcome from both sides, the controller's state and the thought's bucket in the store.
 * Time comes from the harness's clock, which moves only when a test advances it, so the order of
 * actions and advances decides what is seen.
 */
#include "StudioHarness.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class StudioShelf : public ::testing::Test {
protected:
    // Builds one thought of `files` PNGs as a draft, then moves it to the wanted bucket. `files`
    // must be at least 1, or the id stays null and there is no thought to move.
    QUuid thought(ThoughtBucket bucket, int files = 1) {
        QUuid id;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("f%1.png").arg(++m_counter);
            // The first pass has no id yet and passes nullopt to start a thought; later passes
            // hand back the id so their files join it.
            id =
                h.shelf().add(h.png(name), id.isNull() ? std::nullopt : std::optional<QUuid>(id), ThoughtBucket::draft);
        }
        if (bucket != ThoughtBucket::draft) {
            h.shelf().move({id}, bucket, h.clock->date());
        }
        return id;
    }
    // Dereferences the lookup, so the thought must still be in the store. Tests of permanent
    // deletion check item(id) itself instead.
    ThoughtBucket bucketOf(const QUuid& id) const { return h.shelf().item(id)->bucket; }
    void undo() {
        s.action("z");
        EXPECT_EQ(s.toast(), "Undone");
    }

    StudioHarness h;
    // Bound to the controller that `h` owns, so `h` has to stay declared above it.
    Studio& s = *h.studio;
    // Runs on across thoughts within one test, so file names never repeat; a test's first file is
    // f1.png.
    int m_counter = 0;
};

}  // namespace

TEST_F(StudioShelf, SaveFromTheEditorUsesThePillAndUndoes) {
    const QUuid id = thought(ThoughtBucket::draft);
    s.show();
    s.open(id, true, 0);
    s.action("shelfSave");
    EXPECT_EQ(bucketOf(id), ThoughtBucket::shelf);
    EXPECT_EQ(s.page(), Page::pill);
    EXPECT_TRUE(s.pillShelved());
    EXPECT_EQ(s.savedID(), id);
    EXPECT_EQ(s.savedFile(), h.file("f1.png"));
    EXPECT_TRUE(s.openThoughtID().isNull());
    EXPECT_EQ(s.toast(), "");
    // Five seconds on the pill with the pointer away hide the island and reset it.
    h.clock->advance(4.9);
    EXPECT_TRUE(h.shell->visible);
    // 4.9 s and then 0.2 s make 5.1 s, so the two checks stand on either side of the limit.
    h.clock->advance(0.2);
    EXPECT_FALSE(h.shell->visible);
    EXPECT_EQ(s.page(), Page::home);

    s.browse(Page::shelf);
    // The bucket reads the same before and after, so only the toast checked in undo() shows that
    // something was undone.
    undo();
    EXPECT_EQ(bucketOf(id), ThoughtBucket::shelf);  // a former draft returns to the Shelf
}

TEST_F(StudioShelf, PillStaysWhileHovered) {
    const QUuid id = thought(ThoughtBucket::draft);
    s.show();
    s.open(id, true, 0);
    s.action("shelfSave");
    s.setPillHovered(true);
    // Ten seconds is twice the pill's time, yet hovering keeps it; five seconds after the pointer
    // leaves it is gone.
    h.clock->advance(10);
    EXPECT_EQ(s.page(), Page::pill);
    s.setPillHovered(false);
    h.clock->advance(5);
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioShelf, SaveWithoutThePillHidesAtOnce) {
    // With the pill turned off there is nothing to wait for: the shell hides with no clock
    // advance, and no saved id is left behind.
    h.settings->setShowCopiedPill(false);
    const QUuid id = thought(ThoughtBucket::draft);
    s.show();
    s.setOpenThoughtID(id);
    s.action("shelfSave");
    EXPECT_EQ(bucketOf(id), ThoughtBucket::shelf);
    EXPECT_FALSE(h.shell->visible);
    EXPECT_EQ(s.page(), Page::home);
    EXPECT_TRUE(s.savedID().isNull());
}

TEST_F(StudioShelf, RestoreFromTrashAndSaveFromShared) {
    const QUuid a = thought(ThoughtBucket::trash);
    const QUuid b = thought(ThoughtBucket::trash);
    s.browse(Page::trash);
    s.action("selectAll");
    s.action("restore");
    EXPECT_EQ(s.toast(), "Restored to Shelf · Z Undo");
    EXPECT_EQ(s.page(), Page::shelf);
    EXPECT_EQ(s.picked(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(s.selected(), b);  // the first of them in the store's order
    // One undo takes back the restore of the whole picked set.
    undo();
    EXPECT_EQ(bucketOf(a), ThoughtBucket::trash);

    const QUuid shared = thought(ThoughtBucket::shared);
    s.browse(Page::recent);
    // No card is picked by hand, so the action has to work from what browse() left selected.
    s.action("shelfSave");
    EXPECT_EQ(s.toast(), "Saved to Shelf · Z Undo");
    EXPECT_EQ(bucketOf(shared), ThoughtBucket::shelf);
}

TEST_F(StudioShelf, SaveRefusals) {
    const QUuid id = thought(ThoughtBucket::shelf);
    s.browse(Page::shelf);
    // Already on the Shelf: saving changes nothing, and the empty toast shows that no undo is
    // offered.
    s.action("shelfSave");
    EXPECT_EQ(s.toast(), "");
    EXPECT_EQ(bucketOf(id), ThoughtBucket::shelf);
    s.browse(Page::recent);
    s.action("shelfSave");
    EXPECT_EQ(s.toast(), "");
}

TEST_F(StudioShelf, DiscardDraft) {
    const QUuid id = thought(ThoughtBucket::draft);
    s.setOpenThoughtID(id);
    s.action("discard");
    EXPECT_EQ(bucketOf(id), ThoughtBucket::trash);
    EXPECT_EQ(s.toast(), "Moved to Trash · Z Undo");
    EXPECT_EQ(s.page(), Page::home);
    undo();
    // Undoing a discard does not make the thought a draft again; it lands on the Shelf.
    EXPECT_EQ(bucketOf(id), ThoughtBucket::shelf);
}

TEST_F(StudioShelf, RemoveCaptures) {
    const QUuid id = thought(ThoughtBucket::draft, 3);
    s.open(id, true, 0);
    // Opening lands on the last of the three captures. The index checks below count down from
    // here, so a wrong start ends the test.
    ASSERT_EQ(s.index(), 2);
    s.action("delete");
    EXPECT_EQ(s.toast(), "Capture removed");
    // Removing the last capture steps back, 2 to 1. Removing the first, further down, keeps index
    // 0, where f2.png has moved up.
    EXPECT_EQ(s.index(), 1);
    EXPECT_EQ(h.shelf().item(id)->files.size(), 2);
    // The file leaves the disk at once, and this toast, unlike the others, offers no undo.
    EXPECT_FALSE(QFileInfo::exists(h.file("f3.png")));

    s.selectCapture(0);
    s.action("delete");
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(h.shelf().item(id)->files, QStringList({"f2.png"}));

    // One capture is left, so the whole thought goes to the Trash instead of staying behind empty.
    s.action("delete");
    EXPECT_EQ(s.toast(), "Moved to Trash · Z Undo");
    EXPECT_EQ(bucketOf(id), ThoughtBucket::trash);
    EXPECT_EQ(s.page(), Page::home);

    // Opened from the Trash gallery, the only capture goes for good and Back lands in the gallery.
    s.browse(Page::trash);
    s.open(id, false, 0);
    s.action("delete");
    EXPECT_EQ(s.toast(), "Permanently deleted · Z Undo");
    EXPECT_EQ(s.page(), Page::trash);
    EXPECT_FALSE(h.shelf().item(id));
    undo();
    EXPECT_TRUE(h.shelf().item(id));
}

TEST_F(StudioShelf, DeleteGalleryThoughtsKeepsANeighbourSelected) {
    QList<QUuid> cards;
    // Prepending makes cards[0] the last one added and cards[4] the first.
    for (int i = 0; i < 5; ++i) cards.prepend(thought(ThoughtBucket::shelf));  // newest first, as displayed
    s.browse(Page::shelf);
    s.selectCard(cards[2], false, false);
    s.action("delete");
    EXPECT_EQ(s.toast(), "Moved to Trash · Z Undo");
    // With 0, 1, 2, 3, 4 on show, deleting 2 selects 3, the card that moves into its place.
    EXPECT_EQ(s.selected(), cards[3]);
    EXPECT_EQ(s.picked(), QSet<QUuid>{cards[3]});

    s.selectCard(cards[4], false, false);
    s.action("delete");
    EXPECT_EQ(s.selected(), cards[3]);  // the new last one

    // Cards 0, 1 and 3 remain. The ids are given outright, so the selected card 3 is not touched.
    s.deleteThoughts({cards[0], cards[1]});
    EXPECT_EQ(s.toast(), "Moved 2 to Trash · Z Undo");
    EXPECT_EQ(s.selected(), cards[3]);  // unselected thoughts went; the selection stays

    s.action("delete");
    EXPECT_EQ(s.page(), Page::home);  // the Shelf is empty now
    undo();
}

TEST_F(StudioShelf, DeleteOnTheTrashPageIsPermanentWithUndo) {
    const QUuid a = thought(ThoughtBucket::trash);
    const QUuid b = thought(ThoughtBucket::trash);
    const QUuid c = thought(ThoughtBucket::trash);
    const QUuid kept = thought(ThoughtBucket::shelf);
    s.browse(Page::trash);
    s.deleteThoughts({a, b, c});
    EXPECT_EQ(s.toast(), "Permanently deleted 3 · Z Undo");
    // The Trash is empty after this, so the controller leaves it for the Shelf and selects the one
    // thought there.
    EXPECT_EQ(s.page(), Page::shelf);
    EXPECT_EQ(s.selected(), kept);
    undo();
    EXPECT_TRUE(h.shelf().item(a));
}

TEST_F(StudioShelf, EmptyTrash) {
    // With nothing in the Trash the call is silent; a toast would offer an undo of nothing.
    s.emptyTrash();
    EXPECT_EQ(s.toast(), "");
    thought(ThoughtBucket::trash);
    s.browse(Page::trash);
    s.emptyTrash();
    EXPECT_EQ(s.toast(), "Trash emptied · Z Undo");
    EXPECT_TRUE(s.selected().isNull());
    EXPECT_EQ(h.shelf().trashCount(), 0);
}

TEST_F(StudioShelf, StoreUndoRepairsTheGallerySelection) {
    const QUuid a = thought(ThoughtBucket::shelf);
    const QUuid b = thought(ThoughtBucket::shelf);
    s.browse(Page::shelf);
    s.selectCard(a, false, false);
    s.action("delete");
    // Deleting `a` moved the selection to `b`. The undo brings `a` back into the list but must not
    // pull the selection to it.
    s.action("z");
    EXPECT_EQ(s.toast(), "Undone");
    EXPECT_EQ(s.selected(), b);  // still listed: kept
    EXPECT_EQ(s.picked(), QSet<QUuid>{b});
}
