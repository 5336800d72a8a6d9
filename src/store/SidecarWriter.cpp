#include "store/SidecarWriter.h"

#include <QMetaObject>

#include <utility>

namespace glimmet {

SidecarWriter& SidecarWriter::shared() {
    static SidecarWriter writer;
    return writer;
}

SidecarWriter::SidecarWriter() = default;

SidecarWriter::~SidecarWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void SidecarWriter::startThread() {
    // Started on first use: most runs of the app never draw.
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
}

void SidecarWriter::write(const QString& mediaPath, ClipTimeline timeline, QObject* context,
                          std::function<void(Result<void>)> written, Unreadable unreadable) {
    const auto path = ClipTimeline::sidecarPath(mediaPath);
    if (!path) {
        // Nothing can be written for this media: say so the way a save would.
        Result<void> refused = timeline.save(mediaPath);
        QMetaObject::invokeMethod(
            context, [written = std::move(written), refused] { written(refused); }, Qt::QueuedConnection);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        startThread();
        Entry& entry = m_entries[*path];
        if (!entry.waiting) m_order.append(*path);
        entry.mediaPath = mediaPath;
        entry.timeline = std::move(timeline);
        // A write still waiting that sets an unreadable sidecar aside keeps doing so for the one replacing it.
        if (!entry.waiting || entry.unreadable != Unreadable::setAside) entry.unreadable = unreadable;
        entry.serial = ++m_serial;
        entry.waiting = true;
        entry.reports.append({context, std::move(written)});
    }
    // Caches made from the sidecar read it again, and find this timeline.
    ClipTimeline::countChange(mediaPath);
    m_wake.notify_one();
}

void SidecarWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_entries.isEmpty(); });
}

std::optional<ClipTimeline> SidecarWriter::queued(const QString& sidecarPath) {
    const std::lock_guard lock(m_mutex);
    const auto hit = m_entries.constFind(sidecarPath);
    if (hit == m_entries.constEnd()) return std::nullopt;
    return hit->timeline;
}

bool SidecarWriter::setsAside(const QString& sidecarPath) {
    const std::lock_guard lock(m_mutex);
    const auto hit = m_entries.constFind(sidecarPath);
    return hit != m_entries.constEnd() && hit->unreadable == Unreadable::setAside;
}

void SidecarWriter::waitFor(const QString& sidecarPath) {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_entries.contains(sidecarPath); });
}

void SidecarWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_order.isEmpty() || m_stopping; });
        if (m_order.isEmpty()) return;
        const QString path = m_order.takeFirst();
        Entry& entry = m_entries[path];
        entry.waiting = false;
        const QString mediaPath = entry.mediaPath;
        const ClipTimeline timeline = entry.timeline;
        const Unreadable unreadable = entry.unreadable;
        const std::uint64_t serial = entry.serial;
        const QList<Report> reports = std::exchange(entry.reports, {});
        lock.unlock();

        const Result<void> written = unreadable == Unreadable::setAside ? timeline.writeOverUnreadable(mediaPath)
                                                                        : timeline.writeQueued(mediaPath);

        lock.lock();
        for (const Report& report : reports) {
            QMetaObject::invokeMethod(
                report.context, [written, done = report.written] { done(written); }, Qt::QueuedConnection);
        }
        // A newer timeline queued meanwhile keeps the entry, and its place in the order.
        if (const auto hit = m_entries.find(path); hit != m_entries.end() && hit->serial == serial) {
            m_entries.erase(hit);
            // A failed write left the disk as it was, which caches now read again.
            if (!written) ClipTimeline::countChange(mediaPath);
            m_idle.notify_all();
        }
    }
}

}  // namespace glimmet
