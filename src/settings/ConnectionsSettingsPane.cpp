/*
 * Shows the state of the three connection routes and passes the user's changes on to the studio.
 * The constructor builds the rows with empty badges and an empty picker, connects each source's
 * change signals to one of three follow functions, then runs all three once to fill everything in.
 * Each follow function reads the current state afresh, so a signal needs to carry no data and
 * repeated calls do no harm. The pane stores no settings itself; its only state of its own is
 * whether the forget question is open.
 */
#include "settings/ConnectionsSettingsPane.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/Alerts.h"
#include "platform/PlatformText.h"
#include "settings/ConnectionTexts.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsPicker.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsStatusBadge.h"
#include "settings/SettingsToggleRow.h"
#include "store/AppSettings.h"
#include "studio/ForgetPairing.h"
#include "studio/Studio.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>

namespace glimmet {

namespace {

constexpr int kRowPadding = 12;
constexpr int kPickerMaximumWidth = 200;

const QString kCompanionHint = QStringLiteral(
    "Open Glimmet on your iPhone and scan the QR code or enter the four-character code. Press P if the code is "
    "hidden.");

// A label taking the width, then whatever the row ends with.
QWidget* row(QWidget* label, QWidget* trailing, int spacing = 16) {
    // The layout sits on the new widget, so the label and the trailing widget become its children
    // and are deleted with it. Without a label, a stretch takes the free width and pushes the
    // trailing widget to the right.
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    if (label)
        line->addWidget(label, 1);
    else
        line->addStretch();
    line->addWidget(trailing, 0, Qt::AlignVCenter);
    return widget;
}

}  // namespace

ConnectionsSettingsPane::ConnectionsSettingsPane(Studio& studio, QWidget* parent)
    : SettingsForm(parent), m_studio(studio) {
    // The toggle rows below keep these references in their closures, so the studio and its parts
    // must outlive the pane.
    AppSettings& settings = studio.settings();
    DudodezevAzuze& devBoost = studio.devBoost();

    auto* usb = new SettingsGroup(QStringLiteral("USB Capture"), GlimmetGlyph::usb, kRowPadding);
    m_autoPreview = new SettingsToggleRow(
        QStringLiteral("Auto-preview connected device"),
        QStringLiteral("Show your iPhone or iPad screen when Glimmet opens."),
        {[&settings] { return settings.autoPreviewUSB(); }, [&settings](bool on) { settings.setAutoPreviewUSB(on); }});
    usb->addRow(m_autoPreview);
    m_usbLabel = new SettingsRowLabel(QStringLiteral("Connected USB devices"));
    m_usbBadge = new SettingsStatusBadge(QString(), SettingsStatusBadge::Tone::neutral);
    usb->addRow(row(m_usbLabel, m_usbBadge));
    m_cameraButton = smallSettingsButton(QStringLiteral("Open Settings"));
    // The whole row is kept, not just its button, because followUsb shows it only while permission
    // is denied.
    m_cameraRow =
        row(new SettingsRowLabel(QStringLiteral("Camera access required for USB screens"),
                                 QStringLiteral("Needs Approval"), SettingsStatusBadge::Tone::warning,
                                 platformText(QStringLiteral("macOS exposes USB iPhone and iPad screens as camera "
                                                             "inputs. Glimmet never uses your Mac camera."))),
            m_cameraButton);
    usb->addRow(m_cameraRow);
    addItem(usb);

    auto* wifi = new SettingsGroup(QStringLiteral("Companion over Wi-Fi"), GlimmetGlyph::iphone, kRowPadding);
    m_companionLabel = new SettingsRowLabel(QStringLiteral("Companion status"));
    m_companionBadge = new SettingsStatusBadge(QString(), SettingsStatusBadge::Tone::neutral);
    wifi->addRow(row(m_companionLabel, m_companionBadge));
    m_forget = smallSettingsButton(QStringLiteral("Forget iPhone…"), true);
    m_savedRow =
        row(new SettingsRowLabel(QStringLiteral("Saved pairing"), std::nullopt, SettingsStatusBadge::Tone::neutral,
                                 QStringLiteral("Glimmet reconnects automatically when you open the "
                                                "companion on your iPhone.")),
            m_forget);
    wifi->addRow(m_savedRow);
    addItem(wifi);

    m_devBoostGroup = new SettingsGroup(QStringLiteral("Dudodezev Azuze · Xcode"), GlimmetGlyph::bolt, kRowPadding);
    m_picker = new SettingsPicker;
    // The visible label is a separate widget in the row, so the picker needs a name of its own for
    // screen readers.
    m_picker->setAccessibleName(QStringLiteral("Target device"));
    m_picker->setMaximumWidth(kPickerMaximumWidth);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_devBoostGroup->addRow(
        row(new SettingsRowLabel(QStringLiteral("Target device"), std::nullopt, SettingsStatusBadge::Tone::neutral,
                                 QStringLiteral("Take wireless screenshots without opening "
                                                "Companion.")),
            m_picker));
    m_autoLaunch = new SettingsToggleRow(QStringLiteral("Auto-launch Companion on open"),
                                         QStringLiteral("Open Companion over Wi-Fi when no USB device is connected."),
                                         {[&devBoost] { return devBoost.autoLaunchCompanion(); },
                                          [&devBoost](bool on) { devBoost.setAutoLaunchCompanion(on); }});
    m_devBoostGroup->addRow(m_autoLaunch);
    m_refresh = smallSettingsButton(QStringLiteral("Refresh Devices"));
    m_devBoostGroup->addRow(row(nullptr, m_refresh, 6));
    addItem(m_devBoostGroup);

    // Only a change made while the pane stands restarts the preview, not the first showing.
    connect(&settings, &AppSettings::autoPreviewUSBChanged, this, [this] {
        // The row is read again from the settings, so it also shows a change that was made
        // elsewhere.
        m_autoPreview->refresh();
        m_studio.updatePreview();
    });
    connect(m_cameraButton, &QPushButton::clicked, this, [this] { m_studio.usb().openCameraPrivacySettings(); });
    connect(m_forget, &QPushButton::clicked, this, &ConnectionsSettingsPane::askToForget);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_studio.devBoost().refresh(true); });
    // Only the user's choice stores a device; refilling the list never does.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The automatic entry carries an invalid QVariant, which becomes "no device" here. The tag
        // is copied out before the setter runs, because the setter's change signal leads to
        // followDevBoost, which clears the picker.
        const QVariant tag = m_picker->itemData(index);
        m_studio.devBoost().setSelectedDeviceID(tag.isValid() ? std::optional<QString>(tag.toString()) : std::nullopt);
    });
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &ConnectionsSettingsPane::followUsb);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &ConnectionsSettingsPane::followPhone);
    connect(&devBoost, &DudodezevAzuze::availableChanged, this, &ConnectionsSettingsPane::followDevBoost);
    connect(&devBoost, &DudodezevAzuze::devicesChanged, this, &ConnectionsSettingsPane::followDevBoost);
    connect(&devBoost, &DudodezevAzuze::selectedDeviceIDChanged, this, &ConnectionsSettingsPane::followDevBoost);
    connect(&devBoost, &DudodezevAzuze::autoLaunchCompanionChanged, this, &ConnectionsSettingsPane::followDevBoost);
    // The signals report only later changes, so the first state has to be fetched here, after all
    // the widgets exist.
    followUsb();
    followPhone();
    followDevBoost();
}

