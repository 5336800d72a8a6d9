/*
 * Answers whether the lists last published own a name, leaving the work to the asker: publish
 * stores the lists and raises a generation, and contains rebuilds its set of names when that
 * generation has moved on. contains takes the names' lock first and the lists' lock inside it.
 */
#include "store/ListedNames.h"

#include "store/ThoughtFiles.h"

namespace glimmet {

void ListedNames::publish(QList<Thought> live, QList<Thought> pending) {
    std::lock_guard lock(m_listsMutex);
    m_live = std::move(live);
    m_pending = std::move(pending);
    ++m_generation;
}

bool ListedNames::contains(const QString& name) const {
    std::lock_guard names(m_namesMutex);
    QList<Thought> live;
    QList<Thought> pending;
    {
        std::lock_guard lists(m_listsMutex);
        if (m_generation == m_namesGeneration) return m_names.contains(name);
        live = m_live;
        pending = m_pending;
        // Noted under the same lock as the copies, so a publish during the build leaves a mismatch
        // and the next call builds again.
        m_namesGeneration = m_generation;
    }
    // Built outside the lists' lock: the store hands over its next change meanwhile and waits for nothing.
    QSet<QString> built;
    for (const Thought& thought : std::as_const(live)) thoughtFiles::registerCaptureNames(thought, built);
    for (const Thought& thought : std::as_const(pending)) thoughtFiles::registerCaptureNames(thought, built);
    m_names = std::move(built);
    return m_names.contains(name);
}

}  // namespace glimmet
