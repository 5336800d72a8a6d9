#pragma once

#include "kit/MotionSettings.h"
#include "platform/Motion.h"

namespace glimmet {

// The controller's motion seam answered by the kit's one reading of the desktop's choice, so the
// island and every control agree on whether things move.
class DesktopMotion final : public Motion {
public:
    bool reduceMotion() const override { return MotionSettings::reduceMotion(); }
};

}  // namespace glimmet