void ConnectionsSettingsPane::askToForget() {
    // One question at a time: further clicks are ignored until the open one has been answered.
    if (m_confirmForget) return;
    // Set before asking, so that an answer arriving within the call itself still clears it
    // afterwards.
    m_confirmForget = true;
    // The pane may be closed while the question is open. The guarded pointer is then null, and the
    // answer is dropped without touching the pane or the pairing.
    QPointer<ConnectionsSettingsPane> self(this);
    m_studio.alerts().ask(AlertRequest{kForgetTitle, kForgetMessage, {QStringLiteral("Cancel"), kForgetButton}},
                          [self](int button) {
                              if (!self) return;
                              self->m_confirmForget = false;
                              // The number is the position in the button list above: 0 is Cancel,
                              // 1 is the forget button. Any other answer leaves the pairing alone.
                              if (button == 1) forgetPairing(self->m_studio, false);
                          });
}

void ConnectionsSettingsPane::followUsb() {
    const QList<UsbDevice> devices = m_studio.usb().devices();
    m_usbLabel->setDescription(usbDevicesDescription(devices));
    const BadgeText badge = usbDevicesBadge(devices.size());
    m_usbBadge->setBadge(badge.title, badge.tone);
    m_cameraRow->setVisible(m_studio.usb().permissionDenied());
    // Set here as well as in followPhone, so the button is brought up to date whichever of the two
    // sources reports a change.
    m_forget->setEnabled(!m_studio.busy());
}

void ConnectionsSettingsPane::followPhone() {
    const WirelessLink& phone = m_studio.phone();
    const bool known = phone.known();
    // The pairing hint is shown only while no iPhone is remembered; null takes the description
    // away.
    m_companionLabel->setDescription(known ? std::nullopt : std::optional<QString>(kCompanionHint));
    const BadgeText badge = companionStatus(phone.phase(), known);
    m_companionBadge->setBadge(badge.title, badge.tone);
    m_savedRow->setVisible(known);
    // The same guard as the island's: ending the session mid-capture would drop the capture.
    m_forget->setEnabled(!m_studio.busy());
}

// Rebuilds the picker from scratch whenever the tool's availability, devices, chosen device or
// auto-launch setting changes, then selects the stored choice again.
void ConnectionsSettingsPane::followDevBoost() {
    const DudodezevAzuze& devBoost = m_studio.devBoost();
    m_devBoostGroup->setVisible(devBoost.available());
    const QList<DevicePickerEntry> entries = devicePickerEntries(devBoost.devices(), devBoost.selectedDeviceID());
    // Clearing and filling move the current index, but QComboBox emits activated only for a choice
    // by the user, so the stored device isn't overwritten on the way.
    m_picker->clear();
    for (const DevicePickerEntry& entry : entries)
        m_picker->addItem(entry.title, entry.id ? QVariant(*entry.id) : QVariant());
    // Optionals are compared as they are: no stored id equals the automatic entry's empty one and
    // gives index 0. A stored "B" that isn't listed matches the unavailable entry at index 1.
    const auto chosen = std::find_if(entries.begin(), entries.end(), [&](const DevicePickerEntry& entry) {
        return entry.id == devBoost.selectedDeviceID();
    });
    // Falling back to 0 is always valid, as the list begins with the automatic entry.
    m_picker->setCurrentIndex(int(chosen == entries.end() ? 0 : chosen - entries.begin()));
    m_autoLaunch->refresh();
    // Auto-launch can be switched only while the tool reports a selected device; the row still
    // shows the stored setting when disabled.
    m_autoLaunch->setEnabled(devBoost.selectedDevice().has_value());
}

}  // namespace glimmet
