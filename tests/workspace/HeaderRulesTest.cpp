/*
 * Checks the rules that decide what the header shows, without building a widget. Each test fills a
 * HeaderState, hands it to functions such as leading, title or rightGroup and compares the plain
 * values that come back. Several tables put states side by side that differ in one or two fields,
 * so they also pin down which rule wins when more than one could apply.
 */
#include "workspace/HeaderRules.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;
using namespace glimmet::headerRules;
using Kind = HeaderLeading::Kind;

namespace {

// Starts from a default HeaderState and applies the change, so a case names just the fields it
// cares about. A changed default in HeaderState can therefore shift the outcome of many cases
// here.
HeaderState with(std::function<void(HeaderState&)> change) {
    HeaderState s;
    change(s);
    return s;
}

// Two devices that differ in both id and name, so a test can tell which of them a row or title
// stands for.
const UsbDevice kAda{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")};
const UsbDevice kGrace{QStringLiteral("usb-2"), QStringLiteral("Grace’s iPad")};

// The expected value is compared as a whole: kind, label, file count and the flag that is true
// while a live picture flows.
struct LeadingCase {
    const char* name;
    HeaderState state;
    HeaderLeading leading;
};

// Holds the title's kind and text but not its enabled flag, which the live source test checks
// separately.
struct TitleCase {
    const char* name;
    HeaderState state;
    HeaderTitle::Kind kind;
    QString text;
};

}  // namespace

TEST(HeaderRules, LeadingControlFollowsTheFirstRuleThatApplies) {
    // The pairs of near-equal states show the order of the rules. Being busy beats the back button
    // of the help panel, and writing a note beats the editor's live button. On the pairing stage 3
    // stack files give the stack and none give the dot. On the live stage the dot is lit for the
    // companion or for USB, unless usbPreviewDelay says the picture is still awaited.
    const LeadingCase cases[] = {
        {"gallery",
         with([](auto& s) { s.stage = StageMode::shelf, s.page = Page::trash; }),
         {Kind::back, {}, 0, false}},
        {"help panel", with([](auto& s) { s.stage = StageMode::shortcuts; }), {Kind::back, {}, 0, false}},
        {"chooser", with([](auto& s) { s.stage = StageMode::chooseDevice; }), {Kind::back, {}, 0, false}},
        {"help panel while recording: the amber dot",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.busy = s.companionLive = true; }),
         {Kind::dot, {}, 0, false}},
        {"editor with a live source",
         with([](auto& s) { s.stage = StageMode::editor, s.usingUSB = true; }),
         {Kind::liveButton, QStringLiteral("Live"), 0, false}},
        {"editor without a source",
         with([](auto& s) { s.stage = StageMode::editor; }),
         {Kind::liveButton, QStringLiteral("Connect"), 0, false}},
        {"editor while a note is written",
         with([](auto& s) { s.stage = StageMode::editor, s.writing = true; }),
         {Kind::none, {}, 0, false}},
        {"pairing stage with an open stack",
         with([](auto& s) { s.stage = StageMode::connect, s.liveStackFiles = 3; }),
         {Kind::stack, {}, 3, false}},
        {"pairing stage without a stack",
         with([](auto& s) { s.stage = StageMode::connect; }),
         {Kind::dot, {}, 0, false}},
        {"live companion",
         with([](auto& s) { s.stage = StageMode::live, s.companionLive = true; }),
         {Kind::dot, {}, 0, true}},
        {"live USB picture flowing",
         with([](auto& s) { s.stage = StageMode::live, s.usingUSB = true; }),
         {Kind::dot, {}, 0, true}},
        {"live USB picture still waiting",
         with([](auto& s) { s.stage = StageMode::live, s.usingUSB = s.usbPreviewDelay = true; }),
         {Kind::dot, {}, 0, false}},
        {"a stack on the live stage is not the pairing stage",
         with([](auto& s) { s.stage = StageMode::live, s.companionLive = true, s.liveStackFiles = 2; }),
         {Kind::dot, {}, 0, true}},
    };
    for (const LeadingCase& c : cases) {
        // Names the case in a failure message, since each one runs through the same check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leading(c.state), c.leading);
    }
}

