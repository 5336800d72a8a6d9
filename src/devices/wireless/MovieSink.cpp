/*
 * Stores a movie through three threads that share one lock and one condition variable. write()
 * queues pieces on the caller's thread, the writer thread takes them from m_pending and appends
 * them to the partial file, and finish() and cancel() run as jobs on a queue common to all sinks.
 * The file is opened by the first piece and closed only while m_writing is false. Once the sink
 * has failed, finished or been cancelled, usable() turns false and later pieces are dropped.
 */
#include "devices/wireless/MovieSink.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmet {

namespace {

// One worker thread for every sink, so each sink's operations run strictly in the order they were asked.
QThreadPool& movieQueue() {
    // The pool is never deleted, and an expiry of -1 keeps its single thread alive between jobs.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("dev.kestrow.glimmet.movie-sink"));
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// Pieces handed to the writer and not yet taken by it.
constexpr size_t kPendingPieces = 2;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// write() may store fewer bytes than asked, so the loop moves on by what was stored and tries
// again after an interrupting signal.
bool writeAll(int fd, const char* data, qint64 length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

}  // namespace

std::shared_ptr<MovieSink> MovieSink::create(Options options) {
    return std::shared_ptr<MovieSink>(new MovieSink(std::move(options)));
}

MovieSink::MovieSink(Options options)
    : m_destination(options.destination),
      m_partialPath(options.destination + QStringLiteral(".partial")),
      m_maxBytes(options.maxBytes),
      m_onProgress(std::move(options.onProgress)),
      m_onError(std::move(options.onError)) {
    if (options.writers) {
        m_partialLease = options.writers->hold(QFileInfo(m_partialPath).fileName());
        m_destinationLease = options.writers->hold(QFileInfo(m_destination).fileName());
    }
}

MovieSink::~MovieSink() {
    // The writer thread uses this object through a plain pointer, so it must be joined before the
    // members go. The flag is set under the lock so that the writer cannot miss it between testing
    // its condition and going to sleep.
    if (m_writer.joinable()) {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_writer.join();
    }
    // Every queued operation holds the sink, so nothing runs on the queue any more.
    if (!m_finished) closeAndRemovePartial();
}

QString MovieSink::reasonTooLarge() { return QStringLiteral("Unexpected recording size."); }
QString MovieSink::reasonWriteFailed() { return QStringLiteral("Couldn’t save the recording. Check disk space."); }

// The job holds a shared reference, which is why sinks exist only through create().
void MovieSink::enqueue(std::function<void(MovieSink&)> work) {
    movieQueue().start([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void MovieSink::runOnQueue(std::function<void()> work) { movieQueue().start(std::move(work)); }

void MovieSink::write(const QByteArray& piece, bool lastOfPart, const SessionSender& sender) {
    std::optional<qint64> progress;
    {
        std::unique_lock guard(m_lock);
        if (!accept(piece, guard) || !lastOfPart) return;
        waitForWriter(guard);
        if (!usable()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!m_lastProgressReport || now - *m_lastProgressReport >= kProgressSpacing) {
            m_lastProgressReport = now;
            progress = m_totalBytes;
        }
    }
    // Sent with the lock released, and only after the whole part is on file; every early return
    // above leaves the part unacknowledged.
    sender.send(Message::nextPart);
    if (progress && m_onProgress) m_onProgress(*progress);
}

bool MovieSink::accept(const QByteArray& piece, std::unique_lock<std::mutex>& guard) {
    if (!usable()) return false;
    // Counts bytes still waiting as well as stored ones, so the limit holds before anything
    // reaches the disk. A movie of exactly m_maxBytes passes.
    if (m_acceptedBytes + piece.size() > m_maxBytes) {
        fail(reasonTooLarge(), guard);
        return false;
    }
    // An empty last piece still counts as accepted, so its part gets acknowledged.
    if (piece.isEmpty()) return true;
    // Bounds what waits in memory when the disk is slower than the network.
    m_changed.wait(guard, [this] { return m_pending.size() < kPendingPieces || !usable(); });
    // The wait gives up the lock, so the sink may have failed or been cancelled meanwhile.
    if (!usable()) return false;
    m_pending.push_back(piece);
    m_acceptedBytes += piece.size();
    if (!m_writer.joinable()) m_writer = std::thread([this] { writeQueued(); });
    m_changed.notify_all();
    return true;
}

// Both conditions are needed: a piece being written has already left m_pending.
void MovieSink::waitForWriter(std::unique_lock<std::mutex>& guard) {
    m_changed.wait(guard, [this] { return m_pending.empty() && !m_writing; });
}

void MovieSink::writeQueued() {
    pthread_setname_np(pthread_self(), "movie-writer");
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping) return;
        // Dropping the pieces and waking the others releases a caller blocked in accept() or
        // waitForWriter(), which would otherwise wait forever.
        if (!usable()) {
            m_pending.clear();
            m_changed.notify_all();
            continue;
        }
        if (m_fd < 0) {
            // A file left under this name is not ours to append to.
            m_fd = ::open(QFile::encodeName(m_partialPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_fd < 0) {
                fail(reasonWriteFailed(), guard);
                continue;
            }
        }
        const QByteArray piece = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        m_changed.notify_all();
        // The file stays open while m_writing is set: failing and cancelling wait for it.
        const int fd = m_fd;
        // The disk write runs unlocked so that the network thread can queue the next piece
        // meanwhile.
        guard.unlock();
        const bool written = writeAll(fd, piece.constData(), piece.size());
        guard.lock();
        m_writing = false;
        m_changed.notify_all();
        if (!usable()) continue;
        if (!written) {
            fail(reasonWriteFailed(), guard);
            continue;
        }
        m_totalBytes += piece.size();
    }
}

// m_failed is set before the wait, which gives up the lock, so no new piece gets in. The handler
// runs with m_lock held and must not call write() on this sink.
void MovieSink::fail(const QString& reason, std::unique_lock<std::mutex>& guard) {
    m_failed = true;
    m_changed.wait(guard, [this] { return !m_writing; });
    m_pending.clear();
    closeAndRemovePartial();
    if (m_onError) m_onError(reason);
    m_changed.notify_all();
}

void MovieSink::finish(std::function<void(Result<qint64>)> done) {
    enqueue([done = std::move(done)](MovieSink& sink) {
        std::unique_lock guard(sink.m_lock);
        sink.waitForWriter(guard);
        if (sink.m_failed || sink.m_finished) {
            done(Failure{kErrorDomain, fileWriteUnknown, QStringLiteral("The file couldn’t be saved.")});
            return;
        }
        if (sink.m_fd >= 0) {
            // Flushed before the move, so a finished name never points at a half-written movie.
            const bool synced = ::fsync(sink.m_fd) == 0;
            // Kept at once, because close() may overwrite errno.
            const int syncError = errno;
            const bool closed = ::close(sink.m_fd) == 0;
            const int closeError = errno;
            sink.m_fd = -1;
            if (!synced || !closed) {
                sink.m_failed = true;
                sink.closeAndRemovePartial();
                done(Failure{kErrorDomain, fileCloseFailed, errnoText(!synced ? syncError : closeError)});
                return;
            }
        }
        // With no bytes stored no file was opened, so there is nothing to move and the result is
        // 0.
        if (sink.m_totalBytes > 0) {
            const QByteArray from = QFile::encodeName(sink.m_partialPath);
            const QByteArray to = QFile::encodeName(sink.m_destination);
            int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
            // Some file systems cannot refuse to replace; the destination is a fresh name there anyway.
            if (moved != 0 && errno == EINVAL) moved = ::rename(from.constData(), to.constData());
            if (moved != 0) {
                const int error = errno;
                sink.m_failed = true;
                sink.closeAndRemovePartial();
                done(Failure{kErrorDomain, fileMoveFailed, errnoText(error)});
                return;
            }
        }
        sink.m_finished = true;
        done(sink.m_totalBytes);
    });
}

// The atomic flag takes effect without waiting for the lock. The file is removed later on the
// queue, and a movie that has already finished stays.
void MovieSink::cancel() {
    m_cancelled = true;
    enqueue([](MovieSink& sink) {
        std::unique_lock guard(sink.m_lock);
        sink.waitForWriter(guard);
        if (sink.m_finished) return;
        sink.m_failed = true;
        sink.closeAndRemovePartial();
    });
}

void MovieSink::closeAndRemovePartial() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ::unlink(QFile::encodeName(m_partialPath).constData());
}

}  // namespace glimmet
