/*
 * Feeds devicectl's JSON listing to the parser and checks which records become devices, how their
 * fields are filled and in what order they come out. One test reads a recorded listing from the
 * source tree; the others build theirs from a single good record, alter one member or a few, and
 * wrap the result in the result.devices envelope. Since the base record is accepted as it stands,
 * a difference in the outcome can be traced to the altered member.
 */
#include "devices/devicetool/PairedAppleDevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QByteArray recorded(const char* name) {
    QFile file(QStringLiteral(GLIMMET_SOURCE_DIR "/tests/support/devicectl/") + QString::fromLatin1(name));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the file
    // does not open, the bytes are empty and the caller's size check fails next.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A usable record of a wired, connected iPhone; cases change one member at a time.
QJsonObject record(const QString& id = QStringLiteral("ID-1"), const QString& name = QStringLiteral("Phone")) {
    return QJsonObject{
        {QStringLiteral("identifier"), id},
        {QStringLiteral("hardwareProperties"), QJsonObject{{QStringLiteral("reality"), QStringLiteral("physical")},
                                                           {QStringLiteral("platform"), QStringLiteral("iOS")},
                                                           {QStringLiteral("deviceType"), QStringLiteral("iPhone")},
                                                           {QStringLiteral("udid"), QStringLiteral("UDID-1")}}},
        {QStringLiteral("connectionProperties"),
         QJsonObject{{QStringLiteral("pairingState"), QStringLiteral("paired")},
                     {QStringLiteral("transportType"), QStringLiteral("wired")},
                     {QStringLiteral("tunnelState"), QStringLiteral("connected")}}},
        {QStringLiteral("deviceProperties"), QJsonObject{{QStringLiteral("name"), name}}},
    };
}

// Sets group.key to value; an undefined value removes the member.
QJsonObject with(QJsonObject base, const QString& group, const QString& key, const QJsonValue& value) {
    // An empty group addresses the top level of the record, which is how the cases change
    // "identifier" or drop a whole group.
    if (group.isEmpty()) {
        if (value.isUndefined())
            base.remove(key);
        else
            base.insert(key, value);
        return base;
    }
    QJsonObject inner = base.value(group).toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner.insert(key, value);
    // QJsonObject values are copies, so the edited group must be put back; without this the change
    // would be lost.
    base.insert(group, inner);
    return base;
}

QByteArray listOf(const QJsonArray& records) {
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("devices"), records}}}})
        .toJson();
}

QList<PairedAppleDevice> parse(const QJsonObject& one) { return pairedDevicesFromToolOutput(listOf({one})); }

}  // namespace

TEST(PairedAppleDevice, ReadsTheRecordedListFilteredAndSorted) {
    const QList<PairedAppleDevice> devices = pairedDevicesFromToolOutput(recorded("list-mixed.json"));
    // Three records pass the filter. The connected "alpha" and "Zed’s iPhone" come first, and
    // "Kitchen iPad" follows them in spite of its K because its tunnel is not connected.
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0],
              (PairedAppleDevice{QStringLiteral("6A1B7C2D-0000-4000-8000-000000000005"), QStringLiteral("alpha"),
                                 QStringLiteral("iPhone"), QStringLiteral("USB"), true, std::nullopt}));
    EXPECT_EQ(devices[1],
              (PairedAppleDevice{QStringLiteral("6A1B7C2D-0000-4000-8000-000000000002"), QStringLiteral("Zed’s iPhone"),
                                 QStringLiteral("iPhone"), QStringLiteral("USB"), true,
                                 QStringLiteral("00008130-001122334455667E")}));
    EXPECT_EQ(devices[2],
              (PairedAppleDevice{QStringLiteral("6A1B7C2D-0000-4000-8000-000000000001"), QStringLiteral("Kitchen iPad"),
                                 QStringLiteral("iPad"), QStringLiteral("Wi-Fi"), false,
                                 QStringLiteral("00008103-000A1B2C3D4E5F60")}));
}

