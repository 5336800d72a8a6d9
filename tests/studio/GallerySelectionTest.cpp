/*
 * Runs the gallery's selection functions over nine random card ids and compares the focused card,
 * the picked set and the anchor. Each call takes a selection and returns a new one, so multi-step
 * tests feed one result into the next. Cards are named by index, and positions() turns indexes
 * into ids. The last test cycles between gallery pages and needs no cards.
 */
#include "studio/GallerySelection.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class NineCards : public ::testing::Test {
protected:
    NineCards() {
        for (int i = 0; i < 9; ++i) cards.append(QUuid::createUuid());
    }
    GallerySelection at(int i) const { return GallerySelection{cards[i], {cards[i]}, {}}; }
    QSet<QUuid> positions(std::initializer_list<int> list) const {
        QSet<QUuid> ids;
        for (int i : list) ids.insert(cards[i]);
        return ids;
    }
    QList<QUuid> cards;
};

}  // namespace

// With clamping, 7 plus 3 stops at 8; without it, 8 plus 1 wraps to 0. A plain move leaves just
// the target picked and no anchor.
TEST_F(NineCards, ClampedAndWrappingMoves) {
    struct Case {
        int from, step;
        bool clamp;
        int to;
    };
    const Case cases[] = {{8, 1, true, 8},  {8, 1, false, 0}, {0, -1, false, 8}, {7, 3, true, 8},
                          {1, -3, true, 0}, {4, 3, true, 7},  {4, -1, true, 3}};
    for (const Case& c : cases) {
        const GallerySelection moved = movedSelection(cards, at(c.from), c.step, c.clamp, false);
        EXPECT_EQ(moved.selected, cards[c.to]) << c.from << " by " << c.step;
        EXPECT_EQ(moved.picked, positions({c.to}));
        EXPECT_TRUE(moved.anchor.isNull());
    }
}

// The first extending step anchors at card 2, where the focus was. Picks are recomputed from the
// anchor each time: going back from 4 to 1 gives {1, 2}, dropping 3 and 4.
TEST_F(NineCards, ExtendingFromAnAnchor) {
    GallerySelection s = at(2);
    s = movedSelection(cards, s, 1, true, true);
    s = movedSelection(cards, s, 1, true, true);
    EXPECT_EQ(s.picked, positions({2, 3, 4}));
    EXPECT_EQ(s.anchor, cards[2]);
    for (int i = 0; i < 3; ++i) s = movedSelection(cards, s, -1, true, true);
    EXPECT_EQ(s.picked, positions({1, 2}));
    s = movedSelection(cards, s, -1, true, false);
    EXPECT_EQ(s.picked, positions({0}));
    EXPECT_TRUE(s.anchor.isNull());
}

TEST_F(NineCards, UnlistedFocusCountsAsTheFirstCard) {
    GallerySelection s{QUuid::createUuid(), {}, {}};
    EXPECT_EQ(movedSelection(cards, s, 3, true, false).selected, cards[3]);
    // With no cards there is nowhere to move, so even a stale focus comes back unchanged.
    EXPECT_EQ(movedSelection({}, s, 3, true, false), s);
}

TEST_F(NineCards, Clicks) {
    // Shift-click adds the range to what is already picked.
    GallerySelection s{cards[2], positions({2, 7}), {}};
    s = clickedSelection(cards, s, cards[4], true, false);
    EXPECT_EQ(s.picked, positions({2, 3, 4, 7}));
    EXPECT_EQ(s.selected, cards[4]);
    // Without a focus the shift-click selects the card alone.
    s = clickedSelection(cards, GallerySelection{}, cards[5], true, false);
    EXPECT_EQ(s.picked, positions({5}));
    // Command-click toggles.
    s = GallerySelection{cards[1], positions({1, 6}), {}};
    // Unpicking the focused card 1 hands the focus to the remaining pick, 6; unpicking that too
    // leaves the focus null.
    s = clickedSelection(cards, s, cards[1], false, true);
    EXPECT_EQ(s.picked, positions({6}));
    EXPECT_EQ(s.selected, cards[6]);
    s = clickedSelection(cards, s, cards[6], false, true);
    EXPECT_TRUE(s.picked.isEmpty());
    EXPECT_TRUE(s.selected.isNull());
    s = clickedSelection(cards, s, cards[3], false, true);
    EXPECT_EQ(s.picked, positions({3}));
    EXPECT_EQ(s.selected, cards[3]);
    // A card not on the page changes nothing but the anchor.
    GallerySelection anchored{cards[0], positions({0}), cards[0]};
    const GallerySelection untouched = clickedSelection(cards, anchored, QUuid::createUuid(), false, false);
    EXPECT_EQ(untouched.picked, anchored.picked);
    EXPECT_TRUE(untouched.anchor.isNull());
}

// An existing focus survives; the first card gets it only when there was none.
TEST_F(NineCards, SelectAll) {
    GallerySelection s = allSelected(cards, GallerySelection{});
    EXPECT_EQ(s.picked.size(), 9);
    EXPECT_EQ(s.selected, cards[0]);
    s = allSelected(cards, at(5));
    EXPECT_EQ(s.selected, cards[5]);
}

TEST(GalleryCycle, WrapsAround) {
    EXPECT_EQ(cycledGallery(Page::trash, 1), Page::shelf);
    EXPECT_EQ(cycledGallery(Page::shelf, -1), Page::trash);
    EXPECT_EQ(cycledGallery(Page::recent, 1), Page::trash);
}
