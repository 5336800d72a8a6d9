/*
 * Checks the rules that turn a WorkspaceState into a vessel, stage and footer mode, into what
 * takes input, and into the size of the picture to frame. No widget is involved: a case starts
 * from the default state, changes the fields it is about and compares the results. Many cases set
 * several competing fields at once, because the order in which the rules win is what they pin
 * down.
 */
#include "workspace/WorkspaceModes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;
using namespace glimmet::workspaceModes;

namespace {

// The fixed signature lets the cases pass lambdas with an auto& parameter. Fields left alone keep
// their defaults, which describe the home page with no source connected.
WorkspaceState with(std::function<void(WorkspaceState&)> change) {
    WorkspaceState s;
    change(s);
    return s;
}

// A wireless recording under way, as the sources report it.
void companionRecording(WorkspaceState& s) {
    // Leaves the page untouched, so a case can pick one afterwards and show that the recording
    // wins over it.
    s.companionLive = s.busy = s.recording = true;
    s.phase = WirelessPhase::recording;
}

// Filled by position in the tables, so a change in the order of the fields has to be made in the
// rows too.
struct ModeCase {
    const char* name;
    WorkspaceState state;
    VesselMode vessel;
    StageMode stage;
    FooterMode footer;
};

}  // namespace

// The device chooser wins over the help panel, and both win over the pill. The chooser opens as
// soon as choosingDeviceForMovie holds a value: false counts as well as true, and just the unset
// state means no chooser.
TEST(WorkspaceModes, FollowTheFirstMatchingRule) {
    const ModeCase cases[] = {
        {"pill page", with([](auto& s) { s.page = Page::pill; }), VesselMode::pill, StageMode::empty,
         FooterMode::connect},
        {"help panel over the pill", with([](auto& s) { s.page = Page::pill, s.shortcuts = true; }),
         VesselMode::workspace, StageMode::shortcuts, FooterMode::shortcuts},
        {"device chooser over the pill", with([](auto& s) { s.page = Page::pill, s.choosingDeviceForMovie = false; }),
         VesselMode::workspace, StageMode::chooseDevice, FooterMode::chooseDevice},
        {"chooser wins over the help panel", with([](auto& s) { s.shortcuts = true, s.choosingDeviceForMovie = true; }),
         VesselMode::workspace, StageMode::chooseDevice, FooterMode::chooseDevice},
        {"home without a source", WorkspaceState{}, VesselMode::workspace, StageMode::connect, FooterMode::connect},
        {"home with the companion", with([](auto& s) { s.companionLive = true, s.phase = WirelessPhase::ready; }),
         VesselMode::workspace, StageMode::live, FooterMode::live},
        {"home with the code shown over USB", with([](auto& s) { s.usingUSB = s.pairingOverUSB = true; }),
         VesselMode::workspace, StageMode::connect, FooterMode::connect},
        {"wireless recording on the editor page", with([](auto& s) {
             // On this page, with a file, the stage would be the editor; the recording turns both
             // stage and footer to the live side.
             companionRecording(s);
             s.page = Page::editor, s.hasCurrentFile = true;
         }),
         VesselMode::workspace, StageMode::live, FooterMode::recording},
        {"busy recording on the shelf page", with([](auto& s) {
             companionRecording(s);
             s.page = Page::shelf;
         }),
         VesselMode::workspace, StageMode::live, FooterMode::recording},
        {"starting before any recording flag", with([](auto& s) {
             // The recording flag is still false here, so the footer has the busy flag and the
             // phase to go by.
             s.companionLive = s.busy = true;
             s.phase = WirelessPhase::starting;
         }),
         VesselMode::workspace, StageMode::live, FooterMode::startingRecording},
        {"screenshot in its first 0.18 s", with([](auto& s) { s.usingUSB = s.busy = s.usbCapturingScreenshot = true; }),
         VesselMode::workspace, StageMode::live, FooterMode::live},
        {"screenshot showing its progress",
         with([](auto& s) { s.usingUSB = s.busy = s.usbCapturingScreenshot = s.showScreenshotProgress = true; }),
         VesselMode::workspace, StageMode::live, FooterMode::capturingScreenshot},
        {"screenshot from the editor keeps the editor", with([](auto& s) {
             // Unlike a recording, a screenshot makes the studio busy without pulling the stage
             // away from the editor. Its progress isn't showing yet, so the footer stays with the
             // editor too.
             s.usingUSB = s.busy = s.usbCapturingScreenshot = s.hasCurrentFile = true;
             s.page = Page::editor;
         }),
         VesselMode::workspace, StageMode::editor, FooterMode::editor},
        {"finishing a wireless clip", with([](auto& s) {
             // The recording is over but its clip is still arriving, so the live stage is kept
             // with a footer of its own. The USB case below reaches the same result through its
             // own flag, without a phase.
             s.companionLive = s.busy = s.phoneFinishingClip = true;
             s.phase = WirelessPhase::receiving;
         }),
         VesselMode::workspace, StageMode::live, FooterMode::finishingClip},
        {"finishing a USB recording", with([](auto& s) { s.usingUSB = s.busy = s.usbFinishing = true; }),
         VesselMode::workspace, StageMode::live, FooterMode::finishingClip},
        {"shared gallery", with([](auto& s) { s.page = Page::recent; }), VesselMode::workspace, StageMode::shelf,
         FooterMode::recent},
        {"trash", with([](auto& s) { s.page = Page::trash; }), VesselMode::workspace, StageMode::shelf,
         FooterMode::trash},
        {"shelf", with([](auto& s) { s.page = Page::shelf; }), VesselMode::workspace, StageMode::shelf,
         FooterMode::shelf},
        {"editor without a file", with([](auto& s) { s.page = Page::editor; }), VesselMode::workspace, StageMode::empty,
         FooterMode::editor},
        {"editor", with([](auto& s) { s.page = Page::editor, s.hasCurrentFile = true; }), VesselMode::workspace,
         StageMode::editor, FooterMode::editor},
        {"editor narrating", with([](auto& s) { s.page = Page::editor, s.hasCurrentFile = s.isNarrating = true; }),
         VesselMode::workspace, StageMode::editor, FooterMode::narrating},
    };
    for (const ModeCase& c : cases) {
        // Names the case in a failure message, since all rows fail on the same lines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vesselMode(c.state), c.vessel);
        EXPECT_EQ(stageMode(c.state), c.stage);
        // Compared by name, so a mismatch prints words.
        EXPECT_EQ(footerModeName(footerMode(c.state)), footerModeName(c.footer));
    }
}