TEST(PairedAppleDevice, UnusableOutputGivesAnEmptyList) {
    // Malformed output is not salvaged in part: one stray string or array beside a good record
    // empties the whole list, just as cutting the JSON after 40 bytes does.
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"result": []})",
        R"({"result": {"devices": {}}})",
        R"({"result": {"devices": "none"}})",
        R"({"info": {}, "result": {}})",
        listOf({record(), QStringLiteral("stray")}),
        listOf({record(), QJsonArray{}}),
        listOf({record()}).left(40),
    };
    for (const QByteArray& output : cases) EXPECT_TRUE(pairedDevicesFromToolOutput(output).isEmpty()) << output.data();
}

TEST(PairedAppleDevice, SkipsRecordsThatFailACheck) {
    struct Case {
        const char* what;
        QString group;
        QString key;
        QJsonValue value;
    };
    // Each row spoils one member of the good record, and that alone must drop it. Texts are
    // compared exactly, so "ios" is refused where "iOS" passes, and a transport other than the
    // accepted ones drops the device instead of being shown as unknown.
    const Case cases[] = {
        {"empty identifier", {}, QStringLiteral("identifier"), QStringLiteral("")},
        {"no identifier", {}, QStringLiteral("identifier"), QJsonValue::Undefined},
        {"numeric identifier", {}, QStringLiteral("identifier"), 7},
        {"simulator", QStringLiteral("hardwareProperties"), QStringLiteral("reality"), QStringLiteral("virtual")},
        {"no reality", QStringLiteral("hardwareProperties"), QStringLiteral("reality"), QJsonValue::Undefined},
        {"watch", QStringLiteral("hardwareProperties"), QStringLiteral("platform"), QStringLiteral("watchOS")},
        {"lower-case ios", QStringLiteral("hardwareProperties"), QStringLiteral("platform"), QStringLiteral("ios")},
        {"unpaired", QStringLiteral("connectionProperties"), QStringLiteral("pairingState"),
         QStringLiteral("unpaired")},
        {"no transport", QStringLiteral("connectionProperties"), QStringLiteral("transportType"),
         QJsonValue::Undefined},
        {"other transport", QStringLiteral("connectionProperties"), QStringLiteral("transportType"),
         QStringLiteral("network")},
        {"no hardware", {}, QStringLiteral("hardwareProperties"), QJsonValue::Undefined},
        {"hardware not an object", {}, QStringLiteral("hardwareProperties"), QStringLiteral("physical")},
        {"connection not an object", {}, QStringLiteral("connectionProperties"), QJsonArray{}},
    };
    for (const Case& c : cases) EXPECT_TRUE(parse(with(record(), c.group, c.key, c.value)).isEmpty()) << c.what;
    // The unchanged record passes, which shows that the rows above fail because of their one
    // change.
    EXPECT_EQ(parse(record()).size(), 1);
}

