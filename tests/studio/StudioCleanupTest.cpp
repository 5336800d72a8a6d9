/*
 * Runs the studio's automatic cleanup and its manual clear commands against a test clock, then
 * checks which thoughts are left and which page, open thought and selection the studio ends on.
 * The fixture fills the shelf with back-dated thoughts, a test starts the loop, and advancing the
 * clock lets a due run happen. Tests that delete straight from the shelf call the selection sync
 * themselves before they look at the studio.
 */
#include "StudioHarness.h"

#include "studio/CleanupSchedule.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

constexpr double kDay = 86400;

class StudioCleanup : public ::testing::Test {
protected:
    // Adds the thought as a draft, then moves it with a date in the past, so its age counts from
    // that move: 2 days ago is the clock's date less 172800 s. A draft is not moved, so daysAgo
    // has no effect on it.
    QUuid thought(ThoughtBucket bucket, double daysAgo = 0) {
        const QString name = QStringLiteral("c%1.png").arg(++m_counter);
        const QUuid id = h.shelf().add(h.png(name), std::nullopt, ThoughtBucket::draft);
        if (bucket != ThoughtBucket::draft) h.shelf().move({id}, bucket, h.clock->date().plus(-daysAgo * kDay));
        return id;
    }
    bool holds(const QUuid& id) const { return h.shelf().item(id).has_value(); }
    ThoughtBucket bucketOf(const QUuid& id) const { return h.shelf().item(id)->bucket; }
    // Lets the loop's due run happen; its purge sweeps in the background, and once the run is over
    // (or skipped) the loop waits again.
    void runDue(double seconds) {
        h.clock->advance(seconds);
        // A pending call shows that the loop has armed its next wait. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(waitUntil([this] { return h.clock->pendingCalls() > 0; }));
    }

    StudioHarness h;
    // Bound to the studio inside h, so h must stay declared first.
    Studio& s = *h.studio;
    int m_counter = 0;
};

}  // namespace

TEST_F(StudioCleanup, FirstPurgeAtOnceThenEverySixHoursUnlessBusy) {
    const QUuid older = thought(ThoughtBucket::draft);
    const QUuid current = thought(ThoughtBucket::draft);
    ASSERT_EQ(s.draftID(), current);
    s.startAutomaticCleanup();
    // Starting the loop purges nothing by itself; the first run needs a turn of the clock, even
    // one of 0 seconds.
    EXPECT_EQ(bucketOf(older), ThoughtBucket::draft);
    runDue(0);
    EXPECT_EQ(bucketOf(older), ThoughtBucket::trash);
    EXPECT_EQ(bucketOf(current), ThoughtBucket::draft);

    // A run due while a recording is under way is skipped, not made up once it has ended.
    const QUuid second = thought(ThoughtBucket::draft);
    const QUuid newest = thought(ThoughtBucket::draft);
    h.phone->become(WirelessPhase::recording);
    ASSERT_TRUE(s.busy());
    runDue(CleanupSchedule::kPeriodSeconds);
    EXPECT_EQ(bucketOf(second), ThoughtBucket::draft);
    h.phone->become(WirelessPhase::ready);
    // The skipped run still started a new full period. One second short of it nothing has changed,
    // and the last second brings the run that trashes the stale draft.
    runDue(CleanupSchedule::kPeriodSeconds - 1);
    EXPECT_EQ(bucketOf(second), ThoughtBucket::draft);
    runDue(1);
    EXPECT_EQ(bucketOf(second), ThoughtBucket::trash);
    EXPECT_EQ(bucketOf(newest), ThoughtBucket::draft);
}

TEST_F(StudioCleanup, APurgedOpenThoughtGivesWayToTheDraft) {
    const QUuid old = thought(ThoughtBucket::trash, 2);
    const QUuid draft = thought(ThoughtBucket::draft);
    s.show();
    s.open(old, false, 0);
    ASSERT_EQ(s.page(), Page::editor);
    s.startAutomaticCleanup();
    runDue(0);
    EXPECT_FALSE(holds(old));
    EXPECT_EQ(s.openThoughtID(), draft);
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioCleanup, GalleryKeepsAListedFocusElseTakesTheFirst) {
    const QUuid expired = thought(ThoughtBucket::shared, 8);
    const QUuid kept = thought(ThoughtBucket::shared, 1);
    const QUuid fresh = thought(ThoughtBucket::shared);
    s.show();
    s.browse(Page::recent);
    s.selectCard(kept, false, false);
    // The third flag extends the pick, so kept and expired are both picked and the focus is on
    // expired.
    s.selectCard(expired, false, true);
    s.startAutomaticCleanup();
    runDue(0);
    EXPECT_FALSE(holds(expired));
    // The focus (the expired card) went: the first listed card takes it alone.
    EXPECT_EQ(s.selected(), fresh);
    EXPECT_EQ(s.picked(), QSet<QUuid>({fresh}));

    s.selectCard(kept, false, false);
    s.selectCard(fresh, false, true);
    // Nothing is deleted here, so both picked cards are still listed and the sync must leave focus
    // and pick as they are.
    h.shelf().deleteThoughts({});
    s.syncSelectionAfterCleanup();
    EXPECT_EQ(s.selected(), fresh);
    EXPECT_EQ(s.picked(), QSet<QUuid>({kept, fresh}));
}

