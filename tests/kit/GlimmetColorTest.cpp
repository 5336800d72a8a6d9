/*
 * Checks the shared palette colours and the helpers that scale a colour's alpha or mix two
 * colours. A parameterized test compares the listed colours with their sRGB components, and a
 * separate one guards amber against coarser rounding. The helper tests build translucent inputs
 * with withOpacity, so blending is tried on alpha as well as on the channels.
 */
#include "kit/GlimmetColor.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct PaletteCase {
    const char* name;
    const QColor& (*color)();
    double red, green, blue;
};

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, ComponentsAreExactInSrgb) {
    const auto& c = GetParam();
    const QColor color = c.color();
    EXPECT_EQ(color.spec(), QColor::Rgb);
    // QColor keeps 16 bits a channel: exact to within one step.
    EXPECT_NEAR(color.redF(), c.red, 1.0 / 65535);
    EXPECT_NEAR(color.greenF(), c.green, 1.0 / 65535);
    EXPECT_NEAR(color.blueF(), c.blue, 1.0 / 65535);
    EXPECT_EQ(color.alphaF(), 1.0f);
    EXPECT_EQ(&c.color(), &c.color()) << "made once and shared";
}

INSTANTIATE_TEST_SUITE_P(Palette, PaletteTest,
                         ::testing::Values(PaletteCase{"amber", &GlimmetColor::amber, 1, 0.624, 0.039},
                                           PaletteCase{"amberHover", &GlimmetColor::amberHover, 1, 0.702, 0.251},
                                           PaletteCase{"amberInk", &GlimmetColor::amberInk, 0.078, 0.067, 0.043},
                                           PaletteCase{"red", &GlimmetColor::red, 1, 0.271, 0.227},
                                           PaletteCase{"green", &GlimmetColor::green, 0.188, 0.82, 0.345}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteExactnessTest, AmberIsNotRounded) {
    // Amber's green is 0.624 and its blue 0.039. Rounded to two decimals they would be 0.62 and
    // 0.04, off by 0.004 and 0.001, so each threshold sits just under its gap.
    EXPECT_GT(std::abs(GlimmetColor::amber().greenF() - 0.62), 0.003);
    EXPECT_GT(std::abs(GlimmetColor::amber().blueF() - 0.04), 0.0008);
}

TEST(ColorHelpersTest, OpacityMultipliesOwnAlpha) {
    const QColor hover = withOpacity(Qt::white, 0.14);
    // The factor scales the alpha the colour already has: 0.14 times 0.28 gives 0.0392, not 0.28.
    EXPECT_NEAR(withOpacity(hover, 0.28).alphaF(), 0.14 * 0.28, 1e-4);
}

TEST(ColorHelpersTest, BlendEndsAreTheInputs) {
    const QColor a = withOpacity(Qt::white, 0.09), b = GlimmetColor::amber();
    EXPECT_EQ(blendColors(a, b, 0), a);
    EXPECT_EQ(blendColors(a, b, 1), b);
    EXPECT_NEAR(blendColors(a, b, 0.5).alphaF(), (0.09 + 1) / 2, 1e-3);
}

}  // namespace
