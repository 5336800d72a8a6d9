/*
 * Checks the arithmetic that turns a workspace state into the island's size, corner radius, bottom
 * inset, header height and dock height. fittedSize frames a picture on a screen, layout picks the
 * size for the current state and adds the bars, and inlineDock tells which of two dock placements
 * applies. The functions are called on plain values, so the expected numbers below are the full
 * contract and have to change together with the formulas.
 */
#include "workspace/IslandGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace glimmet;
using namespace glimmet::islandGeometry;

namespace {

// A case lists just the fields it changes; the rest keep their defaults. An untouched
// WorkspaceState is the pairing state, as the first layout case shows.
WorkspaceState with(std::function<void(WorkspaceState&)> change) {
    WorkspaceState s;
    change(s);
    return s;
}

// Sets the four fields that belong together for an open still in the editor: the page, the current
// file flag, the picture's size and the screen it has to fit.
void editorWith(WorkspaceState& s, QSizeF media, QSizeF screen) {
    s.page = Page::editor;
    s.hasCurrentFile = true;
    s.still = media;
    s.screen = screen;
}

}  // namespace

TEST(IslandGeometry, FittedSizeFramesTheMediaOnTheScreen) {
    struct Case {
        const char* name;
        QSizeF media;
        bool editor;
        QSizeF screen;
        QSizeF expected;
    };
    // The sizes agree with a frame of 32 by 130 around the picture outside the editor. For the
    // square still on a screen 800 high, 712 - 130 leaves 582, and 582 + 32 gives the width 614.
    // The landscape picture gets 980 - 32 = 948 across, about 437 high at its own ratio, and 437 +
    // 130 = 567. In the editor it is 28 higher, the height of the inline dock.
    const Case cases[] = {
        {"landscape recording in the editor", {2556, 1179}, true, {1728, 1079}, {980, 595}},
        {"the same outside the editor", {2556, 1179}, false, {1728, 1079}, {980, 567}},
        {"portrait screenshot in the editor: width raised to 424", {1179, 2556}, true, {1512, 982}, {424, 840}},
        {"nothing known yet", {0, 0}, false, {1280, 800}, {424, 560}},
        {"nothing known on a small screen", {0, 0}, true, {1280, 500}, {424, 440}},
        {"portrait on a small screen stays at most 440 high", {1179, 2556}, false, {1280, 500}, {424, 440}},
        {"a tiny still is scaled up to the usable height", {10, 10}, false, {1280, 800}, {614, 712}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedSize(c.media, c.editor, c.screen), c.expected);
    }
}

TEST(IslandGeometry, OddMediaSizesStayInTheClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const QSizeF screen(1440, 900);
    // The inputs cover zero, negative, not-a-number, infinite, extremely narrow or flat, and
    // nearly vanishing sizes. On this screen 812 is the 900 height less 88, the same margin that
    // gives 712 on a screen 800 high.
    for (const QSizeF media : {QSizeF(0, 100), QSizeF(-5, 100), QSizeF(nan, 100), QSizeF(100, nan), QSizeF(inf, 100),
                               QSizeF(1, 100000), QSizeF(100000, 1), QSizeF(1e-9, 1e-9)}) {
        for (const bool editor : {false, true}) {
            SCOPED_TRACE(
                QStringLiteral("%1 x %2 editor %3").arg(media.width()).arg(media.height()).arg(editor).toStdString());
            const QSizeF size = fittedSize(media, editor, screen);
            EXPECT_TRUE(std::isfinite(size.width()) && std::isfinite(size.height()));
            EXPECT_GE(size.width(), 424);
            // The limit is 1012, so it leaves 32 more than the widest size expected in the fixed
            // cases.
            EXPECT_LE(size.width(), 980 + 32);
            EXPECT_GE(size.height(), 400);
            EXPECT_LE(size.height(), 812);
        }
    }
}