TEST(PairedAppleDevice, DescribesEachDeviceFromItsRecord) {
    struct Case {
        const char* what;
        QJsonObject json;
        PairedAppleDevice expected;
    };
    // What the unaltered record must give: "wired" becomes "USB" and a "connected" tunnel becomes
    // true.
    const PairedAppleDevice base{
        QStringLiteral("ID-1"),  QStringLiteral("Phone"), QStringLiteral("iPhone"), QStringLiteral("USB"), true,
        QStringLiteral("UDID-1")};
    // Takes a copy of base and lets the row alter it, so a row names just the field that should
    // differ.
    auto changed = [&](auto change) {
        PairedAppleDevice d = base;
        change(d);
        return d;
    };
    // Without the device's own name the parser can fall back to the marketing name, which the
    // first rows below rely on.
    const QJsonObject unnamed =
        with(record(), QStringLiteral("deviceProperties"), QStringLiteral("name"), QJsonValue::Undefined);
    // The name is the device's own, else the marketing name, else "iOS Device"; a name of the
    // wrong type, such as the number 3, counts as missing. The model is "iPad" for exactly that
    // text and "iPhone" otherwise, so "ipad" leaves base unchanged. A missing tunnel state means
    // not connected, and a udid that is not a string becomes none without dropping the device.
    const Case cases[] = {
        {"plain", record(), base},
        {"marketing name",
         with(unnamed, QStringLiteral("hardwareProperties"), QStringLiteral("marketingName"),
              QStringLiteral("iPhone 15")),
         changed([](auto& d) { d.name = QStringLiteral("iPhone 15"); })},
        {"no name at all", unnamed, changed([](auto& d) { d.name = QStringLiteral("iOS Device"); })},
        {"name of the wrong type", with(record(), QStringLiteral("deviceProperties"), QStringLiteral("name"), 3),
         changed([](auto& d) { d.name = QStringLiteral("iOS Device"); })},
        {"no device properties", with(record(), {}, QStringLiteral("deviceProperties"), QJsonValue::Undefined),
         changed([](auto& d) { d.name = QStringLiteral("iOS Device"); })},
        {"iPad",
         with(record(), QStringLiteral("hardwareProperties"), QStringLiteral("deviceType"), QStringLiteral("iPad")),
         changed([](auto& d) { d.model = QStringLiteral("iPad"); })},
        {"lower-case ipad",
         with(record(), QStringLiteral("hardwareProperties"), QStringLiteral("deviceType"), QStringLiteral("ipad")),
         base},
        {"no device type",
         with(record(), QStringLiteral("hardwareProperties"), QStringLiteral("deviceType"), QJsonValue::Undefined),
         base},
        {"local network",
         with(record(), QStringLiteral("connectionProperties"), QStringLiteral("transportType"),
              QStringLiteral("localNetwork")),
         changed([](auto& d) { d.transport = QStringLiteral("Wi-Fi"); })},
        {"tunnel disconnected",
         with(record(), QStringLiteral("connectionProperties"), QStringLiteral("tunnelState"),
              QStringLiteral("disconnected")),
         changed([](auto& d) { d.connected = false; })},
        {"no tunnel state",
         with(record(), QStringLiteral("connectionProperties"), QStringLiteral("tunnelState"), QJsonValue::Undefined),
         changed([](auto& d) { d.connected = false; })},
        {"udid not a string", with(record(), QStringLiteral("hardwareProperties"), QStringLiteral("udid"), 5),
         changed([](auto& d) { d.udid = std::nullopt; })},
    };
    for (const Case& c : cases) {
        const QList<PairedAppleDevice> devices = parse(c.json);
        // Must stop the test on an empty list, since first() below needs an element.
        ASSERT_EQ(devices.size(), 1) << c.what;
        EXPECT_EQ(devices.first(), c.expected) << c.what;
    }
}

TEST(PairedAppleDevice, ConnectedFirstThenByNameIgnoringCaseKeepingTies) {
    // Works on its own copy of the record and changes just the tunnel state, so these devices stay
    // listed but sort after the connected ones.
    auto unconnected = [](QJsonObject r) {
        return with(r, QStringLiteral("connectionProperties"), QStringLiteral("tunnelState"),
                    QStringLiteral("disconnected"));
    };
    const QList<PairedAppleDevice> devices = pairedDevicesFromToolOutput(listOf({
        unconnected(record(QStringLiteral("1"), QStringLiteral("Alpha"))),
        record(QStringLiteral("2"), QStringLiteral("Zed")),
        unconnected(record(QStringLiteral("3"), QStringLiteral("Same"))),
        record(QStringLiteral("4"), QStringLiteral("Beta")),
        unconnected(record(QStringLiteral("5"), QStringLiteral("Same"))),
        record(QStringLiteral("6"), QStringLiteral("alpha")),
        unconnected(record(QStringLiteral("7"), QStringLiteral("same"))),
    }));
    QStringList order;
    for (const PairedAppleDevice& d : devices) order << d.id;
    // The connected ones are alpha (6), Beta (4) and Zed (2); a case-sensitive sort would put
    // alpha last. Then come Alpha (1) and the three spelled "Same" or "same", which tie and keep
    // their input order 3, 5, 7, so the sort has to be stable.
    EXPECT_EQ(order, (QStringList{"6", "4", "2", "1", "3", "5", "7"}));
}
