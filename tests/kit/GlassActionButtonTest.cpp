/*
 * Checks the action button through what it reports and what it paints: shown parts, widths,
 * accessibility texts and pixels of a grabbed image. The fixture installs a SteppedAnimator before
 * a test builds its button, so glyph, width and hover changes progress only as the test moves the
 * clock. make fills in the constructor arguments the tests do not vary, and render sizes the
 * widget to its current hint before grabbing it. A grab taken between two clock steps therefore
 * shows the animation frozen at that moment.
 */
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

class GlassActionButtonTest : public ::testing::Test {
protected:
    // Text widths depend on the font, and a failed ASSERT in SetUp keeps the test body from
    // running without it.
    void SetUp() override { ASSERT_TRUE(KitFont::ensureLoaded()); }
    // As a fixture member it exists before the body's buttons and outlives them.
    SteppedAnimator stepped;
};

// The third constructor argument stays empty and the seventh false. Keycap comes before emphasis
// in the constructor but after it here.
std::unique_ptr<GlassActionButton> make(const QString& title, std::optional<GlimmetGlyph> glyph,
                                        ActionEmphasis emphasis = ActionEmphasis::regular, bool compact = false,
                                        std::optional<QString> keycap = std::nullopt,
                                        std::optional<QString> elapsed = std::nullopt) {
    return std::make_unique<GlassActionButton>(title, glyph, std::nullopt, keycap, emphasis, compact, false, elapsed);
}

QImage render(QWidget& widget) {
    // The hint follows title and glyph, so the size is taken anew for each grab; images of
    // different sizes would never compare equal.
    widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

TEST_F(GlassActionButtonTest, LoadingSwapsTheGlyphForASpinnerAndHidesTimeAndKeycap) {
    auto button = make("Record", GlimmetGlyph::record, ActionEmphasis::record, false, QString("R"), QString("0:05"));
    EXPECT_EQ(button->shownParts(), QStringList({"glyph:record", "title", "elapsed", "keycap"}));
    button->setLoading(true);
    EXPECT_EQ(button->shownParts(), QStringList({"spinner", "title"}));
    EXPECT_TRUE(button->accessibleName() == "Record");
    // The elapsed time is hidden while loading, so it is not announced either, while the name
    // stays.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button.get())->text(QAccessible::Value), "");
    // A second is enough for the swap itself to finish, so whatever still ticks afterwards is the
    // spinner.
    stepped.run(1);
    EXPECT_FALSE(stepped.animator()->isIdle()) << "the spinner turns while it shows";
    button->setLoading(false);
    // Gives the change back to the glyph time to finish before the animator is expected to be
    // idle.
    stepped.run(1);
    EXPECT_TRUE(stepped.animator()->isIdle());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button.get())->text(QAccessible::Value), "0:05");
}

TEST_F(GlassActionButtonTest, PaddingByCompactAndTitle) {
    // A glyph alone: padding either side of the glyph side.
    EXPECT_EQ(make("", GlimmetGlyph::close, ActionEmphasis::regular, true)->idealWidth(), 10 + 16 + 10);
    EXPECT_EQ(make("", GlimmetGlyph::close, ActionEmphasis::regular, false)->idealWidth(), 13 + 18 + 13);
    const auto compact = make("Done", GlimmetGlyph::check, ActionEmphasis::regular, true);
    const auto regular = make("Done", GlimmetGlyph::check, ActionEmphasis::regular, false);
    // Subtracts padding, glyph, gap and padding, 46 in all, which leaves the width of the title.
    const qreal compactTitle = compact->idealWidth() - 12 - 16 - 6 - 12;
    EXPECT_GT(compactTitle, 20);
    EXPECT_EQ(compact->sizeHint().height(), 32);
    EXPECT_EQ(regular->sizeHint().height(), 40);
}

TEST_F(GlassActionButtonTest, RecordToStopKeepsTheIconAndMorphs) {
    auto button = make("Record", GlimmetGlyph::record, ActionEmphasis::recording);
    render(*button);
    button->setGlyph(GlimmetGlyph::stop, Animation::island());
    // The part keeps the name of the first glyph although stop was set: the same icon changes
    // shape and is not swapped for another.
    EXPECT_EQ(button->shownParts(), QStringList({"glyph:record", "title"}));
    stepped.clock()->advance(1.0 / 30);
    const QImage midway = render(*button);
    stepped.run(1);
    const QImage done = render(*button);
    EXPECT_NE(midway, done) << "the dot grows into the square under the animation";
}

TEST_F(GlassActionButtonTest, AnotherGlyphIsRevealedWhileTheOldOneLeavesQuickly) {
    auto button = make("Play", GlimmetGlyph::play);
    button->setGlyph(GlimmetGlyph::pause, Animation::spring(1.5, 1));
    EXPECT_EQ(button->shownParts(), QStringList({"glyph:pause", "title"}));
    // Taken before any frame has passed, so the transition is still at its start.
    const QImage during = render(*button);
    stepped.run(0.1);  // the leaving glyph's own 0.09 s is over, the slow spring is not
    // A button built with the pause glyph from the outset has no transition behind it and serves
    // as the reference image.
    auto settled = make("Play", GlimmetGlyph::pause);
    stepped.run(3);
    // Whole images are compared, so any trace of the old glyph or a leftover offset would fail.
    EXPECT_EQ(render(*button), render(*settled));
    EXPECT_NE(during, render(*settled));
}

