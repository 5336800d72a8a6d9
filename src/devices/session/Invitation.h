#pragma once

#include "devices/session/Pairing.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace glimmet {

// The whole content of the pairing QR code: the invitation pairing and where the Mac listens for it.
struct Invitation {
    Pairing pairing;
    QString host;
    quint16 port = 0;

    bool operator==(const Invitation&) const = default;

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Every key present with the right type and a port that fits 16 bits; anything else gives nothing.
    static std::optional<Invitation> fromJson(const QJsonObject& object);
    static std::optional<Invitation> fromJsonBytes(const QByteArray& bytes);
};

}  // namespace glimmet