TEST(HeaderRules, TitleFollowsTheStage) {
    using T = HeaderTitle::Kind;
    // The help panel's title is built from what lies beneath it plus the word Shortcuts. At home
    // pairingOverUSB comes before usingUSB, so with both set the text is "Pair iPhone Shortcuts"
    // and not a live one. A live source without a resolved device falls back to "iPhone", and
    // being busy on a gallery page replaces the tabs with text.
    const TitleCase cases[] = {
        {"gallery tabs", with([](auto& s) { s.stage = StageMode::shelf, s.page = Page::shelf; }), T::gallery, {}},
        {"help panel over the shelf",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.page = Page::shelf, s.shortcuts = true; }), T::text,
         QStringLiteral("Shelf Shortcuts")},
        {"help panel over the trash",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.page = Page::trash, s.shortcuts = true; }), T::text,
         QStringLiteral("Trash Shortcuts")},
        {"help panel over a recording review",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.page = Page::editor, s.shortcuts = s.hasEditor = true; }),
         T::text, QStringLiteral("Recording Review Shortcuts")},
        {"help panel over a narration", with([](auto& s) {
             s.stage = StageMode::shortcuts, s.page = Page::editor;
             // Same page and editor as the case before; isNarrating alone turns Recording Review
             // into Screenshot Review.
             s.shortcuts = s.hasEditor = s.isNarrating = true;
         }),
         T::text, QStringLiteral("Screenshot Review Shortcuts")},
        {"help panel over the pill", with([](auto& s) { s.stage = StageMode::shortcuts, s.page = Page::pill; }),
         T::text, QStringLiteral("Pill Shortcuts")},
        {"help panel at home, USB device named",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.usingUSB = true, s.resolvedDevice = kAda; }), T::text,
         QStringLiteral("Live Ada’s iPhone Shortcuts")},
        {"help panel at home, companion", with([](auto& s) { s.stage = StageMode::shortcuts, s.companionLive = true; }),
         T::text, QStringLiteral("Live iPhone Shortcuts")},
        {"help panel at home, pairing over USB",
         with([](auto& s) { s.stage = StageMode::shortcuts, s.pairingOverUSB = s.usingUSB = true; }), T::text,
         QStringLiteral("Pair iPhone Shortcuts")},
        {"help panel at home, nothing", with([](auto& s) { s.stage = StageMode::shortcuts; }), T::text,
         QStringLiteral("Connect iPhone Shortcuts")},
        {"chooser over the gallery",
         with([](auto& s) { s.stage = StageMode::chooseDevice, s.page = Page::shelf, s.choosingDevice = true; }),
         T::text, QStringLiteral("Choose Device")},
        {"pairing", with([](auto& s) { s.stage = StageMode::connect; }), T::text, QStringLiteral("Connect")},
        {"pairing over USB", with([](auto& s) { s.stage = StageMode::connect, s.pairingOverUSB = true; }), T::text,
         QStringLiteral("Pair iPhone")},
        {"live USB device",
         with([](auto& s) { s.stage = StageMode::live, s.usingUSB = true, s.resolvedDevice = kAda; }), T::text,
         QStringLiteral("Ada’s iPhone")},
        {"live USB source that cannot be resolved", with([](auto& s) { s.stage = StageMode::live, s.usingUSB = true; }),
         T::text, QStringLiteral("iPhone")},
        {"two live sources make a menu", with([](auto& s) {
             s.stage = StageMode::live, s.usingUSB = s.companionLive = true, s.resolvedDevice = kAda;
             // With two entries in the list the title becomes a menu. Its text still names the
             // current source, here the USB device, although the companion is live too.
             s.liveSources = {LiveSource::companion(), LiveSource::usb(kAda)};
         }),
         T::liveSources, QStringLiteral("Ada’s iPhone")},
        {"recording while on a gallery page: no tabs",
         with([](auto& s) { s.stage = StageMode::live, s.page = Page::shelf, s.busy = s.companionLive = true; }),
         T::text, QStringLiteral("iPhone")},
        {"editor", with([](auto& s) { s.stage = StageMode::editor; }), T::none, {}},
        {"original unavailable", with([](auto& s) { s.stage = StageMode::empty, s.page = Page::editor; }), T::none, {}},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderTitle t = title(c.state);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.text, c.text);
    }
}

TEST(HeaderRules, LiveSourceRowsNameTheTransportOnlyBesideTheCompanion) {
    // usingUSB and companionLive are both set, and USB decides which row is current. The rows keep
    // the order of liveSources, so the companion is row 0 and the current device row 1.
    HeaderState both = with([](auto& s) {
        s.stage = StageMode::live, s.usingUSB = s.companionLive = true, s.resolvedDevice = kAda;
        s.usbDeviceCount = 1, s.liveSources = {LiveSource::companion(), LiveSource::usb(kAda)};
    });
    QList<LiveSourceRow> rows = liveSourceRows(both);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, QStringLiteral("iPhone · Wi-Fi"));
    EXPECT_FALSE(rows[0].current);
    EXPECT_EQ(rows[1].title, QStringLiteral("Ada’s iPhone · USB"));
    EXPECT_TRUE(rows[1].current);
    EXPECT_TRUE(title(both).enabled);

    // Both sources are USB here, so the transport would tell them apart no better and the rows
    // carry the bare device names. resolvedDevice picks the current one, so kGrace marks row 1.
    HeaderState usbOnly = with([](auto& s) {
        s.stage = StageMode::live, s.usingUSB = true, s.resolvedDevice = kGrace, s.usbDeviceCount = 2;
        s.liveSources = {LiveSource::usb(kAda), LiveSource::usb(kGrace)};
    });
    rows = liveSourceRows(usbOnly);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, kAda.name);
    EXPECT_EQ(rows[1].title, kGrace.name);
    EXPECT_TRUE(rows[1].current);

    // takingScreenshot is set too, to show that a screenshot does not lift the lock on switching,
    // even though it brings the right group back.
    usbOnly.busy = true;
    usbOnly.takingScreenshot = true;
    EXPECT_FALSE(title(usbOnly).enabled) << "no switching while busy";
}