TEST(IslandGeometry, SizeRadiusAndBarsByState) {
    // The braces in expected follow the order size, corner radius, bottom inset, header, dock.
    struct Case {
        const char* name;
        WorkspaceState state;
        IslandLayout expected;
    };
    const Case cases[] = {
        {"pairing on a 1280 × 800 screen", WorkspaceState{}, {{356, 386}, 26, 0, 58, 0}},
        {"pairing with the code revealed, screen 1080 high",
         with([](auto& s) {
             // Revealing the code adds 50 to the 386 of plain pairing. On the screen 500 high in
             // the next case the same state is held to 404.
             s.revealCode = true, s.screen = {1920, 1080};
         }),
         {{356, 436}, 26, 0, 58, 0}},
        {"pairing with the code revealed, screen 500 high",
         with([](auto& s) {
             s.revealCode = true, s.screen = {1280, 500};
         }),
         {{356, 404}, 26, 0, 58, 0}},
        {"pairing with a devicectl device to launch",
         with([](auto& s) { s.devBoostSelected = true; }),
         {{356, 416}, 26, 0, 58, 0}},
        {"pairing over USB leaves the devicectl row out",
         with([](auto& s) { s.devBoostNeedsChoice = s.usingUSB = s.pairingOverUSB = true; }),
         {{356, 386}, 26, 0, 58, 0}},
        {"chooser: 1 USB and 3 devicectl devices count the three",
         with([](auto& s) {
             // Three counted devices give 306 and two give 254, so a row is worth 52. The USB
             // device is not added to the three.
             s.choosingDeviceForMovie = true, s.usbDeviceCount = 1, s.usbResolved = true, s.devBoostDeviceCount = 3;
         }),
         {{374, 306}, 26, 0, 58, 0}},
        {"chooser: 2 USB, one resolved, counts the devicectl devices",
         with([](auto& s) {
             // With usbResolved set the two USB devices are not counted, and no devicectl device
             // is left. At 52 a row that would come to 150, so the expected 230 shows that the
             // height stops shrinking before that.
             s.choosingDeviceForMovie = false, s.usbDeviceCount = 2, s.usbResolved = true, s.devBoostDeviceCount = 0;
         }),
         {{374, 230}, 26, 0, 58, 0}},
        {"chooser: 2 unresolved USB devices",
         with([](auto& s) { s.choosingDeviceForMovie = true, s.usbDeviceCount = 2, s.devBoostDeviceCount = 5; }),
         {{374, 254}, 26, 0, 58, 0}},
        {"chooser: many devices stop at 380",
         with([](auto& s) { s.choosingDeviceForMovie = true, s.devBoostDeviceCount = 9; }),
         {{374, 380}, 26, 0, 58, 0}},
        {"help panel with 20 rows, screen 900 high",
         with([](auto& s) {
             s.shortcuts = true, s.shortcutRowCount = 20, s.screen = {1440, 900};
         }),
         {{392, 576}, 26, 0, 58, 0}},
        {"help panel over the pill keeps its size and radius",
         with([](auto& s) { s.page = Page::pill, s.shortcuts = true, s.shortcutRowCount = 4; }),
         {{392, 288}, 26, 0, 58, 0}},
        {"pill", with([](auto& s) { s.page = Page::pill; }), {{316, 54}, 27, 0, 58, 0}},
        {"gallery", with([](auto& s) { s.page = Page::trash; }), {{492, 448}, 26, 0, 58, 0}},
        {"gallery on a small screen",
         with([](auto& s) {
             s.page = Page::shelf, s.screen = {1280, 400};
         }),
         {{492, 360}, 26, 0, 58, 0}},
        {"landscape editor: the dock sits inline",
         with([](auto& s) {
             // Landscape and portrait differ in the dock: 28 when it sits inline, 78 when it sits
             // above. The 28 is also the gap between 595 here and 567 for the same picture on the
             // live page.
             editorWith(s, {2556, 1179}, {1728, 1079});
         }),
         {{980, 595}, 26, 0, 58, 28}},
        {"portrait editor: the dock sits above",
         with([](auto& s) {
             editorWith(s, {1179, 2556}, {1512, 982});
         }),
         {{424, 840}, 26, 0, 58, 78}},
        {"narrating a landscape still folds the inline dock",
         with([](auto& s) {
             editorWith(s, {2556, 1179}, {1728, 1079});
             // Narrating shrinks the header from 58 to 12, which takes 46 off the height. The
             // dock's 28 goes too and turns up as the bottom inset, so 595 becomes 521.
             s.isNarrating = true;
         }),
         {{980, 595 - 46 - 28}, 26, 28, 12, 0}},
        {"narrating a portrait still folds the dock above",
         with([](auto& s) {
             editorWith(s, {1179, 2556}, {1512, 982});
             s.isNarrating = true;
         }),
         {{424, 840 - 46 - 78}, 26, 78, 12, 0}},
        {"live on the home page",
         with([](auto& s) {
             s.companionLive = true, s.wirelessPreview = QSizeF(2556, 1179), s.screen = {1728, 1079};
         }),
         {{980, 567}, 26, 0, 58, 0}},
        {"recording on the home page is 46 shorter",
         with([](auto& s) {
             // The header shrinks by the same 46, from 567 to 521. There is no dock on the home
             // page, so the bottom inset stays 0.
             s.companionLive = s.busy = s.recording = true, s.phase = WirelessPhase::recording;
             s.wirelessPreview = QSizeF(2556, 1179), s.screen = {1728, 1079};
         }),
         {{980, 567 - 46}, 26, 0, 12, 0}},
        {"live with an unknown picture uses the last one",
         with([](auto& s) {
             // wirelessPreview is left unset, so the last media size has to lead to the same 980
             // by 567 as a known picture.
             s.companionLive = true, s.lastMediaSize = {2556, 1179}, s.screen = {1728, 1079};
         }),
         {{980, 567}, 26, 0, 58, 0}},
        {"live before anything is known", with([](auto& s) { s.usingUSB = true; }), {{424, 560}, 26, 0, 58, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IslandLayout got = layout(c.state);
        // Compared field by field, so a failure tells which part of the layout is off.
        EXPECT_EQ(got.size, c.expected.size);
        EXPECT_EQ(got.cornerRadius, c.expected.cornerRadius);
        EXPECT_EQ(got.bottomInset, c.expected.bottomInset);
        EXPECT_EQ(got.header, c.expected.header);
        EXPECT_EQ(got.dock, c.expected.dock);
    }
}

TEST(IslandGeometry, TheInlineDockFollowsTheFittedWidthInTheEditorOnly) {
    WorkspaceState s;
    editorWith(s, {2556, 1179}, {1728, 1079});
    EXPECT_TRUE(inlineDock(s));
    // Only the picture is turned; page and screen stay the same. The portrait's fitted width is
    // 424 instead of 980, which is too narrow for the inline dock.
    s.still = QSizeF(1179, 2556);
    EXPECT_FALSE(inlineDock(s));
    // Clears the still's size so that the choice has to come from lastMediaSize.
    s.still.reset();
    s.lastMediaSize = {2556, 1179};
    EXPECT_TRUE(inlineDock(s)) << "the last media size stands in for an unknown one";
    // With neither size known the width falls back to a narrow default, so the dock is not inline.
    s.lastMediaSize = {0, 0};
    EXPECT_FALSE(inlineDock(s));
    // The same landscape picture as at the start, but live and outside the editor: the width alone
    // does not make the dock inline.
    WorkspaceState live;
    live.companionLive = true;
    live.wirelessPreview = QSizeF(2556, 1179);
    EXPECT_FALSE(inlineDock(live));
}
