/*
 * Assembles the device sources and clip editing into one StudioParts, which owns what is created
 * here.
 */
#include "studio/DeviceSources.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "devices/usb/USBDeviceCapture.h"
#include "devices/wireless/Receiver.h"
#include "studio/BasicEditing.h"
#include "studio/ReceiverLink.h"
#include "studio/UsbCaptureScreens.h"

namespace glimmet {

StudioParts deviceSourceParts(UserDefaults& defaults, std::shared_ptr<Keychain> keychain) {
    StudioParts parts;
    parts.phone = std::make_unique<ReceiverLink>(std::make_unique<Receiver>(std::move(keychain)));
    parts.usb = std::make_unique<UsbCaptureScreens>(std::make_unique<USBDeviceCapture>());
    parts.devBoost = std::make_unique<DudodezevAzuze>(defaults);
    parts.editing = std::make_unique<BasicEditingFactory>();
    // Only a bare pointer to the caller's object is stored, so defaults must outlive any use of
    // the returned parts.
    parts.defaults = &defaults;
    return parts;
}

}  // namespace glimmet