TEST_F(GlassActionButtonTest, TitleChangesSpringTheWidth) {
    auto button = make("Copy", std::nullopt);
    const qreal before = button->displayedWidth();
    button->setTitle("Copy for Agent");
    // idealWidth gives the new target at once, while displayedWidth follows on the spring.
    const qreal target = button->idealWidth();
    ASSERT_GT(target, before);
    stepped.clock()->advance(1.0 / 60);
    EXPECT_GT(button->displayedWidth(), before);
    EXPECT_LT(button->displayedWidth(), target);
    stepped.run(2);
    EXPECT_EQ(button->displayedWidth(), target);
}

TEST_F(GlassActionButtonTest, ReduceMotionMakesChangesImmediate) {
    // Takes over from the fixture's animator as the shared one, so it must be built before the
    // button.
    SteppedAnimator reduced(/*reduceMotion=*/true);
    auto button = make("Copy", GlimmetGlyph::play);
    button->setTitle("Copy for Agent");
    // No frame has been delivered: the width must already be at its target.
    EXPECT_EQ(button->displayedWidth(), button->idealWidth());
    button->setGlyph(GlimmetGlyph::pause);
    EXPECT_EQ(button->shownParts(), QStringList({"glyph:pause", "title"}));
    EXPECT_TRUE(reduced.animator()->isIdle());
}

TEST_F(GlassActionButtonTest, DisabledButtonIsDrawnAtOpacity038) {
    auto button = make("Save", GlimmetGlyph::check, ActionEmphasis::prominent);
    const QImage enabled = render(*button);
    button->setEnabled(false);
    EXPECT_EQ(button->drawnOpacity(), 0.38);
    const QImage disabled = render(*button);
    const QPoint p(button->width() / 2, 3);  // amber fill near the top edge
    // The expected value below assumes an opaque starting point: 255 * 0.38 is about 97.
    ASSERT_EQ(qAlpha(enabled.pixel(p)), 255);
    EXPECT_NEAR(qAlpha(disabled.pixel(p)), 255 * 0.38, 2);
}

TEST_F(GlassActionButtonTest, ProminentHoverSwitchesTheFillToAmberHover) {
    auto button = make("Save", std::nullopt, ActionEmphasis::prominent);
    // Halfway down and close to the left edge, so the sample hits plain fill and not the title.
    const QPoint p(8, 20);
    // Building a QColor from a pixel drops its alpha, so only the colour is compared.
    EXPECT_EQ(QColor(render(*button).pixel(p)).rgb(), GlimmetColor::amber().rgb());
    button->setHovered(true);
    stepped.run(0.2);
    EXPECT_EQ(QColor(render(*button).pixel(p)).rgb(), GlimmetColor::amberHover().rgb());
}

TEST_F(GlassActionButtonTest, RegularButtonGainsTheWhiteGlassTintUnderThePointer) {
    auto button = make("Copy", std::nullopt);
    const QPoint p(10, 20);
    const int away = qAlpha(render(*button).pixel(p));
    EXPECT_NEAR(away, 0.09 * 255, 1.5) << "untinted glass";
    button->setHovered(true);
    stepped.run(0.2);
    // The white tint's own opacity is multiplied by the fill opacity: 0.14 * 0.28 * 255 is about
    // 10. Hovering thus lowers the alpha from about 23.
    EXPECT_NEAR(qAlpha(render(*button).pixel(p)), 0.14 * 0.28 * 255, 1.5) << "white at 0.14 as the glass tint";
}

TEST_F(GlassActionButtonTest, RecordingShowsTheRedOutlineOthersDoNot) {
    auto recording = make("Stop", std::nullopt, ActionEmphasis::recording);
    // Same title and no glyph, so the two images differ only through the emphasis.
    auto record = make("Stop", std::nullopt, ActionEmphasis::record);
    const QImage withOutline = render(*recording);
    const QImage without = render(*record);
    const QPoint edge(withOutline.width() / 2, 0);
    const QColor c = withOutline.pixelColor(edge);
    EXPECT_GT(c.red(), c.green() + 40) << "red outline on the edge";
    const QColor plain = without.pixelColor(edge);
    // Nearly equal red and green mean a neutral tone at the same edge point.
    EXPECT_LT(std::abs(plain.red() - plain.green()), 3) << "only the white fill, no red";
}

TEST_F(GlassActionButtonTest, AccessibilityLabelValueAndHint) {
    auto titled = make("Copy", GlimmetGlyph::screenshot, ActionEmphasis::regular, false, QString("↩"), QString("1:02"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(titled.get());
    EXPECT_EQ(iface->text(QAccessible::Name), "Copy");
    // The return symbol is spoken as a word, whereas the delete symbol further down is passed on
    // unchanged.
    EXPECT_EQ(iface->text(QAccessible::Description), "Return");
    EXPECT_EQ(iface->text(QAccessible::Value), "1:02");
    EXPECT_EQ(iface->role(), QAccessible::Button);

    auto glyphOnly = make("", GlimmetGlyph::screenshot, ActionEmphasis::regular, false, QString("⌫"));
    // Without a title the name falls back to the glyph's name, and without a glyph to a fixed
    // word.
    EXPECT_EQ(glyphOnly->accessibleName(), "screenshot");
    EXPECT_EQ(glyphOnly->accessibleDescription(), "⌫");
    EXPECT_EQ(make("", std::nullopt)->accessibleName(), "Action");
}

TEST_F(GlassActionButtonTest, AccessiblePressClicks) {
    auto button = make("Copy", std::nullopt);
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button.get());
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(GlassActionButtonTest, ClicksCountInsideTheCapsule) {
    auto button = make("Copy for Agent", std::nullopt);
    button->resize(button->sizeHint());
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(button->width() / 2, 20));
    // With a height of 40 the end has a radius of 20 around (20, 20). This point is about 27 away,
    // so it lies in the widget's rectangle but outside the capsule.
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
