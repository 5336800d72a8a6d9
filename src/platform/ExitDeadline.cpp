#include "platform/ExitDeadline.h"

#include <atomic>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace glimmet {

void endProcessWithin(std::chrono::milliseconds limit, int status) {
    try {
        std::thread([limit, status] {
            std::this_thread::sleep_for(limit);
            endProcessNow(status);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the ordinary exit is all there is.
    }
}

void endProcessNow(int status) {
    // The deadline and a wait that gave up at it may both come here; the note is said once.
    static std::atomic_flag said;
    if (!said.test_and_set()) {
        static const char kNote[] = "glimmet: quitting took too long; unfinished work is left behind\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    }
    // Nothing that still runs may hold the process; the writes that matter landed before.
    ::_exit(status);
}

}  // namespace glimmet
