#include "store/ManifestWriter.h"

#include "platform/AtomicFile.h"
#include "store/Manifest.h"

#include <QMetaObject>

namespace glimmet {

ManifestWriter::ManifestWriter(QString path, QObject* context, std::function<void(bool ok)> written)
    : m_path(std::move(path)), m_context(context), m_written(std::move(written)), m_thread([this] { run(); }) {}

ManifestWriter::~ManifestWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // The thread finishes what is waiting before it ends.
    m_thread.join();
}

void ManifestWriter::write(QList<Thought> thoughts) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(thoughts);
    }
    m_wake.notify_one();
}

void ManifestWriter::finish() {
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_waiting && !m_writing; });
    }
    report();
}

void ManifestWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
        if (!m_waiting) return;
        QList<Thought> thoughts = std::move(*m_waiting);
        m_waiting.reset();
        m_writing = true;
        lock.unlock();

        const QByteArray bytes = encodeManifest(thoughts);
        // Let go of the list before the disk work, so an edit meanwhile need not copy it; the last
        // reference to an old snapshot may be this one, and it goes here, not under the lock.
        thoughts = {};
        const bool ok = writeFileAtomically(m_path, bytes).ok();

        lock.lock();
        m_writing = false;
        m_results.push_back(ok);
        QMetaObject::invokeMethod(
            m_context, [this] { report(); }, Qt::QueuedConnection);
        if (!m_waiting) m_idle.notify_all();
    }
}

void ManifestWriter::report() {
    std::deque<bool> results;
    {
        const std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    if (!m_written) return;
    for (const bool ok : results) m_written(ok);
}

}  // namespace glimmet
