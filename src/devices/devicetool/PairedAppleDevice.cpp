/*
 * Turns the device tool's JSON answers into values the app can use. Both entry points parse the
 * whole output, step into its "result" object and answer with an empty list or false when the
 * shape is not as expected, so callers have no error to handle. For a list, each record is
 * filtered and converted on its own before the remaining devices are sorted.
 */
#include "devices/devicetool/PairedAppleDevice.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace glimmet {

namespace {

// A member of the wrong type counts as absent.
std::optional<QString> stringMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

bool memberEquals(const QJsonObject& object, const QString& key, const QString& expected) {
    // An absent member equals nothing, so a record that lacks a required property fails its check.
    const std::optional<QString> value = stringMember(object, key);
    return value && *value == expected;
}

// A missing member or one of another type becomes an empty object, in which later lookups find
// nothing.
QJsonObject objectMember(const QJsonObject& object, const QString& key) { return object.value(key).toObject(); }

std::optional<PairedAppleDevice> deviceFromRecord(const QJsonObject& record) {
    const std::optional<QString> identifier = stringMember(record, QStringLiteral("identifier"));
    const QJsonObject hardware = objectMember(record, QStringLiteral("hardwareProperties"));
    const QJsonObject connection = objectMember(record, QStringLiteral("connectionProperties"));
    const QJsonObject properties = objectMember(record, QStringLiteral("deviceProperties"));

    if (!identifier || identifier->isEmpty()) return std::nullopt;
    if (!memberEquals(hardware, QStringLiteral("reality"), QStringLiteral("physical"))) return std::nullopt;
    if (!memberEquals(hardware, QStringLiteral("platform"), QStringLiteral("iOS"))) return std::nullopt;
    if (!memberEquals(connection, QStringLiteral("pairingState"), QStringLiteral("paired"))) return std::nullopt;
    const std::optional<QString> transport = stringMember(connection, QStringLiteral("transportType"));
    // These two transports are accepted; a paired device with another or no transport is left out.
    if (!transport || (*transport != u"localNetwork" && *transport != u"wired")) return std::nullopt;

    PairedAppleDevice device;
    device.id = *identifier;
    // The device's own name comes first, then the marketing name, then the fixed text.
    device.name =
        stringMember(properties, QStringLiteral("name"))
            .value_or(stringMember(hardware, QStringLiteral("marketingName")).value_or(QStringLiteral("iOS Device")));
    // Only the exact text "iPad" gives an iPad; a missing or different type counts as an iPhone.
    device.model = memberEquals(hardware, QStringLiteral("deviceType"), QStringLiteral("iPad"))
                       ? QStringLiteral("iPad")
                       : QStringLiteral("iPhone");
    // DudodezevAzuze::wiredDevice compares with this exact "USB", so the two must change together.
    device.transport = *transport == u"wired" ? QStringLiteral("USB") : QStringLiteral("Wi-Fi");
    device.connected = memberEquals(connection, QStringLiteral("tunnelState"), QStringLiteral("connected"));
    // Optional: a record without it is still listed and can be matched by its identifier.
    device.udid = stringMember(hardware, QStringLiteral("udid"));
    return device;
}

}  // namespace

QList<PairedAppleDevice> pairedDevicesFromToolOutput(const QByteArray& output) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    // Empty output ends here too, because it is not valid JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (!result.isObject()) return {};
    const QJsonValue records = result.toObject().value(QStringLiteral("devices"));
    if (!records.isArray()) return {};

    const QJsonArray array = records.toArray();
    // One record that is not an object makes the whole answer unusable.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); })) return {};

    QList<PairedAppleDevice> devices;
    for (const QJsonValue& record : array) {
        // A record that fails a filter is skipped without affecting the others.
        if (std::optional<PairedAppleDevice> device = deviceFromRecord(record.toObject())) devices.append(*device);
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Connected devices come first, and names decide within each group: connected "b", unconnected
    // "a" and connected "C" end up as b, C, a. Equal names keep the order in which the tool listed
    // them.
    std::stable_sort(devices.begin(), devices.end(), [&](const PairedAppleDevice& a, const PairedAppleDevice& b) {
        if (a.connected != b.connected) return a.connected;
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

bool passcodeRequiredInToolOutput(const QByteArray& output) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (!result.isObject()) return false;
    const QJsonValue required = result.toObject().value(QStringLiteral("passcodeRequired"));
    // A missing value or the text "true" gives false, so only a clear yes from the tool counts as
    // locked.
    return required.isBool() && required.toBool();
}

}  // namespace glimmet
