#pragma once

#include "devices/session/SessionConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace glimmet {

class SessionLink;

// Runs the handshakes of several incoming connections at once, each with its own deadline, so a peer
// that connects and then says nothing cannot keep the companion out. The first link to complete its
// handshake wins and is handed over; every other one is closed. Main thread only.
class HandshakeRace : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultBound = 4;

    explicit HandshakeRace(int bound = kDefaultBound, QObject* parent = nullptr);
    ~HandshakeRace() override;

    // The winner, now owned by the callee (reparented to nothing), with the tag it was entered under.
    // Runs inside the link's ready callback: the callee installs its own callbacks there.
    void setOnWon(std::function<void(SessionLink* link, int tag)> handler);
    // A handshake that failed or ran out of time, with its tag; the link is already gone.
    void setOnFailed(std::function<void(int tag)> handler);

    // Starts the handshake on the connection; false, and the connection closed, when `bound`
    // handshakes are already running.
    bool enter(SessionConnection connection, int tag);
    // Closes every running handshake, or those entered under the tag.
    void clear();
    void clear(int tag);
    int running() const { return int(m_entries.size()); }

private:
    struct Entry {
        QPointer<SessionLink> link;
        int tag = 0;
    };

    void won(SessionLink* link);
    void failed(SessionLink* link);
    qsizetype indexOf(SessionLink* link) const;

    int m_bound;
    QList<Entry> m_entries;
    std::function<void(SessionLink*, int)> m_onWon = [](SessionLink*, int) {};
    std::function<void(int)> m_onFailed = [](int) {};
};

}  // namespace glimmet
