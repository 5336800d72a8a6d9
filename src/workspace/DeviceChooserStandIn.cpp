/*
 * Supplies the title and text lines shown in place of the device chooser, reading the names from
 * the studio on each call.
 */
#include "workspace/DeviceChooserStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString DeviceChooserStandIn::title() const { return QStringLiteral("Choose a device"); }

QStringList DeviceChooserStandIn::lines() const {
    const Studio& studio = workspace().studio();
    QStringList names;
    const auto usb = studio.usb().devices();
    // Two or more USB devices with none resolved are listed; otherwise the paired devices are.
    if (usb.size() >= 2 && !studio.usb().resolvedDevice()) {
        for (const UsbDevice& device : usb) names << device.name;
    } else {
        for (const PairedAppleDevice& device : studio.devBoost().devices()) names << device.name;
    }
    return names;
}

}  // namespace glimmet
