/*
 * Tests the host that swaps one content widget for another by animating snapshots while the live
 * widgets stay hidden. setContent starts the swap and hands back the widget it replaced; once the
 * arriving snapshot has settled, the live widget is shown in its place. With reduced motion the
 * swap is complete when the call returns.
 */
#include "kit/TransitionHost.h"
#include "support/SteppedAnimator.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

TEST(TransitionHostTest, SwapsStagesThroughSnapshotsAndHandsOverToTheLiveWidget) {
    SteppedAnimator stepped;
    TransitionHost host;
    host.resize(200, 100);
    auto* home = new QLabel("home");
    // There was no content before, so nothing is handed back.
    EXPECT_EQ(host.setContent(home, ContentTransition::islandMorph(false), Animation::island()), nullptr);
    EXPECT_TRUE(home->isHidden()) << "the snapshot arrives first";
    stepped.run(2);
    EXPECT_FALSE(home->isHidden());
    EXPECT_EQ(home->geometry(), host.rect());
    EXPECT_EQ(host.animatingCount(), 0);

    auto* editor = new QLabel("editor");
    EXPECT_EQ(host.setContent(editor, ContentTransition::islandMorph(false), Animation::spring(1, 1)), home);
    EXPECT_TRUE(home->isHidden());
    // The replaced widget remains a hidden child of the host. The test deletes it itself when
    // done, and a QObject deleted this way leaves its parent's list, so the host does not delete
    // it again.
    EXPECT_EQ(home->parent(), &host);
    // One snapshot leaves while the other arrives.
    EXPECT_EQ(host.animatingCount(), 2);
    // The step ends just after the leaving stage's 0.12 s, while the slow one-second spring still
    // carries the arriving one.
    stepped.run(0.13);
    EXPECT_EQ(host.animatingCount(), 1) << "the leaving stage is gone after its own 0.12 s";
    EXPECT_TRUE(editor->isHidden());
    stepped.run(3);
    EXPECT_EQ(host.animatingCount(), 0);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(host.content(), editor);
    delete home;
}

TEST(TransitionHostTest, ReduceMotionSwapsAtOnce) {
    SteppedAnimator stepped(/*reduceMotion=*/true);
    TransitionHost host;
    host.resize(200, 100);
    auto* first = new QLabel("first");
    host.setContent(first, ContentTransition::islandMorph(true), Animation::island());
    auto* second = new QLabel("second");
    QWidget* previous = host.setContent(second, ContentTransition::islandMorph(true), Animation::island());
    EXPECT_EQ(previous, first);
    // No time was stepped since the call, so the count shows that no snapshot was started.
    EXPECT_EQ(host.animatingCount(), 0);
    EXPECT_FALSE(second->isHidden());
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(stepped.animator()->isIdle());
    delete previous;
}

TEST(TransitionHostTest, PaintsTheArrivingSnapshotMovedAndFaded) {
    SteppedAnimator stepped;
    TransitionHost host;
    host.resize(100, 60);
    auto* panel = new QWidget;
    // A plain QWidget child does not paint its background unless asked to, and the snapshot would
    // come out empty.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::red);
    panel->setPalette(p);
    host.setContent(panel, ContentTransition::islandMorph(false), Animation::island());
    // One frame is early enough to catch the panel both displaced and translucent; a later one
    // could miss either.
    stepped.clock()->advance(1.0 / 60);
    const QImage frame = host.grab().toImage();
    // Early in the insertion: faint, and still below its place (the top rows are empty).
    EXPECT_EQ(qAlpha(frame.pixel(50, 1)), 0);
    EXPECT_GT(qAlpha(frame.pixel(50, 40)), 0);
    EXPECT_LT(qAlpha(frame.pixel(50, 40)), 255);
}

}  // namespace
