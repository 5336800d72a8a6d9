#pragma once

#include <chrono>

namespace glimmet {

// Once the event loop has returned and the last writes have landed, what is left of quitting is
// teardown, and nothing in it may hold the process: a thread stuck in a read that never returns would
// keep the app alive until it is killed. Ends the process with `status` when it is still there after
// `limit`; an ordinary exit before then ends this clock with it.
void endProcessWithin(std::chrono::milliseconds limit, int status);

// What the deadline does when it comes: says so and ends the process with `status`, without its exit handlers.
[[noreturn]] void endProcessNow(int status);

}  // namespace glimmet
