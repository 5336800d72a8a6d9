#pragma once

#include "platform/Result.h"

namespace glimmet {

// Whether the app opens when the user logs in. The state lives with the desktop, not with the app.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual Result<void> registerApp() = 0;
    virtual Result<void> unregisterApp() = 0;
    virtual bool isEnabled() const = 0;
};

}  // namespace glimmet
