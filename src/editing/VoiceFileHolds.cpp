/*
 * Keeps one lease per name in a map, so a name is held for as long as its entry exists.
 */
#include "editing/VoiceFileHolds.h"

#include "platform/SafeName.h"

namespace glimmet {

void VoiceFileHolds::setWriters(std::shared_ptr<ActiveWriters> writers) {
    // Copied out first, since clearing the leases loses the names; with null writers, add then
    // refuses them all and nothing stays held.
    QSet<QString> names;
    for (const auto& [name, lease] : m_leases) names.insert(name);
    m_leases.clear();
    m_writers = std::move(writers);
    holdOnly(names);
}

void VoiceFileHolds::holdOnly(const QSet<QString>& names) {
    for (auto it = m_leases.begin(); it != m_leases.end();) {
        if (names.contains(it->first))
            ++it;
        else
            it = m_leases.erase(it);
    }
    for (const QString& name : names) add(name);
}

void VoiceFileHolds::add(const QString& name) {
    if (!m_writers || !isSafeBareName(name) || m_leases.count(name)) return;
    m_leases.emplace(name, m_writers->hold(name));
}

}  // namespace glimmet
