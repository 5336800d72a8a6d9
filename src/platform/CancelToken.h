#pragma once

#include <atomic>
#include <memory>

namespace glimmet {

// Asks work running on another thread to give up. Copies share one flag: the caller keeps one, the
// work checks another. A default token is never cancelled.
class CancelToken {
public:
    static CancelToken make() {
        CancelToken token;
        token.m_flag = std::make_shared<std::atomic<bool>>(false);
        return token;
    }

    void cancel() const {
        if (m_flag) m_flag->store(true, std::memory_order_relaxed);
    }
    bool isCancelled() const { return m_flag && m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

}  // namespace glimmet
