// What the device tool prints, as a hostile tool (or one of a newer version) could print it: the device
// list never fails, keeps only usable devices with the fields the app shows, connected ones first, and
// reads the same from any spelling of the same JSON; the lock state is a JSON true or nothing.

#include "devices/devicetool/PairedAppleDevice.h"

#include "support/Fuzz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);

    const QList<PairedAppleDevice> devices = pairedDevicesFromToolOutput(bytes);
    for (const PairedAppleDevice& device : devices) {
        FUZZ_CHECK(!device.id.isEmpty());
        FUZZ_CHECK(device.model == u"iPhone" || device.model == u"iPad");
        FUZZ_CHECK(device.transport == u"USB" || device.transport == u"Wi-Fi");
    }
    FUZZ_CHECK(std::is_partitioned(devices.begin(), devices.end(),
                                   [](const PairedAppleDevice& device) { return device.connected; }));

    const bool locked = passcodeRequiredInToolOutput(bytes);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        FUZZ_CHECK(devices.isEmpty());
        FUZZ_CHECK(!locked);
        return 0;
    }
    const QJsonArray records =
        document.object().value(QStringLiteral("result")).toObject().value(QStringLiteral("devices")).toArray();
    FUZZ_CHECK(devices.size() <= records.size());

    // The same value written out again, compact and indented, reads the same.
    for (const auto format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
        const QByteArray again = document.toJson(format);
        FUZZ_CHECK(pairedDevicesFromToolOutput(again) == devices);
        FUZZ_CHECK(passcodeRequiredInToolOutput(again) == locked);
    }
    return 0;
}
