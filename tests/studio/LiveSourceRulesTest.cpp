/*
 * Checks the rules that choose between the wireless companion and a USB device as the live source,
 * and those that say whether a capture can start or is under way. Each rule reads a SourceState
 * snapshot, which state() fills with a phase and devices before a test changes single fields. The
 * list, the current source and the next index are then used together to step through the sources.
 */
#include "studio/LiveSourceRules.h"

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

const UsbDevice kPhone{"u1", "iPhone"};
const UsbDevice kPad{"u2", "iPad"};

// A resolved device given without a list becomes the only listed one, so the snapshot stays
// consistent. A list without a resolved device means that several are attached and none is chosen.
SourceState state(P phase, std::optional<UsbDevice> resolved = std::nullopt, QList<UsbDevice> devices = {}) {
    SourceState s;
    s.phase = phase;
    s.resolvedDevice = resolved;
    s.usbDevices = devices.isEmpty() && resolved ? QList<UsbDevice>{*resolved} : devices;
    return s;
}

}  // namespace

TEST(LiveSources, CompanionLiveInTheSessionPhases) {
    for (P p : {P::ready, P::starting, P::recording, P::receiving}) EXPECT_TRUE(companionLive(p));
    for (P p : {P::idle, P::listening, P::connected}) EXPECT_FALSE(companionLive(p));
}

TEST(LiveSources, UsingUSBRules) {
    struct Case {
        const char* name;
        SourceState s;
        bool expected;
    };
    auto with = [](SourceState s, auto change) {
        change(s);
        return s;
    };
    // A USB recording or screenshot in progress wins even over a live companion. Next comes a
    // recording companion, which the USB preference cannot displace. The preference does override
    // a companion that is merely ready, but only if a device is resolved. With no live companion,
    // a resolved device is enough.
    const Case cases[] = {
        {"companion ready beats an unchosen usb device", state(P::ready, kPhone), false},
        {"preferred usb beats the ready companion",
         with(state(P::ready, kPhone), [](SourceState& s) { s.preferUSBOverCompanion = true; }), true},
        {"companion recording beats the preference",
         with(state(P::recording, kPhone), [](SourceState& s) { s.preferUSBOverCompanion = true; }), false},
        {"usb recording beats the ready companion",
         with(state(P::ready, kPhone), [](SourceState& s) { s.usbRecording = true; }), true},
        {"usb screenshot beats a receiving companion",
         with(state(P::receiving), [](SourceState& s) { s.usbCapturingScreenshot = true; }), true},
        {"preference without a device", with(state(P::ready), [](SourceState& s) { s.preferUSBOverCompanion = true; }),
         false},
        {"listening with a device", state(P::listening, kPhone), true},
        {"nothing", state(P::idle), false},
    };
    for (const Case& c : cases) EXPECT_EQ(usingUSB(c.s), c.expected) << c.name;
}

TEST(LiveSources, ListAndCycleComeBackToTheCompanion) {
    SourceState s = state(P::ready, std::nullopt, {kPhone, kPad});
    const QList<LiveSource> sources = liveSources(s);
    ASSERT_EQ(sources, (QList<LiveSource>{LiveSource::companion(), LiveSource::usb(kPhone), LiveSource::usb(kPad)}));
    std::optional<LiveSource> current = currentLiveSource(s);
    ASSERT_EQ(current, LiveSource::companion());
    int i = nextLiveSourceIndex(sources, current);
    EXPECT_EQ(i, 1);
    i = nextLiveSourceIndex(sources, sources[i]);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(nextLiveSourceIndex(sources, sources[i]), 0);
    EXPECT_EQ(nextLiveSourceIndex(sources, std::nullopt), 0);
    // Equality includes the name, so the renamed "u1" is not found and cycling restarts at 0;
    // matching by id would have given 2.
    EXPECT_EQ(nextLiveSourceIndex(sources, LiveSource::usb(UsbDevice{"u1", "renamed"})), 0);
}

TEST(LiveSources, IdentityAndEquality) {
    EXPECT_EQ(LiveSource::usb(kPhone).identity(), "usb:u1");
    EXPECT_EQ(LiveSource::companion().identity(), "companion");
    EXPECT_FALSE(LiveSource::usb(kPhone) == LiveSource::usb(UsbDevice{"u1", "Other"}));
}

// Showing the code over USB blocks capture until the page changes to the shelf. A pending tool
// choice allows capture even with no device.
TEST(LiveSources, PairingOverUSBAndCanCapture) {
    SourceState s = state(P::listening, kPhone);
    s.revealCode = true;
    EXPECT_TRUE(pairingOverUSB(s));
    EXPECT_FALSE(canCapture(s));
    s.page = Page::shelf;
    EXPECT_FALSE(pairingOverUSB(s));
    EXPECT_TRUE(canCapture(s));

    SourceState nothing = state(P::listening);
    EXPECT_FALSE(canCapture(nothing));
    nothing.toolNeedsChoice = true;
    EXPECT_TRUE(canCapture(nothing));
    EXPECT_TRUE(canCapture(state(P::ready)));
}

// Busy is wider than recording: a tool capture or a starting session counts as busy, while a ready
// companion, though live, does not.
TEST(LiveSources, BusyAndRecording) {
    SourceState s = state(P::idle);
    s.toolCapturing = true;
    EXPECT_TRUE(captureBusy(s));
    EXPECT_FALSE(recordingNow(s));
    EXPECT_TRUE(recordingNow(state(P::recording)));
    EXPECT_TRUE(captureBusy(state(P::starting)));
    EXPECT_FALSE(captureBusy(state(P::ready)));
}
