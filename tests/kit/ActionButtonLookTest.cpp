/*
 * Pins down the look of action buttons as plain functions, without building a button. Measures,
 * colours and accessibility texts are each compared with fixed expectations. The colours that
 * depend on emphasis run through one parameterised test, whose table holds a row for each emphasis
 * covered.
 */
#include "kit/ActionButtonLook.h"
#include "kit/GlimmetColor.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

TEST(ActionButtonLookTest, MeasuresByCompactAndTitle) {
    EXPECT_EQ(actionButtonMeasures(true, false), (ActionButtonMeasures{32, 12, 6, 16, 13.5, 12.5, 12.5}));
    // A title narrows the padding of the compact button from 12 to 10, while the full-size one
    // keeps 13 either way.
    EXPECT_EQ(actionButtonMeasures(true, true).horizontalPadding, 10);
    EXPECT_EQ(actionButtonMeasures(false, false), (ActionButtonMeasures{40, 13, 7, 18, 15, 13.5, 12.5}));
    EXPECT_EQ(actionButtonMeasures(false, true).horizontalPadding, 13);
}

struct EmphasisCase {
    ActionEmphasis emphasis;
    std::optional<QColor> content;  // nullopt: the primary label colour
    // An empty value means that the function must return no flat fill at all, which is not the
    // same as a transparent colour.
    std::optional<QColor> fillAway, fillOver;
    qreal outlineAlpha;
    Keycap::Style keycap;
};

class EmphasisTest : public ::testing::TestWithParam<EmphasisCase> {};

TEST_P(EmphasisTest, ColoursFillOutlineAndKeycap) {
    const EmphasisCase& c = GetParam();
    // The alpha of 217 sets this label colour apart from the opaque white expected for recording,
    // so a mix-up of the two would show.
    const QColor primary(255, 255, 255, 217);
    EXPECT_EQ(actionButtonContentColor(c.emphasis, primary), c.content.value_or(primary));
    EXPECT_EQ(actionButtonFlatFill(c.emphasis, false), c.fillAway);
    EXPECT_EQ(actionButtonFlatFill(c.emphasis, true), c.fillOver);
    // Compared with a margin because QColor stores alpha as an integer, so 0.42 does not come back
    // exactly.
    EXPECT_NEAR(actionButtonOutlineColor(c.emphasis).alphaF(), c.outlineAlpha, 1e-3);
    // rgb() leaves alpha out, so the outline has to be red even for an emphasis where it is fully
    // transparent.
    EXPECT_EQ(actionButtonOutlineColor(c.emphasis).rgb(), GlimmetColor::red().rgb());
    EXPECT_EQ(actionButtonKeycapStyle(c.emphasis), c.keycap);
}

INSTANTIATE_TEST_SUITE_P(
    Emphases, EmphasisTest,
    ::testing::Values(EmphasisCase{ActionEmphasis::regular, std::nullopt, std::nullopt, std::nullopt, 0,
                                   Keycap::Style::glass},
                      EmphasisCase{ActionEmphasis::prominent, GlimmetColor::amberInk(), GlimmetColor::amber(),
                                   GlimmetColor::amberHover(), 0, Keycap::Style::onAmber},
                      EmphasisCase{ActionEmphasis::record, std::nullopt, withOpacity(Qt::white, 0.09),
                                   withOpacity(Qt::white, 0.16), 0, Keycap::Style::glass},
                      EmphasisCase{ActionEmphasis::recording, QColor(Qt::white), withOpacity(GlimmetColor::red(), 0.16),
                                   withOpacity(GlimmetColor::red(), 0.28), 0.42, Keycap::Style::onRed}));

// The ink stands for the button's content colour: record and stop ignore it, while screenshot
// returns it unchanged.
TEST(ActionButtonLookTest, RecordAndStopAreRedOnEveryEmphasis) {
    const QColor ink = GlimmetColor::amberInk();
    EXPECT_EQ(actionButtonGlyphColor(GlimmetGlyph::record, ink), GlimmetColor::red());
    EXPECT_EQ(actionButtonGlyphColor(GlimmetGlyph::stop, ink), GlimmetColor::red());
    EXPECT_EQ(actionButtonGlyphColor(GlimmetGlyph::screenshot, ink), ink);
    // Record and stop share one identity although they are different glyphs; play and pause do
    // not.
    EXPECT_EQ(actionButtonGlyphIdentity(GlimmetGlyph::stop), actionButtonGlyphIdentity(GlimmetGlyph::record));
    EXPECT_NE(actionButtonGlyphIdentity(GlimmetGlyph::play), actionButtonGlyphIdentity(GlimmetGlyph::pause));
}

TEST(ActionButtonLookTest, AccessibilityTexts) {
    EXPECT_EQ(actionButtonAccessibleLabel("Copy", GlimmetGlyph::screenshot), "Copy");
    // The title wins when there is one, then the glyph's name, and "Action" is the last resort.
    EXPECT_EQ(actionButtonAccessibleLabel("", GlimmetGlyph::screenshot), "screenshot");
    EXPECT_EQ(actionButtonAccessibleLabel("", GlimmetGlyph::delete_), "delete");
    EXPECT_EQ(actionButtonAccessibleLabel("", std::nullopt), "Action");
    EXPECT_EQ(actionButtonAccessibleValue(QString("0:42"), false), "0:42");
    // With the flag set the value is withheld even though a text was given.
    EXPECT_EQ(actionButtonAccessibleValue(QString("0:42"), true), "");
    EXPECT_EQ(actionButtonAccessibleValue(std::nullopt, false), "");
    EXPECT_EQ(actionButtonAccessibleHint(QString("↩")), "Return");
    EXPECT_EQ(actionButtonAccessibleHint(QString("⌫")), "⌫");
    // Only the lone return sign is spelled out. A combination containing it is passed through as
    // it stands.
    EXPECT_EQ(actionButtonAccessibleHint(QString("⇧↩")), "⇧↩");
    EXPECT_EQ(actionButtonAccessibleHint(std::nullopt), "");
}

}  // namespace
