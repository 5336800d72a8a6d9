/*
 * Exercises the capture dock from its sizing and wording rules up to live widgets. The fixture
 * stores PNGs as one thought, opens it in the studio and hands a copy to a dock; changes made
 * through the shelf or studio then have to show up in the dock's tiles, ring, scroll position and
 * menus. Animation runs on a clock that the tests step by hand, so mid-way states can be checked,
 * while pictures and large sidecars load in the background and are waited for. Some tests also
 * save renders to look at.
 */
#include "workspace/CaptureStackDock.h"

#include "gallery/Thumbnail.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/KitFont.h"
#include "kit/TransitionEffect.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/DockRules.h"
#include "workspace/DockTile.h"
#include "workspace/WorkspacePicture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

TEST(DockRules, MetricsHelpAndNames) {
    // Tiles repeat every 53 points and the row adds 3 once: one tile gives 53 + 3 = 56, three give
    // 162.
    EXPECT_EQ(dockRules::rowWidth(1), 56);
    EXPECT_EQ(dockRules::rowWidth(3), 53 * 3 + 3);
    EXPECT_EQ(dockRules::rowWidth(500), 53 * 500 + 3);
    // The help names Shift when three conditions meet: the tile is current, the thought is a draft
    // and it has more than one file. Each later row breaks one of them; a tile that isn't current
    // gets no shortcut.
    const struct {
        bool current;
        ThoughtBucket bucket;
        int files;
        const char* help;
    } cases[] = {
        {true, ThoughtBucket::draft, 3, "Delete capture  Ctrl+Shift+⌫"},
        {true, ThoughtBucket::draft, 1, "Delete capture  Ctrl+⌫"},
        {true, ThoughtBucket::shelf, 3, "Delete capture  Ctrl+⌫"},
        {false, ThoughtBucket::draft, 3, "Delete capture"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockRules::deleteHelp(c.current, c.bucket, c.files), QString::fromUtf8(c.help)) << c.files;
    // The index counts from 0 and the spoken name from 1, so index 1 of 3 reads as 2 of 3.
    EXPECT_EQ(dockRules::tileName(1, 3), QStringLiteral("Capture 2 of 3"));
    EXPECT_TRUE(dockRules::showsAddTile(true, false));
    EXPECT_FALSE(dockRules::showsAddTile(false, false));
    EXPECT_FALSE(dockRules::showsAddTile(true, true));
}

namespace {

// The dock on the island's tint at twice the density, saved as renders/`name`.png to look at.
bool saveDock(CaptureStackDock& dock, const QString& name) {
    // A 400 by 68 dock gives an 800 by 136 image. The pixel ratio has to be set before rendering,
    // so that the dock's logical coordinates fill the whole image.
    QImage image(dock.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(test::kShellTint);
    // DrawChildren without DrawWindowBackground leaves the tint filled in above showing behind the
    // tiles.
    dock.render(&image, {}, {}, QWidget::DrawChildren);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/renders");
    QDir().mkpath(folder);
    return image.save(folder + u'/' + name + QStringLiteral(".png"));
}

class DockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(KitFont::ensureLoaded()); }

    // Makes d0.png, d1.png and so on, 60, 80, 100 wide, in one thought, and opens it at its first
    // capture. The returned thought is a copy taken at that moment; later changes to the shelf
    // don't reach it. Needs at least one file, as the id comes from the first add.
    Thought thoughtOf(int files, ThoughtBucket bucket = ThoughtBucket::draft) {
        QUuid id;
        for (int i = 0; i < files; ++i) {
            const QString file = h.png(QStringLiteral("d%1.png").arg(i), {60 + 20 * i, 120});
            // The first add has no thought to join and yields the new id. Later adds pass that id,
            // and the comma expression drops their result to keep it.
            id = i == 0 ? h.shelf().add(file, std::nullopt, bucket) : (h.shelf().add(file, id, bucket), id);
        }
        h.studio->show();
        h.studio->open(id, false, 0);
        return *h.shelf().item(id);
    }

    // Declared before the harness, so it is built first and destroyed last. Tests that need motion
    // turn reduce motion off before they build a dock.
    test::SteppedAnimator animator{true};
    StudioHarness h;
};

}  // namespace

