#pragma once

#include <functional>
#include <system_error>
#include <thread>

namespace glimmet::media {

// Runs work on a thread that nobody joins: the work keeps what it needs alive and ends on its own.
// False when no thread could be made.
inline bool runDetached(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace glimmet::media
