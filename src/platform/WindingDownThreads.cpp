#include "platform/WindingDownThreads.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace glimmet {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    // Adopted threads still running, and the ones that have dropped their ticket and wait to be joined.
    std::map<std::thread::id, std::thread> adopted;
    std::vector<std::thread> finished;
};

// Never destroyed: counted threads may still end while the exit handlers run.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

void join(std::vector<std::thread> threads) {
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

WindingDownThreads::Ticket::Ticket() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    ++r.running;
}

WindingDownThreads::Ticket::~Ticket() {
    if (!m_held) return;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        --r.running;
        if (auto it = r.adopted.find(std::this_thread::get_id()); it != r.adopted.end()) {
            r.finished.push_back(std::move(it->second));
            r.adopted.erase(it);
        }
    }
    r.ended.notify_all();
}

void WindingDownThreads::adopt(std::thread thread) {
    Registry& r = registry();
    std::vector<std::thread> done;
    {
        std::lock_guard lock(r.mutex);
        const std::thread::id id = thread.get_id();
        r.adopted.emplace(id, std::move(thread));
        // Threads adopted earlier and ended since are joined now, so a long-running app does not gather them.
        done = std::exchange(r.finished, {});
    }
    join(std::move(done));
}

bool WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::time_point deadline) {
    Registry& r = registry();
    std::vector<std::thread> done;
    bool allEnded = false;
    {
        std::unique_lock lock(r.mutex);
        allEnded = r.ended.wait_until(lock, deadline, [&] { return r.running == 0; });
        done = std::exchange(r.finished, {});
    }
    join(std::move(done));
    return allEnded;
}

}  // namespace glimmet
