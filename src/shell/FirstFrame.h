#pragma once

#include <functional>

class QWidget;

namespace glimmet {

// Runs `work` once the window's first frame has been put on screen: after its first expose has been
// handled, or after a second when the window never gets one (hidden again at once, no display). What the
// first frame does not show waits here, so it does not hold the frame back.
void afterFirstFrame(QWidget* window, std::function<void()> work);

}  // namespace glimmet
