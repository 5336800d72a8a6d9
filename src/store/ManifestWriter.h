#pragma once

#include "store/Thought.h"

#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace glimmet {

// Encodes and writes "Shelf.json" on a thread of its own, so a write never stalls the main thread. A
// write takes a snapshot of the list (shared, not copied); a newer snapshot replaces one still
// waiting, so writes land in order and the newest state always reaches the disk. Destruction waits
// for the write under way and the one waiting.
class ManifestWriter {
public:
    // `written` runs on the context's thread after each write with whether it reached the disk. The
    // context owns the writer, so it outlives the thread.
    ManifestWriter(QString path, QObject* context, std::function<void(bool ok)> written);
    ManifestWriter(const ManifestWriter&) = delete;
    ManifestWriter& operator=(const ManifestWriter&) = delete;
    ~ManifestWriter();

    void write(QList<Thought> thoughts);
    // Blocks until every write asked for so far is on disk, then reports them at once.
    void finish();

private:
    void run();
    void report();

    const QString m_path;
    QObject* const m_context;
    std::function<void(bool ok)> m_written;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QList<Thought>> m_waiting;
    bool m_writing = false;
    bool m_stopping = false;
    std::deque<bool> m_results;
    std::thread m_thread;
};

}  // namespace glimmet
