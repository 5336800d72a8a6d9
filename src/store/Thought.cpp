#include "store/Thought.h"

#include "platform/Uuid.h"

#include <QJsonArray>

namespace glimmet {

namespace {

Failure decodingError(const QString& what) {
    return Failure{QStringLiteral("Glimmet.Manifest"), 1, QStringLiteral("The manifest is not valid: %1.").arg(what)};
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// JSON null counts as missing for every optional key.
bool present(const QJsonObject& object, const QString& key) {
    const QJsonValue v = object.value(key);
    return !v.isUndefined() && !v.isNull();
}

std::optional<QStringList> stringArray(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    QStringList out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

QJsonArray toArray(const QStringList& list) {
    QJsonArray array;
    for (const QString& s : list) array.append(s);
    return array;
}

}  // namespace

QString Thought::title() const {
    const QString trimmed = note.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !isLineBreak(trimmed.at(end))) ++end;
    if (end > 0) return trimmed.left(end);
    if (files.isEmpty()) return QStringLiteral("Screenshot");
    if (files.size() == 1) return files.first().endsWith(u".mp4") ? QStringLiteral("Recording") : QStringLiteral("Screenshot");
    return QStringLiteral("%1 captures").arg(files.size());
}

Result<Thought> thoughtFromJson(const QJsonValue& value, Date now) {
    if (!value.isObject()) return decodingError(QStringLiteral("a thought is not an object"));
    const QJsonObject o = value.toObject();
    Thought t;

    if (present(o, QStringLiteral("id"))) {
        const QJsonValue v = o.value(QStringLiteral("id"));
        const auto id = v.isString() ? parseUuid(v.toString()) : std::nullopt;
        if (!id) return decodingError(QStringLiteral("bad id"));
        t.id = *id;
    }
    t.created = now;
    if (present(o, QStringLiteral("created"))) {
        const QJsonValue v = o.value(QStringLiteral("created"));
        if (!v.isDouble()) return decodingError(QStringLiteral("bad created"));
        t.created = Date{v.toDouble()};
    }
    if (present(o, QStringLiteral("note"))) {
        const QJsonValue v = o.value(QStringLiteral("note"));
        if (!v.isString()) return decodingError(QStringLiteral("bad note"));
        t.note = v.toString();
    }
    const auto files = stringArray(o.value(QStringLiteral("files")));
    if (!files) return decodingError(QStringLiteral("missing or bad files"));
    t.files = *files;
    if (present(o, QStringLiteral("voice"))) {
        const auto voice = stringArray(o.value(QStringLiteral("voice")));
        if (!voice) return decodingError(QStringLiteral("bad voice"));
        t.voice = *voice;
    }
    if (present(o, QStringLiteral("bucket"))) {
        const QJsonValue v = o.value(QStringLiteral("bucket"));
        const auto bucket = v.isString() ? bucketFromRawValue(v.toString()) : std::nullopt;
        if (!bucket) return decodingError(QStringLiteral("bad bucket"));
        t.bucket = *bucket;
    } else if (present(o, QStringLiteral("archived"))) {
        const QJsonValue v = o.value(QStringLiteral("archived"));
        if (!v.isBool()) return decodingError(QStringLiteral("bad archived"));
        t.bucket = v.toBool() ? ThoughtBucket::shared : ThoughtBucket::shelf;
    } else {
        t.bucket = ThoughtBucket::shelf;
    }
    for (const auto& [key, field] : {std::pair{QStringLiteral("sharedAt"), &t.sharedAt},
                                     std::pair{QStringLiteral("trashedAt"), &t.trashedAt}}) {
        if (!present(o, key)) continue;
        const QJsonValue v = o.value(key);
        if (!v.isDouble()) return decodingError(QStringLiteral("bad ") + key);
        *field = Date{v.toDouble()};
    }
    if (present(o, QStringLiteral("previousBucket"))) {
        const QJsonValue v = o.value(QStringLiteral("previousBucket"));
        const auto bucket = v.isString() ? bucketFromRawValue(v.toString()) : std::nullopt;
        if (!bucket) return decodingError(QStringLiteral("bad previousBucket"));
        t.previousBucket = *bucket;
    }
    if (present(o, QStringLiteral("revision"))) {
        const QJsonValue v = o.value(QStringLiteral("revision"));
        const auto revision = v.isString() ? parseUuid(v.toString()) : std::nullopt;
        if (!revision) return decodingError(QStringLiteral("bad revision"));
        t.revision = *revision;
    }
    return t;
}

QJsonObject thoughtToJson(const Thought& t) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(t.id));
    o.insert(QStringLiteral("created"), t.created.sinceReference);
    o.insert(QStringLiteral("note"), t.note);
    o.insert(QStringLiteral("files"), toArray(t.files));
    o.insert(QStringLiteral("voice"), toArray(t.voice));
    o.insert(QStringLiteral("bucket"), bucketRawValue(t.bucket));
    if (t.sharedAt) o.insert(QStringLiteral("sharedAt"), t.sharedAt->sinceReference);
    if (t.trashedAt) o.insert(QStringLiteral("trashedAt"), t.trashedAt->sinceReference);
    if (t.previousBucket) o.insert(QStringLiteral("previousBucket"), bucketRawValue(*t.previousBucket));
    o.insert(QStringLiteral("revision"), uuidText(t.revision));
    return o;
}

}  // namespace glimmet
