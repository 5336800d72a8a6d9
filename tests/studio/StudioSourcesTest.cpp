#include "StudioHarness.h"

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

class StudioSources : public ::testing::Test {
protected:
    StudioHarness h;
    Studio& s = *h.studio;
    const UsbDevice phone{"u1", "iPhone"};
    const UsbDevice pad{"u2", "iPad"};
};

}  // namespace

TEST_F(StudioSources, CompanionBeatsAnUnchosenUsbDeviceUntilTheUserPicksIt) {
    h.usb->attach({phone});
    h.phone->become(P::ready);
    s.show();
    EXPECT_FALSE(s.usingUSB());
    EXPECT_TRUE(h.phone->previewVisible());
    // Just one source previews at a time: while the companion is live, the USB side was last told
    // to stop.
    EXPECT_EQ(h.usb->previewCalls.last(), false);
    s.selectLiveSource(LiveSource::usb(phone));
    EXPECT_TRUE(s.usingUSB());
    EXPECT_FALSE(h.phone->previewVisible());
    EXPECT_EQ(h.usb->previewCalls.last(), true);
    s.selectLiveSource(LiveSource::companion());
    EXPECT_FALSE(s.usingUSB());
    // Going back to the companion also asks it for a picture right away.
    EXPECT_EQ(h.phone->calls.last(), "requestPreviewNow");
}

TEST_F(StudioSources, CyclingComesBackToTheCompanion) {
    h.usb->attach({phone, pad});
    h.phone->become(P::ready);
    s.show();
    // Two USB devices and the companion. Three presses of "d" go round once: companion, u1, u2,
    // companion.
    ASSERT_EQ(s.liveSources().size(), 3);
    s.action("d");
    EXPECT_EQ(h.usb->selectedID, "u1");
    EXPECT_TRUE(s.usingUSB());
    s.action("d");
    EXPECT_EQ(h.usb->selectedID, "u2");
    s.action("d");
    EXPECT_FALSE(s.usingUSB());
}

TEST_F(StudioSources, PreviewsStopWhenHiddenOrOffTheHomePage) {
    h.usb->attach({phone});
    s.show();
    EXPECT_EQ(h.usb->previewCalls.last(), true);
    s.browse(Page::shelf);
    EXPECT_EQ(h.usb->previewCalls.last(), false);
    s.home();
    EXPECT_EQ(h.usb->previewCalls.last(), true);
    h.settings->setAutoPreviewUSB(false);
    // Applies the changed setting; the page is still home, so the setting alone stops the preview.
    s.updatePreview();
    EXPECT_EQ(h.usb->previewCalls.last(), false);
    s.hideCompletely(false, false);
    EXPECT_EQ(h.usb->previewCalls.last(), false);
    EXPECT_FALSE(h.phone->previewVisible());
}

TEST_F(StudioSources, SuspendingEndsOnlyAListeningSession) {
    h.phone->become(P::ready);
    s.suspendPreview();
    EXPECT_EQ(h.phone->phase(), P::ready);
    h.phone->become(P::listening);
    // From ready the phase stayed as it was; from listening the same call ends in idle.
    s.suspendPreview();
    EXPECT_EQ(h.phone->phase(), P::idle);
}

TEST_F(StudioSources, LosingTheLastUsbDeviceForgetsThePreference) {
    h.usb->attach({phone});
    h.phone->become(P::ready);
    s.selectLiveSource(LiveSource::usb(phone));
    ASSERT_TRUE(s.usingUSB());
    // attach() takes the full list of devices, so an empty one unplugs the phone. Plugged in
    // again, it has to be chosen anew.
    h.usb->attach({});
    h.usb->attach({phone});
    EXPECT_FALSE(s.usingUSB());  // the companion is live again without the earlier choice
}

TEST_F(StudioSources, ChoosingAUsbDeviceWithTheChooserClosedTakesNoCapture) {
    h.usb->attach({phone, pad});
    s.chooseUSBDevice("u2");
    EXPECT_EQ(h.usb->selectedID, "u2");
    // An empty callback means that no screenshot was requested; the choice only switched the
    // device.
    EXPECT_FALSE(static_cast<bool>(h.usb->pendingScreenshot));
}

TEST(StudioModifiers, ShiftPreviewsOnlyWhenHeld) {
    StudioHarness h;
    Studio& s = *h.studio;
    // The keyboard state the controller can query is set along with the event, as Shift must still
    // be held when the delay ends.
    h.screens->modifiers = kModifierShift;
    s.previewModifier(kModifierShift);
    h.clock->advance(0.1);
    EXPECT_EQ(s.copyModifier(), CopyModifier::none);
    // Nothing at 0.1 s, Shift at 0.2 s: the delay ends between the two. Release, below, counts at
    // once.
    h.clock->advance(0.1);
    EXPECT_EQ(s.copyModifier(), CopyModifier::shift);
    s.previewModifier(0);
    EXPECT_EQ(s.copyModifier(), CopyModifier::none);

    // Tapped briefly: released before the delay ends.
    s.previewModifier(kModifierShift);
    h.screens->modifiers = 0;
    s.previewModifier(0);
    // Far past the delay, so a timer left running by the tap would show up here.
    h.clock->advance(1);
    EXPECT_EQ(s.copyModifier(), CopyModifier::none);

    // Option needs no delay, and Option with Shift together counts as no modifier.
    s.previewModifier(kModifierOption);
    EXPECT_EQ(s.copyModifier(), CopyModifier::option);
    s.previewModifier(kModifierOption | kModifierShift);
    EXPECT_EQ(s.copyModifier(), CopyModifier::none);
}

TEST(StudioKeys, TheIslandOnlyTakesKeysWhenItHasThem) {
    StudioHarness h;
    Studio& s = *h.studio;
    KeyPress f;
    f.keyCode = 3;
    f.characters = f.charactersIgnoringModifiers = "f";
    EXPECT_FALSE(s.key(f));  // not shown yet
    s.show();
    // Each obstacle is set alone and cleared before the next, so each refusal has a single cause.
    h.shell->sheet = true;
    EXPECT_FALSE(s.key(f));
    h.shell->sheet = false;
    h.shell->otherKey = true;
    EXPECT_FALSE(s.key(f));
    h.shell->otherKey = false;
    h.apps->active = false;
    EXPECT_FALSE(s.key(f));
    h.apps->active = true;
    // Not having the keyboard is no obstacle in itself: the press is taken, the shell becomes key
    // and "f" opens the Shelf.
    h.shell->key = false;
    EXPECT_TRUE(s.key(f));
    EXPECT_TRUE(h.shell->key);
    EXPECT_EQ(s.page(), Page::shelf);
}
