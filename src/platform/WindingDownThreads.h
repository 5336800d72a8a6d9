#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace glimmet {

// Threads that can outlive their owner: a queue destroyed by one of its own tasks goes on to its end by
// itself. The end of the process waits for them, because a thread that opens a library or touches a static
// while the exit handlers run is undefined behaviour.
class WindingDownThreads {
public:
    // Counts one thread from before it starts until the ticket is dropped, the last thing the thread does.
    class Ticket {
    public:
        Ticket();
        ~Ticket();
        Ticket(Ticket&& other) noexcept : m_held(std::exchange(other.m_held, false)) {}
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        Ticket& operator=(Ticket&&) = delete;

    private:
        bool m_held = true;
    };

    // Takes over a counted thread whose owner was destroyed on it; it is joined once it has ended.
    static void adopt(std::thread thread);

    // Returns true once every counted thread has ended and the adopted ones are joined, false when the
    // deadline comes first (the threads still running are left as they are).
    static bool waitUntilEnded(std::chrono::steady_clock::time_point deadline);
};

}  // namespace glimmet
