#pragma once

// Both ends of a movie transfer written straight on OpenSSL, with blocking I/O on threads of their own:
// the same TLS 1.2 PSK-AES128-GCM-SHA256 session and the same frames as the session link, and nothing
// of Qt's between the socket and the file.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <openssl/ssl.h>

namespace glimmet::bench {

using Clock = std::chrono::steady_clock;

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslContextPtr = std::unique_ptr<SSL_CTX, SslContextFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

// The companion's side: says ready, answers record with recording, stop with finishing, the movie
// (`frames`, its moviePart frames back to back) and movieEnd, and received with ready. With
// `waitForNextPart` it sends each part only after the nextPart of the one before, as the phone does.
class OpenSslCompanion {
public:
    OpenSslCompanion(QByteArray frames, qint64 frameBytes, bool waitForNextPart);
    ~OpenSslCompanion();
    OpenSslCompanion(const OpenSslCompanion&) = delete;
    OpenSslCompanion& operator=(const OpenSslCompanion&) = delete;

    // Connects to 127.0.0.1 and runs the session on the companion's thread.
    void connectTo(quint16 port, const QString& code, bool sayReady);
    bool encrypted() const { return m_encrypted; }
    bool failed() const { return m_failed; }
    // When the nextPart of the last part of the latest movie arrived; counts up once per movie.
    int moviesAcknowledged() const { return m_moviesAcknowledged; }
    Clock::time_point lastAcknowledgedAt() const { return m_lastAcknowledgedAt; }
    int moviesSent() const { return m_moviesSent; }

private:
    void run(quint16 port, QByteArray key, bool sayReady);
    void sendMovie();

    const QByteArray m_frames;
    const qint64 m_frameBytes;
    const bool m_waitForNextPart;
    SslContextPtr m_context;
    SslPtr m_ssl;
    std::atomic<int> m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_encrypted = false;
    std::atomic<bool> m_failed = false;
    std::atomic<int> m_moviesAcknowledged = 0;
    std::atomic<int> m_moviesSent = 0;
    std::atomic<Clock::time_point> m_lastAcknowledgedAt{};
};

// The Mac's side without the session: accepts one connection on 127.0.0.1, and for each movie asked
// for writes `stop`, then stores every moviePart payload into a file as it arrives, in pieces of
// `pieceBytes` (the last of a part may be smaller), acknowledging each part with nextPart when
// `acknowledge` is set.
class OpenSslMovieReceiver {
public:
    OpenSslMovieReceiver(const QString& code, qint64 pieceBytes);
    ~OpenSslMovieReceiver();
    OpenSslMovieReceiver(const OpenSslMovieReceiver&) = delete;
    OpenSslMovieReceiver& operator=(const OpenSslMovieReceiver&) = delete;

    quint16 port() const { return m_port; }
    bool encrypted() const { return m_encrypted; }
    bool failed() const { return m_failed; }

    // Opens `path` (a fresh name) and asks for the movie. done() turns true after movieEnd, with the
    // file flushed to disk and closed as the session does when it finishes a movie.
    void receive(const QString& path, bool acknowledge);
    bool done() const { return m_done; }
    qint64 bytesStored() const { return m_stored; }
    // When the last part's last byte was stored.
    Clock::time_point lastStoredAt() const { return m_lastStoredAt; }

private:
    struct Job {
        QString path;
        bool acknowledge = false;
    };
    void run();
    bool receiveMovie(const Job& job);

    const QByteArray m_key;
    const qint64 m_pieceBytes;
    SslContextPtr m_context;
    SslPtr m_ssl;
    int m_listenFd = -1;
    std::atomic<int> m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_stopping = false;
    std::atomic<bool> m_encrypted = false;
    std::atomic<bool> m_failed = false;
    std::atomic<bool> m_done = false;
    std::atomic<qint64> m_stored = 0;
    std::atomic<Clock::time_point> m_lastStoredAt{};
};

// The frames of a movie sent in parts of `partBytes`, back to back.
QByteArray moviePartFrames(const QByteArray& movie, qint64 partBytes);

}  // namespace glimmet::bench
