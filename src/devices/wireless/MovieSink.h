#pragma once

#include "devices/session/SessionLink.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

// Receives one recorded movie part by part into "<destination>.partial" and moves it to its destination
// when it is complete. Parts are written on the caller's thread, the link's network thread, piece by
// piece while the rest is still arriving, and acknowledged from there as soon as the last piece is
// stored: the companion waits for each acknowledgement, so no queue or thread hop may stand between
// the two. Finishing and cancelling run on one background queue and return at once. While the sink
// lives, both of its file names are held in the store's active writers so no sweep removes them.
class MovieSink : public std::enable_shared_from_this<MovieSink> {
public:
    static constexpr qint64 kMaxBytes = 2147483648;  // 2 GiB
    static constexpr std::chrono::milliseconds kProgressSpacing{90};
    static inline const QString kErrorDomain = QStringLiteral("Glimmet.MovieSink");
    enum ErrorCode { fileWriteUnknown = 1, fileCloseFailed, fileMoveFailed };

    struct Options {
        QString destination;
        qint64 maxBytes = kMaxBytes;
        // Both are called on the thread that writes the part.
        std::function<void(qint64 totalBytes)> onProgress;
        std::function<void(const QString& reason)> onError;
        std::shared_ptr<ActiveWriters> writers;
    };

    static std::shared_ptr<MovieSink> create(Options options);
    ~MovieSink();
    MovieSink(const MovieSink&) = delete;
    MovieSink& operator=(const MovieSink&) = delete;

    const QString& destination() const { return m_destination; }
    const QString& partialPath() const { return m_partialPath; }

    // Appends a piece of a part as it arrives, before returning; after a part's last piece is stored,
    // asks the companion for the next part through the sender.
    void write(const QByteArray& piece, bool lastOfPart, const SessionSender& sender);
    // Closes the file and moves it into place behind every queued part; gives the movie's size, which is 0
    // (and nothing moved) when no part came. `done` runs on the sink's queue.
    void finish(std::function<void(Result<qint64>)> done);
    // Marks the sink failed at once, so no later part is written or acknowledged, and removes the
    // partial file on the queue.
    void cancel();

    // Runs `work` on the sinks' queue behind everything queued there so far; tests hold the queue with it
    // to order what arrives before a write ends.
    static void runOnQueue(std::function<void()> work);

    static QString reasonTooLarge();     // "Unexpected recording size."
    static QString reasonWriteFailed();  // "Couldn’t save the recording. Check disk space."

private:
    explicit MovieSink(Options options);
    void enqueue(std::function<void(MovieSink&)> work);
    // With m_lock held; false when the piece was not stored.
    bool store(const QByteArray& piece);
    void fail(const QString& reason);
    void closeAndRemovePartial();

    const QString m_destination;
    const QString m_partialPath;
    const qint64 m_maxBytes;
    const std::function<void(qint64)> m_onProgress;
    const std::function<void(const QString&)> m_onError;
    ActiveWriters::Lease m_partialLease;
    ActiveWriters::Lease m_destinationLease;

    std::atomic<bool> m_cancelled = false;
    // Guards what follows: parts are written on the network thread, the finish and the cancel run on the
    // sink's queue.
    std::mutex m_lock;
    int m_fd = -1;
    qint64 m_totalBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastProgressReport;
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace glimmet
