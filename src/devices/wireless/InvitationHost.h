#pragma once

#include <QString>

namespace glimmet {

// The host a phone reaches this machine by over mDNS: the first label of the local host name,
// "Mac" when there is none, followed by ".local".
QString invitationHost(const QString& localHostName);

// The same for this machine's own host name.
QString localInvitationHost();

}  // namespace glimmet
