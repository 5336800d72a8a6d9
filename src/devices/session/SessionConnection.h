#pragma once

#include "devices/session/SessionParameters.h"

#include <QtGlobal>

namespace glimmet {

// One accepted TCP connection that no link has started yet, with the parameters of the listener that
// took it. Move-only; dropping or cancelling it closes the socket.
class SessionConnection {
public:
    SessionConnection() = default;
    SessionConnection(qintptr descriptor, SessionParameters parameters);
    SessionConnection(SessionConnection&& other) noexcept;
    SessionConnection& operator=(SessionConnection&& other) noexcept;
    SessionConnection(const SessionConnection&) = delete;
    SessionConnection& operator=(const SessionConnection&) = delete;
    ~SessionConnection();

    bool valid() const { return m_descriptor >= 0; }
    const SessionParameters& parameters() const { return m_parameters; }

    // Closes the socket; the peer sees the connection end.
    void cancel();

    // Hands the socket over to its new owner; this object no longer closes it.
    qintptr take();

private:
    qintptr m_descriptor = -1;
    SessionParameters m_parameters;
};

}  // namespace glimmet
