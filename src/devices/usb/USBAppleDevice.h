#pragma once

#include <QString>

namespace glimmet {

// An attached screen as the user sees it: the capture device's stable identifier and its name.
struct USBAppleDevice {
    QString id;
    QString name;

    bool operator==(const USBAppleDevice&) const = default;
};

}  // namespace glimmet