TEST_F(StudioCleanup, AnEmptiedShelfPageGoesHome) {
    const QUuid one = thought(ThoughtBucket::shelf);
    s.show();
    s.browse(Page::shelf);
    h.shelf().deleteThoughts({one});
    s.syncSelectionAfterCleanup();
    EXPECT_EQ(s.page(), Page::home);
    EXPECT_TRUE(s.selected().isNull());
    EXPECT_TRUE(s.picked().isEmpty());

    // An emptied Trash page stays, with nothing selected.
    const QUuid trashed = thought(ThoughtBucket::trash);
    s.browse(Page::trash);
    h.shelf().deleteThoughts({trashed});
    s.syncSelectionAfterCleanup();
    EXPECT_EQ(s.page(), Page::trash);
    EXPECT_TRUE(s.selected().isNull());
}

TEST_F(StudioCleanup, ClearingSharedKeepsTheShelfAndTheDraft) {
    const QUuid shelf = thought(ThoughtBucket::shelf);
    const QUuid shared = thought(ThoughtBucket::shared);
    const QUuid trashed = thought(ThoughtBucket::trash);
    const QUuid stale = thought(ThoughtBucket::draft);
    const QUuid draft = thought(ThoughtBucket::draft);
    s.setSavedID(shelf);
    // The counter goes up before it is used, so c1.png is the file of the first thought, the
    // shelved one.
    s.setSavedFile(h.file("c1.png"));
    CleanupResult result = s.clearSharedStorage();
    // The three are the shared thought, the trashed one and the draft that is no longer current.
    EXPECT_EQ(result.removedThoughts, 3);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(holds(shelf));
    EXPECT_TRUE(holds(draft));
    EXPECT_FALSE(holds(shared) || holds(trashed) || holds(stale));
    EXPECT_EQ(s.savedID(), shelf);  // the pill's thought is still there

    const QUuid another = thought(ThoughtBucket::shared);
    s.setSavedID(another);
    // This time the saved thought itself is removed, so the id and the file are both dropped,
    // although the file name came from the shelved thought.
    s.clearSharedStorage();
    EXPECT_TRUE(s.savedID().isNull());
    EXPECT_TRUE(s.savedFile().isEmpty());
}

TEST_F(StudioCleanup, ClearingEverythingReturnsHome) {
    struct Case {
        const char* name;
        Page page;
    };
    // The cases share one studio, so each starts from what the previous clear left behind.
    for (const Case c : {Case{"home", Page::home}, Case{"editor", Page::editor}, Case{"gallery", Page::shelf},
                         Case{"pill", Page::pill}}) {
        const QUuid id = thought(ThoughtBucket::shelf);
        s.show();
        if (c.page == Page::editor) s.open(id, false, 0);
        if (c.page == Page::shelf) s.browse(Page::shelf);
        if (c.page == Page::pill) {
            s.setSavedID(id);
            s.setPage(Page::pill);
        }
        const CleanupResult result = s.clearAllStorage();
        EXPECT_GE(result.removedThoughts, 1) << c.name;
        EXPECT_TRUE(h.shelf().thoughts().isEmpty()) << c.name;
        EXPECT_EQ(s.page(), Page::home) << c.name;
        EXPECT_TRUE(s.openThoughtID().isNull()) << c.name;
        EXPECT_TRUE(s.selected().isNull() && s.picked().isEmpty()) << c.name;
        EXPECT_TRUE(s.savedID().isNull()) << c.name;
        EXPECT_FALSE(s.hasEditor()) << c.name;
        EXPECT_TRUE(s.picture().isNull()) << c.name;
        EXPECT_EQ(QDir(h.captures).entryList(QDir::Files), QStringList({"Shelf.json"})) << c.name;
    }
}

TEST_F(StudioCleanup, TheFirstAttachStartsTheLoop) {
    const QUuid older = thought(ThoughtBucket::draft);
    thought(ThoughtBucket::draft);
    s.attach();
    // No wait is needed before the check: the stale draft reaches the trash within the clock's
    // turn.
    h.clock->advance(0);
    EXPECT_EQ(bucketOf(older), ThoughtBucket::trash);
}
