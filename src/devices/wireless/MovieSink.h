#pragma once

#include "devices/session/SessionLink.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

// Receives one recorded movie part by part into "<destination>.partial" and moves it to its destination
// when it is complete. A part is written piece by piece while the rest of it is still arriving, so
// only its last piece stands between its arrival and the acknowledgement. Every file operation runs in order on one
// background queue; the calls return at once. While the sink lives, both of its file names are held in the store's
// active writers so no sweep removes them.
class MovieSink : public std::enable_shared_from_this<MovieSink> {
public:
    static constexpr qint64 kMaxBytes = 2147483648;  // 2 GiB
    static constexpr std::chrono::milliseconds kProgressSpacing{90};
    static inline const QString kErrorDomain = QStringLiteral("Glimmet.MovieSink");
    enum ErrorCode { fileWriteUnknown = 1, fileCloseFailed, fileMoveFailed };

    struct Options {
        QString destination;
        qint64 maxBytes = kMaxBytes;
        // Both are called on the sink's queue.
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

    // Appends a piece of a part as it arrives; after a part's last piece is stored, asks the companion
    // for the next part through the sender.
    void write(const QByteArray& piece, bool lastOfPart, const SessionSender& sender);
    // Closes the file and moves it into place behind every queued part; gives the movie's size, which is 0
    // (and nothing moved) when no part came. `done` runs on the sink's queue.
    void finish(std::function<void(Result<qint64>)> done);
    // Marks the sink failed and removes the partial file, behind every queued part.
    void cancel();

    // Runs `work` on the sinks' queue behind everything queued there so far; tests hold the queue with it
    // to order what arrives before a write ends.
    static void runOnQueue(std::function<void()> work);

    static QString reasonTooLarge();     // "Unexpected recording size."
    static QString reasonWriteFailed();  // "Couldn’t save the recording. Check disk space."

private:
    explicit MovieSink(Options options);
    void enqueue(std::function<void(MovieSink&)> work);
    void writeNow(const QByteArray& piece, bool lastOfPart, const SessionSender& sender);
    void fail(const QString& reason);
    void closeAndRemovePartial();

    const QString m_destination;
    const QString m_partialPath;
    const qint64 m_maxBytes;
    const std::function<void(qint64)> m_onProgress;
    const std::function<void(const QString&)> m_onError;
    ActiveWriters::Lease m_partialLease;
    ActiveWriters::Lease m_destinationLease;

    // Touched only on the sink's queue.
    int m_fd = -1;
    qint64 m_totalBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastProgressReport;
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace glimmet
