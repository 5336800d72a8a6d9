#pragma once

#include "platform/Keychain.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace glimmet {

// One session endpoint: the Bonjour name of its listener and the code the session key is derived from.
// The code is a secret: never log it.
struct Pairing {
    QString name;
    QString code;

    bool operator==(const Pairing&) const = default;

    // The 32 characters codes are drawn from: capitals without I and O, digits 2 to 9.
    static const QString& alphabet();

    // An invitation pairing ("Glimmet-XXXX", 4-character code) or a remembered one ("Glimmet XXXX",
    // 16 characters), the code from the system's cryptographic random source.
    static Pairing create(bool invitation);

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Every key present with the right type; anything else gives nothing.
    static std::optional<Pairing> fromJson(const QJsonObject& object);
    static std::optional<Pairing> fromJsonBytes(const QByteArray& bytes);

    // The one keychain item of the remembered pairing. These block: call them off the main thread.
    static KeychainQuery query();
    bool save(Keychain& keychain) const;
    static std::optional<Pairing> load(Keychain& keychain);
    static Keychain::Status forget(Keychain& keychain);
};

}  // namespace glimmet
