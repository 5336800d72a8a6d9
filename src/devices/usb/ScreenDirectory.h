#pragma once

#include "devices/usb/USBAppleDevice.h"
#include "media/MediaSource.h"

#include <QList>

#include <functional>
#include <optional>

namespace glimmet {

// Whether this user may open a capture device.
enum class CameraAccess { notDetermined, restricted, denied, authorized };

// Where attached screens are found, and how they are opened. Main thread, except source().
class ScreenDirectory {
public:
    virtual ~ScreenDirectory() = default;

    // The attached screens, in discovery order.
    virtual QList<USBAppleDevice> devices() = 0;
    // How to open the screen with this id, or none when it is not attached. Any thread.
    virtual std::optional<media::MediaSource> source(const QString& id) const = 0;

    virtual CameraAccess access(const QString& id) = 0;
    // Asks the user where the system has such a question; `done` runs later on the main thread.
    virtual void requestAccess(const QString& id, std::function<void(bool granted)> done) = 0;

    // `changed` runs on the main thread whenever screens may have come or gone.
    virtual void startWatching(std::function<void()> changed) = 0;
    virtual void stopWatching() = 0;
};

}  // namespace glimmet