TEST_F(DockTest, OneTileForEachCaptureWithTheRingOnTheCurrentOne) {
    const Thought thought = thoughtOf(3);
    CaptureStackDock dock(*h.studio, thought);
    dock.resize(400, 68);
    dock.show();
    ASSERT_EQ(dock.tiles().size(), 3);
    EXPECT_EQ(dock.scrollArea()->width(), dockRules::rowWidth(3));
    EXPECT_TRUE(dock.tile(0)->isCurrent());
    EXPECT_EQ(dock.tile(0)->accessibleName(), QStringLiteral("Capture 1 of 3"));
    // The ring starts at 5 and moves one tile pitch per capture, so the third capture puts it at 5
    // + 2 * 53 = 111.
    EXPECT_EQ(dock.ringRect().left(), 5);
    EXPECT_EQ(dock.tile(0)->deleteBadge()->toolTip(), QStringLiteral("Delete capture  Ctrl+Shift+⌫"));
    EXPECT_EQ(dock.tile(1)->deleteBadge()->toolTip(), QStringLiteral("Delete capture"));
    // The empty string stands for the separator above deleting.
    EXPECT_EQ(dock.menuTitles(0),
              (QStringList{"Copy This Capture", "Copy Whole Thought", QString(), "Delete Capture"}));

    QTest::mouseClick(dock.tile(2), Qt::LeftButton);
    EXPECT_EQ(h.studio->index(), 2);
    EXPECT_TRUE(dock.tile(2)->isCurrent());
    EXPECT_EQ(dock.ringRect().left(), 5 + 2 * 53);
}

// A capture narrated over with thousands of taps: its sidecar is read off the main thread, and its tile
// takes the video and voice badges once the read is in; the others have theirs at once.
TEST_F(DockTest, ATileWhoseSidecarIsLargeTakesItsBadgesOnceTheyAreRead) {
    ClipTimeline narrated;
    // The height wraps every 1000 marks, which keeps each point between 0 and 0.999 while the file
    // grows large.
    for (int i = 0; i < 4000; ++i) narrated.marks.append({{{QPointF(0.5, 0.001 * (i % 1000)), 0.25}}, {}});
    narrated.voice = {{0, QStringLiteral("d1-voice-1.wav")}};
    ClipTimeline small = narrated;
    // One mark and the voice entry are enough for the same badges, so the two tiles differ in the
    // size of their sidecars and not in what they should end up showing.
    small.marks.resize(1);
    const Thought thought = thoughtOf(2);
    ASSERT_TRUE(small.save(h.file("d0.png")));
    ASSERT_TRUE(narrated.save(h.file("d1.png")));
    // Guards the test itself: a sidecar at or below the limit could be read at once, and the empty
    // badges expected below would then fail for the wrong reason.
    ASSERT_GT(QFileInfo(h.file("d1.json")).size(), ThoughtShelf::kBadgesReadAtOnce);
    CaptureStackDock dock(*h.studio, thought);
    dock.resize(400, 68);
    dock.show();
    const CaptureBadges narratedBadges{true, true, true};
    EXPECT_EQ(dock.tile(0)->badges(), narratedBadges);
    // No events are processed between building the dock and this check, so a result from the
    // background read can't have been delivered yet.
    EXPECT_EQ(dock.tile(1)->badges(), CaptureBadges{});
    ASSERT_TRUE(waitUntil([&] { return dock.tile(1)->badges() == narratedBadges; }));
    EXPECT_EQ(dock.tile(0)->badges(), narratedBadges);
    ASSERT_TRUE(saveDock(dock, QStringLiteral("dock-large-sidecar")));
}

// Assistive technology sees the dock unless it is told to leave it out (while a narration runs), and again after.
TEST_F(DockTest, LeftOutOfAccessibilityOnRequest) {
    CaptureStackDock dock(*h.studio, thoughtOf(2));
    dock.resize(400, 68);
    dock.show();
    // The same interface is kept through both rounds, so its state has to follow the dock's
    // setting when asked and not be fixed at creation.
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&dock);
    ASSERT_TRUE(seen);
    for (const bool hidden : {true, false}) {
        dock.setHiddenFromAccessibility(hidden);
        EXPECT_EQ(dock.isHiddenFromAccessibility(), hidden);
        EXPECT_EQ(seen->state().invisible, hidden);
        EXPECT_TRUE(dock.isVisible()) << "still on show";
    }
}