TEST(HeaderRules, RightGroupOnlyWhenNotBusyOrDuringAScreenshot) {
    // The three states build on each other by one field at a time: live, then busy, then busy with
    // a screenshot. Each change in the result can thus be put down to the field just added.
    const HeaderState live = with([](auto& s) { s.stage = StageMode::live, s.usingUSB = true; });
    HeaderState recording = live;
    recording.busy = true;
    EXPECT_EQ(rightGroup(recording), std::nullopt);
    HeaderState screenshot = recording;
    screenshot.takingScreenshot = true;
    // Stops the test on an empty result, because the next line reads through the optional.
    ASSERT_TRUE(rightGroup(screenshot));
    EXPECT_TRUE(rightGroup(screenshot)->pair) << "USB without the companion offers pairing";

    // shelfCount is 4 so that the missing shelf button must come from the help panel and not from
    // empty galleries.
    const HeaderState helpOverGallery =
        with([](auto& s) { s.stage = StageMode::shortcuts, s.page = Page::recent, s.shelfCount = 4; });
    const HeaderRightGroup help = *rightGroup(helpOverGallery);
    EXPECT_FALSE(help.more);
    EXPECT_FALSE(help.shelf);
    // With the help panel open the close button leads back instead of hiding the window, and its
    // title and key hint change along with it.
    EXPECT_TRUE(help.closeGoesBack);
    EXPECT_EQ(help.closeTitle, QStringLiteral("Close"));
    EXPECT_EQ(help.closeHelp, QStringLiteral("Back  Esc"));
    EXPECT_EQ(leading(helpOverGallery).kind, Kind::back);

    // The chord label is set so the close button's hint can be checked against it: "Hide", two
    // spaces, then the label as given.
    const HeaderState writing =
        with([](auto& s) { s.stage = StageMode::editor, s.writing = true, s.chordLabel = QStringLiteral("⌃⇧P"); });
    const HeaderRightGroup editor = *rightGroup(writing);
    // The shelf button is there though this state sets no counts; on the pairing stage below it
    // depends on them.
    EXPECT_TRUE(editor.shelf);
    EXPECT_TRUE(editor.more);
    EXPECT_FALSE(editor.pair);
    EXPECT_FALSE(editor.closeGoesBack);
    EXPECT_EQ(editor.closeTitle, QStringLiteral("Hide Glimmet"));
    EXPECT_EQ(editor.closeHelp, QStringLiteral("Hide  ⌃⇧P"));
    EXPECT_EQ(title(writing).kind, HeaderTitle::Kind::none);

    HeaderState pairing = with([](auto& s) { s.stage = StageMode::connect; });
    EXPECT_FALSE(rightGroup(pairing)->shelf) << "nothing in the galleries yet";
    // One item in the trash is enough: the button depends on the galleries together, not on the
    // shelf alone.
    pairing.trashCount = 1;
    EXPECT_TRUE(rightGroup(pairing)->shelf);
}

TEST(HeaderRules, ShelfHelpAndBadges) {
    // Zero and negative counts leave the number out, while 3 adds "(3)". The 1 at the end is the
    // key hint, set off by two spaces as in the other help texts.
    EXPECT_EQ(shelfHelp(0), QStringLiteral("Open Shelf  1"));
    EXPECT_EQ(shelfHelp(-1), QStringLiteral("Open Shelf  1"));
    EXPECT_EQ(shelfHelp(3), QStringLiteral("Open Shelf (3)  1"));
    // No badge at all for zero, and 99 is still written out. 120 is cut to "99+", which keeps the
    // badge at three characters.
    EXPECT_EQ(countBadge(0), std::nullopt);
    EXPECT_EQ(countBadge(5), QStringLiteral("5"));
    EXPECT_EQ(countBadge(99), QStringLiteral("99"));
    EXPECT_EQ(countBadge(120), QStringLiteral("99+"));

    // The counts go in as shelf, shared, trash and come back in that order. The trash tab keeps
    // the full 120, so shortening it is left to countBadge. The tab called Shared opens
    // Page::recent.
    const QList<GalleryTab> tabs = galleryTabs(0, 5, 120);
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], (GalleryTab{QStringLiteral("Shelf"), 0, Page::shelf, QStringLiteral("Saved Shelf items  1")}));
    EXPECT_EQ(tabs[1],
              (GalleryTab{QStringLiteral("Shared"), 5, Page::recent, QStringLiteral("Recently shared captures  2")}));
    EXPECT_EQ(tabs[2],
              (GalleryTab{QStringLiteral("Trash"), 120, Page::trash, QStringLiteral("Recently discarded (24h)  3")}));
}
