/*
 * Checks the round glass icon button and its menu variant through pixels, sizes, hover progress
 * and accessibility texts. Hover moves only as the fixture's stepped clock is advanced, which lets
 * a test look at it halfway. The buttons are 34 units high, and pixel checks read (5, 17), a point
 * of plain surface at mid-height. A positive badge count changes both the width and the accessible
 * name, while the menu variant skips the hover animation.
 */
#include "kit/GlassIconButton.h"
#include "kit/GlassIconMenu.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

class GlassIconButtonTest : public ::testing::Test {
protected:
    void SetUp() override { KitFont::ensureLoaded(); }
    // Installed before the test's buttons are built and removed after they are gone.
    SteppedAnimator stepped;
};

QImage render(QWidget& widget) {
    widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

TEST_F(GlassIconButtonTest, DisabledButtonIsDrawnAtOpacity034) {
    GlassIconButton button("Reset", GlimmetGlyph::reset, std::nullopt, GlimmetColor::amber(), true, 34, 0);
    const QImage enabled = render(button);
    button.setEnabled(false);
    EXPECT_EQ(button.drawnOpacity(), 0.34);
    const QImage disabled = render(button);
    // A point of plain surface: between the icon and the edge.
    const QPoint p(5, 17);
    // With too faint a surface the tolerance of 2 below would prove little: an alpha of 40 only
    // drops to about 14.
    ASSERT_GT(qAlpha(enabled.pixel(p)), 40);
    EXPECT_NEAR(qAlpha(disabled.pixel(p)), qAlpha(enabled.pixel(p)) * 0.34, 2);
}

TEST_F(GlassIconButtonTest, RoundWithoutABadgeCapsuleWithOne) {
    GlassIconButton button("Shelf", GlimmetGlyph::shelf, std::nullopt, std::nullopt, false, 34, 0);
    EXPECT_EQ(button.sizeHint(), QSize(34, 34));
    button.setBadgeCount(100);
    // Three digits must widen the button beyond 53, while its height stays the same.
    EXPECT_GT(button.sizeHint().width(), 34 + 19);
    EXPECT_EQ(button.sizeHint().height(), 34);
    EXPECT_EQ(button.accessibleName(), "Shelf, 100");
    // A negative count is treated as no badge: the circle and the plain name return.
    button.setBadgeCount(-1);
    EXPECT_EQ(button.sizeHint(), QSize(34, 34));
    EXPECT_EQ(button.accessibleName(), "Shelf");
}

TEST_F(GlassIconButtonTest, AccessibilityCarriesTheFullCount) {
    GlassIconButton button("Drafts", GlimmetGlyph::shelf, std::nullopt, std::nullopt, false, 34, 250);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    // The count is announced in full, not shortened.
    EXPECT_EQ(iface->text(QAccessible::Name), "Drafts, 250");
    EXPECT_EQ(iface->role(), QAccessible::Button);
}

TEST_F(GlassIconButtonTest, ClicksCountInsideTheCircleOnly) {
    GlassIconButton button("Reset", GlimmetGlyph::reset, std::nullopt, std::nullopt, false, 34, 0);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(17, 17));
    EXPECT_EQ(clicked.count(), 1);
    // The corner is about 23 from the centre at (17, 17), beyond the radius of 17, though still
    // inside the widget's rectangle.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1) << "the corner lies outside the circle";
}

TEST_F(GlassIconButtonTest, HoverEasesInAndChangesOnlyAnInactiveSurface) {
    GlassIconButton button("Reset", GlimmetGlyph::reset, std::nullopt, GlimmetColor::green(), false, 34, 0);
    const QImage away = render(button);
    button.setHovered(true);
    // Part of the way through the easing, so the progress must lie strictly between its ends.
    stepped.clock()->advance(0.07);
    EXPECT_GT(button.hoverProgress(), 0);
    EXPECT_LT(button.hoverProgress(), 1);
    stepped.run(0.2);
    EXPECT_EQ(button.hoverProgress(), 1);
    const QImage over = render(button);
    const QPoint p(5, 17);
    EXPECT_NE(away.pixel(p), over.pixel(p)) << "white at 0.14 replaces the tint";

    button.setActive(true);
    button.setHovered(false);
    // Lets the earlier hover fade out completely, so that the reference image shows the active
    // surface without it.
    stepped.run(0.2);
    const QImage activeAway = render(button);
    button.setHovered(true);
    stepped.run(0.2);
    // The clock has run long enough for a hover change to show, so an equal pixel means the active
    // look hides it.
    EXPECT_EQ(render(button).pixel(p), activeAway.pixel(p)) << "hovering an active button changes nothing";
}

TEST_F(GlassIconButtonTest, UnderReduceMotionHoverIsImmediate) {
    // Replaces the fixture's animator as the shared one and must come before the button.
    SteppedAnimator reduced(/*reduceMotion=*/true);
    GlassIconButton button("Reset", GlimmetGlyph::reset, std::nullopt, std::nullopt, false, 34, 0);
    button.setHovered(true);
    EXPECT_EQ(button.hoverProgress(), 1);
}

TEST_F(GlassIconButtonTest, GlyphWinsOverASystemImage) {
    GlassIconButton both("Back", GlimmetGlyph::back, QString("return"), std::nullopt, false, 34, 0);
    GlassIconButton glyphOnly("Back", GlimmetGlyph::back, std::nullopt, std::nullopt, false, 34, 0);
    // With both sources given, the image must match the one drawn from the glyph alone.
    EXPECT_EQ(render(both), render(glyphOnly));
    GlassIconButton symbol("Back", std::nullopt, QString("return"), std::nullopt, false, 34, 0);
    GlassIconButton empty("Back", std::nullopt, std::nullopt, std::nullopt, false, 34, 0);
    // Shows that the system image does draw something. If it drew nothing, the equality above
    // could not tell which source had won.
    EXPECT_NE(render(symbol), render(empty));
}

TEST_F(GlassIconButtonTest, MenuButtonOpensItsMenuAndHoversAtOnce) {
    GlassIconMenu menu("More", GlimmetGlyph::more, 34);
    EXPECT_EQ(menu.accessibleName(), "More");
    EXPECT_EQ(menu.sizeHint(), QSize(34, 34));
    menu.setHovered(true);
    // The fixture's animator does not reduce motion and no frame has passed, so the jump comes
    // from the menu button itself.
    EXPECT_EQ(menu.hoverProgress(), 1) << "no hover animation";
    EXPECT_EQ(menu.tactileStyle(), nullptr);
    menu.menu()->addAction("Reveal");
    menu.resize(menu.sizeHint());
    menu.click();
    // Checked right after click returns, so opening the menu must not block until it is closed.
    EXPECT_TRUE(menu.menu()->isVisible());
    // Closes the popup so that it does not stay open after the check.
    menu.menu()->hide();
}

}  // namespace
