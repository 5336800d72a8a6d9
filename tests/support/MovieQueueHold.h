#pragma once

#include "devices/wireless/MovieSink.h"

#include <QSemaphore>

#include <memory>

// Holds the movie sinks' queue from construction until released (at the latest when it goes), so a
// test can let messages arrive before a movie's write ends.
class MovieQueueHold {
public:
    MovieQueueHold() {
        glimmet::MovieSink::runOnQueue([gate = m_gate] { gate->acquire(); });
    }
    ~MovieQueueHold() { release(); }
    MovieQueueHold(const MovieQueueHold&) = delete;
    MovieQueueHold& operator=(const MovieQueueHold&) = delete;

    void release() {
        if (m_released) return;
        m_released = true;
        m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};
