#pragma once

namespace glimmet {

// The desktop's reduced-motion choice, read once at start: GLIMMET_REDUCE_MOTION=1 in the environment,
// or GNOME's enable-animations turned off.
class Motion {
public:
    virtual ~Motion() = default;
    virtual bool reduceMotion() const = 0;
};

class SystemMotion final : public Motion {
public:
    SystemMotion();
    bool reduceMotion() const override { return m_reduce; }

private:
    bool m_reduce = false;
};

}  // namespace glimmet
