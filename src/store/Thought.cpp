/*
 * Turns a thought into the JSON object the manifest keeps, and back, and derives the title shown
 * for it. Reading starts from a blank thought, fills it key by key while noting which keys were
 * seen, and settles what was missing only after the last key. The first value of the wrong type
 * ends the read with a failure, so a half-filled thought is never returned. Writing appends text
 * straight to the caller's buffer, with key names that must stay the same as those the reader
 * compares.
 */
#include "store/Thought.h"

#include "platform/JsonText.h"
#include "platform/Uuid.h"

#include <QJsonArray>

namespace glimmet {

namespace {

// `what` lands inside a sentence, so pass a fragment without a full stop. Domain and code are the
// same for each failure here; only the text tells them apart.
Failure decodingError(const QString& what) {
    return Failure{QStringLiteral("Glimmet.Manifest"), 1, QStringLiteral("The manifest is not valid: %1.").arg(what)};
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// All or nothing: one element that is not a string rejects the whole array. An empty array gives
// an empty list, which is not the same as none.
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

void appendJsonStrings(QByteArray& out, const QStringList& list) {
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, list.at(i));
    }
    out += ']';
}

}  // namespace

// Trimming first keeps leading blank lines from giving an empty title: "\nFix login\nmore" becomes
// "Fix login". A blank note leaves `end` at 0, and the files decide instead.
QString Thought::title() const {
    const QString trimmed = note.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !isLineBreak(trimmed.at(end))) ++end;
    if (end > 0) return trimmed.left(end);
    if (files.isEmpty()) return QStringLiteral("Screenshot");
    if (files.size() == 1) return files.first().endsWith(u".mp4") ? QStringLiteral("Recording") : QStringLiteral("Screenshot");
    return QStringLiteral("%1 captures").arg(files.size());
}

// Unknown keys are skipped, so they are lost once the thought is written again. `now` is used only
// when "created" is missing or null.
Result<Thought> thoughtFromJson(const QJsonValue& value, Date now) {
    if (!value.isObject()) return decodingError(QStringLiteral("a thought is not an object"));
    const QJsonObject o = value.toObject();
    Thought t{Thought::Blank{}};
    bool hasID = false, hasCreated = false, hasFiles = false, hasBucket = false, hasRevision = false;
    // Kept aside until the loop ends, because "bucket" may still follow. Undefined marks the key
    // as absent, which differs from a written false.
    QJsonValue archived(QJsonValue::Undefined);

    // One pass over the keys; a null value counts as missing for every key but "files".
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        // Comes before the null check, so a null list fails as "bad files" and is not passed over.
        if (key == u"files") {
            const auto files = stringArray(v);
            if (!files) return decodingError(QStringLiteral("bad files"));
            t.files = *files;
            hasFiles = true;
            continue;
        }
        if (v.isNull()) continue;
        if (key == u"id") {
            const auto id = v.isString() ? parseUuid(v.toString()) : std::nullopt;
            if (!id) return decodingError(QStringLiteral("bad id"));
            t.id = *id;
            hasID = true;
        } else if (key == u"created") {
            if (!v.isDouble()) return decodingError(QStringLiteral("bad created"));
            t.created = Date{v.toDouble()};
            hasCreated = true;
        } else if (key == u"note") {
            if (!v.isString()) return decodingError(QStringLiteral("bad note"));
            t.note = v.toString();
        } else if (key == u"voice") {
            const auto voice = stringArray(v);
            if (!voice) return decodingError(QStringLiteral("bad voice"));
            t.voice = *voice;
        } else if (key == u"bucket") {
            const auto bucket = v.isString() ? bucketFromRawValue(v.toString()) : std::nullopt;
            if (!bucket) return decodingError(QStringLiteral("bad bucket"));
            t.bucket = *bucket;
            hasBucket = true;
        } else if (key == u"archived") {
            archived = v;
        } else if (key == u"sharedAt" || key == u"trashedAt") {
            if (!v.isDouble()) return decodingError(QStringLiteral("bad ") + key);
            (key == u"sharedAt" ? t.sharedAt : t.trashedAt) = Date{v.toDouble()};
        } else if (key == u"previousBucket") {
            const auto bucket = v.isString() ? bucketFromRawValue(v.toString()) : std::nullopt;
            if (!bucket) return decodingError(QStringLiteral("bad previousBucket"));
            t.previousBucket = *bucket;
        } else if (key == u"revision") {
            const auto revision = v.isString() ? parseUuid(v.toString()) : std::nullopt;
            if (!revision) return decodingError(QStringLiteral("bad revision"));
            t.revision = *revision;
            hasRevision = true;
        }
    }
    if (!hasFiles) return decodingError(QStringLiteral("missing files"));
    // The legacy flag decides only when there is no bucket.
    if (!hasBucket) {
        if (!archived.isUndefined() && !archived.isBool()) return decodingError(QStringLiteral("bad archived"));
        // Without a bucket, true gives shared; false or no flag gives shelf.
        t.bucket = archived.toBool(false) ? ThoughtBucket::shared : ThoughtBucket::shelf;
    }
    // Generated ids differ on each read, so a thought stored without one keeps a stable identity
    // only once it is written back.
    if (!hasID) t.id = QUuid::createUuid();
    if (!hasCreated) t.created = now;
    if (!hasRevision) t.revision = QUuid::createUuid();
    return t;
}

// Appends one object and nothing around it; separators between thoughts are the caller's. Each key
// after "id" brings its own leading comma, so an unset optional can drop out without leaving a
// stray one.
void appendThoughtJson(QByteArray& out, const Thought& t) {
    out += R"({"id":)";
    appendJsonString(out, uuidText(t.id));
    out += R"(,"created":)";
    appendJsonNumber(out, t.created.sinceReference);
    out += R"(,"note":)";
    appendJsonString(out, t.note);
    out += R"(,"files":)";
    appendJsonStrings(out, t.files);
    out += R"(,"voice":)";
    appendJsonStrings(out, t.voice);
    // Written every time, so the reader does not fall back to "archived" for this output.
    out += R"(,"bucket":)";
    appendJsonString(out, bucketRawValue(t.bucket));
    if (t.sharedAt) {
        out += R"(,"sharedAt":)";
        appendJsonNumber(out, t.sharedAt->sinceReference);
    }
    if (t.trashedAt) {
        out += R"(,"trashedAt":)";
        appendJsonNumber(out, t.trashedAt->sinceReference);
    }
    if (t.previousBucket) {
        out += R"(,"previousBucket":)";
        appendJsonString(out, bucketRawValue(*t.previousBucket));
    }
    out += R"(,"revision":)";
    appendJsonString(out, uuidText(t.revision));
    out += '}';
}

}  // namespace glimmet
