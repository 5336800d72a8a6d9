/*
 * Turns the manifest's bytes into a list of thoughts and back, keeping the order; decoding hands
 * on the failure of the first object it cannot read.
 */
#include "store/Manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace glimmet {

Result<QList<Thought>> decodeManifest(const QByteArray& bytes, Date now) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return Failure{QStringLiteral("Glimmet.Manifest"), 2, QStringLiteral("The manifest is not a JSON array.")};
    }
    const QJsonArray array = document.array();
    QList<Thought> thoughts;
    thoughts.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto thought = thoughtFromJson(value, now);
        if (!thought) return thought.failure();
        thoughts.append(std::move(thought).value());
    }
    return thoughts;
}

QByteArray encodeManifest(const QList<Thought>& thoughts) {
    QByteArray out;
    // A guess of 320 bytes a thought plus the two brackets saves regrowing; longer text still
    // fits, as the array grows.
    out.reserve(thoughts.size() * 320 + 2);
    out += '[';
    for (qsizetype i = 0; i < thoughts.size(); ++i) {
        // No comma before the first, so an empty list becomes [].
        if (i) out += ',';
        appendThoughtJson(out, thoughts.at(i));
    }
    out += ']';
    return out;
}

}  // namespace glimmet
