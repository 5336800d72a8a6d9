/*
 * Splits a range among threads through one shared atomic counter: a worker claims the next piece
 * until the counter passes the end, so faster workers take more.
 */
#include "store/SharedWork.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace glimmet {

void shareWork(size_t count, size_t piece, size_t shareFrom, int helpers,
               const std::function<void(size_t begin, size_t end, int worker)>& work) {
    // A piece of 0 would never move the counter on, and the loop below would not end.
    piece = std::max<size_t>(piece, 1);
    std::atomic<size_t> next{0};
    const auto take = [&](int worker) {
        // 10 items in pieces of 4 give 0 to 4, 4 to 8 and 8 to 10; the next claim, 12, ends the
        // loop.
        for (size_t begin; (begin = next.fetch_add(piece)) < count;)
            work(begin, std::min(count, begin + piece), worker);
    };
    std::vector<std::thread> threads;
    if (count >= shareFrom && count > piece) {
        try {
            for (int i = 1; i <= helpers; ++i) threads.emplace_back(take, i);
        } catch (const std::system_error&) {
            // Fewer threads, the same pieces.
        }
    }
    take(0);
    for (std::thread& thread : threads) thread.join();
}

int walkHelpers() {
    // 8 cores give 3 helpers and 2 give 1; an unknown count, reported as 0, gives none.
    static const int helpers = std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, 3);
    return helpers;
}

}  // namespace glimmet
