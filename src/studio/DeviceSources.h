#pragma once

#include "studio/Studio.h"

#include <memory>

namespace glimmet {

class Keychain;
class UserDefaults;

// The real sources in the order the controller is built from: the wireless receiver, the USB screens
// (V4L2), then the devicectl bridge over the standard user defaults; and clip editing as far as it is
// built. The caller adds the desktop seams and the preferences.
StudioParts deviceSourceParts(UserDefaults& defaults, std::shared_ptr<Keychain> keychain);

}  // namespace glimmet
