/*
 * Gives one socket descriptor a single owner at a time: -1 means there is nothing to close, and
 * moving, cancelling or taking swaps it in, so no descriptor is closed twice here.
 */
#include "devices/session/SessionConnection.h"

#include <unistd.h>

#include <utility>

namespace glimmet {

SessionConnection::SessionConnection(qintptr descriptor, SessionParameters parameters)
    : m_descriptor(descriptor), m_parameters(std::move(parameters)) {}

SessionConnection::SessionConnection(SessionConnection&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_parameters(std::move(other.m_parameters)) {}

SessionConnection& SessionConnection::operator=(SessionConnection&& other) noexcept {
    if (this != &other) {
        // Closes the socket held so far, which overwriting the descriptor would leak.
        cancel();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_parameters = std::move(other.m_parameters);
    }
    return *this;
}

SessionConnection::~SessionConnection() { cancel(); }

void SessionConnection::cancel() {
    if (m_descriptor >= 0) ::close(static_cast<int>(std::exchange(m_descriptor, -1)));
}

qintptr SessionConnection::take() { return std::exchange(m_descriptor, -1); }

}  // namespace glimmet
