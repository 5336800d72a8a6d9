#pragma once

#include "platform/Result.h"
#include "store/ClipTimeline.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace glimmet {

// Writes the sidecars saved as the user draws on a thread of its own, so a stroke never waits on the
// disk. Until a queued timeline is on disk, ClipTimeline::load of its media gives it back and
// ClipTimeline::save of the same media waits for it, so readers see the newest marks and writes land
// in order. A newer timeline replaces one still waiting. Sidecars are known by their path.
class SidecarWriter {
public:
    static SidecarWriter& shared();

    SidecarWriter();
    SidecarWriter(const SidecarWriter&) = delete;
    SidecarWriter& operator=(const SidecarWriter&) = delete;
    // Writes what is still waiting before it goes.
    ~SidecarWriter();

    // What a write does with a sidecar on disk that cannot be read: sets it aside first, or writes as
    // ClipTimeline::save does (which fails where no file can be replaced).
    enum class Unreadable { setAside, saveOver };

    // `written` runs on the context's thread with the outcome of the write that carried this timeline
    // (or a newer one that replaced it; a waiting write that sets aside makes its replacement do so too).
    // A context that goes waits for its sidecars first.
    void write(const QString& mediaPath, ClipTimeline timeline, QObject* context,
               std::function<void(Result<void>)> written, Unreadable unreadable = Unreadable::setAside);
    // Blocks until every timeline queued so far is on disk; their reports are already on their way.
    void finish();

    // The newest timeline queued for this sidecar that is not on disk yet.
    std::optional<ClipTimeline> queued(const QString& sidecarPath);
    // Whether a write queued for this sidecar sets aside one on disk that cannot be read.
    bool setsAside(const QString& sidecarPath);
    // Blocks until this sidecar has nothing queued.
    void waitFor(const QString& sidecarPath);

private:
    struct Report {
        QObject* context = nullptr;
        std::function<void(Result<void>)> written;
    };
    struct Entry {
        QString mediaPath;
        ClipTimeline timeline;
        Unreadable unreadable = Unreadable::setAside;
        // Counts the timelines queued; the entry goes once the newest one is on disk.
        std::uint64_t serial = 0;
        // Taken by the thread, or still to be written.
        bool waiting = false;
        QList<Report> reports;
    };

    void run();
    void startThread();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QHash<QString, Entry> m_entries;
    // Sidecars in the order they were first queued, so none waits behind a busy one forever.
    QList<QString> m_order;
    std::uint64_t m_serial = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace glimmet
