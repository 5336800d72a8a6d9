/*
 * Makes pairings of a name and a random code, converts them to JSON and back, and keeps one in the
 * keychain. save(), load() and forget() all use the key from query(), so they act on the same
 * entry. Stored data that does not parse, or lacks a string for either field, loads as nothing.
 */
#include "devices/session/Pairing.h"

#include "platform/Uuid.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace glimmet {

const QString& Pairing::alphabet() {
    // 24 letters and 8 digits, with I, O, 0 and 1 left out. create() relies on there being exactly
    // 32.
    static const QString characters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    return characters;
}

Pairing Pairing::create(bool invitation) {
    const QString prefix = invitation ? QStringLiteral("Glimmet-") : QStringLiteral("Glimmet ");
    // At five bits a character, 4 characters carry 20 random bits and 16 carry 80.
    const int length = invitation ? 4 : 16;
    const QString& characters = alphabet();
    QString code;
    code.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i) {
        // The high 64 bits of random × 32, i.e. its top five bits: uniform, since 32 divides 2^64.
        const quint64 bits = random->generate64();
        // Shifting 64 bits by 59 leaves five, a value from 0 to 31, so no index falls outside the
        // alphabet; 8 picks J.
        const auto index = static_cast<qsizetype>(bits >> 59);
        code.append(characters.at(index));
    }
    return {prefix + uuidText(QUuid::createUuid()).left(4), code};
}

QJsonObject Pairing::toJson() const { return {{QStringLiteral("name"), name}, {QStringLiteral("code"), code}}; }

QByteArray Pairing::toJsonBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }

std::optional<Pairing> Pairing::fromJson(const QJsonObject& object) {
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!name.isString() || !code.isString()) return std::nullopt;
    return Pairing{name.toString(), code.toString()};
}

std::optional<Pairing> Pairing::fromJsonBytes(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return fromJson(document.object());
}

KeychainQuery Pairing::query() { return {QStringLiteral("dev.kestrow.glimmet"), QStringLiteral("companion")}; }

bool Pairing::save(Keychain& keychain) const {
    const QByteArray data = toJsonBytes();
    const Keychain::Status added = keychain.add(query(), data);
    // An entry already exists, so its data is replaced: saving a second pairing overwrites the
    // first.
    if (added == Keychain::Status::duplicateItem) return keychain.update(query(), data) == Keychain::Status::success;
    return added == Keychain::Status::success;
}

std::optional<Pairing> Pairing::load(Keychain& keychain) {
    QByteArray data;
    if (keychain.copy(query(), data) != Keychain::Status::success) return std::nullopt;
    return fromJsonBytes(data);
}

Keychain::Status Pairing::forget(Keychain& keychain) { return keychain.remove(query()); }

}  // namespace glimmet
