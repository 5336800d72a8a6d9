#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at the path, for code that must never wait on one. Should anything still be blocked opening or
// reading it after the grace time, the guard opens the writing end and closes it again, so the reader
// gets an end of file and the test goes on to fail instead of hanging.
class FifoGuard {
public:
    explicit FifoGuard(const QString& path, std::chrono::milliseconds grace = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_watcher = std::thread([this, deadline = std::chrono::steady_clock::now() + grace] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() < deadline) continue;
                // Succeeds only while a reader has the FIFO open or is opening it.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_unblocked = true;
                    ::close(fd);
                }
            }
        });
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;
    ~FifoGuard() {
        m_stop = true;
        m_watcher.join();
    }

    bool made() const { return m_made; }
    // True when something blocked on the FIFO and had to be let go.
    bool unblocked() const { return m_unblocked; }
    // True while the path still holds a FIFO (nothing replaced or removed it).
    bool stillAFifo() const {
        struct stat st = {};
        return ::lstat(m_path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_unblocked{false};
    std::thread m_watcher;
};
