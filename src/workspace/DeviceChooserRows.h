#pragma once

#include "devices/devicetool/PairedAppleDevice.h"
#include "kit/GlimmetGlyph.h"
#include "studio/UsbScreens.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// One numbered row of the device chooser.
struct ChooserRow {
    bool usb = false;  // a USB screen (else a Dudodezev Azuze device)
    QString id;
    QString name;
    QString detail;  // the second line
    GlimmetGlyph glyph = GlimmetGlyph::iphone;
    QString key;  // the number on its key cap: the position plus one

    bool operator==(const ChooserRow&) const = default;
};

struct ChooserContent {
    QString title;
    QList<ChooserRow> rows;

    bool operator==(const ChooserContent&) const = default;
};

namespace deviceChooser {

inline const QString kRecordTitle = QStringLiteral("Select a device to record");
inline const QString kCaptureTitle = QStringLiteral("Select a device to capture");
inline const QString kUsbDetail = QStringLiteral("USB · Instant preview & capture");

// The USB screens while two or more wait for a choice, else the Dudodezev Azuze devices; never both.
ChooserContent rows(bool forMovie, const QList<UsbDevice>& usb, bool usbResolved,
                    const QList<PairedAppleDevice>& devices);

}  // namespace deviceChooser

}  // namespace glimmet
