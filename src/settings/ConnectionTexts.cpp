/*
 * Turns connection state into the words and tones shown in the settings. The functions are pure:
 * they keep nothing between calls and touch no widget, so the pane can call them again after every
 * change and compare or display the results.
 */
#include "settings/ConnectionTexts.h"

#include <QStringList>

namespace glimmet {

// Whether a pairing is known matters only while idle. The switch has no default, so a compiler can
// point out a phase added later; the return after it covers a value outside the enumeration.
BadgeText companionStatus(WirelessPhase phase, bool known) {
    using Tone = SettingsStatusBadge::Tone;
    switch (phase) {
        case WirelessPhase::idle:
            return {known ? QStringLiteral("Remembered") : QStringLiteral("Not Paired"), Tone::neutral};
        case WirelessPhase::listening: return {QStringLiteral("Listening"), Tone::neutral};
        case WirelessPhase::connected: return {QStringLiteral("Waiting to Share"), Tone::warning};
        case WirelessPhase::ready: return {QStringLiteral("Sharing Live"), Tone::positive};
        case WirelessPhase::starting:
        case WirelessPhase::recording:
        case WirelessPhase::receiving: return {QStringLiteral("Capturing"), Tone::positive};
    }
    return {QStringLiteral("Not Paired"), Tone::neutral};
}

BadgeText usbDevicesBadge(qsizetype count) {
    if (count > 0) return {QString::number(count) + QStringLiteral(" Ready"), SettingsStatusBadge::Tone::positive};
    return {QStringLiteral("None"), SettingsStatusBadge::Tone::neutral};
}

QString usbDevicesDescription(const QList<UsbDevice>& devices) {
    if (devices.isEmpty()) return QStringLiteral("Connect an iPhone or iPad for full-resolution capture.");
    QStringList names;
    for (const UsbDevice& device : devices) names << device.name;
    return names.join(QStringLiteral(", "));
}

QList<DevicePickerEntry> devicePickerEntries(const QList<PairedAppleDevice>& devices,
                                             const std::optional<QString>& selectedID) {
    QList<DevicePickerEntry> entries{{QStringLiteral("Automatic"), std::nullopt}};
    // Keeps a saved device visible when it isn't listed, so the picker doesn't seem to have fallen
    // back to the automatic choice. With "B" saved and only "A" listed, the entries are Automatic,
    // Device unavailable (still carrying "B"), then A.
    if (selectedID &&
        std::none_of(devices.begin(), devices.end(), [&](const PairedAppleDevice& d) { return d.id == *selectedID; }))
        entries.append({QStringLiteral("Device unavailable"), selectedID});
    for (const PairedAppleDevice& device : devices)
        entries.append({device.name + QStringLiteral(" · ") + device.transport, device.id});
    return entries;
}

}  // namespace glimmet
