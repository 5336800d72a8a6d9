/*
 * Holds one entry per running handshake, and an entry leaves the list by winning, by failing or by
 * being dropped. Link callbacks look up their entry first, so one that arrives after the entry has
 * gone does nothing.
 */
#include "devices/session/HandshakeRace.h"

#include "devices/session/SessionLink.h"

namespace glimmet {

HandshakeRace::HandshakeRace(int bound, QObject* parent) : QObject(parent), m_bound(bound) {}

HandshakeRace::~HandshakeRace() { clear(); }

void HandshakeRace::setOnWon(std::function<void(SessionLink*, int)> handler) { m_onWon = std::move(handler); }

void HandshakeRace::setOnFailed(std::function<void(int)> handler) { m_onFailed = std::move(handler); }

bool HandshakeRace::enter(SessionConnection connection, int tag) {
    if (m_entries.size() >= m_bound) {
        connection.cancel();
        return false;
    }
    auto* link = new SessionLink(std::move(connection), this);
    // Listed before start(), so a callback that fires during the start finds its entry.
    m_entries.append(Entry{link, tag});
    link->setOnReady([this, link] { won(link); });
    link->setOnClose([this, link](const QString&) { failed(link); });
    link->start();
    return true;
}

namespace {

// Closed now, deleted later: this may run inside one of the link's own callbacks.
void drop(SessionLink* link) {
    if (!link) return;
    // Replaced first, so that closing the link does not report a failure.
    link->setOnClose([](const QString&) {});
    link->close(SessionLink::reasonDisconnected());
    link->deleteLater();
}

}  // namespace

void HandshakeRace::clear() {
    for (const Entry& entry : std::exchange(m_entries, {})) drop(entry.link);
}

void HandshakeRace::clear(int tag) {
    // Runs backwards because takeAt() shifts the later entries down.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries.at(i).tag == tag) drop(m_entries.takeAt(i).link);
}

qsizetype HandshakeRace::indexOf(SessionLink* link) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).link == link) return i;
    return -1;
}

void HandshakeRace::won(SessionLink* link) {
    const qsizetype index = indexOf(link);
    if (index < 0) return;
    // The winner is taken out before clear(), which would otherwise close it along with the rest.
    const int tag = m_entries.takeAt(index).tag;
    clear();
    link->setParent(nullptr);
    link->setOnReady([] {});
    link->setOnClose([](const QString&) {});
    // A copy, so the callable survives if the handler installs another one while it runs.
    const std::function<void(SessionLink*, int)> handler = m_onWon;
    handler(link, tag);
}

void HandshakeRace::failed(SessionLink* link) {
    const qsizetype index = indexOf(link);
    if (index < 0) return;
    const int tag = m_entries.takeAt(index).tag;
    link->deleteLater();
    const std::function<void(int)> handler = m_onFailed;
    handler(tag);
}

}  // namespace glimmet
