/*
 * Turns the device lists into a title and numbered rows, keeping the order of the list it picks.
 */
#include "workspace/DeviceChooserRows.h"

namespace glimmet::deviceChooser {

ChooserContent rows(bool forMovie, const QList<UsbDevice>& usb, bool usbResolved,
                    const QList<PairedAppleDevice>& devices) {
    ChooserContent content{forMovie ? kRecordTitle : kCaptureTitle, {}};
    // Read before the row is appended, so the first row counts 0 and gets "1".
    const auto key = [&] { return QString::number(content.rows.size() + 1); };
    // A single USB screen, or a resolved one, leaves nothing to choose here, so the other list is
    // used, even when empty.
    if (usb.size() >= 2 && !usbResolved) {
        for (const UsbDevice& device : usb)
            content.rows.append({true, device.id, device.name, kUsbDetail, GlimmetGlyph::usb, key()});
    } else {
        for (const PairedAppleDevice& device : devices) {
            const GlimmetGlyph glyph =
                device.model == QLatin1String("iPad") ? GlimmetGlyph::ipad : GlimmetGlyph::iphone;
            content.rows.append({false, device.id, device.name, device.transport, glyph, key()});
        }
    }
    return content;
}

}  // namespace glimmet::deviceChooser
