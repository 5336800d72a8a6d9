#pragma once

#include "devices/session/SessionLink.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace glimmet {

// Receives one recorded movie part by part into "<destination>.partial" and moves it to its destination
// when it is complete. A part's pieces are stored by the sink's own writer thread while the caller, the
// link's network thread, decrypts the next ones; the part's last write returns once every byte of it is
// stored and acknowledges it from the caller's thread: the companion waits for each acknowledgement, so
// no queue or event loop stands between the two. Finishing and cancelling run on one background queue
// and return at once. While the sink lives, both of its file names are held in the store's active
// writers so no sweep removes them.
class MovieSink : public std::enable_shared_from_this<MovieSink> {
public:
    static constexpr qint64 kMaxBytes = 2147483648;  // 2 GiB
    static constexpr std::chrono::milliseconds kProgressSpacing{90};
    static inline const QString kErrorDomain = QStringLiteral("Glimmet.MovieSink");
    enum ErrorCode { fileWriteUnknown = 1, fileCloseFailed, fileMoveFailed };

    struct Options {
        QString destination;
        qint64 maxBytes = kMaxBytes;
        // onProgress is called on the caller's thread, onError there or on the sink's writer thread.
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

    // Appends a piece of a part as it arrives; a part's last piece returns once the whole part is stored,
    // and then asks the companion for the next part through the sender.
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
    // With m_lock held; hands the piece to the writer, false when it will not be stored.
    bool accept(const QByteArray& piece, std::unique_lock<std::mutex>& guard);
    void writeQueued();
    bool usable() const { return !m_failed && !m_finished && !m_cancelled; }
    // With m_lock held: waits until the writer has stored or dropped every piece handed to it.
    void waitForWriter(std::unique_lock<std::mutex>& guard);
    void fail(const QString& reason, std::unique_lock<std::mutex>& guard);
    void closeAndRemovePartial();

    const QString m_destination;
    const QString m_partialPath;
    const qint64 m_maxBytes;
    const std::function<void(qint64)> m_onProgress;
    const std::function<void(const QString&)> m_onError;
    ActiveWriters::Lease m_partialLease;
    ActiveWriters::Lease m_destinationLease;

    std::atomic<bool> m_cancelled = false;
    // Guards what follows: pieces arrive on the network thread, are stored on the writer thread, the
    // finish and the cancel run on the sink's queue.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread m_writer;
    std::deque<QByteArray> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    int m_fd = -1;
    // Handed to the writer, stored or not yet.
    qint64 m_acceptedBytes = 0;
    qint64 m_totalBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastProgressReport;
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace glimmet
