#include "platform/ExitDeadline.h"

#include <system_error>
#include <thread>

#include <unistd.h>

namespace glimmet {

void endProcessWithin(std::chrono::milliseconds limit, int status) {
    try {
        std::thread([limit, status] {
            std::this_thread::sleep_for(limit);
            static const char kNote[] = "glimmet: quitting took too long; unfinished work is left behind\n";
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
            // Nothing that still runs may hold the process; the writes that matter landed before.
            ::_exit(status);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the ordinary exit is all there is.
    }
}

}  // namespace glimmet
