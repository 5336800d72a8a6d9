/*
 * Checks the pill from its badge rule up to its rendered pixels. Most tests set saved thought,
 * file and flags on the harness's studio and expect a pill built on it to follow without being
 * told. Transitions run on the fixture's stepped clock, so a test can stop partway, compare
 * opacity and scale with the reported presence, then run on to rest. Tests that look partway turn
 * reduce motion off first. Two tests also save their sheets as images.
 */
#include "workspace/UnifiedPillBar.h"

#include "gallery/DragSource.h"
#include "gallery/Thumbnail.h"
#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "kit/KitFont.h"
#include "kit/Spinner.h"
#include "kit/TransitionEffect.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/PillLook.h"
#include "workspace/PillThumbnail.h"
#include "workspace/WorkspacePicture.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;

// The order is preparing, shelved, copied, then a count above one. Each case sets a lower-ranked
// state beside the winner where there is one, so swapping two ranks fails a case. Fields left out
// keep their defaults, which is how the last case stands for a single file.
TEST(PillLook, TheBadgeIsTheFirstThatApplies) {
    const struct {
        const char* name;
        PillState state;
        PillBadge badge;
    } cases[] = {
        {"preparing and shelved", {.preparing = true, .shelved = true, .count = 3}, PillBadge::spinner},
        {"shelved and copied", {.shelved = true, .copied = true}, PillBadge::shelf},
        {"the check outranks the count", {.copied = true, .count = 3}, PillBadge::check},
        {"ready with three", {.count = 3}, PillBadge::count},
        {"ready with one", {}, PillBadge::none},
    };
    for (const auto& c : cases) EXPECT_EQ(pillBadge(c.state), c.badge) << c.name;
}

namespace {

class PillBarTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no text is measured or drawn
    // without the kit's font.
    void SetUp() override { ASSERT_TRUE(KitFont::ensureLoaded()); }

    // Makes a draft thought with the given number of files and returns its id. The first file
    // creates the thought and the rest are added to that id, so at least one file is needed. The
    // counter rises with each file, so a second call in the same test makes new names: three files
    // give p1-0, p2-1 and p3-2, and the next call starts at p4-0.
    QUuid thoughtOf(int files) {
        QStringList names;
        for (int i = 0; i < files; ++i) names << h.png(QStringLiteral("p%1-%2.png").arg(++counter).arg(i), {60, 120});
        const QUuid id = h.shelf().add(names.first(), std::nullopt, ThoughtBucket::draft);
        for (int i = 1; i < files; ++i) h.shelf().add(names[i], id, ThoughtBucket::draft);
        return id;
    }

    // Members are built in this order and destroyed in reverse, so the animator is in place before
    // the harness and outlives it.
    test::SteppedAnimator animator{true};
    StudioHarness h;
    int counter = 0;
};

}  // namespace

TEST_F(PillBarTest, CountsTheSavedThoughtsFilesAndAGoneThoughtAsOne) {
    EXPECT_EQ(pillStateOf(*h.studio).count, 1);
    const QUuid three = thoughtOf(3);
    h.studio->setSavedID(three);
    EXPECT_EQ(pillStateOf(*h.studio).count, 3);
    // An id the shelf does not know must fall back to one, the same as no saved thought at all.
    h.studio->setSavedID(QUuid::createUuid());
    EXPECT_EQ(pillStateOf(*h.studio).count, 1);
}

TEST_F(PillBarTest, WithoutAThoughtNothingClicksOrDragsAndWithoutAFileNoThumbnail) {
    UnifiedPillBar pill(*h.studio);
    pill.resize(316, 54);
    pill.show();
    EXPECT_TRUE(pill.dragSource()->isHidden());
    EXPECT_TRUE(pill.thumbnail()->isHidden());
    EXPECT_EQ(pill.texts(), (PillTexts{"Capture Ready", "Drag into any app or paste"}));

    // The pill already exists here, so these checks also show that it follows later changes. With
    // three files copied the check takes the badge, and the headline carries the number instead.
    const QUuid id = thoughtOf(3);
    h.studio->setSavedID(id);
    h.studio->setSavedFile(h.file(h.shelf().item(id)->files.first()));
    h.studio->setPillCopied(true);
    EXPECT_FALSE(pill.dragSource()->isHidden());
    EXPECT_EQ(pill.dragSource()->id(), id);
    EXPECT_FALSE(pill.thumbnail()->isHidden());
    EXPECT_EQ(pill.thumbnail()->badge(), PillBadge::check);
    EXPECT_EQ(pill.texts().headline, QStringLiteral("Copied 3 · Ctrl+V"));
    EXPECT_EQ(pill.mainArea()->accessibleName(), QStringLiteral("Copied 3 · Ctrl+V. Drag into any app or paste"));

    // For assistive technology the main area is one button whose press does what a click does.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(pill.mainArea());
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Copied 3 · Ctrl+V. Drag into any app or paste"));
    ASSERT_TRUE(element->actionInterface());
    // The press goes through the accessibility interface alone, with no mouse event, and must
    // still reopen the saved thought.
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.studio->page(), Page::editor) << "reopened";
    EXPECT_EQ(h.studio->selected(), id);
}

