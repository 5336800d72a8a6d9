#pragma once

namespace glimmet {

// The desktop's reduced-motion choice, read once at start.
class Motion {
public:
    virtual ~Motion() = default;
    virtual bool reduceMotion() const = 0;
};

}  // namespace glimmet
