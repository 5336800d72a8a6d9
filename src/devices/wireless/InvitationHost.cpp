/*
 * Keeps what precedes the first dot, so "desk.lan" gives "desk.local" and an empty name gives
 * "Mac.local".
 */
#include "devices/wireless/InvitationHost.h"

#include <QHostInfo>

namespace glimmet {

QString invitationHost(const QString& localHostName) {
    QString label = localHostName.section(u'.', 0, 0).trimmed();
    if (label.isEmpty()) label = QStringLiteral("Mac");
    return label + QStringLiteral(".local");
}

QString localInvitationHost() { return invitationHost(QHostInfo::localHostName()); }

}  // namespace glimmet
