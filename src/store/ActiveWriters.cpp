/*
 * Counts the live leases on each name under one mutex, so two writers may hold the same name and
 * it stays held until the last lets go. A lease keeps only a weak pointer to the registry and may
 * therefore outlive it; hold() raises the count, and releasing or destroying the lease lowers it.
 */
#include "store/ActiveWriters.h"

namespace glimmet {

// A lease needs weak_from_this(), which works only under shared ownership; make_shared cannot
// reach the private constructor.
std::shared_ptr<ActiveWriters> ActiveWriters::create() { return std::shared_ptr<ActiveWriters>(new ActiveWriters); }

ActiveWriters::Lease ActiveWriters::hold(const QString& name) {
    std::lock_guard lock(m_mutex);
    ++m_counts[name];
    return Lease(weak_from_this(), name);
}

bool ActiveWriters::isHeld(const QString& name) const {
    std::lock_guard lock(m_mutex);
    return m_counts.contains(name);
}

bool ActiveWriters::holdsAnythingAt(const QString& name) const {
    // The slash keeps "Rendered" from matching "Rendered2/x.mp4".
    const QString inside = name + u'/';
    std::lock_guard lock(m_mutex);
    if (m_counts.contains(name)) return true;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        if (it.key().startsWith(inside)) return true;
    return false;
}

QSet<QString> ActiveWriters::snapshot() const {
    std::lock_guard lock(m_mutex);
    QSet<QString> names;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) names.insert(it.key());
    return names;
}

void ActiveWriters::drop(const QString& name) {
    std::lock_guard lock(m_mutex);
    auto it = m_counts.find(name);
    // Erasing at zero is required, because the readers go by the key's presence and ignore the
    // count.
    if (it != m_counts.end() && --it.value() <= 0) m_counts.erase(it);
}

ActiveWriters::Lease::Lease(std::weak_ptr<ActiveWriters> owner, QString name)
    : m_owner(std::move(owner)), m_name(std::move(name)) {}

ActiveWriters::Lease::Lease(Lease&& other) noexcept
    : m_owner(std::move(other.m_owner)), m_name(std::move(other.m_name)) {
    other.m_owner.reset();
}

ActiveWriters::Lease& ActiveWriters::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        // Without this the name about to be overwritten would stay counted for good.
        release();
        m_owner = std::move(other.m_owner);
        m_name = std::move(other.m_name);
        other.m_owner.reset();
    }
    return *this;
}

ActiveWriters::Lease::~Lease() { release(); }

void ActiveWriters::Lease::release() {
    // The pointer is reset afterwards, so a second release lowers nothing.
    if (auto owner = m_owner.lock()) owner->drop(m_name);
    m_owner.reset();
}

}  // namespace glimmet