TEST_F(DockTest, HoverFollowsTheLastTileEnteredAndNotANarration) {
    CaptureStackDock dock(*h.studio, thoughtOf(2));
    dock.resize(400, 68);
    dock.show();
    dock.tileEntered(0);
    dock.tileEntered(1);
    // The first tile reports leaving after the second was entered.
    dock.tileLeft(0);
    // Leaving a tile clears the hover just when that tile is still the hovered one; otherwise this
    // late report would take the badge away from tile 1.
    EXPECT_EQ(dock.hoveredIndex(), 1);
    EXPECT_TRUE(dock.tile(1)->deleteBadge()->isVisible());
    EXPECT_FALSE(dock.tile(0)->deleteBadge()->isVisible());
    QTest::mouseClick(dock.tile(1)->deleteBadge(), Qt::LeftButton);
    ASSERT_EQ(h.shelf().item(dock.thought().id)->files.size(), 1);
    // The dock follows the store: the removed capture's tile is gone.
    EXPECT_EQ(dock.tiles().size(), 1);
    // With a single capture left, copying it and copying the whole thought would be the same, and
    // the second row is gone.
    EXPECT_EQ(dock.menuTitles(0), (QStringList{"Copy This Capture", QString(), "Delete Capture"}));
    EXPECT_EQ(dock.scrollArea()->width(), 56);
}

TEST_F(DockTest, TheAddTileNeedsASourceAndManyCapturesScroll) {
    const Thought thought = thoughtOf(12);
    CaptureStackDock dock(*h.studio, thought);
    dock.resize(300, 68);
    dock.show();
    EXPECT_EQ(dock.addTile()->isVisible(), h.studio->canCapture());
    // Twelve tiles need 53 * 12 + 3 = 639 points and the dock has 300, so the area has to be
    // narrower than its row.
    EXPECT_LT(dock.scrollArea()->width(), dockRules::rowWidth(12));
    h.studio->selectCapture(11);
    // The current tile is brought to the middle.
    const int scrolled = dock.scrollArea()->horizontalScrollBar()->value();
    // The last tile can't reach the middle without scrolling past the end, so the position stops
    // at the maximum.
    EXPECT_EQ(scrolled, dock.scrollArea()->horizontalScrollBar()->maximum());
}

TEST_F(DockTest, Renders) {
    const Thought thought = thoughtOf(4);
    CaptureStackDock dock(*h.studio, thought);
    dock.resize(420, 68);
    dock.show();
    // Grabbing paints the dock before the wait. Four tiles take 215 of the 420 points, so each is
    // in view and its picture can be expected to load.
    dock.grab();
    for (DockTile* tile : dock.tiles())
        ASSERT_TRUE(waitUntil([&] { return tile->thumbnail()->picture().has_value(); }, 10000));
    dock.tileEntered(1);
    ASSERT_TRUE(saveDock(dock, QStringLiteral("dock-hover")));
}

// A thought of 500 captures: the dock builds at once, scrolls under the wheel, brings the current tile to
// the middle and loads only the pictures it shows.
TEST_F(DockTest, FiveHundredCapturesScrollAndOnlyTheTilesInViewLoad) {
    QUuid id;
    for (int i = 0; i < 500; ++i) {
        const QString file = h.png(QStringLiteral("m%1.png").arg(i), {20, 40});
        id = i == 0 ? h.shelf().add(file, std::nullopt, ThoughtBucket::draft)
                    : (h.shelf().add(file, id, ThoughtBucket::draft), id);
    }
    h.studio->show();
    h.studio->open(id, false, 250);
    ASSERT_EQ(h.studio->index(), 250);
    CaptureStackDock dock(*h.studio, *h.shelf().item(id));
    dock.resize(600, 68);
    dock.show();
    ASSERT_EQ(dock.tiles().size(), 500);
    QScrollArea* area = dock.scrollArea();
    QScrollBar* bar = area->horizontalScrollBar();
    EXPECT_LE(area->width(), 600);
    // The row is 53 * 500 + 3 = 26503 points; what the area doesn't show is the distance left to
    // scroll.
    EXPECT_EQ(bar->maximum(), dockRules::rowWidth(500) - area->width());

    // Gives a tile's distance from the middle of the viewport, negative to the left. A tile
    // centred at 1000 in the row, scrolled by 700 in a viewport 600 wide, gives 1000 - 700 - 300 =
    // 0. One point is allowed for rounding.
    const auto middleOf = [&](int offset) {
        return dock.tile(offset)->geometry().center().x() - bar->value() - area->viewport()->width() / 2.0;
    };
    EXPECT_LE(std::abs(middleOf(250)), 1) << "the current tile in the middle";

    dock.grab();
    ASSERT_TRUE(waitUntil([&] { return dock.tile(250)->thumbnail()->picture().has_value(); }, 10000));
    // Tiles far from 250 must have no picture and no load under way; checking the picture alone
    // would miss a load that had started but not finished.
    for (int far : {0, 100, 400, 499}) {
        EXPECT_FALSE(dock.tile(far)->thumbnail()->picture().has_value()) << far;
        EXPECT_FALSE(dock.tile(far)->thumbnail()->isLoading()) << far;
    }

    h.studio->selectCapture(251);
    EXPECT_LE(std::abs(middleOf(251)), 1);
    // Scrolled away, hidden and shown again: back on the capture on show.
    bar->setValue(0);
    dock.hide();
    dock.show();
    EXPECT_LE(std::abs(middleOf(251)), 1);

    // A plain mouse wheel turns the row sideways, down moving it on to later captures; a sideways swipe too.
    const struct {
        const char* name;
        QPoint angle;
        int direction;
    } wheels[] = {{"wheel down", {0, -120}, 1}, {"wheel up", {0, 120}, -1}, {"swipe", {-120, 0}, 1}};
    for (const auto& w : wheels) {
        // Taken afresh for each event, since the turns add up. The row starts near its middle,
        // which leaves room to move both ways.
        const int before = bar->value();
        QWidget* viewport = area->viewport();
        const QPointF at = QRectF(viewport->rect()).center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, w.angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // sendEvent delivers before it returns, so the bar can be read straight after.
        QApplication::sendEvent(viewport, &wheel);
        EXPECT_EQ(bar->value() > before ? 1 : bar->value() < before ? -1 : 0, w.direction) << w.name;
    }
}

