/*
 * Opens the manifest on whichever thread claims it first: the one started by the constructor or
 * the one calling take. The claim is the step from waiting to reading under the mutex; the
 * claimant then reads and decodes without the lock, stores the result and wakes a waiting take.
 * take moves the result out, so it is called once.
 */
#include "store/ManifestOpening.h"

#include "platform/RegularFile.h"
#include "store/Manifest.h"

#include <QMetaObject>

namespace glimmet {

ThoughtIndex ThoughtIndex::of(const QList<Thought>& thoughts) {
    ThoughtIndex index;
    index.byID.reserve(thoughts.size());
    for (qsizetype i = 0; i < thoughts.size(); ++i) {
        const Thought& t = thoughts.at(i);
        // Of three thoughts the first gets 2 and the last 0. insert replaces an earlier entry,
        // which is how the later of two equal ids wins.
        index.byID.insert(t.id, thoughts.size() - 1 - i);
        switch (t.bucket) {
            case ThoughtBucket::shelf: ++index.shelf; break;
            case ThoughtBucket::shared: ++index.shared; break;
            case ThoughtBucket::trash: ++index.trash; break;
            case ThoughtBucket::draft: break;
        }
    }
    return index;
}

ManifestOpening::ManifestOpening(QString path, qint64 limit, Date now, Start start, QObject* context,
                                 std::function<void()> ready)
    : m_path(std::move(path)), m_limit(limit), m_now(now), m_context(context), m_ready(std::move(ready)) {
    if (start == Start::now) m_thread = std::thread([this] { read(true); });
}

ManifestOpening::~ManifestOpening() {
    if (m_thread.joinable()) m_thread.join();
}

ManifestOpening::Opened ManifestOpening::open(const QString& path, qint64 limit, Date now) {
    using Status = Opened::Status;
    Opened opened;
    // Anything but a regular file (a pipe, a link, a folder) is left alone, as an unreadable manifest.
    const FileContents manifest = readRegularFile(path, limit);
    if (manifest.status == FileContents::Status::missing) return opened;
    // From here an early return means the file is there but cannot be used.
    opened.status = Status::unreadable;
    if (manifest.status != FileContents::Status::read) return opened;
    auto decoded = decodeManifest(manifest.bytes, now);
    if (!decoded) return opened;
    opened.status = Status::read;
    opened.thoughts = std::move(decoded).value();
    opened.index = ThoughtIndex::of(opened.thoughts);
    return opened;
}

void ManifestOpening::read(bool announce) {
    {
        const std::lock_guard lock(m_mutex);
        // Another thread has claimed the read; this returns without waiting for it.
        if (m_state != State::waiting) return;
        m_state = State::reading;
    }
    Opened opened = open(m_path, m_limit, m_now);
    {
        const std::lock_guard lock(m_mutex);
        m_result = std::move(opened);
        m_state = State::done;
    }
    m_done.notify_all();
    // Queued, so ready runs from the context's event loop. It is posted even when a take was
    // already waiting for this thread, so the result may be gone by the time it runs.
    if (announce && m_ready) QMetaObject::invokeMethod(m_context, m_ready, Qt::QueuedConnection);
}

ManifestOpening::Opened ManifestOpening::take() {
    read(false);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_state == State::done; });
    Opened opened = std::move(*m_result);
    m_result.reset();
    return opened;
}

}  // namespace glimmet