TEST_F(PillBarTest, CopyStandsInForDismissWhileACopyMustBeRetried) {
    UnifiedPillBar pill(*h.studio);
    pill.resize(316, 54);
    pill.show();
    EXPECT_FALSE(pill.dismissButton()->isHidden());
    EXPECT_TRUE(pill.copyButton()->isHidden());
    h.studio->setPillRetryCopy(true);
    EXPECT_TRUE(pill.dismissButton()->isHidden());
    EXPECT_FALSE(pill.copyButton()->isHidden());
    EXPECT_EQ(pill.texts(), (PillTexts{"Ready to copy", "Clipboard changed · Click to copy"}));
    // Pressed through assistive technology, it copies again.
    h.studio->setSavedID(thoughtOf(1));
    // With a retry pending the same press copies instead of reopening, which clears the retry flag
    // and sets the copied one.
    QAccessible::queryAccessibleInterface(pill.mainArea())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(h.studio->pillRetryCopy());
    EXPECT_TRUE(h.studio->pillCopied());
    h.studio->setSavedID({});
    h.studio->setPillCopied(false);

    h.studio->setPillRetryCopy(false);
    // The shell must be showing before the click, or the last check would pass without the button
    // doing anything.
    h.studio->show();
    ASSERT_TRUE(h.shell->isVisible());
    QTest::mouseClick(pill.dismissButton(), Qt::LeftButton, {}, pill.dismissButton()->rect().center());
    EXPECT_FALSE(h.shell->isVisible());
}

TEST_F(PillBarTest, PointingAtThePillHoldsItOpen) {
    UnifiedPillBar pill(*h.studio);
    pill.resize(316, 54);
    pill.show();
    // The events are sent straight to the pill, so the result does not depend on where the real
    // cursor is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&pill, &enter);
    EXPECT_TRUE(h.studio->pillHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pill, &leave);
    EXPECT_FALSE(h.studio->pillHovered());
}

