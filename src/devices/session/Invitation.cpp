/*
 * Converts an invitation to compact JSON and back, with the pairing as a nested object; a failure
 * at any step, from parsing the bytes to reading the pairing, gives nothing rather than a partly
 * filled result.
 */
#include "devices/session/Invitation.h"

#include <QJsonDocument>

#include <cmath>

namespace glimmet {

QJsonObject Invitation::toJson() const {
    return {{QStringLiteral("pairing"), pairing.toJson()},
            {QStringLiteral("host"), host},
            {QStringLiteral("port"), static_cast<int>(port)}};
}

QByteArray Invitation::toJsonBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }

std::optional<Invitation> Invitation::fromJson(const QJsonObject& object) {
    const QJsonValue pairing = object.value(QStringLiteral("pairing"));
    const QJsonValue host = object.value(QStringLiteral("host"));
    const QJsonValue port = object.value(QStringLiteral("port"));
    if (!pairing.isObject() || !host.isString() || !port.isDouble()) return std::nullopt;
    const double number = port.toDouble();
    // The number is read as a double, so range and wholeness are checked before the narrowing
    // cast: 65535 passes, while 65536 and 80.5 are refused. Zero passes too.
    if (number < 0 || number > 65535 || std::floor(number) != number) return std::nullopt;
    const std::optional<Pairing> decoded = Pairing::fromJson(pairing.toObject());
    if (!decoded) return std::nullopt;
    return Invitation{*decoded, host.toString(), static_cast<quint16>(number)};
}

std::optional<Invitation> Invitation::fromJsonBytes(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

}  // namespace glimmet