// With motion: a capture added to the open thought comes in as controls do, a removed one fades where it
// stood while the tiles after it slide into its place; the pointer scales a tile a little and its delete
// badge grows out of its centre.
TEST_F(DockTest, TilesComeInAndLeaveAndTheOthersSlide) {
    animator.animator()->setReduceMotion(false);
    const Thought thought = thoughtOf(2);
    CaptureStackDock dock(*h.studio, thought);
    dock.resize(400, 68);
    dock.show();
    EXPECT_FALSE(dock.tile(0)->graphicsEffect()) << "the first tiles are simply there";

    h.shelf().add(h.png(QStringLiteral("d2.png"), {60, 120}), thought.id, ThoughtBucket::draft);
    ASSERT_EQ(dock.tiles().size(), 3);
    DockTile* added = dock.tile(2);
    // Stops part of the way in, where opacity lies strictly between 0 and 1 and the scale between
    // 0.9 and 1. At rest the effect is removed altogether.
    animator.clock()->advance(0.08);
    auto* effect = qobject_cast<TransitionEffect*>(added->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_GT(effect->frame().opacity, 0);
    EXPECT_LT(effect->frame().opacity, 1);
    EXPECT_GT(effect->frame().transform.m11(), 0.9 - 1e-9);
    EXPECT_LT(effect->frame().transform.m11(), 1);
    EXPECT_TRUE(saveDock(dock, QStringLiteral("dock-tile-entering")));
    animator.run(2);
    EXPECT_FALSE(added->graphicsEffect());

    // The removed tile is deleted during the test, so a guarded pointer is needed to see it go.
    // The second tile survives and a plain pointer will do.
    QPointer<DockTile> first = dock.tile(0);
    DockTile* second = dock.tile(1);
    const int firstX = first->x(), secondX = second->x();
    h.studio->removeCapture(0);
    // The list drops the tile at once although its widget is still fading, so index 0 already
    // means the former second tile. The fading one lets the mouse through.
    ASSERT_EQ(dock.tiles().size(), 2);
    EXPECT_EQ(dock.tile(0), second);
    ASSERT_TRUE(first) << "still fading";
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    animator.clock()->advance(0.04);
    EXPECT_LT(second->x(), secondX);
    EXPECT_GT(second->x(), firstX) << "on its way";
    animator.run(2);
    // Deferred deletes wait for an event loop, and stepping the clock doesn't run one, so they are
    // delivered by hand before checking that the tile is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "gone once faded";
    EXPECT_EQ(second->x(), firstX);

    dock.tileEntered(0);
    animator.clock()->advance(0.03);
    auto* growing = qobject_cast<TransitionEffect*>(second->deleteBadge()->graphicsEffect());
    ASSERT_TRUE(growing) << "the delete badge grows out of its centre";
    EXPECT_LT(growing->frame().transform.m11(), 1);
    animator.run(1);
    // Under the pointer the 46-point content settles at 46 * 1.04 = 47.84 wide.
    EXPECT_NEAR(second->contentRect().width(), 46 * 1.04, 1e-6);
    EXPECT_FALSE(second->deleteBadge()->graphicsEffect());
    dock.tileLeft(0);
    animator.clock()->advance(0.03);
    EXPECT_TRUE(second->deleteBadge()->isVisible()) << "shrinking away";
    // While it shrinks the badge is still visible, so it must let clicks through or a late one
    // could delete the capture.
    EXPECT_TRUE(second->deleteBadge()->testAttribute(Qt::WA_TransparentForMouseEvents));
    animator.run(1);
    EXPECT_FALSE(second->deleteBadge()->isVisible());
}

// The scroll area's width follows the tiles with the same spring: between the old and the new width mid-way,
// exactly the new one at rest, and at once under reduce motion; the bar and the add tile move with it.
TEST_F(DockTest, TheRowWidensAndNarrowsWithTheTiles) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        animator.animator()->setReduceMotion(reduce);
        const Thought thought = thoughtOf(2);
        CaptureStackDock dock(*h.studio, thought);
        dock.resize(400, 68);
        dock.show();
        QScrollArea* area = dock.scrollArea();
        ASSERT_EQ(area->width(), dockRules::rowWidth(2));
        // The bar (3 before the area, 3 after it or 8 after the add tile) stays centred as the area changes.
        const auto barCentred = [&] {
            const QRect a = area->geometry();
            // With the add tile on show, 7 points of gap, its 46 and 8 at the end follow the area;
            // otherwise 3 do.
            const int trailing = dock.addTile()->isVisible() ? 7 + 46 + 8 : 3;
            // Left and right edges add up to the dock's width when the margins match. For a
            // 109-point area at 145 in a dock of 400, without the add tile, that is 142 + 257 =
            // 399, within the point allowed for rounding.
            EXPECT_NEAR((a.left() - 3) + (a.right() + 1 + trailing), dock.width(), 1);
            if (dock.addTile()->isVisible()) {
                EXPECT_EQ(dock.addTile()->x(), a.right() + 1 + 7);
            }
        };

        // The changes run in order on one dock, the second starting where the first ended: 109 to
        // 162, then back to 109.
        const struct {
            const char* change;
            std::function<void()> run;
            int from, to;
        } changes[] = {
            {"added",
             [&] {
                 h.shelf().add(h.png(QStringLiteral("w%1.png").arg(reduce), {60, 120}), thought.id,
                               ThoughtBucket::draft);
             },
             dockRules::rowWidth(2), dockRules::rowWidth(3)},
            {"removed", [&] { h.studio->removeCapture(0); }, dockRules::rowWidth(3), dockRules::rowWidth(2)},
        };
        for (const auto& c : changes) {
            SCOPED_TRACE(c.change);
            c.run();
            // Under reduce motion there is no mid-way state, so the final width is expected
            // without moving the clock.
            if (!reduce) {
                EXPECT_EQ(area->width(), c.from) << "not yet moved";
                animator.clock()->advance(0.06);
                EXPECT_GT(area->width(), std::min(c.from, c.to));
                EXPECT_LT(area->width(), std::max(c.from, c.to));
                barCentred();
                if (c.to > c.from) {
                    EXPECT_TRUE(saveDock(dock, QStringLiteral("dock-widening")));
                }
                animator.run(2);
            }
            EXPECT_EQ(area->width(), c.to);
            barCentred();
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "every tile fits";
        }
    }
}