// By default both areas take input. During a screenshot neither does, and once the progress shows
// the bar does again while the stage stays blocked.
TEST(WorkspaceModes, AScreenshotBlocksTheStageAndLetsTheBarBackInOnceItsProgressShows) {
    WorkspaceState s;
    EXPECT_TRUE(stageTakesInput(s));
    EXPECT_TRUE(bottomBarTakesInput(s));
    // Pointers to members run the same checks for three separate sources, so that a source left
    // out of the rule is noticed.
    for (auto source : {&WorkspaceState::phoneCapturingScreenshot, &WorkspaceState::usbCapturingScreenshot,
                        &WorkspaceState::devBoostCapturing}) {
        WorkspaceState taking;
        taking.*source = true;
        EXPECT_TRUE(takingScreenshot(taking));
        EXPECT_FALSE(stageTakesInput(taking));
        EXPECT_FALSE(bottomBarTakesInput(taking));
        taking.showScreenshotProgress = true;
        EXPECT_FALSE(stageTakesInput(taking));
        EXPECT_TRUE(bottomBarTakesInput(taking));
    }
}

TEST(WorkspaceModes, MediaSizeIsThePictureTheIslandFrames) {
    // All five sizes differ, so the result tells which source was picked.
    const QSizeF frozen(100, 200), wireless(1179, 2556), usb(828, 1792), still(3000, 2000), clip(1920, 1080);
    // The frozen frame is left out on purpose: it would win over the rest, so the one case about
    // it sets it itself.
    const auto everything = [&](WorkspaceState& s) {
        s.wirelessPreview = wireless, s.usbPreview = usb, s.still = still, s.editor = clip;
    };
    // An empty expected value means that there is no picture to frame, which is not the same as a
    // size of zero.
    struct Case {
        const char* name;
        WorkspaceState state;
        std::optional<QSizeF> expected;
    };
    const Case cases[] = {
        {"a frozen take frame first", with([&](auto& s) {
             everything(s);
             companionRecording(s);
             s.frozenFrame = frozen;
         }),
         frozen},
        {"the companion's picture on the home page", with([&](auto& s) {
             everything(s);
             s.companionLive = true;
         }),
         wireless},
        {"the USB picture when USB is the source", with([&](auto& s) {
             // Both sources are live at once, and USB wins: 828 × 1792 rather than the companion's
             // 1179 × 2556.
             everything(s);
             s.companionLive = s.usingUSB = true;
         }),
         usb},
        {"the live picture while recording from the editor", with([&](auto& s) {
             everything(s);
             companionRecording(s);
             s.page = Page::editor;
         }),
         wireless},
        {"the live picture may be unknown", with([&](auto& s) {
             // The still is known but the live picture is not. The answer must be nothing, because
             // the still is not what the live stage shows.
             s.still = still;
             s.companionLive = true;
         }),
         std::nullopt},
        {"a screenshot from the editor keeps the still", with([&](auto& s) {
             // The stage stays with the editor during such a screenshot, so the still of 3000 ×
             // 2000 is framed although a USB picture is present.
             everything(s);
             s.usingUSB = s.busy = s.usbCapturingScreenshot = true;
             s.page = Page::editor;
         }),
         still},
        {"nothing off the editor page", with([&](auto& s) {
             everything(s);
             s.page = Page::shelf;
         }),
         std::nullopt},
        {"the still in the editor", with([&](auto& s) {
             everything(s);
             s.page = Page::editor;
         }),
         still},
        {"the clip when the still has no width", with([&](auto& s) {
             // A still of 0 × 0 counts as absent, so the choice moves on to the clip, 1920 × 1080.
             everything(s);
             s.still = QSizeF(0, 0);
             s.page = Page::editor;
         }),
         clip},
        {"none while the clip's size is unknown", with([&](auto& s) {
             // With no still and a clip of 0 × 0 nothing is left. A zero size must not be passed
             // on, as it has no proportions to frame.
             s.editor = QSizeF(0, 0);
             s.page = Page::editor;
         }),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mediaSize(c.state), c.expected);
    }
}
