#pragma once

#include "platform/Screens.h"

#include <Qt>

namespace glimmet {

// The screens, pointer and keyboard state as Qt sees them.
class QtScreens final : public Screens {
public:
    QPointF pointer() const override;
    QRectF visibleFrameUnderPointer() const override;
    unsigned currentModifiers() const override;
};

}  // namespace glimmet
