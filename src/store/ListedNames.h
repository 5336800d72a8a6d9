#pragma once

#include "store/Thought.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <mutex>

namespace glimmet {

// What the store's list and undo window own now, for a background sweep that runs on older snapshots:
// a capture filed meanwhile may be older than the orphan age (an import keeps its source's date), and
// only this tells the sweep of it. The store hands over its lists as they change, sharing them, so a
// change costs the main thread nothing more; the sweep builds the names on its own thread, and only
// when the lists changed since its snapshot. Thread-safe.
class ListedNames {
public:
    // The lists as they stand after a change; until the first, the sweep's snapshot is all there is.
    void publish(QList<Thought> live, QList<Thought> pending);
    // True when a thought of the lists last handed over owns the root name (its capture, sidecar,
    // a sidecar set aside unread, still-frame movie or voice memo).
    bool contains(const QString& name) const;

private:
    mutable std::mutex m_listsMutex;
    QList<Thought> m_live;
    QList<Thought> m_pending;
    std::uint64_t m_generation = 0;

    // Apart from the lists, so a sweep building the names never keeps the store waiting.
    mutable std::mutex m_namesMutex;
    mutable QSet<QString> m_names;
    mutable std::uint64_t m_namesGeneration = 0;
};

}  // namespace glimmet
