#pragma once

#include "platform/RunningApps.h"

#include <functional>

class QWidget;

namespace glimmet {

// Activation on X11 through the window manager's active window (_NET_ACTIVE_WINDOW): the app in front is
// remembered by its window and given the focus back later. Off X11 no other app is ever known.
class X11RunningApps final : public RunningApps {
public:
    // `ownWindow` gives the window that activating this app brings to the front (the island).
    explicit X11RunningApps(std::function<QWidget*()> ownWindow = {});

    bool isActive() const override;
    void activateSelf() override;
    std::optional<RunningApp> frontmostOther() const override;
    void activate(const RunningApp& app) override;

private:
    std::function<QWidget*()> m_ownWindow;
};

}  // namespace glimmet
