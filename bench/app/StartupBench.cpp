// Start to window on screen, for the app (empty store, fresh home) and for a bare Qt window, whole
// process against whole process on the same X server, in turn. The time runs from the spawn to the
// server's map notification of the process's first top-level window. Run it on a display of its own:
//   tests/support/with-xvfb.sh build/bench/app/startup_bench [pairs [app]]
// (app: another build of the app to time in place of this one's, to compare two builds.)
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
    xcb_connection_t* connection = nullptr;

    Display() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "startup_bench: no X display (run it through tests/support/with-xvfb.sh)\n");
            std::exit(2);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~Display() { xcb_disconnect(connection); }

    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    }

    // Waits for a top-level window to be mapped; false after the timeout.
    bool waitForMap(Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }
};

struct Program {
    const char* name;
    std::string path;
};

// One start: a fresh home, so the app finds no store and no settings, the same for both programs.
double startOnce(Display& display, const Program& program, bool& failed) {
    char pattern[] = "/tmp/glimmet-startup.XXXXXX";
    const std::filesystem::path home = mkdtemp(pattern);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_DATA_HOME=" + (home / "share").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + home.string());
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};

    display.drain();
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "startup_bench: can't start %s\n", path.c_str());
        std::exit(2);
    }
    const bool mapped = display.waitForMap(start + std::chrono::seconds(20));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!mapped) failed = true;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::filesystem::remove_all(home);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const Program app{"glimmet", argc > 2 ? argv[2] : GLIMMET_APP_PATH};
    const Program bare{"bare Qt window", BARE_WINDOW_PATH};
    Display display;
    bool failed = false;
    // One pair first, not counted: it fills the page cache for both.
    startOnce(display, app, failed);
    startOnce(display, bare, failed);
    std::vector<double> appTimes, bareTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        // Each pair in the other order from the last, so neither always runs on a warmer machine.
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = startOnce(display, app, failed);
            b = startOnce(display, bare, failed);
        } else {
            b = startOnce(display, bare, failed);
            a = startOnce(display, app, failed);
        }
        appTimes.push_back(a);
        bareTimes.push_back(b);
        ratios.push_back(a / b);
        std::printf("pair %2d: glimmet %7.1f ms, bare Qt window %7.1f ms, ratio %.2f\n", i + 1, a, b, a / b);
    }
    if (failed) {
        std::printf("a window never came up within 20 s\n");
        return 1;
    }
    const double ratio = median(ratios);
    std::printf("start to window on screen, median of %d: glimmet %.1f ms, bare Qt window %.1f ms\n", pairs,
                median(appTimes), median(bareTimes));
    std::printf("ratio glimmet / bare (median of pairs): %.2f (goal at most 2.00: %s)\n", ratio,
                ratio <= 2.0 ? "met" : "not met");
    return 0;
}
