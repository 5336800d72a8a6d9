#pragma once

#include <QString>

#include <optional>

namespace glimmet {

// Another application on the desktop, remembered to give it the focus back later.
struct RunningApp {
    QString id;  // a window or process handle the platform layer understands
    long long pid = 0;

    bool operator==(const RunningApp&) const = default;
};

// Running applications and activation.
class RunningApps {
public:
    virtual ~RunningApps() = default;

    // Whether this app holds the desktop's focus.
    virtual bool isActive() const = 0;
    // Brings this app to the front.
    virtual void activateSelf() = 0;
    // The app in front right now when it is not this one.
    virtual std::optional<RunningApp> frontmostOther() const = 0;
    // Gives the focus to that app; an app that has gone away is ignored.
    virtual void activate(const RunningApp& app) = 0;
};

}  // namespace glimmet
