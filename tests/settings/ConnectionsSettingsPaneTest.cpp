#include "settings/ConnectionsSettingsPane.h"

#include "settings/ConnectionTexts.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsStatusBadge.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsToggleRow.h"
#include "studio/ForgetPairing.h"
#include "studio/StudioHarness.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;
using Tone = SettingsStatusBadge::Tone;

TEST(ConnectionTexts, CompanionStatusFollowsThePhase) {
    using P = WirelessPhase;
    // Whether the phone is known decides the badge in the idle phase: "Remembered" or "Not
    // Paired". Starting, recording and receiving share one badge, so the user sees a single
    // capturing state.
    const struct {
        P phase;
        bool known;
        BadgeText badge;
    } cases[] = {
        {P::idle, true, {"Remembered", Tone::neutral}},      {P::idle, false, {"Not Paired", Tone::neutral}},
        {P::listening, false, {"Listening", Tone::neutral}}, {P::connected, true, {"Waiting to Share", Tone::warning}},
        {P::ready, true, {"Sharing Live", Tone::positive}},  {P::starting, true, {"Capturing", Tone::positive}},
        {P::recording, true, {"Capturing", Tone::positive}}, {P::receiving, false, {"Capturing", Tone::positive}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(companionStatus(c.phase, c.known), c.badge) << wirelessPhaseName(c.phase).toStdString() << c.known;
}

TEST(ConnectionTexts, UsbDevicesReadAsNamesAndACount) {
    EXPECT_EQ(usbDevicesBadge(0), (BadgeText{"None", Tone::neutral}));
    EXPECT_EQ(usbDevicesBadge(2), (BadgeText{"2 Ready", Tone::positive}));
    EXPECT_EQ(usbDevicesDescription({}), QStringLiteral("Connect an iPhone or iPad for full-resolution capture."));
    // Only the names are shown; the ids "1" and "2" stay out of the text.
    EXPECT_EQ(usbDevicesDescription({{"1", "A"}, {"2", "B"}}), QStringLiteral("A, B"));
}

TEST(ConnectionTexts, PickerKeepsASavedDeviceThatIsGone) {
    const QList<PairedAppleDevice> devices{{"d1", "Ada’s iPhone", "iPhone", "USB", true, std::nullopt},
                                           {"d2", "Kitchen iPad", "iPad", "Wi-Fi", false, std::nullopt}};
    // Automatic carries no id, so a selection of nullopt stands for it.
    const DevicePickerEntry automatic{"Automatic", std::nullopt};
    const DevicePickerEntry ada{"Ada’s iPhone · USB", QStringLiteral("d1")};
    const DevicePickerEntry kitchen{"Kitchen iPad · Wi-Fi", QStringLiteral("d2")};
    const struct {
        const char* name;
        QList<PairedAppleDevice> devices;
        std::optional<QString> selected;
        // A saved id that is not listed gets an entry of its own right after Automatic, before the
        // real devices, and keeps that id. It appears even when no device is listed, so the picker
        // can still show what is saved.
        QList<DevicePickerEntry> entries;
    } cases[] = {
        {"automatic", devices, std::nullopt, {automatic, ada, kitchen}},
        {"listed choice", devices, QStringLiteral("d2"), {automatic, ada, kitchen}},
        {"choice gone",
         devices,
         QStringLiteral("old"),
         {automatic, {"Device unavailable", QStringLiteral("old")}, ada, kitchen}},
        {"nothing listed", {}, QStringLiteral("old"), {automatic, {"Device unavailable", QStringLiteral("old")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(devicePickerEntries(c.devices, c.selected), c.entries) << c.name;
}

namespace {

class ConnectionsPaneTest : public ::testing::Test {
protected:
    // Declared before the pane, so it is destroyed after it: the pane is built on the harness's
    // studio.
    StudioHarness h;
    std::unique_ptr<ConnectionsSettingsPane> pane;

    // Called by each test rather than from SetUp, so that a test can first prepare the state the
    // pane should open with, such as a known phone.
    void open() {
        pane = std::make_unique<ConnectionsSettingsPane>(*h.studio);
        pane->resize(620, 900);
        pane->show();
    }
    QStringList pickerTitles() const {
        QStringList titles;
        for (int i = 0; i < pane->devicePicker()->count(); ++i) titles << pane->devicePicker()->itemText(i);
        return titles;
    }
};

}  // namespace

TEST_F(ConnectionsPaneTest, UsbRowsFollowTheAttachedScreensAndThePermission) {
    open();
    EXPECT_EQ(pane->usbBadge()->title(), QStringLiteral("None"));
    EXPECT_EQ(pane->usbBadge()->tone(), Tone::neutral);
    EXPECT_TRUE(pane->cameraRow()->isHidden());

    // Permission and attached screens show up in separate rows: with access denied the badge still
    // says "2 Ready", and the camera row appears beside it. In both steps the permission is
    // changed before attach, and the rows are read afterwards.
    h.usb->denied = true;
    h.usb->attach({{"a", "A"}, {"b", "B"}});
    EXPECT_EQ(pane->usbLabel()->description(), QStringLiteral("A, B"));
    EXPECT_EQ(pane->usbBadge()->title(), QStringLiteral("2 Ready"));
    EXPECT_EQ(pane->usbBadge()->tone(), Tone::positive);
    EXPECT_FALSE(pane->cameraRow()->isHidden());
    QTest::mouseClick(pane->cameraButton(), Qt::LeftButton);
    EXPECT_TRUE(h.usb->calls.contains("openCameraPrivacySettings"));

    h.usb->denied = false;
    h.usb->attach({});
    EXPECT_TRUE(pane->cameraRow()->isHidden());
}

TEST_F(ConnectionsPaneTest, AutoPreviewRestartsThePreviewOnEachFlipButNotWhenShown) {
    // Counted before the pane opens, so a preview restarted merely by showing it would be noticed.
    const qsizetype before = h.usb->previewCalls.size();
    open();
    EXPECT_EQ(h.usb->previewCalls.size(), before);
    // The setting starts out on: the first click turns it off and the second on again, and each
    // adds one preview call.
    pane->autoPreviewRow()->toggle()->click();
    EXPECT_FALSE(h.settings->autoPreviewUSB());
    pane->autoPreviewRow()->toggle()->click();
    EXPECT_TRUE(h.settings->autoPreviewUSB());
    EXPECT_EQ(h.usb->previewCalls.size(), before + 2);
}

TEST_F(ConnectionsPaneTest, ForgettingEndsTheSessionAndStaysQuiet) {
    h.phone->setKnown(true);
    open();
    EXPECT_EQ(pane->companionBadge()->title(), QStringLiteral("Remembered"));
    // The description is optional and is absent while the pairing is remembered; the hint to open
    // the app returns once it is forgotten.
    EXPECT_FALSE(pane->companionLabel()->description());
    EXPECT_FALSE(pane->savedPairingRow()->isHidden());

    // Cancelling changes nothing.
    QTest::mouseClick(pane->forgetButton(), Qt::LeftButton);
    ASSERT_EQ(h.alerts->asked.size(), 1);
    EXPECT_EQ(h.alerts->asked.last().title, QStringLiteral("Forget paired iPhone?"));
    EXPECT_EQ(h.alerts->asked.last().buttons.last(), QStringLiteral("Forget iPhone"));
    // The number is the index of the button pressed: 0 cancels and 1 is "Forget iPhone". Taking
    // the callback out of pending before calling it leaves the slot empty for the next alert.
    std::exchange(h.alerts->pending, {})(0);
    EXPECT_TRUE(h.phone->known());
    EXPECT_FALSE(h.phone->calls.contains("end"));

    // Drops earlier calls so that the list below holds just those of the confirmed attempt.
    h.phone->calls.clear();
    QTest::mouseClick(pane->forgetButton(), Qt::LeftButton);
    std::exchange(h.alerts->pending, {})(1);
    h.phone->answerForget(Keychain::Status::success);
    // The order matters: the session is ended before its pairing is deleted.
    EXPECT_EQ(h.phone->calls, (QStringList{"end", "forget"}));
    EXPECT_FALSE(h.phone->known());
    EXPECT_EQ(pane->companionBadge()->title(), QStringLiteral("Not Paired"));
    EXPECT_TRUE(pane->companionLabel()->description()->startsWith(QStringLiteral("Open Glimmet on your iPhone")));
    EXPECT_TRUE(pane->savedPairingRow()->isHidden());
}

TEST_F(ConnectionsPaneTest, AFailedKeychainDeleteKeepsThePairing) {
    h.phone->setKnown(true);
    open();
    pane->askToForget();
    std::exchange(h.alerts->pending, {})(1);
    // The user confirmed, but the delete failed, so the phone must stay known and the studio shows
    // the failure message.
    h.phone->answerForget(Keychain::Status::failed);
    EXPECT_TRUE(h.phone->known());
    EXPECT_EQ(h.studio->info(), kForgetPairingFailed);
}

TEST_F(ConnectionsPaneTest, TheDeviceToolGroupFollowsTheTool) {
    open();
    ASSERT_FALSE(h.devBoost().available());
    EXPECT_TRUE(pane->devBoostGroup()->isHidden());
    h.listToolDevices("json:list-two-usb");
    ASSERT_TRUE(h.devBoost().available());
    const QList<PairedAppleDevice> devices = h.devBoost().devices();
    // Guards the use of devices[1] and of picker index 2 further down.
    ASSERT_GE(devices.size(), 2);
    EXPECT_FALSE(pane->devBoostGroup()->isHidden());
    QStringList expected;
    // The expected titles come from devicePickerEntries, tested above, so this checks only that
    // the pane shows that list in its order.
    for (const DevicePickerEntry& entry : devicePickerEntries(devices, std::nullopt)) expected << entry.title;
    EXPECT_EQ(pickerTitles(), expected);
    // Two devices and none chosen: nothing to launch on.
    EXPECT_FALSE(pane->autoLaunchRow()->isEnabled());

    // Only the user's choice stores a device.
    QComboBox* picker = pane->devicePicker();
    // QComboBox emits activated for a choice by the user and not when code sets the index, so the
    // test emits it itself. Index 0 is Automatic, which makes index 2 the device at devices[1].
    emit picker->activated(2);
    EXPECT_EQ(h.devBoost().selectedDeviceID(), devices[1].id);
    EXPECT_EQ(h.defaults.value(QStringLiteral("DudodezevAzuzeDeviceID")).toString(), devices[1].id);
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_TRUE(pane->autoLaunchRow()->isEnabled());

    // A saved device no longer listed shows as unavailable until Automatic is chosen.
    h.devBoost().setSelectedDeviceID(QStringLiteral("gone"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Device unavailable"));
    // Choosing Automatic clears the saved id, and with it goes the reason for the extra entry.
    emit picker->activated(0);
    EXPECT_FALSE(h.devBoost().selectedDeviceID());
    EXPECT_FALSE(pickerTitles().contains(QStringLiteral("Device unavailable")));

    // Refresh lists again at once, however recent the last listing.
    h.xcrun.list("json:list-one-usb");
    QTest::mouseClick(pane->refreshButton(), Qt::LeftButton);
    // The click only starts the listing, so the test waits for it to end before counting. One
    // device is listed now, which makes two entries with Automatic.
    waitUntil([&] { return !h.devBoost().refreshing(); }, 10000);
    EXPECT_EQ(pane->devicePicker()->count(), 2);
}
