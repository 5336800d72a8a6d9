#pragma once

#include "store/ActiveWriters.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>

namespace glimmet {

// Keeps the store's sweep away from narration files that something in memory still names (an undo
// step, a take not yet written to a sidecar). Names that are not safe bare names are never held.
class VoiceFileHolds {
public:
    explicit VoiceFileHolds(std::shared_ptr<ActiveWriters> writers = {}) : m_writers(std::move(writers)) {}

    void setWriters(std::shared_ptr<ActiveWriters> writers);
    // Holds exactly these names, letting go of every other.
    void holdOnly(const QSet<QString>& names);
    void add(const QString& name);
    void clear() { m_leases.clear(); }
    bool holds(const QString& name) const { return m_leases.count(name) > 0; }

private:
    std::shared_ptr<ActiveWriters> m_writers;
    std::map<QString, ActiveWriters::Lease> m_leases;
};

}  // namespace glimmet