TEST_F(PillBarTest, RendersEachHeadline) {
    const QUuid id = thoughtOf(3);
    const QString file = h.file(h.shelf().item(id)->files.first());
    struct Look {
        const char* name;
        std::function<void(Studio&)> set;
    };
    const Look looks[] = {
        {"preparing", [](Studio& s) { s.setPillPreparing(true); }},
        {"copied", [](Studio& s) { s.setPillCopied(true); }},
        {"saved", [](Studio& s) { s.setPillShelved(true); }},
        {"ready", [](Studio&) {}},
        {"retry", [](Studio& s) { s.setPillRetryCopy(true); }},
    };
    // Five looks of 316 by 54 points stacked in one column at two pixels a point: 632 by 540
    // pixels.
    QImage sheet(QSize(316, 54 * int(std::size(looks))) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(test::kShellTint);
    for (std::size_t i = 0; i < std::size(looks); ++i) {
        // The studio is shared by all the looks, so flags left from the previous one are cleared
        // first; a leftover preparing flag would outrank the copied look's badge.
        h.studio->setPillPreparing(false);
        h.studio->setPillCopied(false);
        h.studio->setPillShelved(false);
        h.studio->setPillRetryCopy(false);
        h.studio->setSavedID(id);
        h.studio->setSavedFile(file);
        looks[i].set(*h.studio);
        UnifiedPillBar pill(*h.studio);
        pill.resize(316, 54);
        pill.show();
        pill.grab();
        // The picture may arrive after the first paint, so the sheet is drawn only once it is
        // there.
        ASSERT_TRUE(waitUntil([&] { return pill.thumbnail()->thumbnail()->picture().has_value(); }, 10000));
        // Drawing the children without the window background leaves the sheet's tint behind each
        // row.
        pill.render(&sheet, QPoint(0, 54 * int(i)), {}, QWidget::DrawChildren);
        if (!pill.dismissButton()->isHidden()) {
            // Where the close glyph's strokes cross: light on the dark glass, whatever the desktop's palette.
            QWidget* dismiss = pill.dismissButton();
            // Positions are in points but pixels are read at double scale, so the second row's
            // offset of 54 becomes pixel 108. The retry look hides this button and skips the
            // check.
            const QPoint middle = dismiss->mapTo(&pill, dismiss->rect().center()) + QPoint(0, 54 * int(i));
            EXPECT_GT(qGray(sheet.pixel(middle * 2)), 200) << looks[i].name;
        }
    }
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/renders");
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/pill-headlines.png")));
}

// The thumbnail comes in scaled up from 0.85 about its centre as it fades in, and leaves the same way;
// under reduce motion it only appears. Rendered into a sheet at an offset, as the island draws it.
TEST_F(PillBarTest, TheThumbnailComesAndGoesScaledAboutItsCentre) {
    const QUuid id = thoughtOf(1);
    const QString file = h.file(h.shelf().item(id)->files.first());
    {
        // In the cache already, so the picture shows from the first frame it comes in.
        Thumbnail warm(file);
        warm.grab();
        ASSERT_TRUE(waitUntil([&] { return warm.picture().has_value(); }, 10000));
    }
    animator.animator()->setReduceMotion(false);
    UnifiedPillBar pill(*h.studio);
    pill.resize(316, 54);
    pill.show();
    h.studio->setSavedID(id);
    h.studio->setPillCopied(true);
    // The file is set last because its arrival brings the thumbnail in; the thought and the copied
    // flag alone show none.
    h.studio->setSavedFile(file);
    PillThumbnail* thumb = pill.thumbnail();
    animator.clock()->advance(0.05);
    const double presence = pill.thumbnailPresence();
    // Both bounds make sure the clock stopped partway; at either end the checks below would prove
    // little.
    ASSERT_GT(presence, 0.05);
    ASSERT_LT(presence, 0.95);
    auto* effect = qobject_cast<TransitionEffect*>(thumb->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_NEAR(effect->frame().opacity, presence, 1e-9);
    // The scale runs from 0.85 to 1 with presence, so a presence of 0.5 gives 0.925.
    EXPECT_NEAR(effect->frame().transform.m11(), 0.85 + 0.15 * presence, 1e-9);
    const QPointF centre = QRectF(thumb->rect()).center();
    // The centre must map onto itself; scaling about the top left corner would shift it.
    EXPECT_LT((effect->frame().transform.map(centre) - centre).manhattanLength(), 1e-6);

    // The sheet is two rows high and the pill goes in the second, so an effect that ignored the
    // drawing offset would miss its place.
    QImage sheet(QSize(316, 54 * 2) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(test::kShellTint);
    pill.render(&sheet, QPoint(0, 54), {}, QWidget::DrawChildren);
    // Half the side is added as a fraction because an integer rectangle's centre is rounded; the
    // sum is then moved down a row and doubled into pixels.
    const QPointF middle = (QPointF(thumb->mapTo(&pill, thumb->rect().topLeft())) +
                            QPointF(PillThumbnail::kSide / 2.0, PillThumbnail::kSide / 2.0) + QPointF(0, 54)) *
                           2;
    const QColor seen = sheet.pixelColor(middle.toPoint());
    EXPECT_GT(seen.green(), test::kShellTint.green() + 30) << "the picture in its own place, faded";
    EXPECT_LT(seen.green(), 250) << "not yet at full strength";
    EXPECT_EQ(sheet.pixelColor(QPoint(2, 2)), test::kShellTint) << "nothing drawn in the row above";
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/renders");
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/pill-thumbnail-entering.png")));

    animator.run(2);
    EXPECT_EQ(pill.thumbnailPresence(), 1);
    EXPECT_FALSE(thumb->graphicsEffect()) << "a thumbnail at rest draws straight";

    h.studio->setSavedFile({});
    animator.clock()->advance(0.05);
    ASSERT_TRUE(thumb->isVisible()) << "still leaving";
    // The effect is fetched again because the entering one was dropped when the thumbnail came to
    // rest.
    effect = qobject_cast<TransitionEffect*>(thumb->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_LT(effect->frame().transform.m11(), 1);
    animator.run(2);
    EXPECT_TRUE(thumb->isHidden());

    animator.animator()->setReduceMotion(true);
    h.studio->setSavedFile(file);
    // The clock has not moved since the file was set, so the thumbnail must be fully present
    // within that call.
    EXPECT_EQ(pill.thumbnailPresence(), 1) << "under reduce motion it is simply there";
    EXPECT_FALSE(thumb->graphicsEffect());
}

TEST_F(PillBarTest, ThePreparingBadgeTurnsTheKitsSpinnerAndANewBadgeFadesInOverIt) {
    const QUuid id = thoughtOf(1);
    animator.animator()->setReduceMotion(false);
    h.studio->setSavedID(id);
    h.studio->setSavedFile(h.file(h.shelf().item(id)->files.first()));
    // Set before the pill is built, so the spinner is its first badge and has nothing to fade
    // from.
    h.studio->setPillPreparing(true);
    UnifiedPillBar pill(*h.studio);
    pill.resize(316, 54);
    pill.show();
    PillThumbnail* thumb = pill.thumbnail();
    EXPECT_EQ(thumb->badgeShown(), 1) << "the first badge is simply there";
    EXPECT_TRUE(thumb->spinner()->isVisible());
    EXPECT_FALSE(thumb->spinner()->graphicsEffect());

    // Preparing outranks copied, so it has to be off before the check can show.
    h.studio->setPillPreparing(false);
    h.studio->setPillCopied(true);
    EXPECT_EQ(thumb->badge(), PillBadge::check);
    animator.clock()->advance(0.05);
    const double shown = thumb->badgeShown();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 1);
    ASSERT_TRUE(thumb->spinner()->isVisible()) << "the spinner fades out under the check";
    auto* fading = qobject_cast<TransitionEffect*>(thumb->spinner()->graphicsEffect());
    ASSERT_TRUE(fading);
    // The two badges cross over: with the check at 0.3 the spinner is at 0.7.
    EXPECT_NEAR(fading->frame().opacity, 1 - shown, 1e-9);
    animator.run(2);
    EXPECT_EQ(thumb->badgeShown(), 1);
    EXPECT_FALSE(thumb->spinner()->isVisible());
}