TEST_F(DockTest, UnderReduceMotionThePointerOnlyBrightensTheBorder) {
    CaptureStackDock dock(*h.studio, thoughtOf(2));
    dock.resize(400, 68);
    dock.show();
    dock.tileEntered(1);
    EXPECT_TRUE(dock.tile(1)->deleteBadge()->isVisible());
    // With motion the hovered content would grow by 1.04; here it keeps its 46 by 54.
    EXPECT_EQ(dock.tile(1)->contentRect().size(), QSizeF(46, 54));
}

// Deleting is the one destructive row of the dock's menu, drawn red as the card's and the More menu's are.
TEST_F(DockTest, TheMenuMarksDeletingAsDestructive) {
    CaptureStackDock dock(*h.studio, thoughtOf(2));
    dock.resize(400, 68);
    dock.show();
    QStringList destructive, plain;
    // Queued before the menu opens, because showMenu doesn't return until the menu closes. The
    // callback runs while it is up, sorts its rows and closes it. If no menu appears, both lists
    // stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                (DestructiveMenuStyle::isDestructive(action) ? destructive : plain) << action->text();
        menu->close();
    });
    dock.showMenu(0, QPoint(0, 0));
    EXPECT_EQ(destructive, QStringList{"Delete Capture"});
    EXPECT_EQ(plain, (QStringList{"Copy This Capture", "Copy Whole Thought"}));
}
