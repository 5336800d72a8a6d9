/*
 * Tests how a keycap turns its label into content, colours and size. The label is first sorted
 * into plain text, a lone symbol or modifier words followed by a symbol, and that choice decides
 * how the cap is measured and drawn. The size tests load the kit's font first, because the
 * expected widths are measured with it.
 */
#include "kit/GlimmetColor.h"
#include "kit/Keycap.h"
#include "kit/KitFont.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct ContentCase {
    const char* label;
    Keycap::Content content;
};

class KeycapContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(KeycapContentTest, ByExactLabel) {
    EXPECT_EQ(Keycap::content(QString::fromUtf8(GetParam().label)), GetParam().content);
}

// A modified symbol needs at least one word before it and the symbol at the very end. So "↩+Shift"
// and "+↩" stay text, and so does "Ctrl+,", whose last key has no symbol.
INSTANTIATE_TEST_SUITE_P(
    Labels, KeycapContentTest,
    ::testing::Values(ContentCase{"↩", Keycap::Content::returnSymbol},
                      ContentCase{"Shift+↩", Keycap::Content::modifiedSymbol},
                      ContentCase{"Alt+↩", Keycap::Content::modifiedSymbol},
                      ContentCase{"Ctrl+Shift+⌫", Keycap::Content::modifiedSymbol},
                      ContentCase{"⌫", Keycap::Content::deleteLeft}, ContentCase{"Shift", Keycap::Content::text},
                      ContentCase{"↩+Shift", Keycap::Content::text}, ContentCase{"+↩", Keycap::Content::text},
                      ContentCase{"Esc", Keycap::Content::text}, ContentCase{"Ctrl+,", Keycap::Content::text},
                      ContentCase{"", Keycap::Content::text}));

TEST(KeycapTest, ColoursByStyle) {
    // QColor stores alpha in 16-bit steps, so it is compared with a tolerance.
    EXPECT_NEAR(Keycap::foreground(Keycap::Style::glass).alphaF(), 0.86, 1e-3);
    EXPECT_EQ(Keycap::foreground(Keycap::Style::onAmber), GlimmetColor::amberInk());
    EXPECT_EQ(Keycap::foreground(Keycap::Style::onRed), QColor(Qt::white));
    EXPECT_NEAR(Keycap::background(Keycap::Style::glass).alphaF(), 0.13, 1e-3);
    // rgb() leaves the alpha out, so this compares the hue alone and the next line checks the
    // opacity.
    EXPECT_EQ(Keycap::background(Keycap::Style::onAmber).rgb(), GlimmetColor::amberInk().rgb());
    EXPECT_NEAR(Keycap::background(Keycap::Style::onAmber).alphaF(), 0.16, 1e-3);
    EXPECT_EQ(Keycap::background(Keycap::Style::onRed).rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(Keycap::background(Keycap::Style::onRed).alphaF(), 0.22, 1e-3);
}

TEST(KeycapTest, AtLeast22SquareAndPaddedText) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    EXPECT_EQ(Keycap::size("↩"), QSizeF(10.5 + 12, 22)) << "a 10.5-point symbol, padded";
    // A single letter plus 12 points of padding stays under the minimum, so the cap is raised to a
    // square.
    EXPECT_EQ(Keycap::size("S"), QSizeF(22, 22));
    // Modifier words and the key's 10-point symbol, 1 apart, padded: the cap grows with its words.
    const QFontMetricsF words(KitFont::font(11.5, QFont::DemiBold));
    // The expected width is the words, a gap of 1, a symbol of 10 and 6 points of padding on
    // either side. Note that a symbol after words is 10 wide, against 10.5 when it stands alone.
    EXPECT_DOUBLE_EQ(Keycap::size("Shift+↩").width(), words.horizontalAdvance("Shift+") + 1 + 10 + 12);
    EXPECT_GT(Keycap::size("Ctrl+Shift+⌫").width(), Keycap::size("Shift+↩").width());
    const QSizeF space = Keycap::size("Space");
    // 22 + 12 means the word itself is wider than 22, so the width comes from the text and not
    // from the minimum.
    EXPECT_GT(space.width(), 22 + 12);
    EXPECT_EQ(space.height(), 22);
}

TEST(KeycapTest, SymbolsAreDrawnNotSetAsText) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // The key drawn as a symbol differs from the same label set as text the other way round.
    Keycap symbols("Shift+↩", Keycap::Style::glass);
    Keycap text("↩+Shift", Keycap::Style::glass);
    symbols.resize(symbols.sizeHint());
    text.resize(text.sizeHint());
    EXPECT_NE(symbols.grab().toImage(), text.grab().toImage());
    // The accessible name keeps the whole label, though part of it is painted as a symbol.
    EXPECT_EQ(symbols.accessibleName(), "Shift+↩");
}

}  // namespace
