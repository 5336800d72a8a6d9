#include "StudioHarness.h"

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

class StudioNavigation : public ::testing::Test {
protected:
    // The first file is added with no id and so creates the thought; the others join it. All start
    // as drafts and are moved once at the end, so the thought enters its bucket complete.
    QUuid thought(ThoughtBucket bucket, int files = 1) {
        QUuid id;
        for (int i = 0; i < files; ++i) {
            id = h.shelf().add(h.png(QStringLiteral("n%1.png").arg(++m_count)),
                               id.isNull() ? std::nullopt : std::optional<QUuid>(id), ThoughtBucket::draft);
        }
        if (bucket != ThoughtBucket::draft) h.shelf().move({id}, bucket, h.clock->date());
        return id;
    }

    StudioHarness h;
    // Bound to the harness above, so it has to be declared after it.
    Studio& s = *h.studio;
    int m_count = 0;
};

}  // namespace

TEST_F(StudioNavigation, BrowseAnyOtherPageMeansTheShelf) {
    for (Page page : {Page::home, Page::editor, Page::pill}) {
        s.browse(page);
        EXPECT_EQ(s.page(), Page::shelf);
    }
}

TEST_F(StudioNavigation, ClosingTheShelfReturnsToTheEditorPosition) {
    const QUuid t = thought(ThoughtBucket::shelf, 3);
    const QUuid draft = thought(ThoughtBucket::draft);
    s.open(t, false, 2);
    s.action("f");
    EXPECT_EQ(s.page(), Page::shelf);
    s.action("f");
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.selected(), t);
    EXPECT_EQ(s.index(), 2);

    s.action("f");
    // The position to return to is gone once its thought is in the trash, so closing the shelf
    // falls back to home with the draft.
    h.shelf().move({t}, ThoughtBucket::trash, h.clock->date());
    s.action("f");
    EXPECT_EQ(s.page(), Page::home);
    EXPECT_EQ(s.openThoughtID(), draft);
}

TEST_F(StudioNavigation, BackFromAnEditorOpenedInAGalleryRestoresIt) {
    const QUuid a = thought(ThoughtBucket::shared);
    const QUuid b = thought(ThoughtBucket::shared);
    const QUuid c = thought(ThoughtBucket::shared);
    const QUuid draft = thought(ThoughtBucket::draft);
    s.setOpenThoughtID(draft);
    s.action("2");
    s.selectCard(c, false, false);
    // The last flag adds one card to the selection. b was made between a and c and stays out, so
    // this is not a range.
    s.selectCard(a, false, true);
    ASSERT_EQ(s.picked(), (QSet<QUuid>{a, c}));
    s.open(a, false, 0);
    EXPECT_EQ(s.page(), Page::editor);
    h.shelf().move({c}, ThoughtBucket::trash, h.clock->date());
    s.action("back");
    EXPECT_EQ(s.page(), Page::recent);
    EXPECT_EQ(s.selected(), a);
    EXPECT_EQ(s.picked(), QSet<QUuid>{a});  // c is no longer listed
    EXPECT_EQ(s.openThoughtID(), draft);
    s.action("back");
    EXPECT_EQ(s.page(), Page::home);
    Q_UNUSED(b);
}

TEST_F(StudioNavigation, EnteringAGalleryFocusesItsFirstCard) {
    const QUuid older = thought(ThoughtBucket::trash);
    const QUuid newer = thought(ThoughtBucket::trash);
    s.browse(Page::trash);
    // The newest card comes first. Nothing here was shared, so the recent page below has no card
    // to focus.
    EXPECT_EQ(s.selected(), newer);
    EXPECT_EQ(s.picked(), QSet<QUuid>{newer});
    s.browse(Page::recent);
    EXPECT_TRUE(s.selected().isNull());
    EXPECT_TRUE(s.picked().isEmpty());
    Q_UNUSED(older);
}

TEST_F(StudioNavigation, TabCyclesGalleriesAndResumesTheEditor) {
    thought(ThoughtBucket::shelf);
    s.browse(Page::trash);
    s.action("tab");
    EXPECT_EQ(s.page(), Page::shelf);
    s.action("backtab");
    EXPECT_EQ(s.page(), Page::trash);

    const QUuid draft = thought(ThoughtBucket::draft, 2);
    s.setOpenThoughtID(draft);
    s.home();
    s.setIndex(1);
    s.action("tab");
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.index(), 1);
    s.action("tab");
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioNavigation, EditorStepsWrapThroughTheCaptures) {
    const QUuid t = thought(ThoughtBucket::draft, 3);
    s.open(t, false, 0);
    // With three captures, stepping back from 0 wraps to 2, and stepping on from 2 wraps to 0.
    s.action("previous");
    EXPECT_EQ(s.index(), 2);
    s.action("next");
    EXPECT_EQ(s.index(), 0);
}

TEST_F(StudioNavigation, BackOnHomeHidesOrHidesTheCode) {
    s.show();
    s.setRevealCode(true);
    // Back undoes one thing at a time: the revealed code goes first, and only the next press hides
    // the window.
    s.action("back");
    EXPECT_FALSE(s.revealCode());
    EXPECT_TRUE(h.shell->visible);
    s.action("back");
    EXPECT_FALSE(h.shell->visible);
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioNavigation, ABusyCaptureFreezesTheGallerySelection) {
    const QUuid a = thought(ThoughtBucket::shelf);
    thought(ThoughtBucket::shelf);
    s.browse(Page::shelf);
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.action("s");
    // The fake device holds the screenshot until finishScreenshot(), so the studio is still busy
    // when the move is tried.
    ASSERT_TRUE(s.busy());
    const QUuid before = s.selected();
    s.move(1, true, false);
    EXPECT_EQ(s.selected(), before);
    h.usb->finishScreenshot();
    Q_UNUSED(a);
}
