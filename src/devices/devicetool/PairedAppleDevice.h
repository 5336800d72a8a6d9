#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// An iPhone or iPad paired with this computer for development, as Xcode's device tool lists it.
// Lists of devices are keyed by `id`.
struct PairedAppleDevice {
    QString id;
    QString name;
    QString model;      // "iPhone" or "iPad"
    QString transport;  // "USB" or "Wi-Fi"
    bool connected = false;
    std::optional<QString> udid;

    bool operator==(const PairedAppleDevice&) const = default;
};

// The usable devices in the JSON the device tool prints for its device list, connected ones first,
// then by name; devices whose names compare equal keep their order. Never fails: output that is not
// JSON or not of the expected shape gives an empty list, and records that fail a check are left out.
QList<PairedAppleDevice> pairedDevicesFromToolOutput(const QByteArray& output);

// Whether the JSON the device tool prints for a device's lock state says a passcode is needed. Only a
// JSON true counts; anything else, including output that is not JSON, means the device is not locked.
bool passcodeRequiredInToolOutput(const QByteArray& output);

}  // namespace glimmet
