#pragma once

#include "devices/devicetool/PairedAppleDevice.h"
#include "settings/SettingsStatusBadge.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// A badge's word and tone.
struct BadgeText {
    QString title;
    SettingsStatusBadge::Tone tone = SettingsStatusBadge::Tone::neutral;

    bool operator==(const BadgeText&) const = default;
};

// The companion's badge from the session's phase and whether a pairing is remembered.
BadgeText companionStatus(WirelessPhase phase, bool known);
// "<n> Ready" while screens are attached, else "None".
BadgeText usbDevicesBadge(qsizetype count);
// The attached screens' names, or the hint to attach one.
QString usbDevicesDescription(const QList<UsbDevice>& devices);

// One choice of the target-device picker; no id means the automatic choice.
struct DevicePickerEntry {
    QString title;
    std::optional<QString> id;

    bool operator==(const DevicePickerEntry&) const = default;
};

// "Automatic", then the saved choice when it is no longer listed, then every listed device.
QList<DevicePickerEntry> devicePickerEntries(const QList<PairedAppleDevice>& devices,
                                             const std::optional<QString>& selectedID);

}  // namespace glimmet
